/** @file tst_zorform.cpp
 *  The dialogue preview window driven for real: the box drawn from the program folder's page files,
 *  the selection shown in it, edits shown again, writing back, leaving, the walk through a
 *  conversation by clicks on the drawn choices, and script text that tries to run, navigate or
 *  reach files and the network. */
#include "controls/DButton.h"
#include "preview/DialogueBox.h"
#include "EditorHost.h"
#include "preview/EditorSelection.h"
#include "startup/Module1.h"
#include "preview/PreviewPageFiles.h"
#include "preview/PreviewWalkHost.h"
#include "script/ScriptReader.h"
#include "preview/ZorForm.h"
#include "prompt/UserPrompt.h"
#include "editor/clsScintilla.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QStringEncoder>
#include <QTabBar>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

/// An editor and its selection as the program hands it to the preview.
/// The editor's selection, counting how often the preview takes the whole document.
struct CountingSelection : EditorSelection {
    using EditorSelection::EditorSelection;
    QByteArray documentText() const override
    {
        ++documentReads;
        return EditorSelection::documentText();
    }
    mutable int documentReads = 0;
};

struct SelectionHost : EditorHost {
    CountingSelection selection{&sci};
};

/// What the box was given to show last.
QString renderedText(ZorForm &form) { return form.WebBrowser1()->Dialogue(); }

const char *Script = "[@main]\r\n#SAY\r\nHello\\\r\n<Go on/@next>\r\n#ACT\r\ngive\r\n";

/// Rendered and idle: what the box shows is the script box's text.
bool settled(ZorForm &form) { return form.RenderCount() > 0 && !form.IsRenderPending(); }

/// Clicks, with the mouse, the drawn choice that leads to label.
bool clickChoice(ZorForm &form, const QString &label)
{
    if (!QTest::qWaitFor([&] { return settled(form); }, 10000))
        return false;
    const QRect choice = form.WebBrowser1()->ChoiceRect(label);
    if (choice.isEmpty())
        return false;
    QTest::mouseMove(form.WebBrowser1(), choice.center());
    QTest::mouseClick(form.WebBrowser1(), Qt::LeftButton, {}, choice.center());
    return true;
}

/// The text the box shows, line breaks as "\n".
QString pageText(ZorForm &form) { return form.WebBrowser1()->ShownText(); }

/// Answers every question with one button and remembers the texts asked.
class AnsweringPrompt : public UserPrompt
{
public:
    explicit AnsweringPrompt(QMessageBox::StandardButton answer) : m_answer(answer) { install(this); }
    ~AnsweringPrompt() override { install(nullptr); }
    QMessageBox::StandardButton message(const QString &text, const QString &, QMessageBox::StandardButtons,
                                        QMessageBox::Icon) override
    {
        asked << text;
        return m_answer;
    }
    QString openFileName(const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QStringList asked;

private:
    QMessageBox::StandardButton m_answer;
};

// A script folder: the open document and a file its #CALL brings a label in from.
const char *WalkScript =
    "[@main]\r\n"
    "#IF\r\n"
    "checklevel 1\r\n"
    "#SAY\r\n"
    "欢迎。\\\r\n"
    "<买/@Buy> <武器/@buy2(1)> <没有/@nowhere>\r\n"
    "#ELSESAY\r\n"
    "走开。\r\n"
    "\r\n"
    "[@buy]\r\n"
    "#SAY\r\n"
    "想买什么？ <回去/@main>\r\n"
    "\r\n"
    "[@buy2]\r\n"
    "#SAY\r\n"
    "武器都在这里。<调用/@called>\r\n"
    "#CALL [\\sub\\more.txt] @called\r\n";
const char *CalledScript = "[@called]\r\n#SAY\r\n另一个文件里的对话。\r\n";

} // namespace

