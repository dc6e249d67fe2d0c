/** @file CommandCheck.cpp
 *  Each command line against the table; the words it does not know, against the folder's. */
#include "CommandCheck.h"

#include "script/CommandTable.h"

#include <algorithm>

namespace {

/// Letters to change, add, drop or swap with their neighbour to turn a into b; more than limit
/// when it takes more.
int distance(const QByteArray &a, const QByteArray &b, int limit)
{
    // Each letter of length difference costs at least one edit, so "ABCDEFG" against "ABC" with
    // limit 2 returns 3 at once without filling any row.
    const int n = int(a.size()), m = int(b.size());
    if (std::abs(n - m) > limit)
        return limit + 1;
    // Three rows of the table: the one before the last is for a swap.
    std::vector<int> before(size_t(m + 1)), last(size_t(m + 1)), row(size_t(m + 1));
    // Row 0: turning nothing into b's first j letters takes j additions.
    for (int j = 0; j <= m; ++j)
        last[size_t(j)] = j;
    for (int i = 1; i <= n; ++i) {
        row[0] = i;
        int best = row[0];
        for (int j = 1; j <= m; ++j) {
            const int cost = a.at(i - 1) == b.at(j - 1) ? 0 : 1;
            // The cheapest of dropping a's letter (from above), adding b's letter (from the left),
            // or keeping or changing it (diagonal).
            int d = std::min({last[size_t(j)] + 1, row[size_t(j - 1)] + 1, last[size_t(j - 1)] + cost});
            // Two neighbours swapped cost one edit from two rows back: "MSNED" against "MSEND"
            // gives 1, not 2.
            if (i > 1 && j > 1 && a.at(i - 1) == b.at(j - 2) && a.at(i - 2) == b.at(j - 1))
                d = std::min(d, before[size_t(j - 2)] + 1);
            row[size_t(j)] = d;
            best = std::min(best, d);
        }
        // Once every cell of a row is over the limit no later cell can come back under it, so the
        // rest is skipped; the answer is then limit + 1, not the true distance.
        if (best > limit)
            return limit + 1;
        // The rows rotate: this row becomes last, last becomes before, and the oldest is reused as
        // the next row, whose every cell is written again.
        before.swap(last);
        last.swap(row);
    }
    return last[size_t(m)];
}

ScriptFinding warning(const QString &path, const ScriptCommand &command, const QString &message,
                      ScriptFinding::Severity severity = ScriptFinding::Warning)
{
    return {severity, path, command.line, command.column, command.length, message, QString(), -1};
}

} // namespace

const CommandEntry *CommandCheck::closest(const QByteArray &upperWord, bool inAction, const CommandTable &table)
{
    const int length = int(upperWord.size());
    if (length < 5)
        return nullptr; // too short to tell a slip from a word of its own ("MOVE" is not "MOVR")
    // Five- and six-letter words allow one edit, longer ones two: an eight-letter word such as
    // "MSENDMSG" may be two letters off.
    const int limit = length <= 6 ? 1 : 2;
    const CommandEntry *best = nullptr;
    int bestDistance = limit + 1;
    bool bestFits = false;
    const int fitting = inAction ? CommandEntry::Action : CommandEntry::Condition;
    for (const CommandEntry &entry : table.entries()) {
        if (entry.name.size() < 4)
            continue;
        const int d = distance(upperWord, entry.name.toLatin1(), limit);
        // Distance 0 is skipped so that a word is never offered as a suggestion for itself.
        if (d > limit || d == 0)
            continue;
        const bool fits = entry.kind & fitting;
        // A nearer command wins; at equal distance one whose kind fits the block beats one that
        // does not; among equals the smaller name wins, so the answer does not depend on the
        // table's order.
        if (d < bestDistance || (d == bestDistance && fits && !bestFits)
            || (d == bestDistance && fits == bestFits && best && entry.name < best->name)) {
            best = &entry;
            bestDistance = d;
            bestFits = fits;
        }
    }
    return best;
}

