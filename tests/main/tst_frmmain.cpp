/** @file tst_frmmain.cpp
 *  The main window and its document windows, driven as a person would: opening, typing, saving,
 *  tabs, the close questions, the commands of the menus and the toolbar. */
#include "main/ConversationTools.h"
#include "MainWindowTest.h"
#include "MenuActions.h"
#include "startup/Module1.h"
#include "platform/ProgramFolder.h"
#include "ScriptedPrompt.h"
#include "main/SidePanel.h"
#include "main/SnippetPane.h"
#include "controls/HeldKeyGuard.h"
#include "TestFiles.h"
#include "editor/clsScintilla.h"
#include "main/frmDoc.h"
#include "main/frmMain.h"
#include "dialogs/frmReplace.h"
#include "main/LastSession.h"
#include "highlight/modHighlighter.h"

#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include "platform/FileName.h"
#include "platform/RegularFile.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QMessageBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QSettings>
#include <QSplitter>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

namespace {

using TestFiles::readAll;

// QVERIFY fails the test and returns only from this helper, so a caller goes on after a failed
// write; test functions that need the file then fail on their own checks.
void writeAll(const QString &path, const QByteArray &bytes) { QVERIFY(TestFiles::writeAll(path, bytes)); }

using MainWindowTest::activeMainWindow;
using MenuActions::command;
using MenuActions::trigger;

/// The preview window once it is the active window and shows the selection, known by its controls'
/// names.
struct ShownPreview {
    // Null until a matching preview is found; callers test this one field to know whether the
    // other three are set.
    QDialog *form = nullptr;
    QPlainTextEdit *text = nullptr; ///< Text1, the script box
    QWidget *writeBack = nullptr;   ///< Command1, "更新编辑区"
    QWidget *leave = nullptr;       ///< Command3, "退  出"
};

// ButtonClick("zor") blocks inside the preview's modal loop, so tests call this from a timer and
// get an all-null result on every tick until the preview is both active and filled.
ShownPreview shownPreview()
{
    // Starts all null, so each early return below reads as "not ready yet" to the caller.
    ShownPreview shown;
    // Any other modal dialog, a message box for instance, passes this cast but lacks the named
    // children below, so it also yields the empty result.
    auto *form = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    // Keys reach it once the window system has made it active, not before.
    if (!form || !form->isVisible() || !form->isActiveWindow())
        return shown;
    // The three controls are looked up by object name; a renamed control in the preview makes
    // every caller wait until its own timeout.
    auto *text = form->findChild<QPlainTextEdit *>(QStringLiteral("Text1"));
    auto *writeBack = form->findChild<QWidget *>(QStringLiteral("Command1"));
    auto *leave = form->findChild<QWidget *>(QStringLiteral("Command3"));
    // The write-back comes on once the selection is in the script box.
    if (text && writeBack && leave && writeBack->isEnabled())
        shown = {form, text, writeBack, leave};
    // Copied out by value; the pointers stay valid only while the preview is open, so callers use
    // them within the same timer tick.
    return shown;
}

/// The pages a PDF file holds.
int pageCount(const QString &pdf)
{
    // Each page object carries "/Type /Page" and the page tree carries "/Type /Pages"; the
    // lookahead skips the latter, so "/Type/Pages" counts 0 and "/Type /Page" counts 1. Latin-1
    // keeps every byte as one character, and a missing file reads as empty, giving 0.
    return int(QString::fromLatin1(readAll(pdf)).count(QRegularExpression("/Type\\s*/Page(?!s)")));
}

/// A new document of count numbered "#SAY" lines, active in w.
void newDocumentOfLines(frmMain &w, int count)
{
    // The new document becomes the active one, so the text set below goes into it and not into any
    // document already open.
    trigger(w, CommandId::New);
    QString text;
    // Each line is "#SAY 你好 i" with CRLF; 300 of them are used to get a print of several pages,
    // 150000 to get a very long one.
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("#SAY 你好 %1\r\n").arg(i);
    w.ActiveForm()->sciMain->Text(text);
}

// Captions in tab order, left to right; compared against full lists so that a missing, extra or
// reordered tab fails.
QStringList tabTexts(frmMain &w)
{
    QStringList texts;
    for (int i = 0; i < w.TabStrip1()->count(); ++i)
        texts << w.TabStrip1()->tabText(i);
    return texts;
}

} // namespace

// Each private slot is one test run by QTest in declaration order; init runs before each of them,
// so no test depends on what an earlier one left.
class TestFrmMain : public QObject
{
    Q_OBJECT

    MainWindowTest::Folders m_folders;

private slots:
    // Runs once before all tests; the folders set up here are reset per test by init.
    void initTestCase()
    {
        // Folders are set up before the library path and the print server variable, which point
        // into or beside them.
        m_folders.setUp();
        // The preview buttons' sound library is built beside the program, not beside the tests.
        QCoreApplication::addLibraryPath(QStringLiteral(ZOR_PROGRAM_DIR));
        // No print server, so no real printer can be reached from a test.
        qputenv("CUPS_SERVER", m_folders.file("no-cups.sock").toUtf8());
    }

    // Per-test reset: fresh folders, no reopening of the last session, and highlighters back to
    // their starting state.
    void init()
    {
        // Wipes what the previous test wrote, including saved settings kept in these folders.
        m_folders.startFresh();
        // Each test starts with no documents, whatever the one before left open at its close.
        LastSession::setReopenAtStart(false);
        // Highlighter state kept by the previous test would otherwise carry over into lexer checks
        // such as the one in the load test.
        ResetHighlighters();
    }

