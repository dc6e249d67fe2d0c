/** @file LabelReach.h
 *  Which labels of a script something leads to: a reference written outside the label's own
 *  section, or the server itself (see serverEntersLabel). A label that only names itself ("<再看看
 *  /@shop>" under "[@shop]") is reached by nothing. The conversation map's unreached labels and the
 *  check's unused ones are the labels this answers for, so the two never disagree. */
#pragma once

#include "ScriptLabelTable.h"
#include "ScriptReading.h"

#include <QVector>

class LabelReach
{
public:
    /// Nothing noted yet: every label of the reading counts as unreached until a reference reaches it.
    explicit LabelReach(const ScriptReading &reading);
    /// Every reference of the reading, resolved within its file by table.
    LabelReach(const ScriptReading &reading, const ScriptLabelTable &table);

    /// Notes a reference and where it resolves within its file.
    void note(const ScriptReference &reference, const ScriptLabelTable::Target &target);
    /// Whether section i is a label that neither a reference from elsewhere nor the server enters.
    bool isUnreached(int section) const;

private:
    const ScriptReading &m_reading;
    QVector<bool> m_reached; ///< by section
};
