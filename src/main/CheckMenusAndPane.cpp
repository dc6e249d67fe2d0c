/** @file CheckMenusAndPane.cpp
 *  Wiring the script check into the main window. */
#include "CheckMenusAndPane.h"

#include "CommandIds.h"
#include "navigate/OpenDocumentCheck.h"
#include "navigate/ScriptDocument.h"
#include "navigate/FolderCheckInBackground.h"
#include "navigate/ProblemsPane.h"
#include "script/ScriptFolder.h"
#include "ScriptNavigation.h"
#include "prompt/UserPrompt.h"
#include "editor/clsScintilla.h"
#include "frmDoc.h"
#include "frmMain.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <Qsci/qsciscintillabase.h>

namespace {

/// The check of a document's script.
OpenDocumentCheck *checkOf(frmDoc *doc) { return doc && doc->sciMain->SCI ? doc->scriptDocument()->check() : nullptr; }

/// Whether folder is ancestor or one of its subfolders (both absolute and clean).
bool isWithin(const QString &folder, const QString &ancestor)
{
    // The added slash keeps "/a/bc" from counting as inside "/a/b", and an ancestor already ending
    // in "/", such as the root, is used as it is.
    return folder == ancestor
        || folder.startsWith(ancestor.endsWith(QLatin1Char('/')) ? ancestor : ancestor + QLatin1Char('/'));
}

} // namespace

// The job is a child of this object, and this object is a child of the main window.
CheckMenusAndPane::CheckMenusAndPane(frmMain *main, ScriptNavigation *navigation)
    : QObject(main),
      m_main(main),
      m_navigation(navigation),
      m_pane(new ProblemsPane),
      m_job(new FolderCheckInBackground(this))
{
    navigation->addBottomPane(m_pane, QStringLiteral("问题"), m_pane->tree(), ProblemsPane::LineRole);
    addMenuItems();
    connect(main->mdiArea(), &QMdiArea::subWindowActivated, this, &CheckMenusAndPane::documentActivated);
    connect(m_pane, &ProblemsPane::countChanged, this, &CheckMenusAndPane::setTabTitle);
    connect(m_pane, &ProblemsPane::openRequested, this, &CheckMenusAndPane::openFinding);
    connect(m_pane, &ProblemsPane::stopRequested, m_job, &FolderCheckInBackground::stop);
    connect(m_pane, &ProblemsPane::documentRequested, this, &CheckMenusAndPane::showActiveFindings);
    connect(m_job, &FolderCheckInBackground::progress, m_pane, &ProblemsPane::showFolderProgress);
    connect(m_job, &FolderCheckInBackground::finished, this, &CheckMenusAndPane::folderCheckFinished);
    // The tab gets its plain caption before the pane reports any count.
    setTabTitle(0);
}

void CheckMenusAndPane::addMenuItems()
{
    CommandRegistry &commands = m_main->commands();
    QMenu *search = commands.menu(CommandId::MenuSearch);
    if (!search)
        return;
    // Each action is a child of the search menu, calls its slot when triggered and is registered
    // in the command registry under its id.
    const auto add = [this, search, &commands](const char *id, const QString &caption,
                                               void (CheckMenusAndPane::*slot)(), const QKeySequence &shortcut) {
        auto *action = new QAction(caption, search);
        action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, slot);
        commands.add(id, action);
        return action;
    };
    QAction *list = add(CommandId::ProblemList, QStringLiteral("问题列表(&O)"), &CheckMenusAndPane::ShowProblems,
                        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
    QAction *next = add(CommandId::NextProblem, QStringLiteral("下一个问题(&E)"), &CheckMenusAndPane::NextFinding,
                        QKeySequence(Qt::Key_F8));
    QAction *previous = add(CommandId::PreviousProblem, QStringLiteral("上一个问题(&U)"),
                            &CheckMenusAndPane::PreviousFinding, QKeySequence(Qt::SHIFT | Qt::Key_F8));
    QAction *check =
        add(CommandId::CheckFolder, QStringLiteral("检查脚本文件夹(&K)..."), &CheckMenusAndPane::CheckFolder, {});
    // Beside find in files, just before it.
    search->insertActions(commands.action(CommandId::FindInFiles), {list, next, previous, check});
}

void CheckMenusAndPane::setTabTitle(int count)
{
    QTabWidget *tabs = m_navigation->bottomPanes();
    const int index = tabs->indexOf(m_pane);
    // A count above zero is shown in parentheses, for example 3 gives "问题 (3)". The call does
    // nothing when the pane is not one of the bottom tabs.
    if (index >= 0)
        tabs->setTabText(index, count > 0 ? QStringLiteral("问题 (%1)").arg(count) : QStringLiteral("问题"));
}