class tst_ZorForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void carriedPicturesHaveTheirSizes_data();
    void carriedPicturesHaveTheirSizes();
    void windowLayout();
    void rendersTheSelectionFromThePageFiles();
    void editsRenderAndWriteBack();
    void leavingKeepsTheDocument_data();
    void leavingKeepsTheDocument();
    void missingPageStillTakesTheSelection();
    void scriptTextCannotRunOrReachAnything_data();
    void scriptTextCannotRunOrReachAnything();
    void newerMarkupShowsAllItsText();
    void typingIsCoalesced();
    void walkThroughTheConversation();
    void aWalkedBlockShowsItIsReadOnlyAndALongWalkKeepsItsEnd();
    void showInEditorOpensTheLabel_data();
    void showInEditorOpensTheLabel();

private:
    struct Walk {
        SelectionHost editor;
        QTemporaryDir folder;
        QString npc;
        QString more;
        QVector<QPair<QString, int>> shown;
        int readingsAsked = 0; ///< of the document's own reading, by the preview
        std::unique_ptr<ZorForm> form;
    };
    std::unique_ptr<Walk> openWalk();
    std::unique_ptr<ZorForm> openOn(SelectionHost &editor, const QString &text, long start = -1, long end = -1,
                                    const QString &folder = QString());
    QTemporaryDir m_program;
};

void tst_ZorForm::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_program.isValid());
    DeployCarriedFiles(CarriedFiles(), m_program.path());
    for (const char *name : {"tmp.htm", "c.c", "top.gif", "bg.gif", "bottom.gif"})
        QVERIFY2(QFileInfo(m_program.filePath(QStringLiteral("TEMP/") + name)).isFile(), name);
}

std::unique_ptr<ZorForm> tst_ZorForm::openOn(SelectionHost &editor, const QString &text, long start, long end,
                                             const QString &folder)
{
    editor.sci.Text(text);
    if (start < 0)
        editor.sci.SelectAll();
    else
        editor.sci.SetSel(start, end);
    auto form = std::make_unique<ZorForm>(&editor.selection, nullptr,
                                          folder.isEmpty() ? m_program.filePath(QStringLiteral("TEMP")) : folder);
    form->show();
    if (!QTest::qWaitFor([&] { return form->IsShowing(); }, 30000))
        return nullptr;
    return form;
}

void tst_ZorForm::carriedPicturesHaveTheirSizes_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::newRow("top") << "top.gif" << QSize(386, 160);
    QTest::newRow("band") << "bg.gif" << QSize(386, 20);
    QTest::newRow("bottom") << "bottom.gif" << QSize(386, 44);
    // clang-format on
}

void tst_ZorForm::carriedPicturesHaveTheirSizes()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QImage image;
    QVERIFY(image.load(m_program.filePath("TEMP/" + name), "GIF"));
    QCOMPARE(image.size(), size);
}

void tst_ZorForm::windowLayout()
{
    SelectionHost editor;
    auto form = openOn(editor, Script);
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("#Say段脚本模拟显示"));
    QCOMPARE(form->size(), QSize(976, 440));
    QCOMPARE(form->minimumSize(), form->maximumSize());
    QCOMPARE(form->Image1()->geometry(), QRect(0, 0, 386, 400));
    QCOMPARE(form->WebBrowser1()->geometry(), QRect(-2, -2, 390, 404));
    QCOMPARE(form->Frame1()->geometry(), QRect(392, 8, 577, 393));
    QCOMPARE(form->Frame1()->title(), QStringLiteral("脚本区"));
    QCOMPARE(form->Text1()->geometry(), QRect(8, 16, 561, 369));
    QCOMPARE(form->Command1()->geometry(), QRect(768, 408, 105, 25));
    QCOMPARE(form->Command1()->caption(), QStringLiteral("更新编辑区"));
    QCOMPARE(form->Command3()->geometry(), QRect(880, 408, 89, 25));
    QCOMPARE(form->Command3()->caption(), QStringLiteral("退  出"));
    for (DButton *button : {form->Command1(), form->Command3()}) {
        QCOMPARE(button->Font().family(), QStringLiteral("宋体"));
        QCOMPARE(button->Font().pointSize(), 9);
        QCOMPARE(button->Picture().size(), QSize(16, 16));
        QCOMPARE(button->PicturePosition(), qint32(DButton::PictureLeft));
    }
    // The keyboard path: the script box first, then the two buttons.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form->Text1()));
    QTest::keyClick(form->Text1(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form->Command1()));
    QTest::keyClick(form->Command1(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form->Command3()));
}

