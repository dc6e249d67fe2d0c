/** @file ScriptLabelTable.h
 *  The labels a script defines, as the server loads it: its own label sections, and the label each
 *  "#CALL [file] @label" line brings in (scripts "goto" such a label after the call). Labels of a
 *  label block (see ScriptLabelBlock) are that block's: the block is loaded on its own, so one file
 *  may define the same label in several blocks. Answers which label a reference names within its
 *  file; what lies beyond the file (the labels of called blocks, of callers) is LabelResolver's. */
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
    void reserve(qsizetype labels) { m_scopes[0].reserve(labels); }

    /// Where a reference resolves within its file: the labels of its own block, then the labels
    /// outside blocks and those the "#CALL"s there bring in, then, for a reference outside blocks,
    /// the first label of the name in any block.
    Target resolve(const ScriptReference &reference) const
    {
        return resolve(reference.tail, reference.input, reference.block);
    }
    Target resolve(QStringView tail, bool input, int block = -1) const;
    /// Only the labels of one block (-1: outside blocks) and those its own "#CALL"s bring in.
    Target resolveInBlock(QStringView tail, bool input, int block) const;
    /// The label of exactly this name ("main", "@input"; letter case aside), looked for as a
    /// reference in block looks for it.
    Target find(QStringView label, int block = -1) const;
    /// The section a "#CALL [file] @label" of this file enters: the label that opens a block, else
    /// a label outside blocks, else the first of the name in a block; -1 for none.
    int callEntry(QStringView label) const;

    /// The sections and label blocks the table was built from (copies of the reading's).
    const QVector<ScriptSection> &sections() const { return m_sections; }
    const QVector<ScriptLabelBlock> &blocks() const { return m_blocks; }
    /// The label block a line is in, or -1 (see ScriptReading::labelBlockAt).
    int blockAt(int line) const;

    /// The name of the label a #CALL line brings in: its tail up to a ";" comment, trimmed.
    static QString calledLabel(const ScriptCall &call);

private:
    Target target(int id, int length) const;
    LabelIndex &scope(int block);
    const LabelIndex *scopeOf(int block) const;

    /// Ids of the labels calls bring in start here; below are sections'.
    static constexpr int CallIds = 1 << 30;

    /// [0]: the labels outside blocks and the calls there; [b + 1]: block b's.
    QVector<LabelIndex> m_scopes = QVector<LabelIndex>(1);
    LabelIndex m_inBlocks; ///< every block's labels, the first of a name
    LabelIndex m_openers;  ///< the labels that open blocks
    QVector<ScriptSection> m_sections;
    QVector<ScriptLabelBlock> m_blocks;
    qsizetype m_blocksDone = 0; ///< blocks closed (their sections known) when last updated
    int m_calls = 0;
};
