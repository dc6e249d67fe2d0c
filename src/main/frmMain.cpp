/** @file frmMain.cpp
 *  The main window: load sequence, menus, toolbar, tabs, status bar and commands. What the
 *  documents hold and how they come and go is the document manager's (DocumentManager.h). */
#include "frmMain.h"

#include "CascadePlacement.h"
#include "CommandIds.h"
#include "dialogs/DialogSearchHost.h"
#include "DiskWatch.h"
#include "DialogFocusReturn.h"
#include "DocumentManager.h"
#include "DocumentRecovery.h"
#include "preview/EditorSelection.h"
#include "platform/FileName.h"
#include "GeneralDateTime.h"
#include "LastSession.h"
#include "platform/ProgramFolder.h"
#include "CheckMenusAndPane.h"
#include "ScriptNavigation.h"
#include "SidePanel.h"
#include "startup/SingleInstance.h"
#include "SnippetPane.h"
#include "TilePlacement.h"
#include "startup/TxtAssociation.h"
#include "UserGuide.h"
#include "prompt/UserPrompt.h"
#include "preview/ZorForm.h"
#include "ConversationTools.h"
#include "editor/clsScintilla.h"
#include "frmDoc.h"
#include "highlight/frmOptions.h"
#include "mCommonDialog.h"
#include "highlight/modHighlighter.h"
#include "controls/ucFolderView.h"

#include <Qsci/qsciscintillabase.h>

#include <QCloseEvent>
#include <QShowEvent>
#include <QDateTime>
#include <QDialog>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStyle>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QLoggingCategory>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPrinter>
#include <QProgressDialog>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QUrl>

#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <functional>
#include <memory>

const QString ProductTitle = QStringLiteral("ZorEditor 脚本编辑器 V" ZOR_VERSION);
const QString InitialCaption = QStringLiteral("Zorland3daruzi V" ZOR_VERSION);
const QString MakerPageAddress = QStringLiteral("https://zoreditor.example.org/");

// Debug output only when asked for (QT_LOGGING_RULES="zor.instance.debug=true").
Q_LOGGING_CATEGORY(lcLinkExecute, "zor.instance", QtWarningMsg)

namespace {

/// A print of more pages than this is asked for first.
constexpr int ManyPrintPages = 2000;
constexpr int TwipsPerPixel = 15;
/// A document window's default size; new and cascaded windows are not made smaller.
const QSize DocumentDefaultSize(4680 / TwipsPerPixel, 3195 / TwipsPerPixel);

/// One item of the menu table; a null caption is a separator. keep, when given, receives the action.
struct MenuItem {
    const char *id;
    const char *caption = nullptr;
    const char *shortcut = nullptr;
    std::function<void()> action = {};
    QAction **keep = nullptr;
};

struct MenuDef {
    const char *id;
    const char *title;
    std::initializer_list<MenuItem> items;
};

/// One toolbar entry; a null key is a separator.
struct ToolButton {
    const char *key;
    const char *tooltip;
    const char *image;
    const char *id;
};

const ToolButton toolButtons[] = {
    {"New", "新建", "new", CommandId::ToolNew},
    {"Open", "打开", "open", CommandId::ToolOpen},
    {"Save", "保存", "save", CommandId::ToolSave},
    {nullptr, nullptr, nullptr, nullptr},
    {"Cut", "剪切", "cut", CommandId::ToolCut},
    {"Copy", "复制", "copy", CommandId::ToolCopy},
    {"Paste", "粘贴", "paste", CommandId::ToolPaste},
    {nullptr, nullptr, nullptr, nullptr},
    {"all", "全选", "selectall", CommandId::ToolSelectAll},
    {"cl", "清空", "clear", CommandId::ToolClear},
    {nullptr, nullptr, nullptr, nullptr},
    {"date", "插入时间", "datetime", CommandId::ToolDateTime},
    {nullptr, nullptr, nullptr, nullptr},
    {"zor", "模拟显示", "preview", CommandId::ToolPreview},
    {"flow", "对话流程图", "flowmap", CommandId::ToolConversationMap},
    {nullptr, nullptr, nullptr, nullptr},
};

QString fromUtf8(const char *text) { return QString::fromUtf8(text); }

const QString SidePanelWidthKey = QStringLiteral("Layout/SidePanelWidth");

QSettings layoutSettings() { return QSettings(QStringLiteral("ScintillaClass"), QStringLiteral("ZorEditor")); }

} // namespace

