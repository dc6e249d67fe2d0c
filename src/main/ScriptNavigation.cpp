/** @file ScriptNavigation.cpp
 *  Wiring the navigation aids into the main window: menu items added beside the existing ones,
 *  the label page after the side panel's two panes, the results pane under the document area. */
#include "ScriptNavigation.h"

#include "CommandHelp.h"
#include "FindInFilesDialog.h"
#include "FileName.h"
#include "FileStamp.h"
#include "FindResultsPane.h"
#include "LabelJumper.h"
#include "LabelOutlinePane.h"
#include "RecentFiles.h"
#include "RegularFile.h"
#include "SidePanel.h"
#include "SnippetPane.h"
#include "UserPrompt.h"
#include "clsScintilla.h"
#include "frmDoc.h"
#include "frmMain.h"
#include "ucFolderView.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTreeWidget>
#include <Qsci/qsciscintillabase.h>

namespace {

constexpr int NoticeMs = 5000;
const QString ResultsHeightKey = QStringLiteral("Layout/FindResultsHeight");

QSettings settings() { return QSettings(QStringLiteral("ScintillaClass"), QStringLiteral("ZorEditor")); }

QMenu *menuTitled(QMenuBar *bar, const QString &title)
{
    for (QAction *action : bar->actions())
        if (action->menu() && action->text() == title)
            return action->menu();
    return nullptr;
}

QAction *actionTitled(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

QsciScintillaBase *editorOf(frmDoc *doc) { return doc ? doc->sciMain->SCI.data() : nullptr; }

} // namespace

ScriptNavigation::ScriptNavigation(frmMain *main)
    : QObject(main)
    , m_main(main)
    , m_outline(new LabelOutlinePane)
    , m_results(new FindResultsPane)
    , m_help(new CommandHelp(this))
{
    main->Picture1()->addPane(m_outline, QStringLiteral("脚本标签"), QStringLiteral("脚本中的标签"),
                              QStringLiteral(":/icons/snippets.png"));
    main->DocumentColumn()->addWidget(m_results);
    main->DocumentColumn()->setStretchFactor(0, 3);
    main->DocumentColumn()->setStretchFactor(1, 1);
    m_results->hide();
    addMenuItems();

    connect(main->mdiArea(), &QMdiArea::subWindowActivated, this, &ScriptNavigation::documentActivated);
    connect(m_outline, &LabelOutlinePane::labelChosen, this, [this] {
        if (frmDoc *doc = m_main->ActiveForm())
            doc->sciMain->SetFocus();
    });
    connect(m_results, &FindResultsPane::openRequested, this, &ScriptNavigation::openHit);
    connect(m_results, &FindResultsPane::closeRequested, m_results, &QWidget::hide);
    connect(main->DocumentColumn(), &QSplitter::splitterMoved, this, [this] {
        if (m_results->isVisible())
            settings().setValue(ResultsHeightKey, m_results->height());
    });
}

void ScriptNavigation::addMenuItems()
{
    QMenuBar *bar = m_main->menuBar();
    if (QMenu *search = menuTitled(bar, QStringLiteral("搜索(&S)"))) {
        search->addSeparator();
        QAction *jump = search->addAction(QStringLiteral("转到标签(&L)"), this, &ScriptNavigation::JumpToLabel);
        jump->setShortcut(QKeySequence(Qt::Key_F12));
        QAction *back = search->addAction(QStringLiteral("返回跳转处(&B)"), this, &ScriptNavigation::JumpBack);
        back->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
        search->addSeparator();
        QAction *inFiles = search->addAction(QStringLiteral("在文件中查找(&I)..."), this, &ScriptNavigation::FindInFiles);
        inFiles->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    }
    if (QMenu *file = menuTitled(bar, QStringLiteral("文件(&F)"))) {
        m_recent = new QMenu(QStringLiteral("最近的文件"), file);
        QAction *exit = actionTitled(file, QStringLiteral("退出(&E)"));
        file->insertMenu(exit, m_recent);
        file->insertSeparator(exit);
        connect(m_recent, &QMenu::aboutToShow, this, &ScriptNavigation::fillRecentMenu);
    }
}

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
            if (parts.size() >= 3)
                m_help->addRow(row->text(0), parts.mid(2).join(QLatin1Char('|')));
        }
    }
}

void ScriptNavigation::FileUsed(const QString &path) { RecentFiles::add(path); }

