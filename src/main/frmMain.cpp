/** @file frmMain.cpp
 *  The main window: load sequence, menus, toolbar, tabs, status bar and commands. */
#include "frmMain.h"

#include "CascadePlacement.h"
#include "CommandIds.h"
#include "DialogSearchHost.h"
#include "DiskWatch.h"
#include "DialogFocusReturn.h"
#include "DocumentRecovery.h"
#include "EditorSelection.h"
#include "FileName.h"
#include "FileStamp.h"
#include "GeneralDateTime.h"
#include "LastSession.h"
#include "InterruptedSaves.h"
#include "ModalWatch.h"
#include "ProgramFolder.h"
#include "RecoveryStore.h"
#include "RegularFile.h"
#include "ScriptChecking.h"
#include "ScriptNavigation.h"
#include "SidePanel.h"
#include "SingleInstance.h"
#include "SnippetPane.h"
#include "TilePlacement.h"
#include "TxtAssociation.h"
#include "UserGuide.h"
#include "UserPrompt.h"
#include "ZorForm.h"
#include "ConversationTools.h"
#include "clsScintilla.h"
#include "frmDoc.h"
#include "frmOptions.h"
#include "mCommonDialog.h"
#include "modHighlighter.h"
#include "ucFolderView.h"

#include <Qsci/qsciscintillabase.h>

#include <QCloseEvent>
#include <QShowEvent>
#include <QDateTime>
#include <QDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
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
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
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

/// Something is at path that a document could be read from; what is not a regular file is then
/// refused by the load with its reason.
bool isOpenable(const QString &path)
{
    const FileKind kind = KindOfFile(path);
    return kind != FileKind::Missing && kind != FileKind::Folder;
}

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
    connect(m_sideSplitter, &QSplitter::splitterMoved, this, [this] {
        layoutSettings().setValue(SidePanelWidthKey, m_sidePanel->width());
    });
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
    m_navigation = new ScriptNavigation(this);
    m_conversation = new ConversationTools(this);
    m_diskWatch = new DiskWatch(this);
    m_recovery = new DocumentRecovery(this);

    m_modalWatch = new ModalWatch(this);
    connect(m_modalWatch, &ModalWatch::closed, this, &frmMain::openWaiting);
    new DialogFocusReturn(this);

    m_reopenLast->setChecked(LastSession::reopenAtStart());
    m_checking = new ScriptChecking(this, m_navigation);
}