    // Builds one string per top-level menu, items as "caption=shortcut" with "-" for separators,
    // and compares it whole, so any renamed, moved, added or rebound item must be changed here
    // too.
    void menusAndToolbarAreAsListed()
    {
        // A plain window that is never shown is enough, since only the actions and their captions
        // are read.
        frmMain w;
        QStringList menus;
        for (QAction *menu : w.menuBar()->actions()) {
            QStringList items;
            // A top-level action with no menu, such as the last "访问 ZorEditor 主页" entry, gives an
            // empty item list, which is why its expected string ends with ": ".
            if (menu->menu())
                for (QAction *item : menu->menu()->actions())
                    items << (item->isSeparator() ? QStringLiteral("-")
                                                  : item->text()
                                      + (item->shortcut().isEmpty() ? QString() : '=' + item->shortcut().toString()));
            menus << menu->text() + ": " + items.join(", ");
        }
        // Example of one entry: the open item reads "打开文件(&O)=Ctrl+O"; an item without a shortcut,
        // such as "全选(&A)", has no "=" part.
        const QStringList expected = {
            "文件(&F): 新建文档(&N)=Ctrl+N, 打开文件(&O)=Ctrl+O, 关闭文档(&W)=Ctrl+W, 关闭所有(&Q)=Ctrl+Q, -, "
            "保存文档(&S)=Ctrl+S, 另存为(&A)....=Ctrl+F12, 打印(&P)...=Ctrl+P, -, 关联TXT文件, 取消TXT关联, -, "
            "启动时打开上次的文件, 最近的文件, -, 退出(&E)",
            "编辑(&E): 撤消(&U)=Ctrl+Z, 重做(&R)=Ctrl+Y, -, 剪切(&T)=Ctrl+X, 复制(&C)=Ctrl+C, 粘贴(&P)=Ctrl+V, -, "
            "全选(&A), -, 脚本设置(&S), -, 日期时间(&T)",
            "搜索(&S): 查找(&F)=Ctrl+F, 替换(&R)=Ctrl+H, -, 查找下一个(&N)=F3, 查找上一个=Ctrl+F3, -, 转到(&G)=Ctrl+G, "
            "-, 转到标签定义(&L)=F12, 转到标签(&J)...=Ctrl+Shift+O, 筛选脚本标签(&T)=Ctrl+Shift+E, "
            "返回跳转处(&B)=Alt+Left, "
            "查找引用(&Y)=Shift+F12, 重命名标签(&M)...=F2, 下一个结果(&X)=F4, 上一个结果(&V)=Shift+F4, -, "
            "问题列表(&O)=Ctrl+Shift+M, 下一个问题(&E)=F8, "
            "上一个问题(&U)=Shift+F8, 检查脚本文件夹(&K)..., 在文件中查找(&I)...=Ctrl+Shift+F",
            "显示设置: 小字符显示, 大字符显示, -, 对话流程图(&M)",
            "窗口(&W): 水平平铺(&H), 垂直平铺(&V), 排列图标(&A), 层叠(&C), -, 窗口列表(&W)",
            "帮助(&H): 使用说明(&U)=F1, 关于(&A)",
            "访问 ZorEditor 主页: ",
        };
        // Order matters: the compare is of lists, so menus in another order fail even when all
        // captions match.
        QCOMPARE(menus, expected);
        // Alt+S then a letter must reach one item: the search menu's added items keep off the letters in use.
        QStringList searchKeys;
        // Index 2 is the third top-level action, the search menu "搜索(&S)".
        for (QAction *item : w.menuBar()->actions().at(2)->menu()->actions()) {
            // mnemonic gives Alt plus the letter after "&", or an empty sequence when there is
            // none; "查找上一个" has no "&" and is skipped.
            const QString key = QKeySequence::mnemonic(item->text()).toString();
            if (!key.isEmpty()) {
                // A second item with the same letter fails here and names itself through its
                // caption.
                QVERIFY2(!searchKeys.contains(key), qPrintable(item->text()));
                searchKeys << key;
            }
        }

        // Toolbar buttons are listed as "objectName=toolTip", so both the name used by ButtonClick
        // and the tip shown are pinned.
        QStringList buttons;
        for (QAction *a : w.tbToolBar()->actions())
            buttons << (a->isSeparator() ? QStringLiteral("-") : a->objectName() + '=' + a->toolTip());
        QCOMPARE(
            buttons,
            QStringList({"New=新建", "Open=打开", "Save=保存", "-", "Cut=剪切", "Copy=复制", "Paste=粘贴", "-",
                         "all=全选", "cl=清空", "-", "date=插入时间", "-", "zor=模拟显示", "flow=对话流程图", "-"}));
        // A non-separator button whose icon failed to load fails here even when its name and tip
        // are right.
        for (QAction *a : w.tbToolBar()->actions())
            QVERIFY(a->isSeparator() || !a->icon().isNull());
    }

    // The path contains a space and is handed over in double quotes, as a command line does; the
    // checks below show the quotes are removed before the file is opened.
    void loadSequenceGivesTitleAndOpensTheCommandLine()
    {
        const QString path = m_folders.file("npc script.txt");
        writeAll(path, "[@main]\r\n#SAY\r\n\xc4\xe3\xba\xc3\r\n");
        // Giving activeMainWindow a path opens it the way the program opens a name given at start.
        auto w = activeMainWindow('"' + path + '"');
        QCOMPARE(w->windowTitle(), ProductTitle);
        QCOMPARE(w->Documents().size(), 1);
        frmDoc *doc = w->ActiveForm();
        // The caption holds the full path while the tab shows only the file name, as the tab check
        // below confirms.
        QCOMPARE(doc->Caption(), path);
        QCOMPARE(doc->strFile, path);
        QCOMPARE(doc->Tag, QStringLiteral("A1"));
        QCOMPARE(tabTexts(*w), QStringList({"npc script.txt"}));
        // The non-ASCII bytes written above come back as Chinese text, and the CRLF line ends stay
        // as they are in the editor.
        QCOMPARE(doc->sciMain->Text(), QString::fromUtf8("[@main]\r\n#SAY\r\n你好\r\n"));
        QCOMPARE(doc->sciMain->SendEditor(QsciScintillaBase::SCI_GETLEXER), 66L);
        // Line and column count from 0; the text ends with CRLF, so three line breaks give a
        // fourth, empty line and the total reads 4. QTRY waits because the panel is updated after
        // the load.
        QTRY_COMPARE(w->stbPanel(1)->text(), QStringLiteral("当前行: 0 列: 0 总行数: 4"));
        // The snippet tree beside the documents is filled by the time the window is up.
        QVERIFY(w->Picture1()->snippets()->TreeView1->topLevelItemCount() == 4);
    }

    // The file mixes CRLF and LF endings; the byte check after saving shows both survive the edit
    // and the save unchanged.
    void typingMarksTheDocumentAndSavingWritesTheBytes()
    {
        const QString path = m_folders.file("edit.txt");
        writeAll(path, "\xc4\xe3\r\nline\n");
        auto w = activeMainWindow(path);
        frmDoc *doc = w->ActiveForm();
        QVERIFY(w->stbPanel(2)->text().isEmpty());
        // Caret at offset 0, so the two typed letters land before the existing bytes.
        doc->sciMain->SetSel(0, 0);
        QTest::keyClicks(doc->sciMain->SCI, "ab");
        // Panel 2 is the modified mark: empty while the document matches its file, "已编辑" after
        // typing.
        QCOMPARE(w->stbPanel(2)->text(), QStringLiteral("已编辑"));
        QTest::keyClick(doc->sciMain->SCI, Qt::Key_S, Qt::ControlModifier);
        // Only the two typed bytes are added; the rest of the file, its non-ASCII bytes and both
        // line ends included, is written back as it was read.
        QCOMPARE(readAll(path), QByteArray("ab\xc4\xe3\r\nline\n"));
        QVERIFY(w->stbPanel(2)->text().isEmpty());
        QVERIFY(!doc->sciMain->Modified());
    }

    void typingAtTheEndOfALongScriptShowsPositionAndMark()
    {
        const QString path = m_folders.file("long.txt");
        QByteArray text;
        for (int i = 0; i < 100000; ++i)
            text += "#SAY\r\n\xc4\xe3\xba\xc3\r\n";
        writeAll(path, text);
        auto w = activeMainWindow(path);
        QsciScintillaBase *sci = w->ActiveForm()->sciMain->SCI;
        QTest::keyClick(sci, Qt::Key_End, Qt::ControlModifier);
        QTRY_COMPARE(w->stbPanel(1)->text(), QStringLiteral("当前行: 200000 列: 0 总行数: 200001"));
        QTest::keyClick(sci, Qt::Key_Up);
        QTest::keyClick(sci, Qt::Key_End);
        QTest::keyClicks(sci, "ab");
        QTRY_COMPARE(w->stbPanel(1)->text(), QStringLiteral("当前行: 199999 列: 4 总行数: 200001"));
        QCOMPARE(w->stbPanel(2)->text(), QStringLiteral("已编辑"));
        QTest::keyClick(sci, Qt::Key_Return);
        QTRY_COMPARE(w->stbPanel(1)->text(), QStringLiteral("当前行: 200000 列: 0 总行数: 200002"));
        // The first Backspace joins the lines again, back to 200001 lines; the second removes the
        // "b", so the column goes from 4 to 3.
        QTest::keyClick(sci, Qt::Key_Backspace);
        QTest::keyClick(sci, Qt::Key_Backspace);
        QTRY_COMPARE(w->stbPanel(1)->text(), QStringLiteral("当前行: 199999 列: 3 总行数: 200001"));
        // Three undo steps cover the typing, the Return and the Backspaces; reaching the save
        // point clears the mark in panel 2.
        w->ActiveForm()->sciMain->Undo();
        w->ActiveForm()->sciMain->Undo();
        w->ActiveForm()->sciMain->Undo();
        QTRY_VERIFY(w->stbPanel(2)->text().isEmpty());
        QVERIFY(!w->ActiveForm()->sciMain->Modified());
    }