void ScriptNavigation::documentActivated(QMdiSubWindow *sub)
{
    auto *doc = sub ? qobject_cast<frmDoc *>(sub->widget()) : nullptr;
    QsciScintillaBase *sci = editorOf(doc);
    if (sci) {
        m_help->attach(sci);
        LabelJumper *jumper = LabelJumper::of(sci);
        connect(jumper, &LabelJumper::notice, this, &ScriptNavigation::showNotice, Qt::UniqueConnection);
    }
    // The last document closing leaves the page empty; another one becoming active fills it.
    if (sci || m_main->Documents().isEmpty())
        m_outline->setEditor(sci);
}

void ScriptNavigation::showNotice(const QString &text) { m_main->statusBar()->showMessage(text, NoticeMs); }

void ScriptNavigation::JumpToLabel()
{
    if (QsciScintillaBase *sci = editorOf(m_main->ActiveForm()))
        LabelJumper::of(sci)->jumpFromCaret();
}

void ScriptNavigation::JumpBack()
{
    if (QsciScintillaBase *sci = editorOf(m_main->ActiveForm()))
        LabelJumper::of(sci)->goBack();
}

void ScriptNavigation::FindInFiles()
{
    FindInFilesDialog dialog(m_main);
    // The last search's text, folder, file types and options come back; a selection is the text
    // to look for, and a folder newly chosen in the file browser is the place.
    FindInFilesQuery query = FindInFilesDialog::Remembered();
    frmDoc *doc = m_main->ActiveForm();
    const QString selected =
        doc ? doc->sciMain->SelText().section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char('\r')) : QString();
    if (!selected.isEmpty())
        query.text = selected;
    QString browsed = m_main->Picture1()->folderView()->chosenFolder();
    if (!browsed.endsWith(QLatin1Char('/')) || !QFileInfo(browsed).isDir())
        browsed.clear();
    if (!browsed.isEmpty() && browsed != m_browsedAtLastSearch)
        query.folder = browsed;
    else if (query.folder.isEmpty() || !QFileInfo(query.folder).isDir())
        query.folder = !browsed.isEmpty() ? browsed
                       : doc && !doc->strFile.isEmpty() ? QFileInfo(doc->strFile).absolutePath()
                                                        : QString();
    dialog.setQuery(query);
    if (dialog.exec() != QDialog::Accepted)
        return;
    FindInFilesDialog::Remember(dialog.query());
    m_browsedAtLastSearch = browsed;
    QString error;
    showResults();
    if (!m_results->search(dialog.query(), &error))
        UserPrompt::current().message(error, QStringLiteral("提示"), QMessageBox::Ok, QMessageBox::Information);
}

void ScriptNavigation::showResults()
{
    if (m_results->isVisible())
        return;
    // About a third of the document area at first, then the height the person gave it.
    QSplitter *column = m_main->DocumentColumn();
    m_results->show();
    const int total = column->height() - column->handleWidth();
    int height = settings().value(ResultsHeightKey).toInt();
    if (height <= 0 || height > total - column->handleWidth())
        height = total / 3;
    column->setSizes({total - height, height});
}

void ScriptNavigation::fillRecentMenu()
{
    m_recent->clear();
    const QStringList paths = RecentFiles::list();
    for (int i = 0; i < paths.size(); ++i) {
        const QString path = paths.at(i);
        QString shown = FileNameForDisplay(path);
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction *action = m_recent->addAction(QStringLiteral("&%1 %2").arg((i + 1) % 10).arg(shown));
        connect(action, &QAction::triggered, this, [this, path] {
            if (KindOfFile(path) == FileKind::Missing) {
                RecentFiles::remove(path);
                showNotice(QStringLiteral("文件已不存在: %1").arg(FileNameForDisplay(path)));
                return;
            }
            m_main->OpenDoc(path);
        });
    }
    if (paths.isEmpty())
        m_recent->addAction(QStringLiteral("(无)"))->setEnabled(false);
}

void ScriptNavigation::openHit(const QString &path, int line, int utf8Column, int utf8Length)
{
    m_main->OpenDoc(path);
    frmDoc *doc = m_main->ActiveForm();
    if (!doc || !SameFile(doc->strFile, AbsoluteFileName(path)))
        return;
    clsScintilla &sci = *doc->sciMain;
    if (line >= sci.GetLineCount())
        return; // the file changed since it was searched
    const long start = qMin(sci.PositionFromLine(line) + utf8Column, sci.GetLineEndPosition(line));
    const long end = qMin(start + utf8Length, sci.GetLineEndPosition(line));
    sci.SetSel(start, end);
    sci.SendEditor(QsciScintillaBase::SCI_SCROLLCARET);
    sci.SetFocus();
}
