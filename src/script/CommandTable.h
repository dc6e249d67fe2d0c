/** @file CommandTable.h
 *  The commands of the script language that the program knows: for each its kind (a condition of
 *  an #IF block, an action of an #ACT block, or both), how many arguments it takes, what they are
 *  and a line of help. The check, the hover help, the completion list and the call tips all ask
 *  this one table. It is read from the program's own table and from the person's file of the
 *  same format in the settings folder, which adds commands or replaces the program's. */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

struct CommandEntry {
    enum Kind { Condition = 1, Action = 2, Both = Condition | Action };
    struct Argument {
        QString name; ///< "物品名"
        QString type; ///< "数字", "名称", "标签", "变量", "文字", or empty when not clear
    };

    QString name; ///< in capitals: "GIVE"
    Kind kind = Both;
    int minArguments = -1; ///< -1: the count is not stated, and not checked
    int maxArguments = -1; ///< -1: no upper limit
    QVector<Argument> arguments;
    QString help;           ///< one line: "给予物品"
    bool takesRest = false; ///< lastTakesRest(), worked out once: the check asks it for each line

    bool countStated() const { return minArguments >= 0; }
    /// The last argument takes the rest of the line, blanks and all: a text, or a label (label
    /// names may hold blanks).
    bool lastTakesRest() const;
    /// Whether a line may give this many arguments.
    bool accepts(int count) const;
    /// The arguments the line's count should be in, in words: "1 到 2 个", "2 个", "至少 1 个".
    QString countText() const;
    /// "GIVE 物品名 [数量]": arguments past the least number in brackets.
    QString signature() const;
    /// "条件", "动作", "条件或动作".
    QString kindText() const;
    /// "GIVE 物品名 [数量] — 给予物品".
    QString summary() const;
    /// Where argument i of the signature starts and ends in signature(), in characters; false
    /// when the entry names no such argument.
    bool argumentSpan(int i, int *start, int *end) const;
};

class CommandTable
{
public:
    /// A row that could not be read: its line (from 1) and why.
    struct Problem {
        int line = 0;
        QString reason;
    };

    /// Reads rows of the table's format; a row names a command that is added, or replaces the one
    /// of its name read before. Rows that cannot be read are left out and told in problems, as
    /// are names given twice in this text.
    void read(const QString &text, QVector<Problem> *problems = nullptr);

    /// The command of a name in any letter case, or nullptr.
    const CommandEntry *find(QStringView name) const;
    const CommandEntry *find(const QByteArray &upperName) const;
    /// Every command name, in capitals, in order.
    QStringList names() const;
    const QVector<CommandEntry> &entries() const { return m_entries; }
    int size() const { return int(m_entries.size()); }

    /// The program's table and the person's file, read once for the whole run.
    static const CommandTable &carried();
    /// The person's file: "commands.txt" in the settings folder.
    static QString userFilePath();
    /// What could not be read in the person's file when carried() read it: "commands.txt:3: reason".
    static QStringList userFileProblems();

private:
    QVector<CommandEntry> m_entries;
    QHash<QByteArray, int> m_byName;
};