    // Untitled documents get captions "新建脚本 n" and tags "An" from a running count.
    void untitledDocumentsAreNumberedAndHaveTheirTabs()
    {
        ScriptedPrompt prompt;
        auto w = activeMainWindow();
        trigger(*w, CommandId::New);
        trigger(*w, CommandId::New);
        QCOMPARE(w->Documents().at(0)->Caption(), QStringLiteral("新建脚本 1"));
        QCOMPARE(w->Documents().at(1)->Caption(), QStringLiteral("新建脚本 2"));
        QCOMPARE(tabTexts(*w), QStringList({"新建脚本 1", "新建脚本 2"}));
        QCOMPARE(w->ActiveForm()->Tag, QStringLiteral("A2"));

        // Clicking the first tab makes its document active, as the tag moving back to A1 shows.
        QTest::mouseClick(w->TabStrip1(), Qt::LeftButton, {}, w->TabStrip1()->tabRect(0).center());
        QCOMPARE(w->ActiveForm()->Tag, QStringLiteral("A1"));
        // The document is unmodified, so it closes without a question, which the empty prompt list
        // confirms.
        trigger(*w, CommandId::Close);
        QCOMPARE(tabTexts(*w), QStringList({"新建脚本 2"}));
        QVERIFY(prompt.shown.isEmpty());

        // The opened file takes a number from the same count and closing document 1 frees none:
        // New, New, open, New gives "新建脚本 4".
        const QString path = m_folders.file("third.ini");
        writeAll(path, "x");
        w->OpenDoc(path);
        trigger(*w, CommandId::New);
        QCOMPARE(w->ActiveForm()->Caption(), QStringLiteral("新建脚本 4"));
    }

    // Opening a path that is already open activates its window and adds none; a missing file adds
    // none either.
    void openingAPathAlreadyOpenActivatesItsWindow()
    {
        const QString path = m_folders.file("Same.txt");
        writeAll(path, "x");
        auto w = activeMainWindow(path);
        trigger(*w, CommandId::New);
        // The quoted form of the same path still matches the open document.
        w->OpenDoc('"' + path + '"');
        QCOMPARE(w->Documents().size(), 2);
        QCOMPARE(w->ActiveForm()->Caption(), path);
        // The file system here is case-sensitive, so "same.txt" names no existing file and nothing
        // opens.
        w->OpenDoc(m_folders.file("same.txt")); // other letter case: another path here
        QCOMPARE(w->Documents().size(), 2);
        w->OpenDoc(m_folders.file("missing.txt"));
        QCOMPARE(w->Documents().size(), 2);
    }

    // Rows give the answer to the close question, the paths the save dialog returns (an empty one
    // means the dialog was cancelled) and whether the document stays open.
    void theCloseQuestion_data()
    {
        // clang-format off
        QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
        QTest::addColumn<QStringList>("savePaths");
        QTest::addColumn<bool>("stays");
        QTest::newRow("cancel") << QList<QMessageBox::StandardButton>{QMessageBox::Cancel} << QStringList() << true;
        QTest::newRow("no") << QList<QMessageBox::StandardButton>{QMessageBox::No} << QStringList() << false;
        QTest::newRow("yes, dialog cancelled")
            << QList<QMessageBox::StandardButton>{QMessageBox::Yes} << QStringList({""}) << true;
        QTest::newRow("yes, saved") << QList<QMessageBox::StandardButton>{QMessageBox::Yes}
                                    << QStringList({"saved.txt"}) << false;
        // clang-format on
    }

    // A modified untitled document is closed; the question is the same in every row, and only the
    // answer and the save dialog differ.
    void theCloseQuestion()
    {
        QFETCH(QList<QMessageBox::StandardButton>, answers);
        QFETCH(QStringList, savePaths);
        QFETCH(bool, stays);
        ScriptedPrompt prompt;
        prompt.answers = answers;
        for (const QString &p : savePaths)
            prompt.paths << (p.isEmpty() ? p : m_folders.file(p));
        auto w = activeMainWindow();
        trigger(*w, CommandId::New);
        // Setting the text counts as an edit, so the close asks.
        w->ActiveForm()->sciMain->Text("text");
        trigger(*w, CommandId::Close);
        QCOMPARE(prompt.shown.size(), 1);
        // The exact text, including its CRLF and the two spaces before the second sentence, is
        // pinned.
        QCOMPARE(prompt.shown.at(0).text, QStringLiteral("文件 新建脚本 1\r\n已经发生修改.  请问是否保存?"));
        QCOMPARE(prompt.shown.at(0).title, QStringLiteral("已修改"));
        QCOMPARE(w->Documents().size(), stays ? 1 : 0);
        // Only the "yes, saved" row names a file, and it must hold the document's text.
        if (!savePaths.isEmpty() && !savePaths.at(0).isEmpty())
            QCOMPARE(readAll(m_folders.file(savePaths.at(0))), QByteArray("text"));
    }

    // Each document's text becomes the last five characters of its caption, "a.txt" and "b.txt",
    // so a save shows which document reached which file.
    void closingTheMainWindowAsksForEachAndSavesTheDocumentNamed()
    {
        const QString a = m_folders.file("a.txt"), b = m_folders.file("b.txt");
        writeAll(a, "a");
        writeAll(b, "b");
        ScriptedPrompt prompt;
        auto w = activeMainWindow(a);
        w->OpenDoc(b);
        for (frmDoc *doc : w->Documents())
            doc->sciMain->Text(doc->Caption().right(5));
        // Yes for the first saves a and closes its window; Cancel for the second stops the close,
        // so the main window stays with b open.
        prompt.answers = {QMessageBox::Yes, QMessageBox::Cancel};
        QVERIFY(!w->close());
        QCOMPARE(prompt.shown.size(), 2);
        QVERIFY(prompt.shown.at(0).text.contains(a));
        QCOMPARE(readAll(a), QByteArray("a.txt"));
        QCOMPARE(readAll(b), QByteArray("b"));
        QCOMPARE(w->Documents().size(), 1);

        // Only b is left to ask about; No closes it unsaved and the window then closes.
        prompt.answers = {QMessageBox::No};
        QVERIFY(w->close());
        QCOMPARE(readAll(b), QByteArray("b"));
    }

    // Three untitled documents, the first two modified; the third is unmodified and needs no
    // question.
    void closeAllKeepsOnlyTheCancelledDocument()
    {
        ScriptedPrompt prompt;
        auto w = activeMainWindow();
        for (int i = 0; i < 3; ++i)
            trigger(*w, CommandId::New);
        w->Documents().at(0)->sciMain->Text("first");
        w->Documents().at(1)->sciMain->Text("second");
        // No for the first closes it unsaved; Cancel for the second keeps it; only the cancelled
        // document is left afterwards.
        prompt.answers = {QMessageBox::No, QMessageBox::Cancel};
        trigger(*w, CommandId::CloseAll);
        QCOMPARE(prompt.shown.size(), 2);
        QCOMPARE(w->Documents().size(), 1);
        QCOMPARE(w->Documents().at(0)->sciMain->Text(), QStringLiteral("second"));
        QCOMPARE(tabTexts(*w), QStringList({"新建脚本 2"}));
    }

