/** @file LabelReach.cpp
 *  Marking the labels references lead to from elsewhere. */
#include "LabelReach.h"

#include "ServerLabels.h"

LabelReach::LabelReach(const ScriptReading &reading) : m_reading(reading), m_reached(reading.sections.size(), false) {}

LabelReach::LabelReach(const ScriptReading &reading, const ScriptLabelTable &table) : LabelReach(reading)
{
    for (const ScriptReference &reference : reading.references)
        note(reference, table.resolve(reference));
}

void LabelReach::note(const ScriptReference &reference, const ScriptLabelTable::Target &target)
{
    if (target.kind != ScriptLabelTable::Target::Section || target.index >= m_reached.size()
        || m_reached.at(target.index))
        return;
    // A label's way back to itself leads no one into it.
    if (m_reading.sectionAt(reference.line) != target.index)
        m_reached[target.index] = true;
}

bool LabelReach::isUnreached(int section) const
{
    const ScriptSection &s = m_reading.sections.at(section);
    // "[@]" names no label that anything could reach.
    return s.isLabel() && s.name.size() >= 2 && !m_reached.at(section) && !serverEntersLabel(QStringView(s.name).mid(1));
}
