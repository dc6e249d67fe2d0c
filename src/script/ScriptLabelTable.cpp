/** @file ScriptLabelTable.cpp
 *  A script's own labels first, then the labels its calls bring in. */
#include "ScriptLabelTable.h"

void ScriptLabelTable::build(const ScriptReading &reading)
{
    m_index.clear();
    m_index.reserve(reading.sections.size() + reading.calls.size());
    m_sections = 0;
    m_calls = 0;
    update(reading);
}

void ScriptLabelTable::update(const ScriptReading &reading)
{
    // Labels of the file itself come before those calls bring in: a section wins over a call.
    for (; m_sections < reading.sections.size(); ++m_sections) {
        const ScriptSection &section = reading.sections.at(m_sections);
        const QStringView label = QStringView(section.name).mid(1);
        if (!section.isLabel() || label.isEmpty())
            continue;
        int &id = m_index.idOf(label, m_sections);
        if (id >= CallIds)
            id = m_sections;
    }
    for (; m_calls < reading.calls.size(); ++m_calls)
        m_index.add(calledLabel(reading.calls.at(m_calls)), CallIds + m_calls);
}

ScriptLabelTable::Target ScriptLabelTable::target(int id, int length) const
{
    if (id < 0)
        return {};
    if (id < CallIds)
        return {Target::Section, id, length};
    return {Target::Call, id - CallIds, length};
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
