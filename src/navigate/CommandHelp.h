/** @file CommandHelp.h
 *  A command's description as a call tip while the mouse rests on the command word: its
 *  arguments, kind and help from the command table ("GIVE 物品名 [数量] — 给予…", "动作命令"),
 *  and for the other words of the snippet library (directives, markup) the library's rows. */
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

class CommandTable;
struct CommandEntry;
class QsciScintillaBase;

class CommandHelp : public QObject
{
    Q_OBJECT

public:
    static constexpr int DwellMs = 500;

    /// With the program's command table (null: the snippet rows only).
    explicit CommandHelp(QObject *parent = nullptr);
    explicit CommandHelp(const CommandTable *table, QObject *parent = nullptr);

    /// Adds a snippet row: its name's first word ("GIVE" of "Give", "GOTO" of "GOTO @过程",
    /// "SAY" of "#SAY") names the command, in any letter case. The first row of a word wins.
    void addRow(const QString &name, const QString &description);
    void clear() { m_descriptions.clear(); }
    /// The description for a word, or an empty text: for a command of the table its summary and,
    /// on a second line, its kind and argument count.
    QString describe(const QString &word) const;
    /// The one line a list shows for a word: "物品名 [数量] — 给予…（动作）" for a command of the
    /// table, else the first line of its snippet row.
    QString listLine(const QString &word) const;
    /// The table's entry of a command, or nullptr.
    const CommandEntry *entry(const QString &word) const;
    /// Every command word, in capitals: the table's and the snippet rows'.
    QStringList commands() const;

    /// Shows the tips in this component (each component once).
    void attach(QsciScintillaBase *sci);

private:
    void dwellStart(QsciScintillaBase *sci, int position);

    const CommandTable *m_table = nullptr;
    QHash<QString, QString> m_descriptions;
    QPointer<QsciScintillaBase> m_tipShownIn;
};
