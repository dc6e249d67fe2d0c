/** @file ScriptLabelTable.cpp
 *  A script's own labels first, then the labels its calls bring in, each within its block. */
#include "ScriptLabelTable.h"

#include <algorithm>
#include <climits>

void ScriptLabelTable::build(const ScriptReading &reading)
{
    m_scopes = QVector<LabelIndex>(1);
    m_scopes[0].reserve(reading.sections.size() + reading.calls.size());
    m_inBlocks.clear();
    m_openers.clear();
    m_sections.clear();
    m_blocks.clear();
    m_blocksDone = 0;
    m_calls = 0;
    update(reading);
}

LabelIndex &ScriptLabelTable::scope(int block)
{
    if (m_scopes.size() < block + 2)
        m_scopes.resize(block + 2);
    return m_scopes[block + 1];
}

const LabelIndex *ScriptLabelTable::scopeOf(int block) const
{
    return block + 1 < m_scopes.size() ? &m_scopes.at(block + 1) : nullptr;
}

void ScriptLabelTable::update(const ScriptReading &reading)
{
    // Blocks closed at the last update stay as they were; the one being read may have grown.
    m_blocks.resize(m_blocksDone);
    for (qsizetype b = m_blocksDone; b < reading.labelBlocks.size(); ++b) {
        m_blocks.append(reading.labelBlocks.at(b));
        if (m_blocksDone == b && reading.labelBlocks.at(b).sectionEnd >= 0)
            ++m_blocksDone;
    }
    // A label whose "{" may still come is left for the next update: its block is not known yet.
    qsizetype ready = reading.sections.size();
    if (reading.state.blockCandidate >= 0 && reading.state.blockCandidate == ready - 1)
        --ready;
    // Labels of the file itself come before those calls bring in: a section wins over a call.
    for (qsizetype i = m_sections.size(); i < ready; ++i) {
        const ScriptSection &section = reading.sections.at(i);
        m_sections.append(section);
        const QStringView label = QStringView(section.name).mid(1);
        if (!section.isLabel() || label.isEmpty())
            continue;
        int &id = scope(section.block).idOf(label, int(i));
        if (id >= CallIds)
            id = int(i);
        if (section.block >= 0) {
            m_inBlocks.add(label, int(i));
            if (reading.labelBlocks.at(section.block).section == i)
                m_openers.add(label, int(i));
        }
    }
    for (; m_calls < reading.calls.size(); ++m_calls) {
        const ScriptCall &call = reading.calls.at(m_calls);
        scope(call.block).add(calledLabel(call), CallIds + m_calls);
    }
}

ScriptLabelTable::Target ScriptLabelTable::target(int id, int length) const
{
    if (id < 0)
        return {};
    if (id < CallIds)
        return {Target::Section, id, length};
    return {Target::Call, id - CallIds, length};
}

ScriptLabelTable::Target ScriptLabelTable::resolve(QStringView tail, bool input, int block) const
{
    if (block >= 0) {
        const Target own = resolveInBlock(tail, input, block);
        if (own.isValid())
            return own;
    }
    LabelIndex::Match match = m_scopes.at(0).resolve(tail, input);
    if (!match.isValid() && block < 0)
        match = m_inBlocks.resolve(tail, input);
    return target(match.id, match.length);
}

ScriptLabelTable::Target ScriptLabelTable::resolveInBlock(QStringView tail, bool input, int block) const
{
    const LabelIndex *index = scopeOf(block);
    if (!index)
        return {};
    const LabelIndex::Match match = index->resolve(tail, input);
    return target(match.id, match.length);
}

ScriptLabelTable::Target ScriptLabelTable::find(QStringView label, int block) const
{
    int id = -1;
    if (const LabelIndex *own = block >= 0 ? scopeOf(block) : nullptr)
        id = own->find(label);
    if (id < 0)
        id = m_scopes.at(0).find(label);
    if (id < 0 && block < 0)
        id = m_inBlocks.find(label);
    return target(id, int(label.size()));
}

int ScriptLabelTable::callEntry(QStringView label) const
{
    int id = m_openers.find(label);
    if (id < 0) {
        id = m_scopes.at(0).find(label);
        if (id >= CallIds)
            id = -1;
    }
    if (id < 0)
        id = m_inBlocks.find(label);
    return id;
}

int ScriptLabelTable::blockAt(int line) const
{
    // Blocks come in line order and do not overlap; an opening label not yet taken is not counted.
    const auto opens = [this](const ScriptLabelBlock &b) {
        return b.section < m_sections.size() ? m_sections.at(b.section).line : INT_MAX;
    };
    auto it = std::upper_bound(m_blocks.cbegin(), m_blocks.cend(), line,
                               [&opens](int l, const ScriptLabelBlock &b) { return l < opens(b); });
    if (it == m_blocks.cbegin())
        return -1;
    --it;
    return it->closeLine < 0 || line <= it->closeLine ? int(it - m_blocks.cbegin()) : -1;
}

QString ScriptLabelTable::calledLabel(const ScriptCall &call)
{
    if (call.labelColumn < 0)
        return {};
    const qsizetype comment = call.labelTail.indexOf(QLatin1Char(';'));
    return call.labelTail.left(comment < 0 ? call.labelTail.size() : comment).trimmed();
}
