/** @file frmMain.h
 *  The main window: the document area with its menus, toolbar, tab strip, side panel and status
 *  bar, and the path between files and document windows. */
#pragma once

#include "CommandRegistry.h"
#include "LastSession.h"

#include <QMainWindow>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QTabBar;
class QToolBar;
class QSplitter;
class ConversationTools;
class DiskWatch;
class DocumentManager;
class DocumentRecovery;
class CheckMenusAndPane;
class ScriptNavigation;
class SidePanel;
class SingleInstance;
class clsScintilla;
class frmDoc;

/// The title the window carries while the program runs.
extern const QString ProductTitle;
/// The caption of the window before its load sequence gives it the product title.
extern const QString InitialCaption;
/// The maker's page, opened by "关于(&A)" and the notice item.
extern const QString MakerPageAddress;

class frmMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    /// The load sequence; commandLine is opened at its end. With instance, it first looks for a
    /// running instance: when one takes commandLine, nothing is loaded or shown and the answer is
    /// false (the program ends); otherwise this window receives the command lines of later starts.
    bool Load(const QString &commandLine, SingleInstance *instance = nullptr);
    /// A later start's command line: a non-empty one brings the window back in its last state, to
    /// the front, and opens the path.
    void LinkExecute(const QString &command);
    /// Loads the highlighter table from the program folder and cascades the document area.
    void Setup();

    // Opening and saving.
    frmDoc *LoadDoc(const QString &name);
    /// Opens path from any source; a relative path is taken against the working folder. A file
    /// that is open already under any name (another spelling, a link) has its window activated.
    /// While a document loads, the path waits until the load has ended.
    void OpenDoc(QString path);
    /// Reads doc's file again, keeping the caret's line and the scroll; false when it could not
    /// be read (the document then keeps its text).
    bool ReloadDoc(frmDoc *doc);
    /// A document is being loaded or saved just now.
    bool Busy() const;
    /// The document window of the file path names (by caption, or by the file it leads to), or null.
    frmDoc *DocumentOf(const QString &path) const;
    /// Saves doc to its file, or through the save dialog when it has none; false when nothing
    /// was saved (dialog cancelled, the user declined, or the write failed).
    bool SaveDoc(frmDoc *doc);
    /// Asks for a name and saves doc (the active document when null) under it; d_save is nonzero
    /// for Save As, 0 for the first save of an untitled document.
    bool DoSaveAs(qint16 d_save, frmDoc *doc = nullptr);

    /// The active document window, or null.
    frmDoc *ActiveForm() const;
    QList<frmDoc *> Documents() const;

    // What the document windows reach.
    QLabel *stbPanel(int index) const;
    /// The panel beside the five first ones that names the active document's encoding.
    QLabel *stbEncoding() const { return m_encodingPanel; }
    void SelectTab(const QString &key);
    void RemoveTab(const QString &key);

    // What the document manager reaches: a document's frame, place and tab.
    /// Gives doc a window in the document area, in the cascade's next place, and a tab.
    void addDocumentWindow(frmDoc *doc, const QString &tabCaption);
    QString tabCaption(const frmDoc *doc) const;
    void setTabCaption(const frmDoc *doc, const QString &caption);
    QMdiSubWindow *subWindowOf(frmDoc *doc) const;
    /// Shows doc (restored from an icon), makes it the active document and gives it the focus.
    void focusDocument(frmDoc *doc);

    // Parts tests and the start-up reach.
    QMdiArea *mdiArea() const { return m_mdiArea; }
    QTabBar *TabStrip1() const { return m_tabStrip; }
    QToolBar *tbToolBar() const { return m_toolBar; }
    SidePanel *Picture1() const { return m_sidePanel; }
    /// The document area with the find-in-files results under it.
    QSplitter *DocumentColumn() const { return m_documentColumn; }
    /// The side panel and the document column, side by side.
    QSplitter *SideSplitter() const { return m_sideSplitter; }
    ScriptNavigation *Navigation() const { return m_navigation; }
    ConversationTools *Conversation() const { return m_conversation; }
    /// The look at the documents' files on disk.
    DiskWatch *diskWatch() const { return m_diskWatch; }
    CheckMenusAndPane *Checking() const { return m_checking; }
    int DocCount() const;
    /// The documents' life: loading, opening, saving, recovery (what LoadDoc and the rest ask).
    DocumentManager *documentManager() const { return m_documents; }
    DocumentRecovery *Recovery() const { return m_recovery; }
    Qt::WindowState LastWindowState() const { return m_lastWindowState; }
    /// Runs a toolbar button's action by its key, as a click on it does.
    void ButtonClick(const QString &key);
    /// The menus, commands and toolbar buttons by id (CommandIds.h); features add theirs here.
    CommandRegistry &commands() { return m_commands; }
    const CommandRegistry &commands() const { return m_commands; }

signals:
    /// doc now stands for a file: loaded, or saved under a new name.
    void DocumentFileChanged(frmDoc *doc);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildMenus();
    void buildToolBar();
    void buildStatusBar();

    // Commands.
    void New();
    void Open();
    void Save();
    void SaveAs();
    void Print();
    void CloseDocument();
    void CloseAll();
    void Exit();
    void EditCommand(void (clsScintilla::*command)(), bool thenFocus);
    void DateTimeStamp();
    void ScriptSettings();
    bool Preview();
    void DisplaySize(bool small);
    void Associate(bool on);
    void Tile(Qt::Orientation orientation);
    void Cascade();
    int cascadeStep(const QMdiSubWindow *sub) const;
    QSize documentArea() const;
    void ArrangeIcons();
    void OpenMakerPage();
    void TabClicked(int index);
    void InsertSnippet(const QString &text);
    void FillWindowList();

    CommandRegistry m_commands;
    QMdiArea *m_mdiArea;
    QToolBar *m_toolBar = nullptr;
    QToolBar *m_tabBand = nullptr;
    QTabBar *m_tabStrip;
    SidePanel *m_sidePanel;
    QSplitter *m_documentColumn;
    QSplitter *m_sideSplitter;
    ScriptNavigation *m_navigation = nullptr;
    ConversationTools *m_conversation = nullptr;
    DiskWatch *m_diskWatch = nullptr;
    DocumentRecovery *m_recovery = nullptr;
    DocumentManager *m_documents = nullptr;
    CheckMenusAndPane *m_checking = nullptr;
    QList<QLabel *> m_panels;
    QLabel *m_encodingPanel = nullptr;
    QAction *m_smallChars = nullptr;
    QAction *m_largeChars = nullptr;
    QAction *m_associate = nullptr;
    QAction *m_unassociate = nullptr;
    QAction *m_reopenLast = nullptr;
    QMenu *m_windowList = nullptr;
    bool m_closed = false;   ///< closed and not shown again since
    int m_nextPlacement = 0; ///< cascade position of the next new document window
    Qt::WindowState m_lastWindowState = Qt::WindowNoState;
};