frmMain::frmMain(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(InitialCaption);
    resize(11400 / TwipsPerPixel, 8190 / TwipsPerPixel);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    m_mdiArea = new QMdiArea;
    m_mdiArea->setBackground(palette().brush(QPalette::Dark));
    m_sidePanel = new SidePanel;
    m_documentColumn = new QSplitter(Qt::Vertical);
    m_documentColumn->setChildrenCollapsible(false);
    m_documentColumn->addWidget(m_mdiArea);
    // The side panel beside the documents, as wide as the person last dragged it.
    m_sideSplitter = new QSplitter(Qt::Horizontal);
    m_sideSplitter->setObjectName(QStringLiteral("SideSplitter"));
    m_sideSplitter->setChildrenCollapsible(false);
    m_sideSplitter->addWidget(m_sidePanel);
    m_sideSplitter->addWidget(m_documentColumn);
    m_sideSplitter->setStretchFactor(0, 0);
    m_sideSplitter->setStretchFactor(1, 1);
    const int panelWidth = qMax(m_sidePanel->minimumWidth(), layoutSettings().value(SidePanelWidthKey).toInt());
    m_sideSplitter->setSizes({panelWidth, qMax(1, width() - panelWidth)});
    connect(m_sideSplitter, &QSplitter::splitterMoved, this,
            [this] { layoutSettings().setValue(SidePanelWidthKey, m_sidePanel->width()); });
    setCentralWidget(m_sideSplitter);

    m_tabStrip = new QTabBar;
    m_tabStrip->setDrawBase(false);
    m_tabStrip->setExpanding(false);
    m_tabStrip->setElideMode(Qt::ElideNone);

    // The editor wrappers open the search dialogs through this host.
    DialogSearchHost::Install();
    buildMenus();
    buildToolBar();
    buildStatusBar();

    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *sub) {
        auto *doc = sub ? qobject_cast<frmDoc *>(sub->widget()) : nullptr;
        if (doc)
            doc->Activate();
        else if (m_mdiArea->subWindowList().isEmpty())
            m_encodingPanel->clear();
        // The current document stays current while another window (the replace dialog) is active.
        frmDoc *current = ActiveForm();
        DialogSearchHost::Instance().EditorActivated(current ? current->sciMain : nullptr);
    });
    connect(m_tabStrip, &QTabBar::currentChanged, this, &frmMain::TabClicked);
    // A click on the tab of a minimised document shows it, even when that tab is already selected.
    connect(m_tabStrip, &QTabBar::tabBarClicked, this, [this](int index) {
        const QString key = m_tabStrip->tabData(index).toString();
        for (frmDoc *doc : Documents())
            if (doc->Tag == key && subWindowOf(doc)->isMinimized())
                focusDocument(doc);
    });
    connect(m_sidePanel, &SidePanel::OpenRequested, this, [this](const QString &path) { OpenDoc(path); });
    connect(m_sidePanel->snippets(), &SnippetPane::SnippetChosen, this, &frmMain::InsertSnippet);
    m_documents = new DocumentManager(this);
    connect(m_documents, &DocumentManager::documentFileChanged, this, &frmMain::DocumentFileChanged);
    m_navigation = new ScriptNavigation(this);
    m_conversation = new ConversationTools(this);
    m_diskWatch = new DiskWatch(this);
    m_recovery = new DocumentRecovery(this);

    new DialogFocusReturn(this);

    m_reopenLast->setChecked(LastSession::reopenAtStart());
    m_checking = new CheckMenusAndPane(this, m_navigation);
}

frmMain::~frmMain()
{
    // The document area and the tab strip announce "no active window" and "no current tab" while
    // they are torn down with this window's children, after this destructor; nothing may then ask
    // the half-destroyed main window (or its navigation aids) about its documents.
    for (QObject *receiver :
         {static_cast<QObject *>(this), static_cast<QObject *>(m_navigation), static_cast<QObject *>(m_checking)}) {
        QObject::disconnect(m_mdiArea, nullptr, receiver, nullptr);
        QObject::disconnect(m_tabStrip, nullptr, receiver, nullptr);
    }
}

// ---- building the window ------------------------------------------------------------------