void tst_ZorForm::rendersTheSelectionFromThePageFiles()
{
    SelectionHost editor;
    auto form = openOn(editor, Script);
    QVERIFY(form);
    QCOMPARE(form->Text1()->toPlainText(), QString(Script).replace("\r\n", "\n"));
    QTRY_COMPARE_WITH_TIMEOUT(renderedText(*form),
                              QStringLiteral("Hello<br><a href=\"javascript:\" data-label=\"next\">Go on</a>"), 10000);
    QCOMPARE(pageText(*form), QStringLiteral("Hello\nGo on"));
    QVERIFY(!form->WebBrowser1()->ChoiceRect(QStringLiteral("next")).isEmpty());
    // The stylesheet and the pictures, from the page's folder; nothing else asked for but the page's
    // own top picture, which the box draws itself.
    QStringList read = form->WebBrowser1()->FilesRead();
    read.sort();
    QCOMPARE(read.join(' '), QStringLiteral("bg.gif bottom.gif c.c top.gif"));
    for (const QString &asked : form->WebBrowser1()->RefusedResources())
        QVERIFY2(PreviewPageFiles::names().contains(asked), qPrintable(asked));
    // No context menu of the box's own, no focus, nothing to select.
    QCOMPARE(form->WebBrowser1()->contextMenuPolicy(), Qt::PreventContextMenu);
    QCOMPARE(form->WebBrowser1()->focusPolicy(), Qt::NoFocus);
}

void tst_ZorForm::editsRenderAndWriteBack()
{
    SelectionHost editor;
    const QString text = QStringLiteral("before\r\n#SAY\r\nHello\\\r\nend\r\n");
    auto form = openOn(editor, text, 8, 25); // "#SAY\r\nHello\\\r\nend"
    QVERIFY(form);
    QCOMPARE(form->Text1()->toPlainText(), QStringLiteral("#SAY\nHello\\\nend"));
    QTRY_COMPARE_WITH_TIMEOUT(renderedText(*form), QStringLiteral("Hello<br>end"), 10000);

    // Typing re-renders: a colour and a choice at the end.
    form->Text1()->moveCursor(QTextCursor::End);
    QTest::keyClicks(form->Text1(), "{FCOLOR/1}!<Yes/@y>  x  ");
    QTRY_COMPARE_WITH_TIMEOUT(
        renderedText(*form),
        QStringLiteral("Hello<br>end<font color=red>!<a href=\"javascript:\" data-label=\"y\">Yes</a>\u3000x"), 10000);

    // Writing back replaces the selection with the edited text, trailing blanks stripped, in the
    // document's line ends.
    QTest::mouseClick(form->Command1(), Qt::LeftButton);
    QCOMPARE(form->result(), int(QDialog::Accepted));
    QVERIFY(!form->isVisible());
    QCOMPARE(editor.sci.Text(), QStringLiteral("before\r\n#SAY\r\nHello\\\r\nend{FCOLOR/1}!<Yes/@y>  x\r\n"));
}

void tst_ZorForm::leavingKeepsTheDocument_data()
{
    // clang-format off
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("退  出 clicked") << false;
    QTest::newRow("Esc") << true;
    // clang-format on
}

