/** @file tst_zorform.cpp
 *  The dialogue preview window driven for real: the page served from the program folder with its
 *  stylesheet and pictures, the selection rendered into "tt", edits re-rendered, writing back,
 *  leaving, and rendered text that tries to run script, navigate or reach files and the network. */
#include "DButton.h"
#include "EditorHost.h"
#include "Module1.h"
#include "PreviewRequestGuard.h"
#include "PreviewScheme.h"
#include "ZorForm.h"
#include "clsScintilla.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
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
    void schemeServesOnlyThePageFiles_data();
    void schemeServesOnlyThePageFiles();

private:
    std::unique_ptr<ZorForm> openOn(EditorHost &editor, const QString &text, long start = -1, long end = -1,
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

std::unique_ptr<ZorForm> tst_ZorForm::openOn(EditorHost &editor, const QString &text, long start, long end,
                                             const QString &folder)
{
    editor.sci.Text(text);
    if (start < 0)
        editor.sci.SelectAll();
    else
        editor.sci.SetSel(start, end);
    auto form = std::make_unique<ZorForm>(&editor.sci, nullptr,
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
    EditorHost editor;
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
    EditorHost editor;
    auto form = openOn(editor, Script);
    QVERIFY(form);
    QWebEnginePage *page = form->WebBrowser1()->page();
    QCOMPARE(form->Text1()->toPlainText(), QString(Script).replace("\r\n", "\n"));
    QTRY_COMPARE_WITH_TIMEOUT(renderedText(*form), QStringLiteral("Hello<br><a href=\"javascript:\">Go on</a>"), 10000);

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
    EditorHost editor;
    const QString text = QStringLiteral("before\r\n#SAY\r\nHello\\\r\nend\r\n");
    auto form = openOn(editor, text, 8, 25); // "#SAY\r\nHello\\\r\nend"
    QVERIFY(form);
    QCOMPARE(form->Text1()->toPlainText(), QStringLiteral("#SAY\nHello\\\nend"));
    QTRY_COMPARE_WITH_TIMEOUT(renderedText(*form), QStringLiteral("Hello<br>end"), 10000);

    // Typing re-renders: a colour and a choice at the end.
    form->Text1()->moveCursor(QTextCursor::End);
    QTest::keyClicks(form->Text1(), "{FCOLOR/1}!<Yes/@y>  x  ");
    QTRY_COMPARE_WITH_TIMEOUT(renderedText(*form),
                              QStringLiteral("Hello<br>end<font color=\"red\">!<a href=\"javascript:\">Yes</a>\u3000x</font>"),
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
    EditorHost editor;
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
    EditorHost editor;
    editor.sci.Text(Script);
    editor.sci.SelectAll();
    ZorForm form(&editor.sci, nullptr, empty.path());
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

    const QStringList payloads = {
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
    };

    EditorHost editor;
    const QString script = "#SAY\r\n" + payloads.join(QString());
    auto form = openOn(editor, script);
    QVERIFY(form);
    QWebEnginePage *page = form->WebBrowser1()->page();
    const QUrl pageUrl = page->url();
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(page, "!!document.getElementById('jsnav')").toBool(), 10000);

    // What a reader of the box could do with it: follow the links, send the form.
    evaluate(page, "document.getElementById('nav').click(); document.getElementById('jsnav').click();"
                   " document.getElementById('form').submit(); true");
    QTest::qWait(2000);

    QCOMPARE(evaluate(page, "String(window.pwned)").toString(), QStringLiteral("undefined"));
    QCOMPARE(connections, 0);
    QCOMPARE(page->url(), pageUrl);
    QCOMPARE(evaluate(page, "document.getElementById('probe').naturalWidth").toInt(), 0);
    QCOMPARE(evaluate(page, "document.getElementById('probe2').naturalWidth").toInt(), 0);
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
