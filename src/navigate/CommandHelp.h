/** @file CommandHelp.h
 *  A command's description as a call tip while the mouse rests on the command word: the words
 *  and descriptions come from the rows of the snippet library. */
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

class QsciScintillaBase;

class CommandHelp : public QObject
{
    Q_OBJECT

public:
    static constexpr int DwellMs = 500;

    explicit CommandHelp(QObject *parent = nullptr);

    /// Adds a snippet row: its name's first word ("GIVE" of "Give", "GOTO" of "GOTO @过程",
    /// "SAY" of "#SAY") names the command, in any letter case. The first row of a word wins.
    void addRow(const QString &name, const QString &description);
    void clear() { m_descriptions.clear(); }
    /// The description for a word, or an empty text.
    QString describe(const QString &word) const;
    /// Every command word, in capitals.
    QStringList commands() const { return m_descriptions.keys(); }

    /// Shows the tips in this component (each component once).
    void attach(QsciScintillaBase *sci);

private:
    void dwellStart(QsciScintillaBase *sci, int position);

    QHash<QString, QString> m_descriptions;
    QPointer<QsciScintillaBase> m_tipShownIn;
};
