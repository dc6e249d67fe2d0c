/** @file ScriptCompletion.h
 *  A list to choose from while typing a script: the labels a reference there would find (its
 *  block's, its file's, those of called blocks and callers) wherever the script's reading sees a
 *  reference being typed (a choice's "<离开/@", "GOTO @", another command's "@"; in dialogue only a
 *  choice) and after "GOTO ", the files of the script folder after "#CALL [", and the command names at the
 *  start of a line, each with its arguments, help and kind. The list narrows as one types; Esc
 *  closes it; only Enter, Tab or a double click take an entry, never the list on its own. After a
 *  command and a blank a call tip shows the command's arguments, the one being typed highlighted.
 *  One per editing component. */
#pragma once

#include "script/ScriptFileCache.h"

#include <QObject>
#include <QPointer>

#include <functional>

class CommandHelp;
class LabelOutline;
class QsciScintillaBase;

class ScriptCompletion : public QObject
{
    Q_OBJECT

public:
    /// Commands are offered once this many letters start a line.
    static constexpr int CommandLetters = 2;
    /// Entries shown at most.
    static constexpr int ListLimit = 500;
    /// The component's number for these lists among its user lists.
    static constexpr int ListType = 19;

    /// Completes typing in a component's document, by its reading.
    ScriptCompletion(QsciScintillaBase *sci, LabelOutline *reading, QObject *parent = nullptr);
    /// Where the document's file is: the script folder's files are offered after "#CALL [".
    void setPathSource(std::function<QString()> source) { m_pathSource = std::move(source); }
    /// The open documents' texts, asked when the labels of other files are offered.
    void setTextsSource(std::function<ScriptTexts()> source) { m_textsSource = std::move(source); }
    /// Where the command names and their help lines come from (null: none offered).
    void setCommandHelp(CommandHelp *help) { m_help = help; }
    /// The argument the call tip highlights (from 0), while it shows.
    int tipArgument() const { return m_tipShown ? m_tipArgument : -1; }

private:
    void charAdded(int ch);
    void show(const QStringList &entries, const QString &typed, bool commands = false);
    /// Shows, moves or closes the call tip of the command the line starts with.
    void updateArgumentTip(const QString &before, long lineStart);
    /// Puts a chosen entry in place of the text typed since the list opened.
    void take(QByteArray entry);
    QStringList labels() const;
    /// The script folder's files as a #CALL writes them; fresh lists the folder again.
    QStringList files(bool fresh);

    QPointer<QsciScintillaBase> m_sci;
    QPointer<LabelOutline> m_reading;
    QPointer<CommandHelp> m_help;
    std::function<QString()> m_pathSource;
    std::function<ScriptTexts()> m_textsSource;
    int m_typedBytes = 0;
    QStringList m_files;
    mutable QStringList m_labels; ///< offered while the list is open
    mutable long m_labelsLine = -1;
    bool m_commands = false; ///< the list shows commands with their help lines
    bool m_tipShown = false; ///< the call tip is this completion's
    int m_tipArgument = -1;
    QString m_tipText;
};