frmMain::~frmMain()
{
    // The document area and the tab strip announce "no active window" and "no current tab" while
    // they are torn down with this window's children, after this destructor; nothing may then ask
    // the half-destroyed main window (or its navigation aids) about its documents.
    for (QObject *receiver : {static_cast<QObject *>(this), static_cast<QObject *>(m_navigation),
                              static_cast<QObject *>(m_checking)}) {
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
        {Id::MenuFile, "文件(&F)",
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
          {Id::ReopenLast, "启动时打开上次的文件", nullptr, [this] { LastSession::setReopenAtStart(m_reopenLast->isChecked()); }, &m_reopenLast},
          {Id::Exit, "退出(&E)", nullptr, member(&frmMain::Exit)}}},
        {Id::MenuEdit, "编辑(&E)",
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
        {Id::MenuSearch, "搜索(&S)",
         {{Id::Find, "查找(&F)", "Ctrl+F", edit(&clsScintilla::DoFind, false)},
          {Id::Replace, "替换(&R)", "Ctrl+H", edit(&clsScintilla::DoReplace, true)},
          separator,
          {Id::FindNext, "查找下一个(&N)", "F3", [this] { if (frmDoc *doc = ActiveForm()) doc->sciMain->FindNext(); }},
          {Id::FindPrevious, "查找上一个", "Ctrl+F3", [this] { if (frmDoc *doc = ActiveForm()) doc->sciMain->FindPrev(); }},
          separator,
          {Id::GoTo, "转到(&G)", "Ctrl+G", edit(&clsScintilla::DoGoto, false)}}},
        {Id::MenuView, "显示设置",
         {{Id::SmallChars, "小字符显示", nullptr, [this] { DisplaySize(true); }, &m_smallChars},
          {Id::LargeChars, "大字符显示", nullptr, [this] { DisplaySize(false); }, &m_largeChars},
          separator,
          {Id::ConversationMap, "对话流程图(&M)", nullptr, [this] { m_conversation->ShowMap(); }}}},
        {Id::MenuWindow, "窗口(&W)",
         {{Id::TileHorizontally, "水平平铺(&H)", nullptr, [this] { Tile(Qt::Horizontal); }},
          {Id::TileVertically, "垂直平铺(&V)", nullptr, [this] { Tile(Qt::Vertical); }},
          {Id::ArrangeIcons, "排列图标(&A)", nullptr, member(&frmMain::ArrangeIcons)},
          {Id::Cascade, "层叠(&C)", nullptr, member(&frmMain::Cascade)},
          separator,
          {Id::WindowList, "窗口列表(&W)"}}},
        {Id::MenuHelp, "帮助(&H)",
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
        panel->setMinimumWidth(textWidth + 2 * (panel->frameWidth() + panel->margin()) + panel->fontMetrics().averageCharWidth());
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
    OpenInterruptedSaves();
    OfferRecovery();
    if (LastSession::reopenAtStart())
        ReopenLastSession();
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
    // A question open now (a save asking) is answered first, and the save ends: the file and
    // whatever it asks come after it, not on top of it.
    if (Busy() || m_modalWatch->modalOpen())
        m_waitingOpens << command;
    else
        OpenDoc(command);
    if (lcLinkExecute().isDebugEnabled()) {
        QStringList captions;
        for (frmDoc *doc : Documents())
            captions << doc->Caption();
        qCDebug(lcLinkExecute).noquote() << "documents:" << captions.join(QStringLiteral(" | "))
                                         << "active:" << (ActiveForm() ? ActiveForm()->Caption() : QString());
    }
}

void frmMain::OpenInterruptedSaves()
{
    // The content that a killed save was writing, where its file changed since: beside the file,
    // as a new document with that content, for the person to save where they choose.
    for (SaveJournal &journal : RecoverInterruptedSaves()) {
        if (frmDoc *doc = LoadDoc(QStringLiteral("新建脚本"))) {
            doc->sciMain->LoadBytes(journal.newBytes);
            journal.remove();
        }
    }
}

void frmMain::OfferRecovery()
{
    QStringList setAside;
    const QList<RecoveryRecord> copies = RecoveryStore::orphaned(&setAside);
    if (!setAside.isEmpty())
        UserPrompt::current().message(
            QStringLiteral("%1 个恢复副本无法读取 (已损坏或不完整), 无法恢复.\r\n"
                           "它们已改名保留在 %2:\r\n    %3\r\n确认不需要后可以删除.")
                .arg(setAside.size())
                .arg(RecoveryStore::folder(), setAside.join(QStringLiteral("\r\n    "))),
            QStringLiteral("提示"), QMessageBox::Ok, QMessageBox::Warning);
    if (copies.isEmpty())
        return;
    QStringList names;
    for (const RecoveryRecord &r : copies)
        names << QStringLiteral("    %1    (%2)")
                     .arg(FileNameForDisplay(r.file.isEmpty() ? r.caption : r.file),
                          r.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    const auto answer = UserPrompt::current().choice(
        QStringLiteral("上次程序没有正常结束, 以下文档有未保存的修改:\r\n%1\r\n\r\n"
                       "是否恢复? 恢复的文档显示为已修改, 磁盘上的文件在保存之前不会改动.\r\n"
                       "按 Esc 暂不处理, 下次启动时再问; 只有 \"丢弃\" 会删除这些副本.")
            .arg(names.join(QStringLiteral("\r\n"))),
        QStringLiteral("恢复未保存的文档"),
        {{QMessageBox::Yes, QStringLiteral("全部恢复(&R)")}, {QMessageBox::Discard, QStringLiteral("丢弃(&D)")},
         {QMessageBox::Cancel, QStringLiteral("以后再说(&L)")}},
        QMessageBox::Question, QMessageBox::Yes, QMessageBox::Cancel);
    if (answer == QMessageBox::Discard) {
        for (const RecoveryRecord &r : copies)
            RecoveryStore::remove(r.key);
    } else if (answer == QMessageBox::Yes) {
        for (const RecoveryRecord &r : copies) {
            // One window per file: of two copies of one file (two runs that were killed), the
            // newer takes the file's window and the older comes back as an untitled document.
            const bool newerCopy = std::any_of(copies.cbegin(), copies.cend(), [&r](const RecoveryRecord &other) {
                return &other != &r && other.time >= r.time && !r.file.isEmpty() && SameFile(other.file, r.file)
                       && (other.time > r.time || &other > &r);
            });
            RestoreDoc(r, newerCopy);
        }
        if (frmDoc *doc = ActiveForm())
            focusDocument(doc); // typing goes on where the question interrupted
    }
}

bool frmMain::RestoreDoc(const RecoveryRecord &record, bool untitled)
{
    QByteArray utf8;
    if (!RecoveryStore::readText(record, utf8)) {
        UserPrompt::current().message(QStringLiteral("无法读取 %1 的恢复副本, 副本保留在 %2.")
                                          .arg(FileNameForDisplay(record.file.isEmpty() ? record.caption : record.file),
                                               RecoveryStore::folder()),
                                      QStringLiteral("错误"), QMessageBox::Ok, QMessageBox::Critical);
        return false;
    }
    frmDoc *doc = nullptr;
    // The file as it is on disk is what undo goes back to; the file itself stays untouched.
    // A file that has a window already keeps it: this copy comes back untitled.
    const bool ownsFile = !untitled && !record.file.isEmpty() && !DocumentOf(record.file);
    if (ownsFile && isOpenable(record.file))
        doc = LoadDoc(record.file);
    if (!doc) {
        doc = LoadDoc(QStringLiteral("新建脚本"));
        if (!doc)
            return false;
        if (ownsFile) {
            doc->strFile = record.file;
            doc->Caption(record.file);
            ApplyHighlighter(*doc->sciMain, GetHighlighterForFile(record.file));
            for (int i = 0; i < m_tabStrip->count(); ++i)
                if (m_tabStrip->tabData(i).toString() == doc->Tag)
                    m_tabStrip->setTabText(i, FileNameForDisplay(QFileInfo(record.file).fileName()));
        }
    }
    doc->sciMain->ReplaceAllUtf8(utf8);
    doc->sciMain->SetFileBytePositions(record.fileBytes);
    doc->sciMain->SendEditor(QsciScintillaBase::SCI_GOTOPOS, long(record.caret));
    doc->sciMain->SendEditor(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, long(record.firstVisibleLine));
    // A later save compares the file with what the copy's document had loaded.
    if (doc->strFile == record.file)
        doc->DiskStamp = doc->SeenStamp = record.disk;
    m_recovery->adopt(doc, record.key);
    m_recovery->copySoon(doc);
    return true;
}

void frmMain::ReopenLastSession()
{
    const LastSession session = LastSession::load();
    QStringList gone;
    frmDoc *active = nullptr;
    for (int i = 0; i < session.documents.size(); ++i) {
        const LastSession::Document &d = session.documents.at(i);
        if (!isOpenable(d.file)) {
            gone << FileNameForDisplay(QFileInfo(d.file).fileName());
            continue;
        }
        // A document restored from its recovery copy is the newer one: it stays as it is.
        // So is one open already under another name (a link and its target).
        frmDoc *doc = DocumentOf(d.file);
        if (!doc) {
            doc = LoadDoc(d.file);
            if (!doc)
                continue;
            doc->sciMain->SendEditor(QsciScintillaBase::SCI_GOTOPOS, long(d.caret));
            doc->sciMain->SendEditor(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, long(d.firstVisibleLine));
        }
        if (i == session.active)
            active = doc;
    }
    if (session.documentsMaximised)
        if (QMdiSubWindow *sub = m_mdiArea->currentSubWindow())
            sub->showMaximized(); // the document area maximises every window with the current one
    if (active)
        focusDocument(active);
    if (!gone.isEmpty())
        statusBar()->showMessage(QStringLiteral("上次打开的文件已不存在: %1").arg(gone.join(QStringLiteral(", "))), 15000);
}

LastSession frmMain::CurrentSession()
{
    LastSession session;
    for (frmDoc *doc : Documents()) {
        if (doc->strFile.isEmpty())
            continue;
        if (doc == ActiveForm())
            session.active = int(session.documents.size());
        session.documents << LastSession::Document{doc->strFile, doc->sciMain->SendEditor(QsciScintillaBase::SCI_GETCURRENTPOS),
                                                   doc->sciMain->SendEditor(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE)};
        if (QMdiSubWindow *sub = subWindowOf(doc))
            session.documentsMaximised = session.documentsMaximised || sub->isMaximized();
    }
    session.windowGeometry = saveGeometry();
    return session;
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

frmDoc *frmMain::LoadDoc(const QString &name)
{
    // A load lets the event loop run between pieces of a big file; what asks to open a file
    // meanwhile waits for it (OpenDoc), so that no load ever starts inside another.
    ++m_loading;
    frmDoc *doc = loadDocument(name);
    if (--m_loading == 0 && !m_waitingOpens.isEmpty())
        QTimer::singleShot(0, this, &frmMain::openWaiting);
    return doc;
}

frmDoc *frmMain::loadDocument(QString name)
{
    m_mdiArea->setUpdatesEnabled(false); // no half-built window is drawn
    auto *doc = new frmDoc(this);
    ++m_docCount;
    const QString key = QStringLiteral("A%1").arg(m_docCount);
    QString tabCaption;
    if (isOpenable(name)) {
        name = AbsoluteFileName(name);
        // Taken before the read: a change while it reads is found by the next look at the disk.
        const FileStamp stamp = FileStamp::of(name);
        if (doc->sciMain->LoadFile(name) == clsScintilla::LoadResult::ReadFailed) {
            // An empty window under the file's name would overwrite the file on the next save.
            const QString reason = doc->sciMain->LastError();
            delete doc;
            m_mdiArea->setUpdatesEnabled(true);
            UserPrompt::current().message(QStringLiteral("无法打开文件 %1\r\n%2").arg(FileNameForDisplay(name), reason),
                                          QStringLiteral("错误"), QMessageBox::Ok, QMessageBox::Critical);
            return nullptr;
        }
        doc->DiskStamp = doc->SeenStamp = stamp;
        doc->Caption(name);
        doc->strFile = name;
        ApplyHighlighter(*doc->sciMain, GetHighlighterForFile(name));
        if (doc->sciMain->IsSplitView())
            doc->ShowSplitViewNotice();
        tabCaption = FileNameForDisplay(QFileInfo(name).fileName());
    } else {
        doc->Caption(name + QLatin1Char(' ') + QString::number(m_docCount));
        tabCaption = doc->Caption();
    }
    doc->Tag = key;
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
    m_tabStrip->setTabData(index, key);
    m_tabStrip->setCurrentIndex(index);
    if (!doc->strFile.isEmpty()) {
        m_navigation->FileUsed(doc->strFile);
        emit DocumentFileChanged(doc);
    }
    m_recovery->watch(doc);
    if (!doc->strFile.isEmpty() && doc->sciMain->LoadedEncoding() != FileEncoding::Cp936)
        offerConversion(doc);
    doc->ShowEncoding();
    return doc;
}

void frmMain::offerConversion(frmDoc *doc)
{
    const FileEncoding encoding = doc->sciMain->LoadedEncoding();
    // Asked once for a document: a reload of the same file in the same encoding follows the answer.
    if (doc->AnsweredEncoding == encoding) {
        if (doc->KeptEncoding == FileEncoding::Cp936 && doc->sciMain->ConvertLoadedText(doc->strFile, encoding))
            return;
        doc->KeptEncoding = encoding;
        return;
    }
    // Asked with the window open, so the person sees what keeping the bytes would show; one line
    // is shown both ways. Enter and Esc keep the bytes: nothing is changed that was not asked for.
    const QString name = FileNameForDisplay(doc->strFile);
    QFile file;
    QByteArray head;
    if (OpenRegularFile(doc->strFile, file) == FileProblem::None)
        head = file.read(64 * 1024);
    const TwoReadings line = twoReadingsOfALine(head, encoding);
    const QString shown = line.other.isEmpty() ? QString()
                                               : QStringLiteral("按 GBK 读: %1\r\n按 %2 读: %3\r\n\r\n")
                                                     .arg(line.cp936, fileEncodingName(encoding), line.other);
    const auto answer = UserPrompt::current().question(
        QStringLiteral("文件 %1\r\n看来是 %2 编码的文本, 不是简体中文 (GBK) 编码.\r\n\r\n%3"
                       "是否转换为 GBK 编码?\r\n"
                       "是: 按 %2 读出并转换 (文档成为已编辑, 保存时按 GBK 写入).\r\n"
                       "否: 保持文件原来的字节 (按 GBK 显示, 保存时原样写回).")
            .arg(name, fileEncodingName(encoding), shown),
        QStringLiteral("提示"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, QMessageBox::No,
        QMessageBox::No);
    if (answer == QMessageBox::Yes) {
        if (doc->sciMain->ConvertLoadedText(doc->strFile, encoding)) {
            doc->KeptEncoding = FileEncoding::Cp936;
            doc->AnsweredEncoding = encoding;
            return;
        }
        UserPrompt::current().message(QStringLiteral("无法转换文件 %1, 文件的字节保持原样.\r\n%2")
                                          .arg(name, doc->sciMain->LastError()),
                                      QStringLiteral("错误"), QMessageBox::Ok, QMessageBox::Critical);
    }
    doc->KeptEncoding = encoding;
    doc->AnsweredEncoding = encoding;
}

frmDoc *frmMain::DocumentOf(const QString &path) const
{
    if (path.isEmpty())
        return nullptr;
    const QList<frmDoc *> docs = Documents();
    // The caption first, as the window's name; then which file each name leads to now.
    for (frmDoc *doc : docs)
        if (doc->Caption() == path)
            return doc;
    const FileStamp wanted = FileStamp::of(path);
    if (!wanted.exists)
        return nullptr;
    for (frmDoc *doc : docs)
        if (!doc->strFile.isEmpty() && FileStamp::of(doc->strFile).sameFile(wanted))
            return doc;
    return nullptr;
}

void frmMain::OpenDoc(QString path)
{
    if (path.isEmpty())
        return;
    if (path.startsWith(QLatin1Char('"')))
        path.remove(0, 1);
    if (path.endsWith(QLatin1Char('"')))
        path.chop(1);
    if (path.isEmpty())
        return;
    if (m_loading > 0) {
        m_waitingOpens << AbsoluteFileName(path); // taken against the folder of this moment
        return;
    }
    // A window's caption is matched as it is (an untitled document's too); a file by the file
    // its absolute name leads to, whatever spelling or link opened it.
    for (frmDoc *doc : Documents()) {
        if (doc->Caption() == path) {
            focusDocument(doc);
            return;
        }
    }
    path = AbsoluteFileName(path);
    if (frmDoc *doc = DocumentOf(path)) {
        focusDocument(doc);
        return;
    }
    if (isOpenable(path)) {
        LoadDoc(path);
    } else if (FileNameLostBytes(path)) {
        // The name came through a decoder that dropped bytes: the file it meant cannot be reached.
        UserPrompt::current().message(QStringLiteral("无法打开文件 %1\r\n%2")
                                          .arg(path, DescribeFileProblem(FileProblem::NameLost, false)),
                                      QStringLiteral("错误"), QMessageBox::Ok, QMessageBox::Critical);
    }
}

void frmMain::openWaiting()
{
    while (!Busy() && !m_waitingOpens.isEmpty() && !m_modalWatch->modalOpen())
        OpenDoc(m_waitingOpens.takeFirst());
}

bool frmMain::ReloadDoc(frmDoc *doc)
{
    clsScintilla &sci = *doc->sciMain;
    const long line = sci.GetCurLine();
    const long column = sci.GetCurPos() - sci.PositionFromLine(line);
    const long firstVisible = sci.SendEditor(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    const FileStamp stamp = FileStamp::of(doc->strFile);
    ++m_loading;
    const clsScintilla::LoadResult result = sci.LoadFile(doc->strFile);
    if (--m_loading == 0 && !m_waitingOpens.isEmpty())
        QTimer::singleShot(0, this, &frmMain::openWaiting);
    if (result != clsScintilla::LoadResult::Loaded) {
        doc->SeenStamp = stamp; // not asked again about this state of the file
        QString reason = sci.LastError();
        if (result == clsScintilla::LoadResult::NoFile) {
            // Gone, or a folder in its place: the document is now the only copy of the text.
            doc->MarkModified();
            reason = DescribeFileProblem(stamp.exists ? FileProblem::NotRegular : FileProblem::Missing, false)
                     + QStringLiteral("\r\n文档保持打开, 并标记为已修改.");
        }
        UserPrompt::current().message(QStringLiteral("无法重新载入文件 %1\r\n%2")
                                          .arg(FileNameForDisplay(doc->strFile), reason),
                                      QStringLiteral("错误"), QMessageBox::Ok, QMessageBox::Critical);
        return false;
    }
    doc->DiskStamp = doc->SeenStamp = stamp;
    const long lastLine = sci.GetLineCount() - 1;
    const long caretLine = qMin(line, lastLine);
    sci.SendEditor(QsciScintillaBase::SCI_GOTOPOS,
                   qMin(sci.PositionFromLine(caretLine) + column, sci.GetLineEndPosition(caretLine)));
    sci.SendEditor(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, firstVisible);
    // The file may now be in another encoding than when it was opened.
    if (sci.LoadedEncoding() != FileEncoding::Cp936)
        offerConversion(doc);
    else
        doc->KeptEncoding = FileEncoding::Cp936;
    doc->ShowEncoding();
    return true;
}

bool frmMain::saveTo(frmDoc *doc, const QString &path)
{
    // The watcher's reports of this very write find the new state recorded and ask nothing.
    ++m_saving;
    const bool saved = writeDocument(doc, path);
    if (--m_saving == 0 && !m_waitingOpens.isEmpty())
        QTimer::singleShot(0, this, &frmMain::openWaiting);
    return saved;
}

bool frmMain::writeDocument(frmDoc *doc, const QString &path)
{
    if (path == doc->strFile && doc->DiskStamp.exists) {
        // Another program's version would be lost: Enter and Esc keep it.
        const FileStamp now = FileStamp::of(path);
        // A folder or a FIFO in the file's place is no version of it: the write refuses it.
        if (now.exists && now != doc->DiskStamp && KindOfFile(path) == FileKind::Regular) {
            const auto answer = UserPrompt::current().question(
                QStringLiteral("文件 %1\r\n在本程序载入它之后已被其他程序修改.\r\n保存会覆盖其他程序所做的修改. 是否仍然保存?")
                    .arg(FileNameForDisplay(path)),
                QStringLiteral("已修改"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning, QMessageBox::No,
                QMessageBox::No);
            if (answer != QMessageBox::Yes)
                return false;
        }
    }
    clsScintilla::SaveResult result = doc->sciMain->SaveToFile(path);
    if (result == clsScintilla::SaveResult::Unencodable) {
        const auto answer = UserPrompt::current().message(
            QStringLiteral("文件 %1\r\n含有无法用简体中文编码 (GBK) 保存的字符.\r\n"
                           "是否把这些字符替换为 \"?\" 后保存?").arg(path),
            QStringLiteral("提示"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question);
        if (answer != QMessageBox::Yes)
            return false;
        result = doc->sciMain->SaveToFile(path, clsScintilla::Unencodable::Replace);
    }
    if (result != clsScintilla::SaveResult::Saved) {
        // A failed write in place puts the old bytes back, which changes the file's time: that
        // was this program, not another one, and is not asked about.
        const FileStamp written = doc->sciMain->WrittenStamp();
        if (path == doc->strFile && written.sameFile(doc->DiskStamp))
            doc->DiskStamp = doc->SeenStamp = written;
        UserPrompt::current().message(QStringLiteral("文件 %1 保存失败.\r\n%2").arg(path, doc->sciMain->LastError()),
                                      QStringLiteral("错误"), QMessageBox::Ok, QMessageBox::Critical);
        return false;
    }
    // What we wrote, as the file we wrote showed it: a later change by anyone else is not ours.
    doc->DiskStamp = doc->SeenStamp = doc->sciMain->WrittenStamp();
    m_navigation->FileUsed(path);
    m_diskWatch->Rewatch();
    return true;
}

bool frmMain::SaveDoc(frmDoc *doc)
{
    bool saved;
    if (!doc->strFile.isEmpty())
        saved = saveTo(doc, doc->strFile);
    else
        saved = DoSaveAs(0, doc);
    if (frmDoc *active = ActiveForm())
        active->sciMain->SetFocus();
    return saved;
}

QString frmMain::filterFromTable(const QString &allFiles) const
{
    QString filter = allFiles;
    for (int i = 0; i < HighlighterCount(); ++i)
        filter += Highlighters().at(i).Filter;
    return filter;
}

bool frmMain::DoSaveAs(qint16 d_save, frmDoc *doc)
{
    if (!doc)
        doc = ActiveForm();
    if (!doc)
        return false;
    // The proposed name is the caption of the document's own tab.
    QString proposed;
    for (int i = 0; i < m_tabStrip->count(); ++i)
        if (m_tabStrip->tabData(i).toString() == doc->Tag)
            proposed = m_tabStrip->tabText(i);
    const QString title = d_save ? QStringLiteral("另存为") : QStringLiteral("保存");
    if (!d_save)
        proposed += QStringLiteral(".txt");
    if (!doc->strFile.isEmpty())
        proposed = QDir(QFileInfo(doc->strFile).absolutePath()).filePath(proposed);
    const QString path = AbsoluteFileName(
        mCommonDialog::ShowSave(filterFromTable(QStringLiteral("全部文件 (*.*)|*.*|")), proposed, title));
    // One window per file: another window's file is saved from that window, never over it.
    if (frmDoc *other = DocumentOf(path); other && other != doc) {
        UserPrompt::current().message(QStringLiteral("文件 %1\r\n已在另一个窗口中打开, 不能保存到这个文件.\r\n"
                                                     "请另选文件名, 或先关闭那个窗口.")
                                          .arg(FileNameForDisplay(path)),
                                      QStringLiteral("提示"), QMessageBox::Ok, QMessageBox::Warning);
        if (frmDoc *active = ActiveForm())
            active->sciMain->SetFocus();
        return false;
    }
    bool saved = false;
    if (!path.isEmpty() && saveTo(doc, path)) {
        doc->strFile = path;
        doc->Caption(path);
        ApplyHighlighter(*doc->sciMain, GetHighlighterForFile(path));
        saved = true;
        emit DocumentFileChanged(doc);
    }
    if (frmDoc *active = ActiveForm())
        active->sciMain->SetFocus();
    return saved;
}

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
    OpenDoc(mCommonDialog::ShowOpen(QStringLiteral("打开文档"), filterFromTable(QStringLiteral("全部 (*.*)|*.*|")),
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
    printer.setDocName(doc->strFile.isEmpty() ? doc->Caption() : FileNameForDisplay(QFileInfo(doc->strFile).completeBaseName()));
    if (!UserPrompt::current().printSetup(printer))
        return;
    if (!doc->sciMain->PrintDoc(&printer))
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
    if (selected.size() > 4 && (selected.contains(QStringLiteral("#say")) || selected.contains(QStringLiteral("#elsesay")))) {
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
    const LastSession session = CurrentSession();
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
