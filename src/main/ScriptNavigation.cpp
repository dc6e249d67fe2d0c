/** @file ScriptNavigation.cpp
 *  Wiring the navigation aids into the main window: menu items added beside the existing ones,
 *  the label page after the side panel's two panes, the results pane under the document area. */
#include "ScriptNavigation.h"

#include "navigate/CommandHelp.h"
#include "CommandIds.h"
#include "script/CommandTable.h"
#include "navigate/DocumentNeighbourhood.h"
#include "navigate/FindInFilesDialog.h"
#include "platform/FileName.h"
#include "platform/FileStamp.h"
#include "navigate/FindResultsPane.h"
#include "navigate/GoToLabelDialog.h"
#include "script/LabelIndex.h"
#include "navigate/LabelJumper.h"
#include "navigate/LabelOutline.h"
#include "navigate/LabelOutlinePane.h"
#include "navigate/LabelReferenceJob.h"
#include "script/LabelRenaming.h"
#include "navigate/PlaceRows.h"
#include "navigate/RecentFiles.h"
#include "navigate/RenameLabelDialog.h"
#include "check/ScriptFileCheck.h"
#include "navigate/ScriptCompletion.h"
#include "navigate/ScriptDocument.h"
#include "script/ScriptFolder.h"
#include "check/ScriptFolderIndexes.h"
#include "script/ScriptReader.h"
#include "SidePanel.h"
#include "SnippetPane.h"
#include "prompt/UserPrompt.h"
#include "editor/clsScintilla.h"
#include "frmDoc.h"
#include "frmMain.h"
#include "controls/ucFolderView.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolTip>
#include <QTimer>
#include <QToolBox>
#include <QTreeWidget>
#include <Qsci/qsciscintillabase.h>

namespace {

// How long a status-bar notice or a tooltip from showTipAt stays up, in milliseconds.
constexpr int NoticeMs = 5000;
// The bottom pane's height as last dragged. It is written only while the pane is visible and read
// by showResults the next time the pane opens.
const QString ResultsHeightKey = QStringLiteral("Layout/FindResultsHeight");

// Uses the same organisation and application names as LastSession's store, so both read and write
// one per-user settings file.
QSettings settings() { return QSettings(QStringLiteral("ScintillaClass"), QStringLiteral("ZorEditor")); }
// The jump history is capped here: when a jump would make 101 entries, the oldest is dropped.
constexpr int JumpHistoryLength = 100;

// Gives null for a null document, so callers test a single pointer for "no editor to work on".
QsciScintillaBase *editorOf(frmDoc *doc) { return doc ? doc->sciMain->SCI.data() : nullptr; }

} // namespace

// The object is a child of the main window and lives as long as it. The panes are built first,
// then placed into the side panel and the document column.
ScriptNavigation::ScriptNavigation(frmMain *main)
    : QObject(main),
      m_main(main),
      m_outline(new LabelOutlinePane),
      m_results(new FindResultsPane),
      m_bottom(new QTabWidget),
      m_help(new CommandHelp(&CommandTable::carried(), this)),
      m_referenceJob(new LabelReferenceJob(this))
{
    // The outline becomes one more page of the side panel, next to the panes already there.
    main->Picture1()->addPane(m_outline, QStringLiteral("脚本标签"), QStringLiteral("脚本中的标签"),
                              QStringLiteral(":/icons/snippets.png"));
    // Below the document area, one tab per list (the find results, the problems).
    m_bottom->setObjectName(QStringLiteral("BottomPanes"));
    // Tabs drawn in document mode, flat against the pane below them.
    m_bottom->setDocumentMode(true);
    // Registers the results tree with its line role, so the next and previous result commands can
    // step through its rows.
    addBottomPane(m_results, QStringLiteral("查找结果"), m_results->tree(), FindResultsPane::LineRole);
    // The tab widget becomes the splitter's next child, after the document area.
    main->DocumentColumn()->addWidget(m_bottom);
    // With factors 3 and 1 for children 0 and 1, a resize of the column goes three parts to the
    // documents and one to the tabs.
    main->DocumentColumn()->setStretchFactor(0, 3);
    main->DocumentColumn()->setStretchFactor(1, 1);
    // Stays hidden until showResults first opens it.
    m_bottom->hide();
    addMenuItems();

    // Each activation rewires help, the jumper, completion and the outline for the document now in
    // front.
    connect(main->mdiArea(), &QMdiArea::subWindowActivated, this, &ScriptNavigation::documentActivated);
    // After a label is picked in the outline, keyboard focus goes back to the active editor so
    // typing continues there.
    connect(m_outline, &LabelOutlinePane::labelChosen, this, [this] {
        if (frmDoc *doc = m_main->ActiveForm())
            doc->sciMain->SetFocus();
    });
    connect(m_results, &FindResultsPane::openRequested, this, &ScriptNavigation::openHit);
    // Closing from the results pane hides the whole tab widget, other tabs included.
    connect(m_results, &FindResultsPane::closeRequested, m_bottom, &QWidget::hide);
    // Saved only while visible, so a hidden pane never stores a height of zero.
    connect(main->DocumentColumn(), &QSplitter::splitterMoved, this, [this] {
        if (m_bottom->isVisible())
            settings().setValue(ResultsHeightKey, m_bottom->height());
    });
    // One slot ends both a reference search and a rename search; m_searchForRename decides which
    // follows.
    connect(m_referenceJob, &LabelReferenceJob::finished, this, &ScriptNavigation::labelSearchFinished);
}