void frmMain::buildMenus()
{
    const auto edit = [this](void (clsScintilla::*command)(), bool thenFocus) {
        return [this, command, thenFocus] { EditCommand(command, thenFocus); };
    };
    const auto member = [this](void (frmMain::*command)()) { return [this, command] { (this->*command)(); }; };
    const MenuItem separator{nullptr};
    namespace Id = CommandId;
    const MenuDef menus[] = {
        {Id::MenuFile,
         "文件(&F)",
         {{Id::New, "新建文档(&N)", "Ctrl+N", member(&frmMain::New)},
          {Id::Open, "打开文件(&O)", "Ctrl+O", member(&frmMain::Open)},
          {Id::Close, "关闭文档(&W)", "Ctrl+W", member(&frmMain::CloseDocument)},
          {Id::CloseAll, "关闭所有(&Q)", "Ctrl+Q", member(&frmMain::CloseAll)},
          separator,
          {Id::Save, "保存文档(&S)", "Ctrl+S", member(&frmMain::Save)},
          {Id::SaveAs, "另存为(&A)....", "Ctrl+F12", member(&frmMain::SaveAs)},
          {Id::Print, "打印(&P)...", "Ctrl+P", member(&frmMain::Print)},
          separator,
          {Id::Associate, "关联TXT文件", nullptr, [this] { Associate(true); }, &m_associate},
          {Id::Unassociate, "取消TXT关联", nullptr, [this] { Associate(false); }, &m_unassociate},
          separator,
          {Id::ReopenLast, "启动时打开上次的文件", nullptr,
           [this] { LastSession::setReopenAtStart(m_reopenLast->isChecked()); }, &m_reopenLast},
          {Id::Exit, "退出(&E)", nullptr, member(&frmMain::Exit)}}},
        {Id::MenuEdit,
         "编辑(&E)",
         {{Id::Undo, "撤消(&U)", "Ctrl+Z", edit(&clsScintilla::Undo, true)},
          {Id::Redo, "重做(&R)", "Ctrl+Y", edit(&clsScintilla::Redo, true)},
          separator,
          {Id::Cut, "剪切(&T)", "Ctrl+X", edit(&clsScintilla::Cut, false)},
          {Id::Copy, "复制(&C)", "Ctrl+C", edit(&clsScintilla::Copy, false)},
          {Id::Paste, "粘贴(&P)", "Ctrl+V", edit(&clsScintilla::Paste, true)},
          separator,
          {Id::SelectAll, "全选(&A)", nullptr, edit(&clsScintilla::SelectAll, true)},
          separator,
          {Id::ScriptSettings, "脚本设置(&S)", nullptr, member(&frmMain::ScriptSettings)},
          separator,
          {Id::DateTime, "日期时间(&T)", nullptr, member(&frmMain::DateTimeStamp)}}},
        {Id::MenuSearch,
         "搜索(&S)",
         {{Id::Find, "查找(&F)", "Ctrl+F", edit(&clsScintilla::DoFind, false)},
          {Id::Replace, "替换(&R)", "Ctrl+H", edit(&clsScintilla::DoReplace, true)},
          separator,
          {Id::FindNext, "查找下一个(&N)", "F3",
           [this] {
               if (frmDoc *doc = ActiveForm())
                   doc->sciMain->FindNext();
           }},
          {Id::FindPrevious, "查找上一个", "Ctrl+F3",
           [this] {
               if (frmDoc *doc = ActiveForm())
                   doc->sciMain->FindPrev();
           }},
          separator,
          {Id::GoTo, "转到(&G)", "Ctrl+G", edit(&clsScintilla::DoGoto, false)}}},
        {Id::MenuView,
         "显示设置",
         {{Id::SmallChars, "小字符显示", nullptr, [this] { DisplaySize(true); }, &m_smallChars},
          {Id::LargeChars, "大字符显示", nullptr, [this] { DisplaySize(false); }, &m_largeChars},
          separator,
          {Id::ConversationMap, "对话流程图(&M)", nullptr, [this] { m_conversation->ShowMap(); }}}},
        {Id::MenuWindow,
         "窗口(&W)",
         {{Id::TileHorizontally, "水平平铺(&H)", nullptr, [this] { Tile(Qt::Horizontal); }},
          {Id::TileVertically, "垂直平铺(&V)", nullptr, [this] { Tile(Qt::Vertical); }},
          {Id::ArrangeIcons, "排列图标(&A)", nullptr, member(&frmMain::ArrangeIcons)},
          {Id::Cascade, "层叠(&C)", nullptr, member(&frmMain::Cascade)},
          separator,
          {Id::WindowList, "窗口列表(&W)"}}},
        {Id::MenuHelp,
         "帮助(&H)",
         {{Id::UserGuide, "使用说明(&U)", "F1", [this] { UserGuide::showOver(this); }},
          {Id::About, "关于(&A)", nullptr, member(&frmMain::OpenMakerPage)}}},
    };

    for (const MenuDef &def : menus) {
        QMenu *menu = menuBar()->addMenu(fromUtf8(def.title));
        m_commands.add(def.id, menu->menuAction());
        for (const MenuItem &item : def.items) {
            if (!item.caption) {
                menu->addSeparator();
                continue;
            }
            const QString caption = fromUtf8(item.caption);
            if (qstrcmp(item.id, CommandId::WindowList) == 0) {
                m_windowList = menu->addMenu(caption);
                m_commands.add(item.id, m_windowList->menuAction());
                connect(m_windowList, &QMenu::aboutToShow, this, &frmMain::FillWindowList);
                continue;
            }
            QAction *action = menu->addAction(caption);
            m_commands.add(item.id, action);
            if (item.shortcut)
                action->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
            if (item.action)
                connect(action, &QAction::triggered, this, item.action);
            if (item.keep) {
                *item.keep = action;
                action->setCheckable(true);
            }
        }
    }

    QAction *notice = menuBar()->addAction(QStringLiteral("访问 ZorEditor 主页"));
    m_commands.add(CommandId::MakerPage, notice);
    connect(notice, &QAction::triggered, this, &frmMain::OpenMakerPage);
}