    // The side panel's OpenRequested signal goes through the same opening path as a command-line
    // name.
    void theFileBrowserOpensScriptsInTheMainWindow()
    {
        const QString path = m_folders.file("browsed.txt");
        writeAll(path, "x");
        auto w = activeMainWindow();
        emit w->Picture1()->OpenRequested(path);
        QCOMPARE(w->Documents().size(), 1);
        QCOMPARE(w->ActiveForm()->Caption(), path);
    }

    // A regular file stands where the save path needs a folder, so writing "blocker/x.txt" fails.
    void aFailedSaveSaysSoAndKeepsTheDocumentModified()
    {
        const QString blocker = m_folders.file("blocker");
        writeAll(blocker, "a file where a folder should be");
        ScriptedPrompt prompt;
        auto w = activeMainWindow();
        trigger(*w, CommandId::New);
        w->ActiveForm()->sciMain->Text("keep");
        prompt.paths << blocker + "/x.txt";
        // Save on an untitled document takes the dialog path queued above.
        trigger(*w, CommandId::Save);
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.shown.at(0).title, QStringLiteral("错误"));
        QVERIFY(prompt.shown.at(0).text.contains(blocker + "/x.txt"));
        QVERIFY(w->ActiveForm()->sciMain->Modified());
        // A failed first save leaves the document untitled and modified, so nothing is lost and a
        // later save asks for a path again.
        QCOMPARE(w->ActiveForm()->strFile, QString());
    }

    // The emoji has no code in the file's encoding; the first save asks under "提示", and No writes
    // nothing.
    void charactersWithoutACodeAskBeforeSaving()
    {
        const QString path = m_folders.file("emoji.txt");
        writeAll(path, "old");
        ScriptedPrompt prompt;
        auto w = activeMainWindow(path);
        w->ActiveForm()->sciMain->Text(QString::fromUtf8("脚本😀"));
        prompt.answers = {QMessageBox::No};
        trigger(*w, CommandId::Save);
        QCOMPARE(prompt.shown.at(0).title, QStringLiteral("提示"));
        QCOMPARE(readAll(path), QByteArray("old"));
        QVERIFY(w->ActiveForm()->sciMain->Modified());
        prompt.answers = {QMessageBox::Yes};
        // Yes writes "?" in place of the character without a code, and the editor's text is
        // changed the same way.
        trigger(*w, CommandId::Save);
        QCOMPARE(readAll(path), QByteArray("\xbd\xc5\xb1\xbe?"));
        // Screen and file agree.
        QCOMPARE(w->ActiveForm()->sciMain->Text(), QString::fromUtf8("脚本?"));
        QVERIFY(!w->ActiveForm()->sciMain->Modified());
    }

    // Each row is a path that cannot become a document, with a word the error must contain.
    void whatCannotBeOpenedIsSaidAndOpensNoWindow_data()
    {
        // clang-format off
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("fifo") << "fifo" << QStringLiteral("不是普通文件");
        QTest::newRow("name that lost its bytes") << "lost name" << QStringLiteral("无法识别的字符");
        QTest::newRow("file of /proc") << "proc" << QStringLiteral("虚拟文件");
        // clang-format on
    }

    // A FIFO, a file of /proc, and a name whose non-UTF-8 bytes were lost in decoding: each must
    // give one error naming the path and no window.
    void whatCannotBeOpenedIsSaidAndOpensNoWindow()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        // The FIFO row uses this path; the other rows replace it.
        QString path = dir.filePath("pipe.txt");
        // mkfifo returns 0 on success, so a failure to make the FIFO fails the test here.
        if (kind == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0666), 0);
        } else if (kind == "proc") {
            path = QStringLiteral("/proc/self/status");
        } else {
            const QByteArray gbkName = QFile::encodeName(dir.path()) + "/\xbd\xc5\xb1\xbe.txt";
            QVERIFY(WriteRegularFile(FileNameFromBytes(gbkName), "text").ok());
            // QFile::decodeName cannot keep the bytes, so this path no longer names the file
            // written one line above.
            path = QFile::decodeName(gbkName); // as a decoder that drops bytes gives it
        }
        ScriptedPrompt prompt;
        auto w = activeMainWindow(path);
        QCOMPARE(w->Documents().size(), 0);
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.shown.at(0).title, QStringLiteral("错误"));
        QVERIFY(prompt.shown.at(0).text.contains(path));
        QVERIFY2(prompt.shown.at(0).text.contains(reason), qPrintable(prompt.shown.at(0).text));
        // The file is removed by the exact bytes it was written under, which the lost-name path
        // above no longer gives.
        if (kind == "lost name")
            ::unlink(
                FileNameBytes(FileNameFromBytes(QFile::encodeName(dir.path()) + "/\xbd\xc5\xb1\xbe.txt")).constData());
    }

    // The name is non-UTF-8 bytes kept inside a QString by FileNameFromBytes; reading and writing
    // must go through those bytes.
    void aFileWithAGbkNameOpensAndSavesUnderItsOwnName()
    {
        QTemporaryDir dir;
        const QByteArray gbkName = QFile::encodeName(dir.path()) + "/\xbd\xc5\xb1\xbe.txt";
        const QString path = FileNameFromBytes(gbkName);
        QVERIFY(WriteRegularFile(path, "old").ok());
        ScriptedPrompt prompt;
        auto w = activeMainWindow(path);
        QCOMPARE(w->Documents().size(), 1);
        QCOMPARE(w->ActiveForm()->sciMain->Text(), QStringLiteral("old"));
        // Known by its bytes, shown as it reads.
        QCOMPARE(w->ActiveForm()->Caption(), path);
        QCOMPARE(w->ActiveForm()->windowTitle(), dir.path() + QStringLiteral("/脚本.txt"));
        QCOMPARE(tabTexts(*w), QStringList({QStringLiteral("脚本.txt")}));
        w->ActiveForm()->sciMain->Text("new");
        // The save writes to the file by its own name, asking nothing, and ReadRegularFile then
        // finds the new bytes there.
        trigger(*w, CommandId::Save);
        QVERIFY(prompt.shown.isEmpty());
        QByteArray bytes;
        QCOMPARE(ReadRegularFile(path, bytes), FileProblem::None);
        QCOMPARE(bytes, QByteArray("new"));
        w->ActiveForm()->sciMain->SetSavePoint();
        ::unlink(gbkName.constData());
    }

    // prompt.dialogs records each file dialog as "title|filters|proposed name", which the prefix,
    // suffix and section checks below take apart.
    void saveAsProposesNamesAndFollowsTheExtension()
    {
        const QString path = m_folders.file("b.txt");
        writeAll(path, "b");
        ScriptedPrompt prompt;
        auto w = activeMainWindow();
        trigger(*w, CommandId::New);
        w->ActiveForm()->sciMain->Text("x");
        // No path is queued, so the save dialog is cancelled and only its recorded text is
        // checked.
        trigger(*w, CommandId::Save); // cancelled
        QCOMPARE(prompt.dialogs.size(), 1);
        QVERIFY(prompt.dialogs.at(0).startsWith("保存|全部文件 (*);;Zor script (*.txt *.ini)|"));
        // An untitled document proposes its caption with ".txt" appended.
        QVERIFY(prompt.dialogs.at(0).endsWith("|新建脚本 1.txt"));

        w->OpenDoc(path);
        const QString ini = m_folders.file("renamed.ini");
        prompt.paths << ini;
        trigger(*w, CommandId::SaveAs);
        QVERIFY(prompt.dialogs.at(1).startsWith("另存为|"));
        // For a document with a file, Save As proposes that file's full path as the third field.
        QCOMPARE(prompt.dialogs.at(1).section('|', 2), m_folders.file("b.txt"));
        frmDoc *doc = w->ActiveForm();
        QCOMPARE(doc->Caption(), ini);
        // Save As moves the caption and strFile to the new path, and the bytes go there.
        QCOMPARE(doc->strFile, ini);
        QCOMPARE(tabTexts(*w).last(), QStringLiteral("b.txt"));
        QCOMPARE(readAll(ini), QByteArray("b"));

        prompt.paths << m_folders.file("picked.txt");
        trigger(*w, CommandId::Open);
        // The open dialog's record has only a title and the filters, without a proposed name.
        QCOMPARE(prompt.dialogs.at(2), QStringLiteral("打开文档|全部 (*);;Zor script (*.txt *.ini)"));
    }

    // Rows show the check: "#SAY" or "#ELSESAY" in the selection lets the preview open, while
    // lowercase "#say" or no say at all is refused.
    void thePreviewNeedsASelectionHoldingSay_data()
    {
        // clang-format off
        QTest::addColumn<QString>("selection");
        QTest::addColumn<bool>("refused");
        QTest::newRow("seven characters with #SAY") << "#SAY\r\nab" << false;
        QTest::newRow("#elsesay") << "x #ELSESAY" << false;
        QTest::newRow("only #say") << "#say" << true;
        QTest::newRow("no say") << "#ACT give" << true;
        // clang-format on
    }

    // The whole text is selected and the preview button is pressed; a timer polls because the
    // preview blocks ButtonClick until it closes.
    void thePreviewNeedsASelectionHoldingSay()
    {
        QFETCH(QString, selection);
        QFETCH(bool, refused);
        ScriptedPrompt prompt;
        auto w = activeMainWindow();
        trigger(*w, CommandId::New);
        w->ActiveForm()->sciMain->Text(selection);
        w->ActiveForm()->sciMain->SelectAll();
        // The preview is modal: once its page is ready, check what it took and leave it with "退  出".
        QString previewed;
        QTimer watch;
        watch.setInterval(20);
        // The preview's script box is read, then "退  出" closes it, which ends the modal loop and
        // returns from ButtonClick.
        connect(&watch, &QTimer::timeout, this, [&previewed] {
            const ShownPreview preview = shownPreview();
            if (preview.form) {
                previewed = preview.text->toPlainText();
                QTest::mouseClick(preview.leave, Qt::LeftButton);
            }
        });
        watch.start();
        w->ButtonClick("zor");
        watch.stop();
        // The preview shows the selection with CRLF turned into LF; a refused selection opens no
        // preview, so nothing is read.
        QCOMPARE(previewed, refused ? QString() : QString(selection).replace("\r\n", "\n"));
        // Leaving with "退  出" writes nothing back, so the document's text is unchanged in every
        // row.
        QCOMPARE(w->ActiveForm()->sciMain->Text(), selection);
        // A refusal is a single critical message with the exact text and title pinned below.
        QCOMPARE(prompt.shown.size(), refused ? 1 : 0);
        if (refused) {
            QCOMPARE(prompt.shown.at(0).text, QStringLiteral("请用鼠标选择需要模拟显示的信息并且包含#SAY"));
            QCOMPARE(prompt.shown.at(0).title, QStringLiteral("错误"));
            QCOMPARE(prompt.shown.at(0).icon, QMessageBox::Critical);
        }
    }

    /// A double click on a map box whose label has no dialogue: the label is what lacks one.
    void aMapBoxWithoutDialogueSaysSo()
    {
        // The map's boxes stand for labels; previewRequested carries a line of the script, here 4.
        ScriptedPrompt prompt;
        auto w = activeMainWindow();
        const QString path = m_folders.writeScript(
            "map.txt", QStringLiteral("[@main]\r\n#SAY\r\n<买/@buy>\r\n\r\n[@buy]\r\n#ACT\r\nclose\r\n"));
        w->OpenDoc(path);
        w->Conversation()->ShowMap();
        QVERIFY(w->Conversation()->mapWindow());
        // The message names the label @buy as lacking dialogue, and the caret is put on that
        // label's line, 4.
        emit w->Conversation()->mapWindow()->previewRequested(4);
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.shown.at(0).text, QStringLiteral("标签 @buy 没有 #SAY 对话，无法模拟显示。"));
        QCOMPARE(prompt.shown.at(0).title, QStringLiteral("提示"));
        QCOMPARE(w->ActiveForm()->sciMain->GetCurLine(), 4L);
        w->Conversation()->mapWindow()->close();
    }

    // Columns: which preview button gets the key, the key and its text, and whether the repeats
    // come as unflagged release-press pairs.
    void aKeyHeldOnAPreviewButtonStaysInThePreview_data()
    {
        // clang-format off
        QTest::addColumn<bool>("writeBack");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("unflagged");
        QTest::newRow("Space on 退  出") << false << int(Qt::Key_Space) << " " << false;
        QTest::newRow("Enter on 退  出") << false << int(Qt::Key_Return) << "\r" << false;
        QTest::newRow("Space on 更新编辑区") << true << int(Qt::Key_Space) << " " << false;
        QTest::newRow("Enter on 更新编辑区") << true << int(Qt::Key_Return) << "\r" << false;
        // X sends each repeat as a release and a press of one instant, which a busy program may
        // receive without the repeat flag.
        QTest::newRow("Space on 退  出, unflagged pairs") << false << int(Qt::Key_Space) << " " << true;
        QTest::newRow("Enter on 更新编辑区, unflagged pairs") << true << int(Qt::Key_Return) << "\r" << true;
        // clang-format on
    }

    // A key goes down on a preview button, the button acts at once and the preview closes while
    // the key is held; its repeats and release must not reach the editor as typing.
    void aKeyHeldOnAPreviewButtonStaysInThePreview()
    {
        QFETCH(bool, writeBack);
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(bool, unflagged);
        auto w = activeMainWindow();
        trigger(*w, CommandId::New);
        clsScintilla *sci = w->ActiveForm()->sciMain;
        sci->Text("[@main]\r\n#SAY\r\n你好<$USERNAME>\r\n");
        sci->SelectAll();
        sci->SCI->setFocus();
        // The key goes down on the button once the page is ready; the button clicks at once and
        // the preview closes while the key is still held.
        QTimer watch;
        watch.setInterval(20);
        // The timer stops itself on the first ready tick, so exactly one press goes to the
        // preview.
        connect(&watch, &QTimer::timeout, this, [&watch, writeBack, key, text] {
            const ShownPreview preview = shownPreview();
            if (preview.form) {
                watch.stop();
                QWidget *button = writeBack ? preview.writeBack : preview.leave;
                button->setFocus();
                // A press on the preview's window, with autorepeat off; the focused button acts on
                // it.
                QTest::simulateEvent(preview.form->windowHandle(), true, key, Qt::NoModifier, text, false);
            }
        });
        watch.start();
        w->ButtonClick("zor");
        watch.stop();
        // Taken after the preview is gone: write-back may already have replaced the selection, and
        // later text is compared against this.
        const QString afterClick = sci->Text();
        // The repeats of the held key, then its release, reach the main window, whose editor
        // has the focus again.
        sci->SCI->setFocus();
        // Each pair has one timestamp, release before press, and each press is preceded by a
        // ShortcutOverride event; five pairs 40 ms apart, then a real release 1000 ms after the
        // start.
        if (unflagged) {
            const auto send = [&](QEvent::Type type, quint64 time) {
                if (type == QEvent::KeyPress) {
                    QKeyEvent overriding(QEvent::ShortcutOverride, key, Qt::NoModifier, text);
                    overriding.setTimestamp(time);
                    QApplication::sendEvent(sci->SCI, &overriding);
                }
                QKeyEvent event(type, key, Qt::NoModifier, text);
                event.setTimestamp(time);
                QApplication::sendEvent(sci->SCI, &event);
            };
            // Only the differences between timestamps matter; the start value just gives room for
            // the added steps.
            const quint64 start = 90000000;
            for (quint64 i = 0; i < 5; ++i) {
                send(QEvent::KeyRelease, start + 40 * i);
                send(QEvent::KeyPress, start + 40 * i);
            }
            send(QEvent::KeyRelease, start + 1000);
        } else {
            // Five presses flagged as autorepeat, then an unflagged release ending the hold.
            for (int i = 0; i < 5; ++i)
                QTest::simulateEvent(w->windowHandle(), true, key, Qt::NoModifier, text, true);
            QTest::simulateEvent(w->windowHandle(), false, key, Qt::NoModifier, text, false);
        }
        // Twice the guard's settle time, so the guard has let go of the key before the checks.
        QTest::qWait(2 * HeldKeyGuard::ReleaseSettleMs);
        QCOMPARE(sci->Text(), afterClick);
        // Write-back replaces the selection with the script, leaving no selection; leaving keeps
        // the whole-text selection.
        QCOMPARE(sci->SelText().isEmpty(), writeBack);
        // The next press of the key is the person's own again.
        QTest::keyClick(w->windowHandle(), Qt::Key(key), Qt::NoModifier);
        QVERIFY(sci->Text() != afterClick);
    }

    // A second document is opened while the preview is up, then the preview writes into the first;
    // the status bar must show the active second one, not the one written to.
    void theStatusBarSpeaksOfTheActiveDocument()
    {
        auto w = activeMainWindow();
        trigger(*w, CommandId::New);
        frmDoc *first = w->ActiveForm();
        first->sciMain->Text("[@main]\r\n#SAY\r\n你好\r\n");
        // The save point makes the first document unmodified, so the write-back alone is what
        // marks it.
        first->sciMain->SetSavePoint();
        first->sciMain->SelectAll();
        // While the preview shows, another document becomes active (a file handed over by a
        // second start); then the preview writes back into the first.
        frmDoc *second = nullptr;
        QTimer watch;
        watch.setInterval(20);
        connect(&watch, &QTimer::timeout, this, [&] {
            const ShownPreview preview = shownPreview();
            if (preview.form) {
                watch.stop();
                trigger(*w, CommandId::New);
                second = w->ActiveForm();
                // Text is added to the preview's script box so that the write-back changes the
                // first document.
                preview.text->appendPlainText(QStringLiteral("再见"));
                QTest::mouseClick(preview.writeBack, Qt::LeftButton);
            }
        });
        watch.start();
        w->ButtonClick("zor");
        watch.stop();
        QVERIFY(second && second != first);
        QVERIFY(first->sciMain->Modified());
        QCOMPARE(w->ActiveForm(), second);
        // Built from the document's own caret and line count, so the expectation follows whatever
        // the write-back did to the text.
        const auto caretText = [](frmDoc *doc) {
            return QStringLiteral("当前行: %1 列: %2 总行数: %3")
                .arg(doc->sciMain->GetCurLine())
                .arg(doc->sciMain->GetColumn())
                .arg(doc->sciMain->GetLineCount());
        };
        QCOMPARE(w->stbPanel(1)->text(), caretText(second));
        // The second document is new and unmodified, so its mark is empty though the first one is
        // modified.
        QCOMPARE(w->stbPanel(2)->text(), QString());

        // The first one, active again, shows its own.
        QTest::mouseClick(w->TabStrip1(), Qt::LeftButton, {}, w->TabStrip1()->tabRect(0).center());
        QCOMPARE(w->ActiveForm(), first);
        QCOMPARE(w->stbPanel(1)->text(), caretText(first));
        QCOMPARE(w->stbPanel(2)->text(), QStringLiteral("已编辑"));
        first->sciMain->SetSavePoint();
    }

    // At 1000 wide the panel starts at 219; a 100-pixel drag of the splitter handle makes it 319,
    // and a new window keeps 319.
    void theSidePanelWidensAndKeepsItsWidth()
    {
        auto w = activeMainWindow();
        w->resize(1000, 700);
        SidePanel *panel = w->Picture1();
        QCOMPARE(panel->width(), 219);
        // Dragging the handle between the panel and the documents.
        QSplitterHandle *handle = w->SideSplitter()->handle(1);
        const QPoint grip = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        // Sent as a move event that carries the left button held, so the splitter handle sees a
        // drag between press and release.
        QMouseEvent move(QEvent::MouseMove, QPointF(grip + QPoint(100, 0)),
                         handle->mapToGlobal(QPointF(grip + QPoint(100, 0))), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(100, 0));
        QCOMPARE(panel->width(), 319);
        // Destroying the window is what keeps the width; the next window reads it back.
        w.reset();

        auto again = activeMainWindow();
        QCOMPARE(again->Picture1()->width(), 319);
        // Removing the saved layout puts the panel back at its starting width for tests that
        // follow.
        QSettings(QStringLiteral("ScintillaClass"), QStringLiteral("ZorEditor")).remove(QStringLiteral("Layout"));
    }

    // "打印(&P)..." opens the print dialog; without any printer its PDF file still prints, with
    // the pages and copies chosen there.
    void printingGoesThroughThePrintDialog_data()
    {
        // clang-format off
        QTest::addColumn<int>("from"); ///< 0: all pages
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("copies");
        QTest::addColumn<int>("pages"); ///< -1: as many as the document has
        QTest::newRow("all") << 0 << 0 << 1 << -1;
        QTest::newRow("pages 2 to 3") << 2 << 3 << 1 << 2;
        QTest::newRow("page 2, three copies") << 2 << 2 << 3 << 3;
        // clang-format on
    }
    void printingGoesThroughThePrintDialog()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, copies);
        QFETCH(int, pages);
        // The check that the printer list holds only the PDF entry assumes no printer; with
        // printers the test is skipped.
        if (!QPrinterInfo::availablePrinters().isEmpty())
            QSKIP("this machine has printers");
        auto w = activeMainWindow();
        newDocumentOfLines(*w, 300);
        if (pages < 0) {
            // As many pages as the document's own print gives on a PDF printer.
            QPrinter direct(QPrinter::HighResolution);
            direct.setOutputFormat(QPrinter::PdfFormat);
            direct.setOutputFileName(m_folders.file("direct.pdf"));
            QVERIFY(w->ActiveForm()->sciMain->PrintDoc(&direct));
            pages = pageCount(m_folders.file("direct.pdf"));
            // 300 lines must fill at least 4 pages, or the page-range rows would ask for pages
            // that do not exist.
            QVERIFY(pages >= 4);
        }

        // A file per data row, so rows never read each other's PDF.
        const QString pdf = m_folders.file(QStringLiteral("dialog %1.pdf").arg(QTest::currentDataTag()));
        bool answered = false;
        QTimer poll;
        // The dialog is filled once: answered guards against later ticks while it closes, and it
        // is checked after Print returns.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || answered)
                return;
            answered = true;
            // Controls of the print dialog found by object name; the filename box only matters
            // because the one printer is the PDF file.
            auto *printers = dialog->findChild<QComboBox *>("printers");
            QVERIFY(printers && printers->count() == 1); // no printer: only the PDF file
            printers->setCurrentIndex(0);
            dialog->findChild<QLineEdit *>("filename")->setText(pdf);
            if (from > 0) {
                dialog->findChild<QRadioButton *>("printRange")->setChecked(true);
                dialog->findChild<QSpinBox *>("from")->setValue(from);
                dialog->findChild<QSpinBox *>("to")->setValue(to);
            }
            dialog->findChild<QSpinBox *>("copies")->setValue(copies);
            // Return accepts the dialog, and the print runs before trigger returns.
            QTest::keyClick(dialog, Qt::Key_Return);
        });
        poll.start(20);
        trigger(*w, CommandId::Print);
        QVERIFY(answered);
        QCOMPARE(pageCount(pdf), pages);
    }

    // A test's prompt that offers no print dialog counts as a cancel: nothing is printed or said.
    // A print of thousands of pages is asked for first ("否" prints nothing more); a long one
    // shows its pages, and its stop button ends it there, without an error.
    void aLongPrintIsAskedForAndCanBeStopped_data()
    {
        // clang-format off
        QTest::addColumn<bool>("go");
        QTest::newRow("not printed") << false;
        QTest::newRow("stopped") << true;
        // clang-format on
    }
    // The poller answers three modal windows: it fills and accepts the print dialog, answers the
    // first "打印" box with Yes or No by the row and dismisses any other box as an error, and
    // presses Escape on the progress dialog once it passes 3.
    void aLongPrintIsAskedForAndCanBeStopped()
    {
        QFETCH(bool, go);
        if (!QPrinterInfo::availablePrinters().isEmpty())
            QSKIP("this machine has printers");
        auto w = activeMainWindow();
        // 150000 lines are enough to bring up the question about a print of thousands of pages.
        newDocumentOfLines(*w, 150000);
        const QString pdf = m_folders.file(QStringLiteral("long %1.pdf").arg(QTest::currentDataTag()));
        QString asked;
        int stoppedAt = 0;
        QStringList errors;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            // The if-with-initializer forms test each kind of modal window in turn; only one
            // matches per tick.
            if (auto *dialog = qobject_cast<QPrintDialog *>(modal); dialog && dialog->isVisible()) {
                dialog->findChild<QLineEdit *>("filename")->setText(pdf);
                QTest::keyClick(dialog, Qt::Key_Return);
            } else if (auto *box = qobject_cast<QMessageBox *>(modal); box && box->isVisible()) {
                if (box->windowTitle() == QStringLiteral("打印") && asked.isEmpty()) {
                    asked = box->text();
                    box->button(go ? QMessageBox::Yes : QMessageBox::No)->click();
                } else {
                    errors << box->text();
                    box->button(QMessageBox::Ok)->click();
                }
            } else if (auto *progress = qobject_cast<QProgressDialog *>(modal);
                       progress && progress->isVisible() && progress->value() >= 3 && !stoppedAt) {
                stoppedAt = progress->value();
                QTest::keyClick(progress, Qt::Key_Escape); // its stop button
            }
        });
        poll.start(20);
        trigger(*w, CommandId::Print);
        poll.stop();
        // The question's text must contain "约有", an estimate of the pages.
        QVERIFY2(asked.contains(QStringLiteral("约有")), qPrintable(asked));
        QCOMPARE(errors, QStringList());
        // A stopped print leaves a partial PDF well short of the full run; a refused one leaves at
        // most one page in the file.
        if (go) {
            QVERIFY(stoppedAt >= 3);
            QVERIFY(pageCount(pdf) < 2000);
        } else {
            QCOMPARE(stoppedAt, 0);
            QVERIFY(pageCount(pdf) <= 1);
        }
        w->ActiveForm()->sciMain->SetSavePoint();
    }

    // ScriptedPrompt offers no print dialog, so Print is cancelled and shows nothing.
    void aCancelledPrintDialogPrintsNothing()
    {
        ScriptedPrompt prompt;
        auto w = activeMainWindow();
        trigger(*w, CommandId::New);
        w->ActiveForm()->sciMain->Text("#SAY 你好");
        trigger(*w, CommandId::Print);
        QVERIFY(prompt.shown.isEmpty());
    }

    /// Features and tests find every menu, command and toolbar button by an id of its own, never by
    /// its caption: one left out would have to be searched for by the words a person reads.
    void everyCommandHasAnId()
    {
        // Collects every toolbar button, every top-level menu action and every item of each menu,
        // then checks that each has an id and that the id leads back to that same action.
        frmMain w;
        QList<QAction *> commands = w.tbToolBar()->actions();
        for (QAction *menu : w.menuBar()->actions()) {
            commands << menu;
            if (menu->menu())
                commands << menu->menu()->actions();
        }
        for (QAction *command : commands) {
            if (command->isSeparator())
                continue;
            const QByteArray id = w.commands().idOf(command);
            QVERIFY2(!id.isEmpty(), qPrintable(command->text()));
            // The round trip also catches two actions sharing one id, since the id would lead back
            // to only one of them.
            QCOMPARE(w.commands().action(id.constData()), command);
        }
    }

    // With no document open, none of these commands or buttons may ask or open a dialog; only the
    // preview button ("zor") says something, and once.
    void commandsWithoutADocumentDoNothing()
    {
        ScriptedPrompt prompt;
        auto w = activeMainWindow();
        namespace Id = CommandId;
        // Save, Save As, Print, Find, Replace and Go To would each show a dialog if they acted
        // with no document.
        for (const char *id : {Id::Close, Id::Save, Id::SaveAs, Id::Print, Id::Undo, Id::SelectAll, Id::DateTime,
                               Id::Find, Id::Replace, Id::FindNext, Id::FindPrevious, Id::GoTo})
            trigger(*w, id);
        for (const char *key : {"cl", "all", "date", "cut", "paste"})
            w->ButtonClick(key);
        QVERIFY(prompt.shown.isEmpty());
        QVERIFY(prompt.dialogs.isEmpty());
        w->ButtonClick("zor");
        QCOMPARE(prompt.shown.size(), 1);
    }

    // "cl" empties the document and marks it modified; Undo brings the text back; the date stamp
    // goes in at the caret, here at the end.
    void editingCommandsActOnTheActiveDocument()
    {
        auto w = activeMainWindow();
        trigger(*w, CommandId::New);
        clsScintilla *sci = w->ActiveForm()->sciMain;
        sci->Text("text");
        sci->SetSavePoint();
        w->ButtonClick("cl");
        QCOMPARE(sci->Text(), QString());
        QVERIFY(sci->Modified());
        trigger(*w, CommandId::Undo);
        QCOMPARE(sci->Text(), QStringLiteral("text"));
        sci->SetSel(4, 4);
        trigger(*w, CommandId::DateTime);
        // The stamp begins with ";;;;;;编辑于:" and ends with ";;;;;;" and CRLF; the date between
        // them is not checked.
        QVERIFY(sci->Text().startsWith(QString::fromUtf8("text;;;;;;编辑于:")));
        QVERIFY(sci->Text().endsWith(";;;;;;\r\n"));
    }

    // Ctrl+F, F3, Ctrl+F3, Ctrl+G and Ctrl+H pressed in the editor must reach the active document
    // through the main window's shortcuts.
    void searchShortcutsReachTheActiveDocument()
    {
        ScriptedPrompt prompt;
        auto w = activeMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        trigger(*w, CommandId::New);
        clsScintilla *sci = w->ActiveForm()->sciMain;
        sci->Text(QStringLiteral("[@main]\r\n#SAY\r\n查找 查找 查找\r\n"));
        sci->SetSavePoint();
        sci->SetSel(0, 0);
        QWidget *editor = sci->SCI;
        // Gives "selected text@line", so one compare checks both what is selected and where the
        // caret is.
        const auto selected = [sci] { return sci->SelText() + '@' + QString::number(sci->GetCurLine()); };

        // A modal dialog is answered by the keys a person would press once it is up.
        const auto answer = [](std::function<void(QDialog *)> keys) {
            QTimer::singleShot(0, [keys] {
                auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                QVERIFY(d && QTest::qWaitForWindowActive(d));
                keys(d);
            });
        };
        answer([](QDialog *d) {
            // A key event with key 0 carrying text types a Chinese character that keyClicks cannot
            // send.
            QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("查"));
            QApplication::sendEvent(d->focusWidget(), &typed);
            QTest::keyClick(d->focusWidget(), Qt::Key_Return);
        });
        QTest::keyClick(editor, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(selected(), QStringLiteral("查@2"));
        // The desktop gives the main window back its activation when a dialog goes; here the test does.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTest::keyClick(editor, Qt::Key_F3);
        // Positions count UTF-8 bytes: "[@main]\r\n#SAY\r\n" is 15 bytes and "查找 " adds 3+3+1, so
        // the second match starts at 22; Ctrl+F3 goes back to 15.
        QCOMPARE(sci->GetSelStart(), long(QByteArray("[@main]\r\n#SAY\r\n查找 ").size()));
        QTest::keyClick(editor, Qt::Key_F3, Qt::ControlModifier);
        QCOMPARE(sci->GetSelStart(), long(QByteArray("[@main]\r\n#SAY\r\n").size()));

        answer([](QDialog *d) {
            QTest::keyClicks(d->focusWidget(), "2");
            QTest::keyClick(d->focusWidget(), Qt::Key_Return);
        });
        QTest::keyClick(editor, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(selected(), QStringLiteral("@1"));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));

        // Replace all from the modeless dialog: the document window shows the change and the caret.
        QTest::keyClick(editor, Qt::Key_H, Qt::ControlModifier);
        // Ctrl+H opens the replace dialog without a modal loop, so it is found as a child, and the
        // editor keeps the focus.
        auto *replace = w->findChild<QDialog *>(QStringLiteral("frmReplace"));
        QVERIFY(replace && replace->isVisible());
        QCOMPARE(w->focusWidget(), editor);
        // The first combo box is the search text, the second the replacement.
        QTest::keyClicks(replace->findChildren<QComboBox *>().at(0)->lineEdit(), "SAY");
        QTest::keyClicks(replace->findChildren<QComboBox *>().at(1)->lineEdit(), "IF");
        QTest::mouseClick(replace->findChild<QPushButton *>(QStringLiteral("cmdReplaceAll")), Qt::LeftButton);
        // Replace All changes the one "SAY" into "IF"; the mark and the caret line in the status
        // bar follow the change.
        QCOMPARE(sci->Text(), QStringLiteral("[@main]\r\n#IF\r\n查找 查找 查找\r\n"));
        QCOMPARE(w->stbPanel(2)->text(), QStringLiteral("已编辑"));
        QTRY_VERIFY(w->stbPanel(1)->text().startsWith(QStringLiteral("当前行: 1 ")));
        QVERIFY(prompt.shown.isEmpty());
        replace->close();
    }

    // The replace dialog works on a document; when that document closes it moves to the active
    // one, and with none it turns its buttons off until a document opens.
    void aReplaceDialogWhoseDocumentClosedTakesTheActiveOne()
    {
        ScriptedPrompt prompt;
        auto w = activeMainWindow();
        trigger(*w, CommandId::New);
        clsScintilla *first = w->ActiveForm()->sciMain;
        first->Text("a a");
        trigger(*w, CommandId::New);
        // QPointer turns null once the editor is deleted, which shows that the closed document is
        // really gone.
        QPointer<clsScintilla> second = w->ActiveForm()->sciMain;
        trigger(*w, CommandId::Replace);
        auto *replace = w->findChild<frmReplace *>();
        QVERIFY(replace && replace->isVisible());
        QTest::keyClicks(replace->cmbFind->lineEdit(), "a");
        QTest::keyClicks(replace->cmbReplace->lineEdit(), "b");

        // Its document goes: the dialog works on the one that is active now.
        trigger(*w, CommandId::Close);
        QCOMPARE(w->ActiveForm()->sciMain, first);
        QTRY_VERIFY(!second);
        // QTRY because the dialog takes the new active document after the close, not within it.
        QTRY_VERIFY(replace->cmdReplaceAll->isEnabled());
        QTest::mouseClick(replace->cmdReplaceAll, Qt::LeftButton);
        QCOMPARE(first->Text(), QStringLiteral("b b"));
        // Both "a" become "b", and the dialog's label reports the count.
        QCOMPARE(replace->lblReplace->text(), QStringLiteral("Replaced 2 times"));

        // The last document goes: nothing to work on until a document opens.
        prompt.answers << QMessageBox::No;
        trigger(*w, CommandId::Close);
        QVERIFY(!w->ActiveForm());
        QTRY_VERIFY(!replace->cmdReplaceAll->isEnabled());
        QVERIFY(replace->isVisible());
        for (QPushButton *button : {replace->cmdFindNext, replace->cmdReplace, replace->cmdReplaceAll})
            QTRY_VERIFY(!button->isEnabled());
        // A new document gives the dialog something to work on again, and its buttons come back.
        trigger(*w, CommandId::New);
        clsScintilla *fresh = w->ActiveForm()->sciMain;
        fresh->Text("a");
        QTRY_VERIFY(replace->cmdReplaceAll->isEnabled());
        QTest::mouseClick(replace->cmdReplaceAll, Qt::LeftButton);
        QCOMPARE(fresh->Text(), QStringLiteral("b"));
        replace->close();
    }

    // Large characters change the first style's character set in the open document to 1, while a
    // document opened afterwards still gets 134.
    void displaySizeAppliesToOpenWindowsOnly()
    {
        auto w = activeMainWindow();
        trigger(*w, CommandId::New);
        trigger(*w, CommandId::LargeChars);
        // The two sizes are exclusive: checking one unchecks the other.
        QVERIFY(command(*w, CommandId::LargeChars)->isChecked());
        QVERIFY(!command(*w, CommandId::SmallChars)->isChecked());
        QCOMPARE(w->ActiveForm()->sciMain->SendEditor(QsciScintillaBase::SCI_STYLEGETCHARACTERSET, 0), 1L);
        trigger(*w, CommandId::New);
        QCOMPARE(w->ActiveForm()->sciMain->SendEditor(QsciScintillaBase::SCI_STYLEGETCHARACTERSET, 0), 134L);
    }

    // The fifth child of the first snippet group is "#IF SAY"; a click on it inserts its block
    // into the active document.
    void aSnippetClickGoesIntoTheActiveDocument()
    {
        auto w = activeMainWindow();
        trigger(*w, CommandId::New);
        QTreeWidget *tree = w->Picture1()->snippets()->TreeView1;
        QTreeWidgetItem *ifSay = tree->topLevelItem(0)->child(4);
        QCOMPARE(ifSay->text(0), QStringLiteral("#IF SAY"));
        // Scrolling first makes the item's rectangle visible, so the click lands on it.
        tree->scrollToItem(ifSay);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(ifSay).center());
        QCOMPARE(w->ActiveForm()->sciMain->Text(), QStringLiteral("#IF\r\n\r\n\r\n\r\n#SAY\r\n\r\n"));
    }
};

// QTEST_MAIN makes the application object and runs the private slots, each with init before it.
QTEST_MAIN(TestFrmMain)
#include "tst_frmmain.moc"