void tst_ZorForm::leavingKeepsTheDocument()
{
    QFETCH(bool, byEscape);
    SelectionHost editor;
    auto form = openOn(editor, Script);
    QVERIFY(form);
    QTest::keyClicks(form->Text1(), "changed");
    if (byEscape)
        QTest::keyClick(form->Text1(), Qt::Key_Escape);
    else
        QTest::mouseClick(form->Command3(), Qt::LeftButton);
    QCOMPARE(form->result(), int(QDialog::Rejected));
    QVERIFY(!form->isVisible());
    QCOMPARE(editor.sci.Text(), QString(Script));
}

void tst_ZorForm::missingPageStillTakesTheSelection()
{
    // Without its page files the box has no pictures and no stylesheet, but the selection reaches
    // the script box, and the write-back stays off until it has.
    QTemporaryDir empty;
    SelectionHost editor;
    editor.sci.Text(Script);
    editor.sci.SelectAll();
    ZorForm form(&editor.selection, nullptr, empty.path());
    QVERIFY(!form.Command1()->Enabled());
    QTest::mouseClick(form.Command1(), Qt::LeftButton);
    QCOMPARE(editor.sci.Text(), QString(Script));
    form.show();
    QTRY_VERIFY_WITH_TIMEOUT(form.IsShowing(), 30000);
    QCOMPARE(form.Text1()->toPlainText(), QString(Script).replace("\r\n", "\n"));
    QVERIFY(form.Command1()->Enabled());
    QCOMPARE(form.WebBrowser1()->FilesRead(), QStringList());
}

void tst_ZorForm::scriptTextCannotRunOrReachAnything_data()
{
    // clang-format off
    // "%net" is the test's own server, "%file" a picture on the disk: neither may be reached. The
    // text may only ever show, as text.
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("shown"); ///< a piece of what the box shows
    QTest::newRow("script") << "<script>window.pwned = 1;</script>" << "<script>";
    QTest::newRow("event attribute") << "<img src=x onerror=\"window.pwned = 1;\">" << "<img src=x";
    QTest::newRow("svg event") << "<svg><animate onbegin=\"window.pwned = 1;\" attributeName=x dur=1s></svg>" << "<svg>";
    QTest::newRow("picture on the network") << "<img src=\"%net/img\">" << "<img src=";
    QTest::newRow("picture file") << "<img src=\"%file\">" << "<img src=";
    QTest::newRow("picture as data") << "<img src=\"data:image/gif;base64,R0lGODlhAQABAAAAACw=\">" << "data:image/gif";
    QTest::newRow("stylesheet") << "<link rel=\"stylesheet\" href=\"%net/css\">" << "<link";
    QTest::newRow("style import") << "<style>@import url(%net/import.css);</style>" << "@import";
    QTest::newRow("style background") << "<div style=\"background:url(%net/bg)\">bg</div>" << "bg";
    QTest::newRow("frame") << "<iframe src=\"%net/frame\"></iframe>" << "<iframe";
    QTest::newRow("frame of script") << "<iframe srcdoc=\"<script>parent.pwned = 1</script>\"></iframe>" << "srcdoc";
    QTest::newRow("object of data") << "<object data=\"data:text/html,<script>parent.pwned=1</script>\"></object>" << "<object";
    QTest::newRow("refresh") << "<meta http-equiv=\"refresh\" content=\"0;url=%net/refresh\">" << "refresh";
    QTest::newRow("link to the network") << "<a href=\"%net/nav\">nav</a>" << "nav";
    QTest::newRow("script link") << "<a href=\"javascript:window.pwned = 1\">js</a>" << "js";
    QTest::newRow("base address") << "<base href=\"%net/\"><img src=\"based.gif\">" << "<base";
    QTest::newRow("choice's label") << "<go/@a\" onmouseover=\"window.pwned = 1\" x=\">" << "go";
    QTest::newRow("picture in a choice's label") << "<go/@a\"><img src=\"%net/label\">" << "go";
    QTest::newRow("text element") << "<Text:<img src=\"%net/text\">/@l>" << "<img src=";
    QTest::newRow("picture element") << "<Img:\" onerror=\"window.pwned = 1\" src=\"%net/pic>" << "Img";
    QTest::newRow("item element") << "<ItemShow:<iframe src=%net/item>>" << "ItemShow";
    QTest::newRow("colour element") << "<Color=red\" style=\"background:url(%net/colour) t>" << "<Color=red";
    QTest::newRow("coloured brace") << "{<img src=\"%net/brace\">/SCOLOR=1}" << "<img src=";
    QTest::newRow("layout element") << "<&Layout:<img src=\"%net/layout\">>" << "<img src=";
    // clang-format on
}

