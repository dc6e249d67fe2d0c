/** @file ScriptLabelTable.h
 *  The labels a script defines, as the server loads it: its own label sections, and the label each
 *  "#CALL [file] @label" line brings in (scripts "goto" such a label after the call). Answers which
 *  of them a reference names. */
#pragma once

#include "LabelIndex.h"
#include "ScriptReading.h"

class ScriptLabelTable
{
public:
    struct Target {
        enum Kind { None, Section, Call };
        Kind kind = None;
        int index = -1;     ///< into the reading's sections or calls
        int nameLength = 0; ///< characters of the reference's tail that the name takes
        bool isValid() const { return kind != None; }
    };

    ScriptLabelTable() = default;
    explicit ScriptLabelTable(const ScriptReading &reading) { build(reading); }
    void build(const ScriptReading &reading);
    /// Adds what a reading read since the last build or update (it grows as a text is fed).
    void update(const ScriptReading &reading);
    /// Room for this many labels (see LabelIndex::reserve).
    void reserve(qsizetype labels) { m_index.reserve(labels); }

    Target resolve(const ScriptReference &reference) const { return resolve(reference.tail, reference.input); }
    Target resolve(QStringView tail, bool input) const;
    /// The label of exactly this name ("main", "@input"; letter case aside).
    Target find(QStringView label) const;

    /// The name of the label a #CALL line brings in: its tail up to a ";" comment, trimmed.
    static QString calledLabel(const ScriptCall &call);

private:
    Target target(int id, int length) const;

    /// Ids of the labels calls bring in start here; below are sections'.
    static constexpr int CallIds = 1 << 30;

    LabelIndex m_index;
    int m_sections = 0; ///< sections and calls already added
    int m_calls = 0;
};