// Adds the navigation commands to the existing Search and File menus and registers each with the
// command registry.
void ScriptNavigation::addMenuItems()
{
    CommandRegistry &commands = m_main->commands();
    // Each action calls a slot on this object, gets its shortcut, and is registered under its id
    // so other code can find it.
    const auto add = [this, &commands](QMenu *menu, const char *id, const QString &caption,
                                       void (ScriptNavigation::*slot)(), const QKeySequence &shortcut) {
        QAction *action = menu->addAction(caption, this, slot);
        action->setShortcut(shortcut);
        commands.add(id, action);
    };
    // Without a Search menu, none of these commands are created.
    if (QMenu *search = commands.menu(CommandId::MenuSearch)) {
        search->addSeparator();
        add(search, CommandId::JumpToLabel, QStringLiteral("转到标签定义(&L)"), &ScriptNavigation::JumpToLabel,
            QKeySequence(Qt::Key_F12));
        add(search, CommandId::GoToLabel, QStringLiteral("转到标签(&J)..."), &ScriptNavigation::GoToLabel,
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
        add(search, CommandId::FilterLabels, QStringLiteral("筛选脚本标签(&T)"), &ScriptNavigation::FilterLabels,
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
        add(search, CommandId::JumpBack, QStringLiteral("返回跳转处(&B)"), &ScriptNavigation::JumpBack,
            QKeySequence(Qt::ALT | Qt::Key_Left));
        add(search, CommandId::FindReferences, QStringLiteral("查找引用(&Y)"), &ScriptNavigation::FindReferences,
            QKeySequence(Qt::SHIFT | Qt::Key_F12));
        add(search, CommandId::RenameLabel, QStringLiteral("重命名标签(&M)..."), &ScriptNavigation::RenameLabel,
            QKeySequence(Qt::Key_F2));
        add(search, CommandId::NextResult, QStringLiteral("下一个结果(&X)"), &ScriptNavigation::NextResult,
            QKeySequence(Qt::Key_F4));
        add(search, CommandId::PreviousResult, QStringLiteral("上一个结果(&V)"), &ScriptNavigation::PreviousResult,
            QKeySequence(Qt::SHIFT | Qt::Key_F4));
        search->addSeparator();
        add(search, CommandId::FindInFiles, QStringLiteral("在文件中查找(&I)..."), &ScriptNavigation::FindInFiles,
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    }
    if (QMenu *file = commands.menu(CommandId::MenuFile)) {
        // The recent-files submenu goes just before Exit, with a separator between them. Its items
        // are rebuilt each time it is about to open.
        m_recent = new QMenu(QStringLiteral("最近的文件"), file);
        QAction *exit = commands.action(CommandId::Exit);
        file->insertMenu(exit, m_recent);
        file->insertSeparator(exit);
        commands.add(CommandId::RecentFiles, m_recent->menuAction());
        connect(m_recent, &QMenu::aboutToShow, this, &ScriptNavigation::fillRecentMenu);
    }
}

// Rebuilds command help from the snippet tree, which has two levels: categories, and snippet rows
// under them.
void ScriptNavigation::SnippetsLoaded()
{
    m_help->clear();
    const QTreeWidget *tree = m_main->Picture1()->snippets()->TreeView1;
    for (int c = 0; c < tree->topLevelItemCount(); ++c) {
        const QTreeWidgetItem *category = tree->topLevelItem(c);
        for (int r = 0; r < category->childCount(); ++r) {
            const QTreeWidgetItem *row = category->child(r);
            // A snippet's key is "B|insert text|description".
            const QStringList parts = row->data(0, SnippetPane::KeyRole).toString().split(QLatin1Char('|'));
            // Keys with fewer than three parts are skipped. The description is rejoined from part
            // 2 onward, so a '|' inside it survives: "B|x|a|b" gives "a|b".
            if (parts.size() >= 3)
                m_help->addRow(row->text(0), parts.mid(2).join(QLatin1Char('|')));
        }
    }
}

void ScriptNavigation::FileUsed(const QString &path) { RecentFiles::add(path); }

void ScriptNavigation::documentActivated(QMdiSubWindow *sub)
{
    // sub is null when no window is active, for example right after the last document closes.
    auto *doc = sub ? qobject_cast<frmDoc *>(sub->widget()) : nullptr;
    QsciScintillaBase *sci = editorOf(doc);
    if (sci) {
        m_help->attach(sci);
        wireJumper(doc, sci);
        ScriptCompletion *completion = doc->scriptDocument()->completion();
        // The sources are called when completion needs them, so they always see the current path
        // and texts. Once the document is gone, the guarded pointer makes the path empty.
        const QPointer<frmDoc> owner(doc);
        completion->setPathSource([owner] { return owner ? owner->strFile : QString(); });
        completion->setTextsSource([this] { return openTexts(); });
        completion->setCommandHelp(m_help);
    }
    // The last document closing leaves the page empty; another one becoming active fills it.
    if (sci || m_main->Documents().isEmpty())
        m_outline->setReading(sci ? doc->scriptDocument()->reading() : nullptr);
}

// Brings the pane's tab to the front, then makes sure the tab widget is shown.
void ScriptNavigation::showBottomPane(QWidget *pane)
{
    m_bottom->setCurrentWidget(pane);
    showResults();
}

void ScriptNavigation::addBottomPane(QWidget *pane, const QString &title, QTreeWidget *rows, int lineRole)
{
    m_bottom->addTab(pane, title);
    // m_placeLists ties each tab's widget to its tree and line role, which stepResult looks up.
    m_placeLists.insert(pane, PlaceList{rows, lineRole});
}

void ScriptNavigation::stepResult(bool forward)
{
    // The tab in front is the list shown last, by a command or by a click on its tab.
    QWidget *pane = m_bottom->currentWidget();
    // A tab that was never registered gives a default entry with no rows, and the step does
    // nothing.
    const PlaceList list = m_placeLists.value(pane);
    if (!list.rows)
        return;
    // A null row means there is nowhere to step to, and nothing changes.
    QTreeWidgetItem *row = nextPlaceRow(list.rows, forward, list.lineRole);
    if (!row)
        return;
    // The pane is shown before selecting, so the chosen row is visible.
    showBottomPane(pane);
    list.rows->setCurrentItem(row);
    list.rows->scrollToItem(row);
    // Opened as Enter on the row opens it: the list's own handler goes there.
    emit list.rows->itemActivated(row, 0);
}

void ScriptNavigation::GoToLabel()
{
    frmDoc *doc = m_main->ActiveForm();
    QsciScintillaBase *sci = editorOf(doc);
    if (!sci)
        return;
    // Wiring is done once per jumper, so calling it here again costs only a property check.
    wireJumper(doc, sci);
    LabelJumper *jumper = doc->scriptDocument()->jumper();
    const QPointer<frmDoc> owner(doc);
    // The list holds the labels of the text as it is now.
    jumper->whenReadable([this, owner, jumper] {
        // The callback may run after the text has been read, later than the command. The document
        // may have closed by then.
        if (!owner)
            return;
        GoToLabelDialog dialog(owner->scriptDocument()->reading()->sections(), m_main);
        // exec runs its own event loop, and the document can close while the list is open, so
        // owner is checked again. A negative chosen line means nothing was picked.
        const bool chosen = dialog.exec() == QDialog::Accepted && dialog.chosenLine() >= 0;
        if (!owner)
            return;
        if (chosen)
            jumper->showLine(dialog.chosenLine());
        // The keys go back to the document, whatever the window system does once the list closes.
        m_main->activateWindow();
        owner->sciMain->SetFocus();
    });
}

// Switches the side panel to the outline and focuses its filter. Selecting the old filter text
// means typing replaces it.
void ScriptNavigation::FilterLabels()
{
    m_main->Picture1()->PanelControl1->setCurrentWidget(m_outline);
    QLineEdit *filter = m_outline->filterBox();
    filter->setFocus(Qt::ShortcutFocusReason);
    filter->selectAll();
}

void ScriptNavigation::showNotice(const QString &text) { m_main->statusBar()->showMessage(text, NoticeMs); }

// Places a tooltip at a text position. A negative position is clamped to 0, and the tip sits one
// line height below the point Scintilla reports.
void ScriptNavigation::showTipAt(QsciScintillaBase *sci, long position, const QString &text)
{
    using Sc = QsciScintillaBase;
    const auto at = static_cast<unsigned long>(qMax(0L, position));
    const int x = int(sci->SendScintilla(Sc::SCI_POINTXFROMPOSITION, 0UL, long(at)));
    const int y = int(sci->SendScintilla(Sc::SCI_POINTYFROMPOSITION, 0UL, long(at)));
    const int line = int(sci->SendScintilla(Sc::SCI_LINEFROMPOSITION, at));
    // SCI_TEXTHEIGHT takes a line number, hence the conversion from position to line first.
    const int height = int(sci->SendScintilla(Sc::SCI_TEXTHEIGHT, static_cast<unsigned long>(line)));
    // Just below the line, where the eye already is.
    QToolTip::showText(sci->viewport()->mapToGlobal(QPoint(x, y + height)), text, sci->viewport(), QRect(), NoticeMs);
}

// A dynamic property marks a jumper as wired. Without it, each activation would connect again, so
// every notice would show twice and every jump would be recorded twice.
void ScriptNavigation::wireJumper(frmDoc *doc, QsciScintillaBase *sci)
{
    LabelJumper *jumper = doc->scriptDocument()->jumper();
    if (jumper->property("zorNavigationWired").toBool())
        return;
    jumper->setProperty("zorNavigationWired", true);
    const QPointer<frmDoc> owner(doc);
    jumper->setPathSource([owner] { return owner ? owner->strFile : QString(); });
    jumper->setTextsSource([this] { return openTexts(); });
    connect(jumper, &LabelJumper::notice, this,
            [this, sci](const QString &text, long position) { showTipAt(sci, position, text); });
    connect(jumper, &LabelJumper::fileJumpRequested, this, &ScriptNavigation::openLabelInFile);
    // Each completed jump records its editor. At entry 101, the oldest is removed.
    connect(jumper, &LabelJumper::jumped, this, [this, sci] {
        m_jumpHistory.append(sci);
        if (m_jumpHistory.size() > JumpHistoryLength)
            m_jumpHistory.removeFirst();
    });
}

// Walks the open documents linearly. Null when the editor belongs to none of them.
frmDoc *ScriptNavigation::documentOf(QsciScintillaBase *sci) const
{
    for (frmDoc *doc : m_main->Documents())
        if (editorOf(doc) == sci)
            return doc;
    return nullptr;
}

// Each open document's path, or empty for an untitled one, with its current editor text in UTF-8.
// Unsaved edits are included.
ScriptTexts ScriptNavigation::openTexts() const
{
    ScriptTexts texts;
    for (frmDoc *open : m_main->Documents())
        texts.addOpen(open->strFile, open->sciMain->GetText().toUtf8());
    return texts;
}

// Opens the file that defines a label, then shows the label in it.
void ScriptNavigation::openLabelInFile(const QString &path, int line, const QString &labelText)
{
    // Opening goes by every rule of opening: a document already open becomes active.
    m_main->OpenDoc(path);
    // The document open for the file, whatever name it was opened by.
    frmDoc *doc = m_main->ActiveForm();
    // The label is shown only if the active document really is that file, compared by identity. A
    // failed open, or an untitled document in front, stops here.
    if (!doc || doc->strFile.isEmpty() || ScriptTexts::identity(doc->strFile) != ScriptTexts::identity(path))
        return;
    QsciScintillaBase *sci = editorOf(doc);
    // A document opened just now may not have been activated through documentActivated yet, so its
    // jumper is wired here.
    wireJumper(doc, sci);
    doc->scriptDocument()->jumper()->showLabel(line, labelText);
    doc->sciMain->SetFocus();
}

void ScriptNavigation::JumpToLabel()
{
    frmDoc *doc = m_main->ActiveForm();
    if (editorOf(doc))
        doc->scriptDocument()->jumper()->jumpFromCaret();
}

// Entries are taken newest first. Each entry is used up whether or not it leads anywhere.
void ScriptNavigation::JumpBack()
{
    // The latest jump's start, in whichever document it was made; closed ones are passed over.
    while (!m_jumpHistory.isEmpty()) {
        const QPointer<QsciScintillaBase> sci = m_jumpHistory.takeLast();
        // An editor since deleted, or one no longer in an open document, is skipped.
        frmDoc *doc = sci ? documentOf(sci) : nullptr;
        if (!doc)
            continue;
        if (doc != m_main->ActiveForm()) {
            // Activates the sub-window that holds the document, so the jump back is seen there.
            for (QMdiSubWindow *sub : m_main->mdiArea()->subWindowList())
                if (sub->widget() == doc)
                    m_main->mdiArea()->setActiveSubWindow(sub);
        }
        // When goBack reports no place to return to, the loop goes on to the entry before it.
        if (doc->scriptDocument()->jumper()->goBack()) {
            doc->sciMain->SetFocus();
            return;
        }
    }
}

void ScriptNavigation::FindInFiles()
{
    FindInFilesDialog dialog(m_main);
    // The last search's text, folder, file types and options come back; a selection is the text
    // to look for, and a folder newly chosen in the file browser is the place.
    FindInFilesQuery query = FindInFilesDialog::Remembered();
    frmDoc *doc = m_main->ActiveForm();
    // Only the first line of the selection counts, with any carriage return removed: "abc\r\ndef"
    // gives "abc".
    const QString selected =
        doc ? doc->sciMain->SelText().section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char('\r')) : QString();
    if (!selected.isEmpty())
        query.text = selected;
    QString browsed = m_main->Picture1()->folderView()->chosenFolder();
    // A browsed folder counts only if its path ends in '/' and it still exists as a directory.
    if (!browsed.endsWith(QLatin1Char('/')) || !QFileInfo(browsed).isDir())
        browsed.clear();
    // A browsed folder replaces the remembered one only if it differs from the folder browsed at
    // the last accepted search. Otherwise, a missing or invalid remembered folder falls back to
    // the browsed folder, then the active file's folder, then empty.
    if (!browsed.isEmpty() && browsed != m_browsedAtLastSearch)
        query.folder = browsed;
    else if (query.folder.isEmpty() || !QFileInfo(query.folder).isDir())
        query.folder = !browsed.isEmpty()    ? browsed
            : doc && !doc->strFile.isEmpty() ? QFileInfo(doc->strFile).absolutePath()
                                             : QString();
    dialog.setQuery(query);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The query and the browsed folder are remembered only when the dialog is accepted.
    FindInFilesDialog::Remember(dialog.query());
    m_browsedAtLastSearch = browsed;
    QString error;
    // The results pane is shown before the search starts. A failed search explains itself in a
    // message box.
    showBottomPane(m_results);
    if (!m_results->search(dialog.query(), &error))
        UserPrompt::current().message(error, QStringLiteral("提示"), QMessageBox::Ok, QMessageBox::Information);
}

bool ScriptNavigation::caretLineInSight(QsciScintillaBase *sci)
{
    using Sc = QsciScintillaBase;
    // Uses the visible line number, not the document line, so folded lines above the caret are
    // allowed for.
    const long line = sci->SendScintilla(Sc::SCI_LINEFROMPOSITION, sci->SendScintilla(Sc::SCI_GETCURRENTPOS));
    const long shown = sci->SendScintilla(Sc::SCI_VISIBLEFROMDOCLINE, line);
    const long first = sci->SendScintilla(Sc::SCI_GETFIRSTVISIBLELINE);
    // In sight means within the range from the first visible line up to, but not including, first
    // plus lines on screen.
    return shown >= first && shown < first + sci->SendScintilla(Sc::SCI_LINESONSCREEN);
}

void ScriptNavigation::showResults()
{
    // Sizing happens only when the pane opens. While it is open, the person's own split stands.
    if (m_bottom->isVisible())
        return;
    // About a third of the document area at first, then the height the person gave it.
    QSplitter *column = m_main->DocumentColumn();
    frmDoc *doc = m_main->ActiveForm();
    QPointer<QsciScintillaBase> sci = doc ? doc->sciMain->SCI : nullptr;
    // Measured before the pane is shown, because showing it shrinks the document area.
    const bool caretInSight = sci && caretLineInSight(sci);
    m_bottom->show();
    // The height both children share, without the splitter handle.
    const int total = column->height() - column->handleWidth();
    int height = settings().value(ResultsHeightKey).toInt();
    // A saved height is refused if it is not positive or leaves the documents less than a handle's
    // width. With a total of 900, the fallback is 300.
    if (height <= 0 || height > total - column->handleWidth())
        height = total / 3;
    column->setSizes({total - height, height});
    // The line being worked on stays in sight above the pane, once the document has its new size;
    // a view the person scrolled away from the caret stays where it is.
    if (caretInSight) {
        // The zero-delay timer runs after the layout has settled. Using sci as context drops the
        // call if the editor is deleted first.
        QTimer::singleShot(0, sci, [sci] {
            if (!caretLineInSight(sci))
                sci->SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
        });
    }
}

void ScriptNavigation::fillRecentMenu()
{
    m_recent->clear();
    const QStringList paths = RecentFiles::list();
    for (int i = 0; i < paths.size(); ++i) {
        const QString path = paths.at(i);
        QString shown = FileNameForDisplay(path);
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // Accelerators run 1 to 9, then 0 for the tenth item, and 1 again from the eleventh. Each
        // '&' in a name is doubled so it shows as itself.
        QAction *action = m_recent->addAction(QStringLiteral("&%1 %2").arg((i + 1) % 10).arg(shown));
        connect(action, &QAction::triggered, this, [this, path] {
            // A file that no longer exists is taken off the list and reported instead of being
            // opened.
            if (KindOfFile(path) == FileKind::Missing) {
                RecentFiles::remove(path);
                showNotice(QStringLiteral("文件已不存在: %1").arg(FileNameForDisplay(path)));
                return;
            }
            m_main->OpenDoc(path);
        });
    }
    // An empty list shows one disabled placeholder instead of an empty menu.
    if (paths.isEmpty())
        m_recent->addAction(QStringLiteral("(无)"))->setEnabled(false);
}

void ScriptNavigation::openHit(const QString &path, int line, int utf8Column, int utf8Length)
{
    if (path.isEmpty())
        return; // a place in an untitled document: nothing to open it by
    m_main->OpenDoc(path);
    frmDoc *doc = m_main->ActiveForm();
    // The hit is used only if the active document is the file searched, compared by absolute name.
    if (!doc || !SameFile(doc->strFile, AbsoluteFileName(path)))
        return;
    clsScintilla &sci = *doc->sciMain;
    if (line >= sci.GetLineCount())
        return; // the file changed since it was searched
    const long start = qMin(sci.PositionFromLine(line) + utf8Column, sci.GetLineEndPosition(line));
    const long end = qMin(start + utf8Length, sci.GetLineEndPosition(line));
    sci.SetSel(start, end);
    // Scrolls the selection into view before giving focus.
    sci.SendEditor(QsciScintillaBase::SCI_SCROLLCARET);
    sci.SetFocus();
}

void ScriptNavigation::FindReferences() { startLabelSearch(false); }

void ScriptNavigation::RenameLabel() { startLabelSearch(true); }

// Finds the open document for a path by file identity. An empty path means the active document,
// and only if it is untitled.
frmDoc *ScriptNavigation::openDocumentAt(const QString &path) const
{
    if (path.isEmpty()) {
        // An untitled document is known only while it is the active one.
        frmDoc *active = m_main->ActiveForm();
        return active && active->strFile.isEmpty() ? active : nullptr;
    }
    const QString identity = ScriptTexts::identity(path);
    for (frmDoc *doc : m_main->Documents())
        if (!doc->strFile.isEmpty() && ScriptTexts::identity(doc->strFile) == identity)
            return doc;
    return nullptr;
}

void ScriptNavigation::startLabelSearch(bool forRename)
{
    frmDoc *doc = m_main->ActiveForm();
    QsciScintillaBase *sci = editorOf(doc);
    if (!sci)
        return;
    wireJumper(doc, sci);
    LabelJumper *jumper = doc->scriptDocument()->jumper();
    // The caret is read now, so the target is where the caret was when the command was given, even
    // if the callback runs later.
    const long position = sci->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const QPointer<frmDoc> owner(doc);
    jumper->whenReadable([this, owner, sci, jumper, position, forRename] {
        if (!owner)
            return;
        // The label the place leads to, as a jump would find it.
        const LabelTarget target = jumper->targetAt(position);
        // Only a label definition goes on to the search. A call shows a tip naming the missing
        // file or label, and anything else shows a tip with the unresolved notice or "no label at
        // caret".
        switch (target.kind) {
        case LabelSite::Section: break;
        case LabelSite::Called:
            showTipAt(sci, position,
                      target.path.isEmpty() ? QStringLiteral("未找到文件 %1").arg(target.callPath)
                                            : QStringLiteral("未找到标签 @%1").arg(target.label));
            return;
        default:
            showTipAt(sci, position,
                      target.pointsAtLabel ? LabelJumper::unresolvedNotice(target) : QStringLiteral("光标处没有标签"));
            return;
        }
        LabelReferenceQuery query;
        // For a label in this document, the owner's path is used, which is empty for an untitled
        // one.
        query.path = target.here ? owner->strFile : target.path;
        query.label = target.label;
        query.line = target.line;
        query.scriptFolder = ScriptFolder::of(query.path);
        query.callers = DocumentNeighbourhood::indexCallers();
        // These fields carry the search into labelSearchFinished, showReferences, renameLabel and
        // renameTexts.
        m_searchForRename = forRename;
        m_searchLabel = target.label;
        m_searchPath = query.path;
        m_searchLine = target.line;
        // A reference search shows a "searching" line at once. A rename shows nothing until its
        // dialog opens.
        if (!forRename) {
            m_results->showList(QStringLiteral("正在查找标签 @%1 的引用...").arg(target.label), {});
            showBottomPane(m_results);
        }
        // The job gets the open documents' current texts, unsaved edits included.
        m_referenceJob->start(query, openTexts());
    });
}

void ScriptNavigation::labelSearchFinished(const LabelReferenceResult &result)
{
    if (m_searchForRename)
        renameLabel(result);
    else
        showReferences(result);
}

namespace {

/// The places grouped by file as the results pane lists them, in the order found.
QVector<FileHits> hitsOf(const QVector<LabelPlace> &places)
{
    // A new group starts only when the path differs from the place before it. The same file met
    // again after another gets a second group.
    QVector<FileHits> files;
    for (const LabelPlace &place : places) {
        if (files.isEmpty() || files.last().path != place.path)
            files.append(FileHits{place.path, 0, {}});
        TextHit hit;
        hit.line = place.line;
        hit.utf8Column = place.column;
        hit.utf8Length = place.length;
        const QByteArray line = place.lineText.toUtf8();
        hit.shown = place.lineText;
        // Converts the UTF-8 byte column into QString units for display. For "é@a" at byte column
        // 2, shownStart is 1.
        hit.shownStart = int(QString::fromUtf8(line.left(place.column)).size());
        hit.shownLength = int(QString::fromUtf8(line.mid(place.column, place.length)).size());
        files.last().hits.append(hit);
        ++files.last().count;
    }
    return files;
}

} // namespace

void ScriptNavigation::showReferences(const LabelReferenceResult &result)
{
    // Definitions are left out: only the places that use the label are listed.
    QVector<LabelPlace> references;
    for (const LabelPlace &place : result.places)
        if (place.kind != LabelPlace::Definition)
            references.append(place);
    const QVector<FileHits> files = hitsOf(references);
    // Counts the groups and the reference places as listed, plus the files searched. Unreadable
    // files are added only when there are any.
    QString summary = QStringLiteral("标签 @%1：%2 个文件中共 %3 处引用，查找了 %4 个文件")
                          .arg(m_searchLabel)
                          .arg(files.size())
                          .arg(references.size())
                          .arg(result.filesSearched);
    if (!result.unreadable.isEmpty())
        summary += QStringLiteral("，无法读取 %1 个").arg(result.unreadable.size());
    m_results->showList(summary, files);
    showBottomPane(m_results);
}

// Reads each path through one cache and keeps only findings of Error severity, as "file:line:
// message" with one-based lines. Paths that cannot be read are skipped.
QStringList ScriptNavigation::errorsIn(const QStringList &paths, const ScriptTexts &texts) const
{
    QStringList errors;
    ScriptFileCache files(texts, DocumentNeighbourhood::indexCallers());
    for (const QString &path : paths) {
        const std::shared_ptr<const ScriptFileCache::Script> script = files.script(path);
        if (!script)
            continue;
        ScriptCheckContext context;
        context.hasScriptFolder = !ScriptFolder::of(path).isEmpty();
        context.neighbours = &files;
        context.callersKnown = DocumentNeighbourhood::callersKnown(path);
        context.identity = script->identity;
        for (const ScriptFinding &finding : ScriptFileCheck(path, script->reading).findings(context))
            if (finding.severity == ScriptFinding::Error)
                errors << QStringLiteral("%1:%2: %3")
                              .arg(QDir::toNativeSeparators(FileNameForDisplay(path)))
                              .arg(finding.line + 1)
                              .arg(finding.message);
    }
    return errors;
}

void ScriptNavigation::renameLabel(const LabelReferenceResult &result)
{
    UserPrompt &prompt = UserPrompt::current();
    const QString title = QStringLiteral("重命名标签");
    // When the label was not found, a message says so and nothing is changed.
    if (!result.found) {
        prompt.message(QStringLiteral("未找到标签 @%1。").arg(m_searchLabel), title, QMessageBox::Ok,
                       QMessageBox::Information);
        return;
    }
    RenameLabelDialog dialog(m_searchLabel, result.places, m_main);
    LabelRenameRequest request{m_searchPath, m_searchLine, m_searchLabel, {}};
    // The dialog reopens after each rejected name. Cancel ends the rename, and so does an
    // unchanged name with no problem.
    while (true) {
        if (dialog.exec() != QDialog::Accepted)
            return;
        request.newName = dialog.newName();
        // The new name is checked against the texts the rename would change, the label's own
        // document included.
        const QString problem = labelRenameProblem(request, renameTexts());
        if (problem.isEmpty() && request.newName == m_searchLabel)
            return;
        if (problem.isEmpty())
            break;
        prompt.message(problem, title, QMessageBox::Ok, QMessageBox::Warning);
    }

    LabelRenameReport report;
    report.oldName = m_searchLabel;
    report.newName = request.newName;
    // The report is shown with a warning icon when it warns, otherwise as information.
    const auto show = [&] {
        prompt.message(report.text(), title, QMessageBox::Ok,
                       report.warns() ? QMessageBox::Warning : QMessageBox::Information);
    };
    // Every place or none: a place that cannot change keeps every other as it is.
    const ScriptTexts before = renameTexts();
    // A plan that has a problem is refused whole, and nothing is written.
    const LabelRenamePlan plan = planLabelRename(result, m_searchLabel, request.newName, before);
    report.refusal = plan.problem;
    if (!plan.problem.isEmpty())
        return show();
    report.changes = plan.changes;
    const QStringList touched = plan.changedPaths();
    // Errors before the change are kept, so the report can set them beside the errors after it.
    report.errorsBefore = errorsIn(touched, before);
    // Closed files first: a failed write leaves every file as it was, open documents included.
    report.writes = writeLabelRenameFiles(plan);
    // A failed write stops here, before any open document is edited.
    if (!report.writes.ok())
        return show();
    // Open documents in their editor, one undo step each.
    for (const LabelRenameFile &file : plan.files) {
        // Only documents that are open and have edits are changed in their editor. Each is grouped
        // into one undo action.
        frmDoc *doc = file.open ? openDocumentAt(file.path) : nullptr;
        if (!doc || file.edits.isEmpty())
            continue;
        using Sc = QsciScintillaBase;
        QsciScintillaBase *sci = editorOf(doc);
        sci->SendScintilla(Sc::SCI_BEGINUNDOACTION);
        // Edits are applied from the last in the list to the first. With edits in ascending order
        // of position, each replacement leaves the positions of those still to come unchanged.
        for (auto it = file.edits.crbegin(); it != file.edits.crend(); ++it) {
            sci->SendScintilla(Sc::SCI_SETTARGETRANGE, static_cast<unsigned long>(it->position),
                               long(it->position + it->length));
            // Passing the byte length lets the replacement go in exactly as given.
            sci->SendScintilla(Sc::SCI_REPLACETARGET, uintptr_t(it->text.size()), it->text.constData());
        }
        sci->SendScintilla(Sc::SCI_ENDUNDOACTION);
        // An untitled document is named by its caption in the report, any other by its file name.
        report.changedOpen << (file.path.isEmpty() ? doc->Caption()
                                                   : FileNameForDisplay(QFileInfo(file.path).fileName()));
    }
    // The files changed on the disk: what they tell other documents' checks is read again.
    if (!report.writes.written.isEmpty())
        ScriptFolderIndexes::instance().refresh(ScriptFolder::of(m_searchPath));
    // The check of every file changed, run again: what the rename broke is told in the report.
    report.errorsAfter = errorsIn(touched, renameTexts());
    // Runs after the changes are written, applied and checked again.
    show();
}

// Like openTexts, except that the entry for the label's own path comes from the document
// openDocumentAt finds for it. For an empty path, that is the active untitled document.
ScriptTexts ScriptNavigation::renameTexts() const
{
    // The label's own document is the one the rename changes, even among several untitled ones.
    ScriptTexts texts = openTexts();
    if (frmDoc *open = openDocumentAt(m_searchPath))
        texts.addOpen(m_searchPath, open->sciMain->GetText().toUtf8());
    return texts;
}