void tst_ZorForm::scriptTextCannotRunOrReachAnything()
{
    QFETCH(QString, payload);
    QFETCH(QString, shown);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QTemporaryDir secret;
    const QString picture = secret.filePath("secret.gif");
    QVERIFY(QFile::copy(m_program.filePath("TEMP/bg.gif"), picture));
    payload.replace(QLatin1String("%net"), QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()));
    payload.replace(QLatin1String("%file"), QUrl::fromLocalFile(picture).toString());
    SelectionHost editor;
    const int windows = QApplication::topLevelWidgets().size();
    auto form = openOn(editor, "[@main]\r\n#SAY\r\n" + payload);
    QVERIFY(form);
    QTRY_VERIFY_WITH_TIMEOUT(settled(*form), 10000);
    QVERIFY2(pageText(*form).contains(shown), qPrintable(pageText(*form)));
    // Whatever the reader points at or clicks in the box.
    for (int y = 45; y < 80; y += 8) {
        for (int x = 42; x < 340; x += 12)
            QTest::mouseClick(form->WebBrowser1(), Qt::LeftButton, {}, QPoint(x, y));
    }

    // Nothing beyond the page's own files was asked for, and only they were read.
    for (const QString &asked : form->WebBrowser1()->RefusedResources())
        QVERIFY2(PreviewPageFiles::names().contains(asked), qPrintable(asked));
    QStringList read = form->WebBrowser1()->FilesRead();
    read.sort();
    QCOMPARE(read.join(' '), QStringLiteral("bg.gif bottom.gif c.c top.gif"));
    QCOMPARE(QApplication::topLevelWidgets().size(), windows + 1);
    QVERIFY(!server.waitForNewConnection(100));
    QVERIFY(form->isVisible());
}

void tst_ZorForm::newerMarkupShowsAllItsText()
{
    // Qt's rich text, like a browser, would take "<Text:…>" for an unknown tag and drop its text;
    // every word shows.
    SelectionHost editor;
    const QString script = QStringLiteral(
        "[@main]\r\n#SAY\r\n"
        "<Text:{FCOLOR=251}欢迎来到本服>\\\r\n"
        "<Img:~#L1:0:<$STR(N1)>:0:64><Text:购买装备/@buy>  <&Text:离开/@exit>\\\r\n"
        "{<$SERVERNAME>/SCOLOR=253}<NewLine:1><&Layout:0:0:300><Color=orange 橙色提示><未知:1>\r\n");
    auto form = openOn(editor, script);
    QVERIFY(form);
    QTRY_VERIFY_WITH_TIMEOUT(settled(*form), 10000);
    QCOMPARE(pageText(*form),
             QStringLiteral("欢迎来到本服\nImg ~#L1:0: [变量] :0:64购买装备\u3000离开\n[变量] \n橙色提示<未知:1>"));
    QVERIFY(!form->WebBrowser1()->ChoiceRect(QStringLiteral("buy")).isEmpty());
    QVERIFY(!form->WebBrowser1()->ChoiceRect(QStringLiteral("exit")).isEmpty());
}

