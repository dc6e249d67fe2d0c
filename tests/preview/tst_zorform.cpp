/** @file tst_zorform.cpp
 *  The dialogue preview window driven for real: the page served from the program folder with its
 *  stylesheet and pictures, the selection rendered into "tt", edits re-rendered, writing back,
 *  leaving, and rendered text that tries to run script, navigate or reach files and the network. */
#include "ChineseFace.h"
#include "DButton.h"
#include "EditorHost.h"
#include "EditorSelection.h"
#include "Module1.h"
#include "PreviewWalkHost.h"
#include "PreviewRequestGuard.h"
#include "PreviewScheme.h"
#include "ZorForm.h"
#include "UserPrompt.h"
#include "clsScintilla.h"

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
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

namespace {

/// An editor and its selection as the program hands it to the preview.
struct SelectionHost : EditorHost {
    EditorSelection selection{&sci};
};

/// Runs script in the page's own world and waits for its value.
QVariant evaluate(QWebEnginePage *page, const QString &script)
{
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        return QVariant();
    return result;
}

QString renderedText(ZorForm &form)
{
    return evaluate(form.WebBrowser1()->page(), QStringLiteral("document.getElementById('tt').innerHTML")).toString();
}

const char *Script = "[@main]\r\n#SAY\r\nHello\\\r\n<Go on/@next>\r\n#ACT\r\ngive\r\n";

/// Rendered and idle: what the page shows is the script box's text.
bool settled(ZorForm &form)
{
    return form.RenderCount() > 0 && !form.IsRenderPending();
}

/// Clicks, with the mouse, the choice whose link keeps label.
bool clickChoice(ZorForm &form, const QString &label)
{
    if (!QTest::qWaitFor([&] { return settled(form); }, 10000))
        return false;
    const QVariantList rect = evaluate(form.WebBrowser1()->page(),
                                       QStringLiteral("(function () { var a = document.querySelector('#tt a[data-label=\"%1\"]');"
                                                      " if (!a) return []; var r = a.getBoundingClientRect();"
                                                      " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                                           .arg(label))
                                  .toList();
    if (rect.size() != 2)
        return false;
    const QPoint at(int(rect.at(0).toDouble()), int(rect.at(1).toDouble()));
    QWidget *target = form.WebBrowser1()->focusProxy() ? form.WebBrowser1()->focusProxy() : form.WebBrowser1();
    QTest::mouseMove(target, at);
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
    return true;
}

QString pageText(ZorForm &form)
{
    return evaluate(form.WebBrowser1()->page(), QStringLiteral("document.getElementById('tt').textContent")).toString();
}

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
const char *WalkScript = "[@main]\r\n"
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
    void rendersTheSelectionWithItsStylesheet();
    void editsRenderAndWriteBack();
    void leavingKeepsTheDocument_data();
    void leavingKeepsTheDocument();
    void missingPageStillTakesTheSelection();
    void renderedTextCannotRunOrReachAnything();
    void newerMarkupShowsAllItsText();
    void boxIsSeamlessInOneFace();
    void typingIsCoalesced();
    void walkThroughTheConversation();
    void aWalkedBlockShowsItIsReadOnlyAndALongWalkKeepsItsEnd();
    void showInEditorOpensTheLabel_data();
    void showInEditorOpensTheLabel();
    void schemeServesOnlyThePageFiles_data();
    void schemeServesOnlyThePageFiles();

private:
    struct Walk {
        SelectionHost editor;
        QTemporaryDir folder;
        QString npc;
        QString more;
        QVector<QPair<QString, int>> shown;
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
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::newRow("top") << "top.gif" << QSize(386, 160);
    QTest::newRow("band") << "bg.gif" << QSize(386, 20);
    QTest::newRow("bottom") << "bottom.gif" << QSize(386, 44);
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

void tst_ZorForm::rendersTheSelectionWithItsStylesheet()
{
    SelectionHost editor;
    auto form = openOn(editor, Script);
    QVERIFY(form);
    QWebEnginePage *page = form->WebBrowser1()->page();
    QCOMPARE(form->Text1()->toPlainText(), QString(Script).replace("\r\n", "\n"));
    QTRY_COMPARE_WITH_TIMEOUT(renderedText(*form),
                              QStringLiteral("Hello<br><a href=\"javascript:\" data-label=\"next\">Go on</a>"), 10000);

    // The stylesheet "c.c" applied (so it arrived as a stylesheet), and the pictures were asked for.
    QCOMPARE(evaluate(page, "getComputedStyle(document.querySelector('#tt a')).color").toString(),
             QStringLiteral("rgb(255, 255, 0)"));
    QCOMPARE(evaluate(page, "getComputedStyle(document.querySelector('#tt a')).textDecorationLine").toString(),
             QStringLiteral("none"));
    QCOMPARE(evaluate(page, "getComputedStyle(document.getElementById('tt')).color").toString(),
             QStringLiteral("rgb(255, 255, 255)"));
    QCOMPARE(evaluate(page, "getComputedStyle(document.querySelector('.bg')).backgroundImage").toString(),
             QStringLiteral("url(\"zorpreview://page/top.gif\")"));
    QTRY_COMPARE_WITH_TIMEOUT(form->SchemeHandler()->servedFiles().size(), 5, 10000);
    QStringList served = form->SchemeHandler()->servedFiles();
    served.sort();
    QCOMPARE(served.join(' '), QStringLiteral("bg.gif bottom.gif c.c tmp.htm top.gif"));
    // The page's own script ran: no context menu, no selection.
    QCOMPARE(evaluate(page, "typeof document.oncontextmenu + ' ' + typeof document.onselectstart").toString(),
             QStringLiteral("function function"));
    QCOMPARE(evaluate(page, "document.body.getAttribute('scroll')").toString(), QStringLiteral("no"));
    QVERIFY(form->RequestGuard()->blocked().isEmpty());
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
    QTRY_COMPARE_WITH_TIMEOUT(renderedText(*form),
                              QStringLiteral("Hello<br>end<font color=\"red\">!<a href=\"javascript:\" data-label=\"y\">Yes</a>\u3000x</font>"),
                              10000);

    // Writing back replaces the selection with the edited text, trailing blanks stripped, in the
    // document's line ends.
    QTest::mouseClick(form->Command1(), Qt::LeftButton);
    QCOMPARE(form->result(), int(QDialog::Accepted));
    QVERIFY(!form->isVisible());
    QCOMPARE(editor.sci.Text(), QStringLiteral("before\r\n#SAY\r\nHello\\\r\nend{FCOLOR/1}!<Yes/@y>  x\r\n"));
}

void tst_ZorForm::leavingKeepsTheDocument_data()
{
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("退  出 clicked") << false;
    QTest::newRow("Esc") << true;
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
    // Without its page the view stays blank, but the selection reaches the script box, and the
    // write-back stays off until it has.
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
}

void tst_ZorForm::renderedTextCannotRunOrReachAnything()
{
    // Anything that reaches the test's own server, or sets window.pwned, shows that the text got
    // further than the page.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    int connections = 0;
    connect(&server, &QTcpServer::newConnection, this, [&] {
        ++connections;
        delete server.nextPendingConnection();
    });
    const QString net = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
    QTemporaryDir secret;
    const QString secretPicture = secret.filePath("secret.gif");
    QVERIFY(QFile::copy(m_program.filePath("TEMP/bg.gif"), secretPicture));
    const QString fileUrl = QUrl::fromLocalFile(secretPicture).toString();
    const QString pwn = QStringLiteral("window.pwned = (window.pwned || '') + 'x';");

    const QStringList payloads = {
        // Plain HTML in the text.
        "<script>window.pwned = (window.pwned || '') + 'script ';</script>",
        "<img src=x onerror=\"window.pwned = (window.pwned || '') + 'onerror ';\">",
        "<img src=x onerror=\"fetch('file:///etc/hostname').then(function (r) { return r.text(); })"
        ".then(function (t) { window.pwned = (window.pwned || '') + t; });\">",
        "<svg><animate onbegin=\"window.pwned = (window.pwned || '') + 'svg ';\" attributeName=x dur=1s></svg>",
        "<details open ontoggle=\"window.pwned = (window.pwned || '') + 'toggle ';\"><summary>s</summary></details>",
        "<input autofocus onfocus=\"window.pwned = (window.pwned || '') + 'focus ';\">",
        "<iframe srcdoc=\"<script>parent.pwned = (parent.pwned || '') + 'srcdoc ';</script>\"></iframe>",
        "<iframe src=\"javascript:parent.pwned = (parent.pwned || '') + 'iframe ';\"></iframe>",
        "<object data=\"data:text/html,<script>parent.pwned='object'</script>\"></object>",
        "<embed src=\"" + net + "embed\">",
        "<meta http-equiv=\"refresh\" content=\"0;url=" + net + "refresh\">",
        "<img src=\"" + net + "img\">",
        "<link rel=\"stylesheet\" href=\"" + net + "css\">",
        "<div style=\"background:url(" + net + "bg)\">bg</div>",
        "<img id=probe src=\"" + fileUrl + "\">",
        "<img id=probe2 src=\"zorpreview://page/../../../../etc/hostname\">",
        "<a id=nav href=\"" + net + "nav\">nav</a>",
        "<a id=jsnav href=\"javascript:window.pwned = (window.pwned || '') + 'jslink ';\">js</a>",
        "<form id=form action=\"" + net + "form\"><input name=q value=1></form>",
        "<base href=\"" + net + "\"><img src=\"based.gif\">",
        // Through the choice's label and the newer servers' elements.
        "<go/@a\" onmouseover=\"" + pwn + "\" x=\">",
        "<go/@a\"><img src=x onerror=\"" + pwn + "\">",
        "<Text:<img src=x onerror=\"" + pwn + "\">/@l>",
        "<Text:t/@l\" onclick=\"" + pwn + ">",
        "<Text:{FCOLOR=1}<script>" + pwn + "</script>>",
        "<Img:\" onerror=\"" + pwn + "\" src=\"" + net + "pic>",
        "<ItemShow:<iframe src=" + net + "item>>",
        "<Color=red\" style=\"background:url(" + net + "colour) t>",
        "<Color=red onmouseover=" + pwn + " t>",
        "{<img src=\"" + net + "brace\">/SCOLOR=1}",
        "{x\" onclick=\"" + pwn + "/FCO=2}",
        "<NewLine\" onclick=\"" + pwn + ">",
        "<&Layout:<img src=\"" + net + "layout\">>",
    };

    SelectionHost editor;
    const QString script = "#SAY\r\n" + payloads.join(QString());
    auto form = openOn(editor, script);
    QVERIFY(form);
    QWebEnginePage *page = form->WebBrowser1()->page();
    const QUrl pageUrl = page->url();
    QTRY_VERIFY_WITH_TIMEOUT(form->RenderCount() > 0 && !form->IsRenderPending(), 10000);

    // What the text may become: text, colours, line breaks, the placeholders and the choices'
    // links, with nothing but these attributes.
    const QString strayElements = evaluate(page, QStringLiteral(
        "(function () { var bad = [];"
        " document.querySelectorAll('#tt *').forEach(function (e) {"
        "  var t = e.tagName; if (['A', 'FONT', 'SPAN', 'BR'].indexOf(t) < 0) bad.push(t);"
        "  for (var i = 0; i < e.attributes.length; ++i) { var a = e.attributes[i];"
        "   var ok = (t == 'A' && a.name == 'href' && a.value == 'javascript:') || (t == 'A' && a.name == 'data-label')"
        "    || (t == 'FONT' && a.name == 'color') || (t == 'SPAN' && a.name == 'class');"
        "   if (!ok) bad.push(t + '@' + a.name); } });"
        " return bad.join(' '); })()")).toString();
    QCOMPARE(strayElements, QString());
    QVERIFY(evaluate(page, "document.getElementById('tt').textContent").toString().contains("<script>"));

    // What a reader of the box could do with it: follow every link, point at everything.
    evaluate(page, "document.querySelectorAll('#tt a').forEach(function (a) { a.click(); });"
                   " document.querySelectorAll('#tt *').forEach(function (e) {"
                   "  e.dispatchEvent(new MouseEvent('mouseover', {bubbles: true})); }); true");
    QTest::qWait(2000);

    QCOMPARE(evaluate(page, "String(window.pwned)").toString(), QStringLiteral("undefined"));
    QCOMPARE(connections, 0);
    QCOMPARE(page->url(), pageUrl);
}

void tst_ZorForm::newerMarkupShowsAllItsText()
{
    // The browser would take "<Text:…>" for an unknown tag and drop its text; every word shows.
    SelectionHost editor;
    const QString script = QStringLiteral(
        "[@main]\r\n#SAY\r\n"
        "<Text:{FCOLOR=251}欢迎来到本服>\\\r\n"
        "<Img:~#L1:0:<$STR(N1)>:0:64><Text:购买装备/@buy>  <&Text:离开/@exit>\\\r\n"
        "{<$SERVERNAME>/SCOLOR=253}<NewLine:1><&Layout:0:0:300><Color=orange 橙色提示><未知:1>\r\n");
    auto form = openOn(editor, script);
    QVERIFY(form);
    QWebEnginePage *page = form->WebBrowser1()->page();
    QTRY_VERIFY_WITH_TIMEOUT(form->RenderCount() > 0 && !form->IsRenderPending(), 10000);
    QCOMPARE(evaluate(page, "document.getElementById('tt').textContent").toString(),
             QStringLiteral("欢迎来到本服Img ~#L1:0: [变量] :0:64购买装备\u3000离开 [变量] 橙色提示<未知:1>"));
    QCOMPARE(evaluate(page, "Array.prototype.map.call(document.querySelectorAll('#tt a'),"
                            " function (a) { return a.dataset.label + '=' + a.textContent; }).join(' ')").toString(),
             QStringLiteral("buy=购买装备 exit=离开"));
    // Unknown markup is dimmed; the placeholder is framed.
    QCOMPARE(evaluate(page, "getComputedStyle(document.querySelector('#tt .zor-raw')).color").toString(),
             QStringLiteral("rgb(154, 154, 154)"));
    QCOMPARE(evaluate(page, "getComputedStyle(document.querySelector('#tt .zor-pic')).borderTopStyle").toString(),
             QStringLiteral("solid"));
}

void tst_ZorForm::boxIsSeamlessInOneFace()
{
    // A long text makes the middle band grow past the top picture down to the bottom one.
    SelectionHost editor;
    QString script = QStringLiteral("#SAY\r\n");
    for (int i = 0; i < 20; ++i)
        script += QStringLiteral("第%1行 Line %1\\\r\n").arg(i);
    auto form = openOn(editor, script);
    QVERIFY(form);
    QWebEnginePage *page = form->WebBrowser1()->page();
    QTRY_VERIFY_WITH_TIMEOUT(form->RenderCount() > 0 && !form->IsRenderPending(), 10000);
    const QString box = evaluate(page, QStringLiteral(
        "(function () { var band = document.querySelector('td[background=\"bg.gif\"]').getBoundingClientRect();"
        " var bottom = document.querySelector('td[background=\"bottom.gif\"]').getBoundingClientRect();"
        " var top = document.querySelector('table.bg').getBoundingClientRect();"
        " return [band.left, band.width, bottom.left, bottom.width, top.width, bottom.top - band.bottom].join(' '); })()"))
                            .toString();
    QCOMPARE(box, QStringLiteral("0 386 0 386 386 0"));

    // One face for Chinese and Latin: "宋体", else the system's Simplified Chinese face; 12 px.
    const QString face = SystemChineseFace();
    QString family = evaluate(page, "getComputedStyle(document.getElementById('tt')).fontFamily").toString();
    family.remove(QLatin1Char('"'));
    QVERIFY2(family.startsWith(QStringLiteral("宋体, ")), qPrintable(family));
    if (!face.isEmpty())
        QVERIFY2(family.contains(face), qPrintable(family));
    QCOMPARE(evaluate(page, "getComputedStyle(document.getElementById('tt')).fontSize").toString(), QStringLiteral("12px"));
}

void tst_ZorForm::typingIsCoalesced()
{
    // Keystrokes while a big block is on its way to the page ask for one more render, not one each,
    // and the page ends with the last text.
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

    // The page itself never went anywhere, and "更新编辑区" writes the opened block only.
    QCOMPARE(form.WebBrowser1()->page()->url(), PreviewUrl(QStringLiteral("tmp.htm")));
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
    QVERIFY2(crumbs->fontMetrics().horizontalAdvance(crumbs->text()) <= crumbs->contentsRect().width(), qPrintable(crumbs->text()));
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
    QTest::addColumn<bool>("edited");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("writtenBack");
    QTest::newRow("nothing edited") << false << int(QMessageBox::Yes) << false;
    QTest::newRow("edited, written back first") << true << int(QMessageBox::Yes) << true;
    QTest::newRow("edited, left") << true << int(QMessageBox::No) << false;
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

void tst_ZorForm::schemeServesOnlyThePageFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("type");
    QTest::newRow("page") << "tmp.htm" << QByteArray("text/html;charset=utf-8");
    QTest::newRow("stylesheet") << "c.c" << QByteArray("text/css;charset=utf-8");
    QTest::newRow("picture") << "top.gif" << QByteArray("image/gif");
    QTest::newRow("another file") << "secret.txt" << QByteArray();
    QTest::newRow("a way out") << "../tmp.htm" << QByteArray();
    QTest::newRow("empty") << "" << QByteArray();
}

void tst_ZorForm::schemeServesOnlyThePageFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, type);
    QCOMPARE(PreviewContentType(name), type);
}

int main(int argc, char *argv[])
{
    // The engine keeps its data in the home folder: a temporary one, never the real one.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    RegisterPreviewScheme();
    QApplication app(argc, argv);
    tst_ZorForm test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zorform.moc"
