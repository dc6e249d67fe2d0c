/** @file CheckMenusAndPane.h
 *  The script check in the main window, beside its own menus and panes: squiggles in every
 *  document, F8 / Shift+F8 to the next / previous finding, the "问题" tab beside the find results
 *  (the active document's findings, or a folder check's), and "检查脚本文件夹(&K)..." in the
 *  search menu next to find in files. */
#pragma once

#include <QObject>
#include <QPointer>

class FolderCheckInBackground;
class ProblemsPane;
class QMdiSubWindow;
class ScriptNavigation;
class frmDoc;
class frmMain;
struct ScriptFolderCheckResult;

class CheckMenusAndPane : public QObject
{
    Q_OBJECT

public:
    CheckMenusAndPane(frmMain *main, ScriptNavigation *navigation);

    ProblemsPane *problemsPane() const { return m_pane; }

    // The commands, as the menu items run them.
    /// Shows the "问题" tab with the active document's findings.
    void ShowProblems();
    void NextFinding();
    void PreviousFinding();
    /// Asks for a folder (the active document's script folder first) and checks every script in it.
    void CheckFolder();
    /// Checks a folder without asking.
    void CheckFolderAt(const QString &folder);

private:
    void addMenuItems();
    void documentActivated(QMdiSubWindow *sub);
    void showActiveFindings();
    void folderCheckFinished(const ScriptFolderCheckResult &result);
    void openFinding(const QString &path, int line, int utf8Column, int utf8Length);
    void setTabTitle(int count);

    frmMain *m_main;
    ScriptNavigation *m_navigation;
    ProblemsPane *m_pane;
    FolderCheckInBackground *m_job;
    QString m_folder; ///< of the folder check shown or running
    QPointer<frmDoc> m_active;
};
