/** @file ScriptLabelTable.cpp
 *  A script's own labels first, then the labels its calls bring in. */
#include "ScriptLabelTable.h"

void ScriptLabelTable::build(const ScriptReading &reading)
{
    m_index.clear();
    m_sectionCount = int(reading.sections.size());
    for (int i = 0; i < reading.sections.size(); ++i)
        if (reading.sections.at(i).isLabel())
            m_index.add(reading.sections.at(i).label(), i);
    for (int c = 0; c < reading.calls.size(); ++c)
        m_index.add(calledLabel(reading.calls.at(c)), m_sectionCount + c);
}

ScriptLabelTable::Target ScriptLabelTable::target(int id, int length) const
{
    if (id < 0)
        return {};
    if (id < m_sectionCount)
        return {Target::Section, id, length};
    return {Target::Call, id - m_sectionCount, length};
}

ScriptLabelTable::Target ScriptLabelTable::resolve(QStringView tail, bool input) const
{
    const LabelIndex::Match match = m_index.resolve(tail, input);
    return target(match.id, match.length);
}

ScriptLabelTable::Target ScriptLabelTable::find(QStringView label) const
{
    return target(m_index.find(label), int(label.size()));
}

QString ScriptLabelTable::calledLabel(const ScriptCall &call)
{
    if (call.labelColumn < 0)
        return {};
    const qsizetype comment = call.labelTail.indexOf(QLatin1Char(';'));
    return call.labelTail.left(comment < 0 ? call.labelTail.size() : comment).trimmed();
}