void tst_ZorForm::typingIsCoalesced()
{
    // Keystrokes while a big block is on its way to the box ask for one more render, not one each,
    // and the box ends with the last text.
    SelectionHost editor;
    QString script = QStringLiteral("#SAY\r\n");
    while (script.size() < 300000)
        script += QStringLiteral("一段很长的对话文字 some words <去/@go>\\\r\n");
    auto form = openOn(editor, script);
    QVERIFY(form);
    QTRY_VERIFY_WITH_TIMEOUT(form->RenderCount() > 0 && !form->IsRenderPending(), 30000);
    const int before = form->RenderCount();
    form->Text1()->moveCursor(QTextCursor::End);
    QTest::keyClicks(form->Text1(), "abcdefghij");
    QTRY_VERIFY_WITH_TIMEOUT(!form->IsRenderPending(), 30000);
    QVERIFY2(form->RenderCount() - before < 10, qPrintable(QString::number(form->RenderCount() - before)));
    QTRY_VERIFY_WITH_TIMEOUT(renderedText(*form).endsWith(QStringLiteral("abcdefghij")), 10000);
}

std::unique_ptr<tst_ZorForm::Walk> tst_ZorForm::openWalk()
{
    auto walk = std::make_unique<Walk>();
    walk->npc = walk->folder.filePath("Envir/QuestDiary/npc.txt");
    walk->more = walk->folder.filePath("Envir/QuestDiary/sub/more.txt");
    QDir().mkpath(QFileInfo(walk->more).path());
    QStringEncoder gbk("GBK");
    for (const auto &[path, text] : {std::pair{walk->npc, WalkScript}, std::pair{walk->more, CalledScript}}) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return nullptr;
        file.write(gbk(QString::fromUtf8(text)));
    }
    // The document is open; the called file is read from the disk.
    const QString script = QString::fromUtf8(WalkScript);
    const long start = long(script.left(script.indexOf("#SAY")).toUtf8().size());
    const long end = long(script.left(script.indexOf("#ELSESAY") - 2).toUtf8().size());
    walk->editor.sci.Text(script);
    walk->editor.sci.SetSel(start, end);
    walk->form = std::make_unique<ZorForm>(&walk->editor.selection, nullptr, m_program.filePath(QStringLiteral("TEMP")));
    PreviewWalkHost host;
    host.documentPath = walk->npc;
    Walk *w = walk.get();
    host.showInEditor = [w](const QString &path, int line) { w->shown.append({path, line}); };
    host.documentReading = [w](ScriptReading &reading, ScriptLabelTable &labels) {
        ++w->readingsAsked;
        reading = readScript(w->editor.sci.Text().toUtf8());
        labels.build(reading);
        return true;
    };
    walk->form->SetWalkHost(host);
    walk->form->show();
    if (!QTest::qWaitFor([&] { return walk->form->IsShowing() && settled(*walk->form); }, 30000))
        return nullptr;
    return walk;
}