void frmMain::buildToolBar()
{
    m_toolBar = addToolBar(QStringLiteral("tbToolBar"));
    m_toolBar->setObjectName(QStringLiteral("tbToolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setIconSize(QSize(24, 24));
    m_toolBar->setFixedHeight(360 / TwipsPerPixel + 10);
    for (const ToolButton &b : toolButtons) {
        if (!b.key) {
            m_toolBar->addSeparator();
            continue;
        }
        const QString key = QString::fromLatin1(b.key);
        QAction *action = m_toolBar->addAction(QIcon(QStringLiteral(":/icons/%1.png").arg(QLatin1String(b.image))),
                                               fromUtf8(b.tooltip));
        action->setObjectName(key);
        action->setToolTip(fromUtf8(b.tooltip));
        m_commands.add(b.id, action);
        connect(action, &QAction::triggered, this, [this, key] { ButtonClick(key); });
    }

    addToolBarBreak();
    m_tabBand = addToolBar(QStringLiteral("Toolbar1"));
    m_tabBand->setObjectName(QStringLiteral("Toolbar1"));
    m_tabBand->setMovable(false);
    // The band grows to a whole tab of the tab strip's font, so the tab texts are not cut.
    m_tabStrip->addTab(QStringLiteral("npc_g"));
    m_tabStrip->setMinimumHeight(m_tabStrip->sizeHint().height());
    m_tabStrip->removeTab(0);
    m_tabBand->setMinimumHeight(420 / TwipsPerPixel);
    m_tabBand->addWidget(m_tabStrip);
}

void frmMain::buildStatusBar()
{
    QStatusBar *stb = statusBar();
    stb->setObjectName(QStringLiteral("stb"));
    stb->setSizeGripEnabled(true);
    // Each panel is as wide as the longest text it shows in its font (the caret position of a long
    // script, the modified mark), so that all five fit the window at its first size.
    const QString longestText[] = {QStringLiteral("当前行: 99999 列: 9999 总行数: 99999"), QStringLiteral("已编辑")};
    for (int i = 0; i < 5; ++i) {
        auto *panel = new QLabel;
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setMargin(2);
        const int textWidth = panel->fontMetrics().horizontalAdvance(longestText[i == 0 ? 0 : 1]);
        panel->setMinimumWidth(textWidth + 2 * (panel->frameWidth() + panel->margin())
                               + panel->fontMetrics().averageCharWidth());
        stb->addWidget(panel);
        m_panels << panel;
    }
    m_encodingPanel = new QLabel;
    m_encodingPanel->setObjectName(QStringLiteral("stbEncoding"));
    m_encodingPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_encodingPanel->setMargin(2);
    stb->addPermanentWidget(m_encodingPanel);
}

QLabel *frmMain::stbPanel(int index) const { return m_panels.value(index - 1); }

// ---- the load sequence ----------------------------------------------------------------------

bool frmMain::Load(const QString &commandLine, SingleInstance *instance)
{
    if (instance) {
        // A running instance that does not take the command line leaves this one to open it.
        if (!instance->BecomeFirst() && instance->SendToFirstInstance(commandLine))
            return false;
        connect(instance, &SingleInstance::LinkExecute, this, &frmMain::LinkExecute);
    }
    show();
    setWindowTitle(ProductTitle);
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.png")));
    Setup();
    m_sidePanel->snippets()->FillTree(ProgramFolder() + QStringLiteral("/SCRIPTS.QLV"));
    m_navigation->SnippetsLoaded();
    m_sidePanel->folderView()->Initialize();
    while (m_tabStrip->count() > 0)
        m_tabStrip->removeTab(0);
    DisplaySize(true);
    const bool associated = TxtAssociated();
    m_associate->setChecked(associated);
    m_unassociate->setChecked(!associated);
    // The window's place and size come back whether or not its files do.
    if (const QByteArray geometry = LastSession::load().windowGeometry; !geometry.isEmpty())
        restoreGeometry(geometry);
    m_documents->openInterruptedSaves();
    m_documents->offerRecovery();
    if (LastSession::reopenAtStart())
        m_documents->reopenLastSession();
    OpenDoc(commandLine);
    return true;
}

void frmMain::LinkExecute(const QString &command)
{
    if (command.isEmpty())
        return;
    setWindowState((windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)) | m_lastWindowState);
    show();
    raise();
    activateWindow();
    m_documents->openWhenFree(command);
    if (lcLinkExecute().isDebugEnabled()) {
        QStringList captions;
        for (frmDoc *doc : Documents())
            captions << doc->Caption();
        qCDebug(lcLinkExecute).noquote() << "documents:" << captions.join(QStringLiteral(" | "))
                                         << "active:" << (ActiveForm() ? ActiveForm()->Caption() : QString());
    }
}

void frmMain::Setup()
{
    LoadHighlighters(ProgramFolder() + QLatin1Char('/'));
    Cascade();
}

// ---- documents ------------------------------------------------------------------------------

QList<frmDoc *> frmMain::Documents() const
{
    QList<frmDoc *> docs;
    for (QMdiSubWindow *sub : m_mdiArea->subWindowList())
        if (auto *doc = qobject_cast<frmDoc *>(sub->widget()))
            docs << doc;
    return docs;
}

frmDoc *frmMain::ActiveForm() const
{
    // The current window stays current while the main window itself is not active.
    QMdiSubWindow *sub = m_mdiArea->currentSubWindow();
    return sub ? qobject_cast<frmDoc *>(sub->widget()) : nullptr;
}

QMdiSubWindow *frmMain::subWindowOf(frmDoc *doc) const
{
    for (QMdiSubWindow *sub : m_mdiArea->subWindowList())
        if (sub->widget() == doc)
            return sub;
    return nullptr;
}

void frmMain::focusDocument(frmDoc *doc)
{
    if (QMdiSubWindow *sub = subWindowOf(doc)) {
        if (sub->isMinimized())
            sub->showNormal(); // a document chosen by its tab or the window list is shown, not left an icon
        m_mdiArea->setActiveSubWindow(sub);
        doc->sciMain->SetFocus();
    }
}

frmDoc *frmMain::LoadDoc(const QString &name) { return m_documents->loadDoc(name); }

bool frmMain::Busy() const { return m_documents->busy(); }

int frmMain::DocCount() const { return m_documents->docCount(); }

void frmMain::addDocumentWindow(frmDoc *doc, const QString &tabCaption)
{
    QMdiSubWindow *sub = m_mdiArea->addSubWindow(doc);
    sub->setWindowIcon(doc->windowIcon());
    // Shortcuts belong to the menu items: the window menu's own Close on Ctrl+W made that key
    // ambiguous, so it did nothing at all.
    for (QAction *action : sub->systemMenu()->actions())
        action->setShortcuts({});
    // Wholly inside the area, most of its size, one step down and right of the last new one. Among
    // maximised documents the area has made it maximised already: it gets that place for when it
    // is restored, then the whole area again.
    const bool maximised = sub->isMaximized();
    if (maximised)
        sub->showNormal();
    sub->setGeometry(CascadePlacement(documentArea(), cascadeStep(sub), DocumentDefaultSize).geometry(m_nextPlacement++));
    if (maximised)
        sub->showMaximized();
    else
        sub->show();
    doc->sciMain->SetFocus();
    m_mdiArea->setUpdatesEnabled(true);

    const int index = m_tabStrip->addTab(tabCaption);
    m_tabStrip->setTabData(index, doc->Tag);
    m_tabStrip->setCurrentIndex(index);
}

QString frmMain::tabCaption(const frmDoc *doc) const
{
    for (int i = 0; i < m_tabStrip->count(); ++i)
        if (m_tabStrip->tabData(i).toString() == doc->Tag)
            return m_tabStrip->tabText(i);
    return {};
}

void frmMain::setTabCaption(const frmDoc *doc, const QString &caption)
{
    for (int i = 0; i < m_tabStrip->count(); ++i)
        if (m_tabStrip->tabData(i).toString() == doc->Tag)
            m_tabStrip->setTabText(i, caption);
}

frmDoc *frmMain::DocumentOf(const QString &path) const { return m_documents->documentOf(path); }

void frmMain::OpenDoc(QString path) { m_documents->openDoc(std::move(path)); }

bool frmMain::ReloadDoc(frmDoc *doc) { return m_documents->reloadDoc(doc); }

bool frmMain::SaveDoc(frmDoc *doc) { return m_documents->saveDoc(doc); }

bool frmMain::DoSaveAs(qint16 d_save, frmDoc *doc) { return m_documents->doSaveAs(d_save, doc); }

// ---- tabs -----------------------------------------------------------------------------------

void frmMain::SelectTab(const QString &key)
{
    for (int i = 0; i < m_tabStrip->count(); ++i)
        if (m_tabStrip->tabData(i).toString() == key)
            m_tabStrip->setCurrentIndex(i);
}

void frmMain::RemoveTab(const QString &key)
{
    for (int i = 0; i < m_tabStrip->count(); ++i) {
        if (m_tabStrip->tabData(i).toString() == key) {
            m_tabStrip->removeTab(i);
            return;
        }
    }
}

void frmMain::TabClicked(int index)
{
    if (index < 0)
        return;
    const QString key = m_tabStrip->tabData(index).toString();
    frmDoc *active = ActiveForm();
    if (active && active->Tag == key)
        return;
    for (frmDoc *doc : Documents()) {
        if (doc->Tag == key) {
            focusDocument(doc);
            return;
        }
    }
}

// ---- commands -------------------------------------------------------------------------------

void frmMain::New() { LoadDoc(QStringLiteral("新建脚本")); } // LoadDoc gives the new editor the focus

void frmMain::Open()
{
    OpenDoc(mCommonDialog::ShowOpen(QStringLiteral("打开文档"),
                                    DocumentManager::filterFromTable(QStringLiteral("全部 (*.*)|*.*|")),
                                    QStringLiteral("*.*")));
}

void frmMain::Save()
{
    if (frmDoc *doc = ActiveForm())
        SaveDoc(doc);
}

void frmMain::SaveAs()
{
    if (ActiveForm())
        DoSaveAs(1);
}

void frmMain::Print()
{
    frmDoc *doc = ActiveForm();
    if (!doc)
        return;
    // The print dialog chooses the printer (or a PDF file, which works without any printer),
    // the pages and the copies; the document's own print then fills the pages.
    QPrinter printer(QPrinter::HighResolution);
    // The dialog proposes a PDF file named after the document; a whole path there would put it
    // under a folder of that name.
    printer.setDocName(doc->strFile.isEmpty() ? doc->Caption()
                                              : FileNameForDisplay(QFileInfo(doc->strFile).completeBaseName()));
    if (!UserPrompt::current().printSetup(printer))
        return;
    // A long print shows its pages and can be stopped; one of very many pages is asked for first,
    // once its first page tells how many there will be.
    QProgressDialog progress(QStringLiteral("正在打印..."), QStringLiteral("停止(&S)"), 0, 1, this);
    progress.setWindowTitle(QStringLiteral("打印"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setAutoReset(false);
    // Esc closes the dialog without pressing its button: a stop all the same.
    connect(&progress, &QDialog::rejected, &progress, &QProgressDialog::cancel);
    bool asked = false;
    const auto onPage = [&](int drawn, int estimated) {
        if (!asked) {
            asked = true;
            if (estimated > ManyPrintPages
                && UserPrompt::current().question(
                       QStringLiteral("这个文档打印出来约有 %1 页。\n\n是否继续打印?").arg(estimated),
                       QStringLiteral("打印"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
                       QMessageBox::No, QMessageBox::No)
                    != QMessageBox::Yes)
                return false;
        }
        progress.setMaximum(qMax(estimated, drawn + 1));
        progress.setLabelText(QStringLiteral("正在打印第 %1 页，共约 %2 页...").arg(drawn).arg(estimated));
        progress.setValue(drawn);
        return !progress.wasCanceled();
    };
    if (!doc->sciMain->PrintDoc(&printer, onPage) && !doc->sciMain->PrintStopped())
        UserPrompt::current().message(doc->sciMain->LastError(), QStringLiteral("错误"), QMessageBox::Ok,
                                      QMessageBox::Critical);
}

void frmMain::CloseDocument()
{
    if (frmDoc *doc = ActiveForm())
        subWindowOf(doc)->close();
}

void frmMain::CloseAll()
{
    // Each window asks for itself; a Cancel keeps that one open and the others still close.
    for (frmDoc *doc : Documents())
        subWindowOf(doc)->close();
}

void frmMain::Exit() { close(); }

void frmMain::EditCommand(void (clsScintilla::*command)(), bool thenFocus)
{
    frmDoc *doc = ActiveForm();
    if (!doc)
        return;
    // Called through a local: GCC's undefined-behaviour checker mistakes the member call on
    // doc->sciMain for an access at address 1.
    clsScintilla *editor = doc->sciMain;
    (editor->*command)();
    if (thenFocus)
        doc->sciMain->SetFocus();
}

void frmMain::ScriptSettings()
{
    frmOptions options(this);
    options.ListLangs(ProgramFolder());
    options.exec();
}

void frmMain::DateTimeStamp()
{
    frmDoc *doc = ActiveForm();
    if (!doc)
        return;
    const QString stamp = GeneralDateTime(QLocale::system(), QDateTime::currentDateTime());
    doc->sciMain->SelText(QStringLiteral(";;;;;;编辑于:") + stamp + QStringLiteral(";;;;;;\r\n"));
    doc->sciMain->SetFocus();
}

bool frmMain::Preview()
{
    frmDoc *doc = ActiveForm();
    const QString selected = doc ? doc->sciMain->SelText().toLower() : QString();
    if (selected.size() > 4
        && (selected.contains(QStringLiteral("#say")) || selected.contains(QStringLiteral("#elsesay")))) {
        EditorSelection selection(doc->sciMain);
        ZorForm form(&selection, this, ProgramFolder() + QStringLiteral("/TEMP"));
        form.SetWalkHost(m_conversation->walkHost(doc));
        form.exec();
        // The window system need not give the keyboard back to this window when the preview
        // closes, and the document to type in may be another one now (a label the walk showed).
        activateWindow();
        if (frmDoc *shown = ActiveForm())
            shown->sciMain->SetFocus();
        return true;
    }
    UserPrompt::current().message(QStringLiteral("请用鼠标选择需要模拟显示的信息并且包含#SAY"), QStringLiteral("错误"),
                                  QMessageBox::Ok, QMessageBox::Critical);
    return false;
}

void frmMain::ButtonClick(const QString &key)
{
    const QString k = key.toLower();
    frmDoc *doc = ActiveForm();
    if (k == QStringLiteral("new"))
        New();
    else if (k == QStringLiteral("open"))
        Open();
    else if (k == QStringLiteral("save"))
        Save();
    else if (k == QStringLiteral("cut"))
        EditCommand(&clsScintilla::Cut, false);
    else if (k == QStringLiteral("copy"))
        EditCommand(&clsScintilla::Copy, false);
    else if (k == QStringLiteral("paste"))
        EditCommand(&clsScintilla::Paste, false);
    else if (k == QStringLiteral("zor")) {
        if (!Preview())
            return;
    } else if (k == QStringLiteral("flow")) {
        m_conversation->ShowMap();
        return;
    } else if (k == QStringLiteral("all"))
        EditCommand(&clsScintilla::SelectAll, false);
    else if (k == QStringLiteral("cl")) {
        if (doc)
            doc->sciMain->Text(QString());
    } else if (k == QStringLiteral("date"))
        DateTimeStamp();
    if (frmDoc *active = ActiveForm())
        active->sciMain->SetFocus();
}

void frmMain::DisplaySize(bool small)
{
    m_smallChars->setChecked(small);
    m_largeChars->setChecked(!small);
    for (frmDoc *doc : Documents())
        doc->sciMain->SetChar(small ? 134 : 1);
}

void frmMain::Associate(bool on)
{
    // The marks follow the click even when the setting could not be stored.
    m_associate->setChecked(on);
    m_unassociate->setChecked(!on);
    if (on)
        SetTxtOpenCommand(TxtOpenCommand());
    else
        GiveBackTxtOpenCommand();
}

void frmMain::Tile(Qt::Orientation orientation)
{
    // Horizontally: wide windows one above the other; vertically: side by side; a grid when many.
    QList<QMdiSubWindow *> subs;
    for (QMdiSubWindow *sub : m_mdiArea->subWindowList())
        if (!sub->isMinimized())
            subs << sub;
    if (subs.isEmpty())
        return;
    const QList<QRect> places = TilePlaces(m_mdiArea->viewport()->size(), int(subs.size()), orientation);
    for (int i = 0; i < subs.size(); ++i) {
        subs[i]->showNormal();
        subs[i]->setGeometry(places.at(i));
    }
}

QSize frmMain::documentArea() const
{
    // A window that was never shown has no laid-out area yet.
    return m_mdiArea->isVisible() ? m_mdiArea->viewport()->size() : QSize();
}

int frmMain::cascadeStep(const QMdiSubWindow *sub) const
{
    return sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub);
}

void frmMain::Cascade()
{
    // Bottom window first, so the active one ends on top at the last place.
    QList<QMdiSubWindow *> subs;
    for (QMdiSubWindow *sub : m_mdiArea->subWindowList(QMdiArea::StackingOrder))
        if (!sub->isMinimized())
            subs << sub;
    if (subs.isEmpty())
        return;
    const CascadePlacement placement(documentArea(), cascadeStep(subs.first()), DocumentDefaultSize);
    for (int i = 0; i < subs.size(); ++i) {
        subs[i]->showNormal();
        subs[i]->setGeometry(placement.geometry(i));
        subs[i]->raise();
    }
    m_nextPlacement = int(subs.size());
}

void frmMain::ArrangeIcons()
{
    // Minimised windows in a row along the bottom of the area.
    int x = 0;
    for (QMdiSubWindow *sub : m_mdiArea->subWindowList()) {
        if (!sub->isMinimized())
            continue;
        sub->move(x, m_mdiArea->viewport()->height() - sub->height());
        x += sub->width();
    }
}

void frmMain::FillWindowList()
{
    m_windowList->clear();
    for (frmDoc *doc : Documents()) {
        QAction *entry = m_windowList->addAction(FileNameForDisplay(doc->Caption()));
        entry->setCheckable(true);
        entry->setChecked(doc == ActiveForm());
        connect(entry, &QAction::triggered, this, [this, doc] { focusDocument(doc); });
    }
}

void frmMain::OpenMakerPage() { QDesktopServices::openUrl(QUrl(MakerPageAddress)); }

void frmMain::InsertSnippet(const QString &text)
{
    frmDoc *doc = ActiveForm();
    if (!doc)
        return;
    doc->sciMain->SelText(text);
    doc->sciMain->SetFocus();
}

// ---- window state and closing ---------------------------------------------------------------

void frmMain::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange) {
        if (isMaximized())
            m_lastWindowState = Qt::WindowMaximized;
        else if (!isMinimized())
            m_lastWindowState = Qt::WindowNoState;
    }
    QMainWindow::changeEvent(event);
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // The window system asks once for each window the program holds: once closed, a repeated
    // request finds nothing to close, and must not save an empty session over the one just saved.
    if (m_closed) {
        event->accept();
        return;
    }
    // Taken before the documents close; kept only when the program really quits.
    const QList<frmDoc *> before = Documents();
    LastSession session = m_documents->currentSession();
    session.windowGeometry = saveGeometry();
    // Every document closes first and may ask; one Cancel keeps that document and the program.
    for (frmDoc *doc : before) {
        if (!subWindowOf(doc)->close()) {
            event->ignore();
            return;
        }
    }
    session.save();
    m_closed = true;
    event->accept();
}

void frmMain::showEvent(QShowEvent *event)
{
    m_closed = false;
    QMainWindow::showEvent(event);
}