CommandCheck::CommandCheck(const QString &path, const ScriptCommands &commands, const CommandTable &table)
    : m_path(path)
{
    // Each distinct word is stored once and command.word indexes it, so the table is searched once
    // per word, not once per line.
    const QVector<QByteArray> &words = commands.words();
    QVector<const CommandEntry *> entries(words.size(), nullptr);
    QVector<int> unknownIndex(words.size(), -2); // -2: not looked up yet, -1: known
    // Counts the directive lines seen so far: the n-th directive line takes the n-th written word,
    // or an empty one when there are fewer.
    int directive = 0;
    for (const ScriptCommand &command : commands.lines) {
        const QByteArray &word = words.at(command.word);
        if (unknownIndex.at(command.word) == -2) {
            entries[command.word] = table.find(word);
            unknownIndex[command.word] = -1;
        }
        const CommandEntry *entry = entries.at(command.word);
        // A directive whose word is not a command gives nothing and is not counted as an unknown
        // word.
        if (command.isDirective()) {
            const QByteArray written = commands.directiveWords.value(directive++);
            if (entry)
                m_findings.append(
                    warning(path, command,
                            QStringLiteral("#%1 不是指令，是否为 %2？").arg(QString::fromLatin1(written), entry->name)));
            continue;
        }
        // A known command gives at most one finding: a block mismatch is reported first and hides
        // a wrong argument count.
        if (entry) {
            if (entry->kind == CommandEntry::Condition && command.inAction())
                m_findings.append(warning(path, command, QStringLiteral("条件命令 %1 写在了动作段中").arg(entry->name)));
            else if (entry->kind == CommandEntry::Action && !command.inAction())
                m_findings.append(warning(path, command, QStringLiteral("动作命令 %1 写在了条件段中").arg(entry->name)));
            else if (!entry->accepts(command.arguments)) {
                // A blank around the numbers only, as Chinese text sets them.
                const QString count = entry->countText();
                m_findings.append(
                    warning(path, command,
                            QStringLiteral("%1 应有%2%3参数，这里有 %4 个")
                                .arg(entry->name, count.at(0).isDigit() ? QStringLiteral(" ") : QString(), count)
                                .arg(command.arguments)));
            }
            continue;
        }
        // The -1 left by the lookup marks a word not yet added; the first unknown use turns it
        // into the word's place in m_unknownWords.
        int &index = unknownIndex[command.word];
        if (index < 0) {
            index = int(m_unknownWords.size());
            m_unknownWords.append(word);
        }
        Unknown unknown;
        unknown.line = command.line;
        unknown.column = command.column;
        unknown.length = command.length;
        unknown.word = index;
        unknown.written = QString::fromLatin1(word);
        // The same word is looked up once.
        const auto earlier =
            std::find_if(m_unknown.cbegin(), m_unknown.cend(), [index](const Unknown &u) { return u.word == index; });
        if (earlier != m_unknown.cend()) {
            unknown.suggestion = earlier->suggestion;
        } else if (const CommandEntry *near = closest(word, command.inAction(), table)) {
            unknown.suggestion = near->name;
        }
        m_unknown.append(unknown);
    }
    // Sorting lets uses search by halves; the places set above were in order of first use and are
    // remapped below by looking each word up again.
    std::sort(m_unknownWords.begin(), m_unknownWords.end());
    // Indices into the sorted words.
    for (Unknown &unknown : m_unknown)
        unknown.word = int(std::lower_bound(m_unknownWords.cbegin(), m_unknownWords.cend(), unknown.written.toLatin1())
                           - m_unknownWords.cbegin());
}

bool CommandCheck::uses(const QByteArray &unknownWord) const
{
    // Relies on the sorted order the constructor leaves m_unknownWords in.
    return std::binary_search(m_unknownWords.cbegin(), m_unknownWords.cend(), unknownWord);
}

void CommandCheck::appendUnknown(ScriptFindings &out, const std::function<int(const QByteArray &)> &otherFilesUsing,
                                 bool hints) const
{
    if (m_unknown.isEmpty())
        return;
    // hinted marks words already told as hints, and folderUses caches each word's count from the
    // other files, -1 until asked.
    QVector<char> hinted(m_unknownWords.size(), 0);
    QVector<int> folderUses(m_unknownWords.size(), -1);
    for (const Unknown &unknown : m_unknown) {
        // A word near no command is told only as a hint, only with hints asked for, and only at
        // its first use.
        if (unknown.suggestion.isEmpty() && (!hints || hinted.at(unknown.word)))
            continue;
        int &uses = folderUses[unknown.word];
        if (uses < 0)
            uses = otherFilesUsing ? otherFilesUsing(m_unknownWords.at(unknown.word)) : 0;
        // A word used by two or more other files counts as the server's own and is not told at any
        // of its uses, since the count is cached per word.
        if (uses >= FolderUses)
            continue;
        ScriptFinding finding{ScriptFinding::Warning, m_path,    unknown.line, unknown.column,
                              unknown.length,         QString(), QString(),    -1};
        // Without a suggestion the finding drops to a hint; with one it stays a warning.
        if (unknown.suggestion.isEmpty()) {
            hinted[unknown.word] = 1;
            finding.severity = ScriptFinding::Hint;
            finding.message = QStringLiteral("未知命令 %1").arg(unknown.written);
        } else {
            finding.message = QStringLiteral("未知命令 %1（是否为 %2？）").arg(unknown.written, unknown.suggestion);
        }
        out.append(finding);
    }
}