void tst_ZorForm::walkThroughTheConversation()
{
    auto walk = openWalk();
    QVERIFY(walk);
    ZorForm &form = *walk->form;
    QCOMPARE(form.Breadcrumbs()->text(), QStringLiteral("@main"));
    QVERIFY(!form.BackButton()->Enabled());
    QVERIFY(!form.BlockTabs()->isVisible());

    // The opened block is edited, then the walk goes away from it.
    form.Text1()->moveCursor(QTextCursor::End);
    QTest::keyClicks(form.Text1(), "!");
    const QString edited = form.Text1()->toPlainText();
    QVERIFY(edited.endsWith("@nowhere>!"));

    // A choice to a label of the same file, named in another letter case.
    QVERIFY(clickChoice(form, "Buy"));
    QTRY_COMPARE_WITH_TIMEOUT(form.Breadcrumbs()->text(), QStringLiteral("@main › @buy"), 10000);
    QVERIFY(form.Text1()->isReadOnly());
    QCOMPARE(form.Text1()->toPlainText(), QStringLiteral("#SAY\n想买什么？ <回去/@main>"));
    QTRY_COMPARE_WITH_TIMEOUT(pageText(form), QStringLiteral("想买什么？ 回去"), 10000);
    QVERIFY(form.BackButton()->Enabled());
    QVERIFY(form.ShowInEditorButton()->Enabled());

    // Back at @main by a choice: its two blocks as tabs, the condition's two outcomes.
    QVERIFY(clickChoice(form, "main"));
    QTRY_COMPARE_WITH_TIMEOUT(form.Breadcrumbs()->text(), QStringLiteral("@main › @buy › @main"), 10000);
    QVERIFY(form.BlockTabs()->isVisible());
    QCOMPARE(form.BlockTabs()->count(), 2);
    QCOMPARE(form.BlockTabs()->tabText(0), QStringLiteral("条件成立"));
    QCOMPARE(form.BlockTabs()->tabText(1), QStringLiteral("条件不成立"));
    QTest::mouseClick(form.BlockTabs(), Qt::LeftButton, {}, form.BlockTabs()->tabRect(1).center());
    QCOMPARE(form.Text1()->toPlainText(), QStringLiteral("#ELSESAY\n走开。"));
    QTRY_COMPARE_WITH_TIMEOUT(pageText(form), QStringLiteral("走开。"), 10000);

    // "返回" twice: the opened block again, editable, with its edit.
    QTest::mouseClick(form.BackButton(), Qt::LeftButton);
    QCOMPARE(form.Breadcrumbs()->text(), QStringLiteral("@main › @buy"));
    QTest::mouseClick(form.BackButton(), Qt::LeftButton);
    QCOMPARE(form.Breadcrumbs()->text(), QStringLiteral("@main"));
    QVERIFY(!form.Text1()->isReadOnly());
    QCOMPARE(form.Text1()->toPlainText(), edited);
    QVERIFY(!form.BackButton()->Enabled());

    // A choice with arguments, then one into another file through #CALL (read from the disk).
    QVERIFY(clickChoice(form, "buy2(1)"));
    QTRY_COMPARE_WITH_TIMEOUT(form.Breadcrumbs()->text(), QStringLiteral("@main › @buy2"), 10000);
    QVERIFY(clickChoice(form, "called"));
    QTRY_COMPARE_WITH_TIMEOUT(form.Breadcrumbs()->text(), QStringLiteral("@main › @buy2 › @called"), 10000);
    QCOMPARE(form.Walk().last().path, walk->more);
    QCOMPARE(form.Text1()->toPlainText(), QStringLiteral("#SAY\n另一个文件里的对话。"));
    QTRY_COMPARE_WITH_TIMEOUT(pageText(form), QStringLiteral("另一个文件里的对话。"), 10000);

    // A choice whose label does not exist says so in the box.
    QTest::mouseClick(form.BackButton(), Qt::LeftButton);
    QTest::mouseClick(form.BackButton(), Qt::LeftButton);
    QVERIFY(clickChoice(form, "nowhere"));
    QTRY_COMPARE_WITH_TIMEOUT(pageText(form), QStringLiteral("未找到标签 @nowhere"), 10000);
    QCOMPARE(form.Breadcrumbs()->text(), QStringLiteral("@main › @nowhere"));
    QVERIFY(!form.ShowInEditorButton()->Enabled());
    QCOMPARE(form.Text1()->toPlainText(), QString());
    // Every step of the walk took the document as it was read when the preview opened, from the
    // document's own reading.
    QCOMPARE(walk->editor.selection.documentReads, 1);
    QCOMPARE(walk->readingsAsked, 1);

    // "更新编辑区" writes the opened block only.
    QTest::mouseClick(form.Command1(), Qt::LeftButton);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QString expected = QString::fromUtf8(WalkScript);
    expected.replace(QStringLiteral("<没有/@nowhere>\r\n#ELSESAY"), QStringLiteral("<没有/@nowhere>!\r\n#ELSESAY"));
    QCOMPARE(walk->editor.sci.Text(), expected);
}