void CheckMenusAndPane::documentActivated(QMdiSubWindow *sub)
{
    auto *doc = sub ? qobject_cast<frmDoc *>(sub->widget()) : nullptr;
    // A null subwindow keeps the previous m_active while documents remain; only when none are left
    // does it clear m_active and the list.
    if (!doc && !m_main->Documents().isEmpty())
        return; // focus went elsewhere for a moment
    m_active = doc;
    if (OpenDocumentCheck *check = checkOf(doc)) {
        // The dynamic property marks a check that is already wired, so activating its document
        // again does not add duplicate connections, which would refresh the list several times per
        // change.
        if (!check->property("zorWired").toBool()) {
            check->setProperty("zorWired", true);
            // The QPointer becomes null when the document is deleted, so the path source then
            // returns an empty string and the findings handler does nothing.
            const QPointer<frmDoc> owner(doc);
            check->setPathSource([owner] { return owner ? owner->strFile : QString(); });
            // Loads, reloads and bulk replacements mask the component's own notices of the change.
            connect(doc->sciMain, &clsScintilla::TextChanged, check, &OpenDocumentCheck::textChanged);
            connect(check, &OpenDocumentCheck::findingsChanged, this, [this, owner] {
                if (owner && owner == m_active && !m_pane->showsFolder())
                    showActiveFindings();
            });
        }
    }
    // A folder check's list stays until the person asks for the document's again.
    if (!m_pane->showsFolder())
        showActiveFindings();
}

void CheckMenusAndPane::showActiveFindings()
{
    // Without an active document or without its editor component, the pane shows an empty set of
    // findings.
    OpenDocumentCheck *check = checkOf(m_active);
    m_pane->showDocument(check ? check->findings() : ScriptFindings());
}

void CheckMenusAndPane::ShowProblems()
{
    // While a folder check runs, the pane keeps its progress display instead of being switched to
    // the document's findings.
    if (!m_job->isRunning())
        showActiveFindings();
    m_navigation->showBottomPane(m_pane);
}

void CheckMenusAndPane::NextFinding()
{
    // Uses the active form rather than m_active, and does nothing unless that form has an editor
    // component.
    if (OpenDocumentCheck *check = checkOf(m_main->ActiveForm()))
        check->goToFinding(true);
}

void CheckMenusAndPane::PreviousFinding()
{
    if (OpenDocumentCheck *check = checkOf(m_main->ActiveForm()))
        check->goToFinding(false);
}

void CheckMenusAndPane::CheckFolder()
{
    QString start;
    if (frmDoc *doc = m_main->ActiveForm(); doc && !doc->strFile.isEmpty()) {
        // The script folder, when the document is one of its files; a merchant's script beside it
        // ("Envir/Market_def/") gets the folder that holds both, so that it is checked too.
        const QString folder = QFileInfo(doc->strFile).absolutePath();
        start = ScriptFolder::of(doc->strFile);
        // For example, a start of /g/Envir/Q and a document in /g/Envir/Market_def gives /g/Envir,
        // which holds both folders. If that still does not contain the document, the document's
        // own folder is used.
        if (!start.isEmpty() && !isWithin(folder, start))
            start = QFileInfo(start).absolutePath();
        if (start.isEmpty() || !isWithin(folder, start))
            start = folder;
    }
    const QString folder = UserPrompt::current().folderName(QStringLiteral("检查脚本文件夹"), start);
    // An empty answer from the prompt starts nothing.
    if (!folder.isEmpty())
        CheckFolderAt(folder);
}

void CheckMenusAndPane::CheckFolderAt(const QString &folder)
{
    // Remembered because the finished result is shown under this folder. The pane enters folder
    // mode before the job starts, so progress always reaches a pane that is showing the folder.
    m_folder = folder;
    m_pane->showFolderStarted(folder);
    m_navigation->showBottomPane(m_pane);
    m_job->start(folder);
}

void CheckMenusAndPane::folderCheckFinished(const ScriptFolderCheckResult &result)
{
    QStringList gaps;
    for (const ScriptCheckGap &gap : result.gaps)
        gaps << gap.text();
    m_pane->showFolder(m_folder, result.findings, gaps, result.filesChecked, result.stopped);
}

void CheckMenusAndPane::openFinding(const QString &path, int line, int utf8Column, int utf8Length)
{
    frmDoc *doc = m_main->ActiveForm();
    if (m_pane->showsFolder()) {
        if (path.isEmpty())
            return;
        m_main->OpenDoc(path);
        doc = m_main->ActiveForm();
        // Goes on only when the active document after opening is that file; a failed open or
        // another document stops here.
        if (!doc || QFileInfo(doc->strFile) != QFileInfo(path))
            return;
    }
    if (!doc)
        return;
    clsScintilla &sci = *doc->sciMain;
    if (line >= sci.GetLineCount())
        return;
    // Column and length count UTF-8 bytes, as Scintilla positions do, and both ends are clamped to
    // the line end. With the line at 100, column 5, length 0 and the line end at 103, start and
    // end are both 103, which gives an empty selection at the line end.
    const long start = qMin(sci.PositionFromLine(line) + utf8Column, sci.GetLineEndPosition(line));
    const long end = qMin(start + qMax(1, utf8Length), sci.GetLineEndPosition(line));
    sci.SetSel(start, end);
    // Scrolls the new selection into view.
    sci.SendEditor(QsciScintillaBase::SCI_SCROLLCARET);
    sci.SetFocus();
}
