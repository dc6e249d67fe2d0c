/** @file CommandCheck.h
 *  What a script's command lines tell, by the command table: a command the server does not have
 *  but that is one or two letters off one it has ("MSENDMSG"), a command written as a directive
 *  ("#break"), a condition in an action block or an action in a condition block, and an argument
 *  count outside the command's range. Each is a warning, and only where a fault is all but sure:
 *  servers add commands of their own, so a word the table does not know is told only when it is
 *  close to one it knows and the other files of the script folder do not use it (a server's own
 *  command is used in many of them). */
#pragma once

#include "ScriptFinding.h"
#include "script/ScriptCommands.h"

#include <QByteArray>
#include <QVector>

#include <functional>

class CommandTable;
struct CommandEntry;

class CommandCheck
{
public:
    CommandCheck() = default;
    /// Checks the command lines of a file's reading against the table.
    CommandCheck(const QString &path, const ScriptCommands &commands, const CommandTable &table);

    /// The findings that the file and the table alone give, in line order.
    const ScriptFindings &findings() const { return m_findings; }
    /// The words of the file the table does not know, in capitals, each once, in order: what the
    /// file adds to its script folder's vocabulary.
    const QVector<QByteArray> &unknownWords() const { return m_unknownWords; }
    bool uses(const QByteArray &unknownWord) const;

    /// Appends, in line order, the unknown words that are close to a command and that fewer than
    /// two other files of the script folder use (otherFilesUsing tells how many do; null: none
    /// known); with hints, also the first use of each unknown word close to none.
    void appendUnknown(ScriptFindings &out, const std::function<int(const QByteArray &)> &otherFilesUsing,
                       bool hints) const;

    /// Files of the script folder (besides the file itself) that must use a word for it to count
    /// as the server's own command.
    static constexpr int FolderUses = 2;

    /// The command a word the table does not know is most likely meant to be: one or two letters
    /// off (one for words of five or six letters, none for shorter ones), letter case aside; a
    /// command that fits the block wins a tie, then the first in order. Null when none is that close.
    static const CommandEntry *closest(const QByteArray &upperWord, bool inAction, const CommandTable &table);

private:
    struct Unknown {
        int line = 0;
        int column = 0;
        int length = 0;
        int word = 0;       ///< into m_unknownWords
        QString written;    ///< the word as written, without "!" or prefix
        QString suggestion; ///< the command it is close to; empty when none
    };

    QString m_path;
    ScriptFindings m_findings;
    QVector<QByteArray> m_unknownWords;
    QVector<Unknown> m_unknown;
};