void tst_ZorForm::aWalkedBlockShowsItIsReadOnlyAndALongWalkKeepsItsEnd()
{
    auto walk = openWalk();
    QVERIFY(walk);
    ZorForm &form = *walk->form;
    const QColor editable = form.Text1()->palette().color(QPalette::Base);
    QCOMPARE(form.Frame1()->title(), QStringLiteral("脚本区"));

    // Back and forth between two labels until the walk is longer than its line.
    QStringList walked{QStringLiteral("@main")};
    for (int i = 0; i < 6; ++i) {
        const bool toBuy = i % 2 == 0;
        QVERIFY(clickChoice(form, toBuy ? "Buy" : "main"));
        walked << (toBuy ? QStringLiteral("@buy") : QStringLiteral("@main"));
        QTRY_COMPARE_WITH_TIMEOUT(form.Breadcrumbs()->toolTip(), walked.join(QStringLiteral(" › ")), 10000);
    }
    QLabel *crumbs = form.Breadcrumbs();
    QVERIFY(crumbs->fontMetrics().horizontalAdvance(crumbs->toolTip()) > crumbs->width());
    QVERIFY2(crumbs->fontMetrics().horizontalAdvance(crumbs->text()) <= crumbs->contentsRect().width(),
             qPrintable(crumbs->text()));
    QVERIFY2(crumbs->text().startsWith(QStringLiteral("…")) && crumbs->text().endsWith(QStringLiteral("@buy › @main")),
             qPrintable(crumbs->text()));

    // The walked block is only shown: it says so and looks it; the opened one again is editable.
    QVERIFY(form.Text1()->isReadOnly());
    QCOMPARE(form.Frame1()->title(), QStringLiteral("脚本区（只读）"));
    QVERIFY(form.Text1()->palette().color(QPalette::Base) != editable);
    for (int i = 0; i < 6; ++i)
        QTest::mouseClick(form.BackButton(), Qt::LeftButton);
    QCOMPARE(crumbs->text(), QStringLiteral("@main"));
    QVERIFY(!form.Text1()->isReadOnly());
    QCOMPARE(form.Frame1()->title(), QStringLiteral("脚本区"));
    QCOMPARE(form.Text1()->palette().color(QPalette::Base), editable);
}

void tst_ZorForm::showInEditorOpensTheLabel_data()
{
    // clang-format off
    QTest::addColumn<bool>("edited");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("writtenBack");
    QTest::newRow("nothing edited") << false << int(QMessageBox::Yes) << false;
    QTest::newRow("edited, written back first") << true << int(QMessageBox::Yes) << true;
    QTest::newRow("edited, left") << true << int(QMessageBox::No) << false;
    // clang-format on
}

void tst_ZorForm::showInEditorOpensTheLabel()
{
    QFETCH(bool, edited);
    QFETCH(int, answer);
    QFETCH(bool, writtenBack);
    AnsweringPrompt prompt{QMessageBox::StandardButton(answer)};
    auto walk = openWalk();
    QVERIFY(walk);
    ZorForm &form = *walk->form;
    if (edited) {
        form.Text1()->moveCursor(QTextCursor::End);
        QTest::keyClicks(form.Text1(), "!");
    }
    QVERIFY(clickChoice(form, "buy2(1)"));
    QTRY_COMPARE_WITH_TIMEOUT(form.Breadcrumbs()->text(), QStringLiteral("@main › @buy2"), 10000);
    QVERIFY(clickChoice(form, "called"));
    QTRY_COMPARE_WITH_TIMEOUT(form.Breadcrumbs()->text(), QStringLiteral("@main › @buy2 › @called"), 10000);
    QTest::mouseClick(form.ShowInEditorButton(), Qt::LeftButton);
    QCOMPARE(prompt.asked.size(), edited ? 1 : 0);
    QCOMPARE(walk->shown, (QVector<QPair<QString, int>>{{walk->more, 0}}));
    QVERIFY(!form.isVisible());
    QCOMPARE(walk->editor.sci.Text().contains(QStringLiteral("@nowhere>!")), writtenBack);
}

QTEST_MAIN(tst_ZorForm)

#include "tst_zorform.moc"
