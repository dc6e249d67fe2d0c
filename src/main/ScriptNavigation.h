/** @file ScriptNavigation.h
 *  What the main window offers for finding one's way through scripts, beside its own menus and
 *  panes: the label page of the side panel, jumps to labels and back, find in files with its
 *  results pane, command help on the documents, and the recent files. */
#pragma once

#include <QObject>
#include <QString>

class CommandHelp;
class FindResultsPane;
class LabelOutlinePane;
class QMenu;
class QMdiSubWindow;
class frmMain;

class ScriptNavigation : public QObject
{
    Q_OBJECT

public:
    explicit ScriptNavigation(frmMain *main);

    /// The snippet tree was filled: its rows are the command help.
    void SnippetsLoaded();
    /// A file was opened or saved under this path.
    void FileUsed(const QString &path);

    LabelOutlinePane *outlinePane() const { return m_outline; }
    FindResultsPane *resultsPane() const { return m_results; }
    QMenu *recentMenu() const { return m_recent; }

    // The commands, as the menu items run them.
    void JumpToLabel();
    void JumpBack();
    void FindInFiles();

private:
    void addMenuItems();
    void documentActivated(QMdiSubWindow *sub);
    void fillRecentMenu();
    void showNotice(const QString &text);
    void openHit(const QString &path, int line, int utf8Column, int utf8Length);
    void showResults();

    frmMain *m_main;
    LabelOutlinePane *m_outline;
    FindResultsPane *m_results;
    CommandHelp *m_help;
    QMenu *m_recent = nullptr;
    QString m_browsedAtLastSearch; ///< the file browser's folder when the last search started
};
