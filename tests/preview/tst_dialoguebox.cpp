/** @file tst_dialoguebox.cpp
 *  The dialogue box drawn offscreen and looked at by its pixels: the page's three pictures at their
 *  places, the band growing with the text, white text in one face at 12 pixels on 16-pixel lines,
 *  the colour codes, yellow choices underlined under the mouse and followed by a click, framed
 *  placeholders, dimmed unknown markup; edited page files showing; markup that names pictures,
 *  stylesheets, files and addresses reaching none of them; only what can be seen laid out. */
#include "platform/ChineseFace.h"
#include "preview/DialogueBox.h"
#include "preview/DialogueDocument.h"
#include "startup/Module1.h"
#include "preview/PreviewPageFiles.h"
#include "preview/SayConversion.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

#include <memory>

namespace {

// The page's places (tmp.htm): the text's first line, the band's top, the top picture's row.
const QRect FirstLine(40, 43, 306, 16);
constexpr int BandTop = 40;
constexpr int TopRow = 160;
const QColor Yellow(255, 255, 0);
const QColor White(255, 255, 255);
const QColor BoxInside(0x1b, 0x17, 0x13); ///< the pictures' dark inside, behind the text

/// Pixels of area in image within tolerance (on each channel) of colour.
int pixelsOf(const QImage &image, const QRect &area, const QColor &colour, int tolerance = 8)
{
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) <= tolerance && qAbs(c.green() - colour.green()) <= tolerance
                && qAbs(c.blue() - colour.blue()) <= tolerance)
                ++count;
        }
    }
    return count;
}

/// Pixels of area drawn in colour over the box's inside: text is smoothed, so a glyph's pixels are
/// the colour laid over the inside, most of them mostly covered.
int pixelsDrawnIn(const QImage &image, const QRect &area, const QColor &colour)
{
    const double d[3] = {double(colour.red() - BoxInside.red()), double(colour.green() - BoxInside.green()),
                         double(colour.blue() - BoxInside.blue())};
    const double length = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const double p[3] = {double(c.red() - BoxInside.red()), double(c.green() - BoxInside.green()),
                                 double(c.blue() - BoxInside.blue())};
            const double cover = (p[0] * d[0] + p[1] * d[1] + p[2] * d[2]) / length;
            double off = 0;
            for (int i = 0; i < 3; ++i)
                off = qMax(off, qAbs(p[i] - cover * d[i]));
            if (cover >= 0.6 && off <= 16)
                ++count;
        }
    }
    return count;
}

/// Whether some row of area is a line in colour across its width (an underline; a glyph's strokes
/// leave gaps between the glyphs).
bool hasLineIn(const QImage &image, const QRect &area, const QColor &colour)
{
    const QRect row(area.left() + 1, 0, area.width() - 2, 1); // the edges may be partly covered
    for (int y = area.top(); y <= area.bottom() + 2; ++y) {
        if (pixelsDrawnIn(image, row.translated(0, y), colour) >= row.width() - 1)
            return true;
    }
    return false;
}

/// Whether the rows [top, bottom) of image, columns [0, width), are picture's, the picture repeated
/// downward from pictureTop.
bool showsPicture(const QImage &image, const QImage &picture, int top, int bottom, int pictureTop, int width)
{
    for (int y = top; y < bottom && y < image.height(); ++y) {
        const int row = (y - pictureTop) % picture.height();
        for (int x = 0; x < width; ++x) {
            if (image.pixel(x, y) != picture.pixel(x, row))
                return false;
        }
    }
    return true;
}

QString manyLines(int count)
{
    QString script = QStringLiteral("#SAY\r\n");
    for (int i = 0; i < count; ++i)
        script += QStringLiteral("第%1行 Line %1\\\r\n").arg(i);
    return script;
}

} // namespace

class tst_DialogueBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void boxIsDrawnAsThePage_data();
    void boxIsDrawnAsThePage();
    void textIsInOneFaceOnItsLines();
    void colourCodesAsTheTableGivesThem_data();
    void colourCodesAsTheTableGivesThem();
    void choicesAreUnderlinedUnderTheMouse();
    void aClickOnAChoiceFollowsIt_data();
    void aClickOnAChoiceFollowsIt();
    void placeholdersAreFramedAndUnknownMarkupDimmed();
    void editedPageFilesShow();
    void namedResourcesAreRefused_data();
    void namedResourcesAreRefused();
    void onlyWhatCanBeSeenIsLaidOut();
    void visibleDialogue_data();
    void visibleDialogue();
    void onlyThePageFilesAreRead_data();
    void onlyThePageFilesAreRead();

private:
    /// A box of the preview's size over the carried page files (or folder's), showing script.
    std::unique_ptr<DialogueBox> boxFor(const QString &script, const QString &folder = QString());
    QImage shot(DialogueBox &box) { return box.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    QTemporaryDir m_program;
    QString m_folder;
    QImage m_top;
    QImage m_band;
    QImage m_bottom;
};

void tst_DialogueBox::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_program.isValid());
    DeployCarriedFiles(CarriedFiles(), m_program.path());
    m_folder = m_program.filePath(QStringLiteral("TEMP"));
    QVERIFY(m_top.load(m_folder + QStringLiteral("/top.gif")));
    QVERIFY(m_band.load(m_folder + QStringLiteral("/bg.gif")));
    QVERIFY(m_bottom.load(m_folder + QStringLiteral("/bottom.gif")));
    m_top = m_top.convertToFormat(QImage::Format_RGB32);
    m_band = m_band.convertToFormat(QImage::Format_RGB32);
    m_bottom = m_bottom.convertToFormat(QImage::Format_RGB32);
}

std::unique_ptr<DialogueBox> tst_DialogueBox::boxFor(const QString &script, const QString &folder)
{
    auto box = std::make_unique<DialogueBox>(folder.isEmpty() ? m_folder : folder);
    box->setGeometry(100, 100, 390, 404);
    box->show();
    box->ShowDialogue(ConvertSay(script));
    return box;
}

void tst_DialogueBox::boxIsDrawnAsThePage_data()
{
    // clang-format off
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("bottomTop"); ///< where the bottom picture starts
    QTest::addColumn<QColor>("firstLine"); ///< the colour of the first line's text
    QTest::newRow("classic markup")
        << "#SAY\r\n欢迎你，<$USERNAME>！\\\r\n{FCOLOR/1}注意{FCOLOR/12}：城外  危险_了。\\\r\n<离开/@exit>"
        << QStringLiteral("欢迎你， [变量] ！\n注意：城外\u3000危险\u00a0了。\n离开") << TopRow << White;
    QTest::newRow("newer markup")
        << "#SAY\r\n<Text:{FCOLOR=251}欢迎来到本服>\\\r\n<Img:~#L1:0:<$STR(N1)>:0:64><Text:购买装备/@buy>  <&Text:离开/@exit>"
        << QStringLiteral("欢迎来到本服\nImg ~#L1:0: [变量] :0:64购买装备\u3000离开") << TopRow << White;
    QTest::newRow("choices") << "#SAY\r\n<买/@buy> <卖/@sell>\\\r\n<离开/@exit>" << QStringLiteral("买 卖\n离开") << TopRow
                             << Yellow;
    // 20 lines of 16 pixels: the band runs from 40 down past the top picture's row to the text's
    // cell's end (40 + 320 + 6), the bottom picture below; a line break at the very end starts no line.
    QString twenty;
    for (int i = 0; i < 20; ++i)
        twenty += QStringLiteral("\n第%1行 Line %1").arg(i);
    QTest::newRow("long text grows the box") << manyLines(20) << twenty.mid(1) << 366 << White;
    QTest::newRow("no text") << "#SAY\r\n" << QString() << TopRow << QColor();
    // clang-format on
}

void tst_DialogueBox::boxIsDrawnAsThePage()
{
    QFETCH(QString, script);
    QFETCH(QString, shown);
    QFETCH(int, bottomTop);
    QFETCH(QColor, firstLine);
    auto box = boxFor(script);
    QCOMPARE(box->ShownText(), shown);
    const QImage image = shot(*box);
    // The frame's columns at the left, where no text goes: the top picture above the band, the band
    // repeated down to the bottom picture, the bottom picture in its row; the body's colour below.
    constexpr int frame = 16;
    QVERIFY(showsPicture(image, m_top, 0, BandTop, 0, frame));
    QVERIFY(showsPicture(image, m_band, BandTop, bottomTop, BandTop, frame));
    QVERIFY(showsPicture(image, m_bottom, bottomTop, bottomTop + m_bottom.height(), bottomTop, frame));
    // The whole width of the top picture above the text, of the bottom picture where it shows.
    QVERIFY(showsPicture(image, m_top, 0, BandTop, 0, m_top.width()));
    QVERIFY(showsPicture(image, m_bottom, bottomTop, bottomTop + m_bottom.height(), bottomTop, m_bottom.width()));
    if (bottomTop + m_bottom.height() < image.height()) {
        const QColor buttonFace = box->palette().color(QPalette::Button);
        QCOMPARE(image.pixelColor(200, bottomTop + m_bottom.height()), buttonFace);
    }
    // The first line's text in its colour; nothing but the box's inside where there is none.
    if (firstLine.isValid())
        QVERIFY(pixelsDrawnIn(image, FirstLine, firstLine) > 20);
    else
        QCOMPARE(pixelsOf(image, FirstLine, BoxInside), FirstLine.width() * FirstLine.height());
}

void tst_DialogueBox::textIsInOneFaceOnItsLines()
{
    // "宋体", else the system's own Simplified Chinese face for Chinese and Latin alike; 12 pixels;
    // the stylesheet's 16-pixel lines.
    auto box = boxFor(QStringLiteral("#SAY\r\n中文 and Latin\\\r\n第二行\\\r\n第三行"));
    const DialogueDocument *document = box->Document();
    QStringList families;
    QTextBlock text;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.text().contains(QStringLiteral("中文")))
            text = block;
    }
    QVERIFY(text.isValid());
    const QTextCharFormat format = text.begin().fragment().charFormat();
    families = format.fontFamilies().toStringList();
    QCOMPARE(families.value(0), QStringLiteral("宋体"));
    if (!SystemChineseFace().isEmpty())
        QVERIFY2(families.contains(SystemChineseFace()), qPrintable(families.join(',')));
    QCOMPARE(format.intProperty(QTextFormat::FontPixelSize), 12);
    const QTextLayout *layout = text.layout();
    QCOMPARE(layout->lineCount(), 3);
    QCOMPARE(layout->lineAt(1).y() - layout->lineAt(0).y(), 16.0);
    QCOMPARE(layout->lineAt(2).y() - layout->lineAt(1).y(), 16.0);
}

void tst_DialogueBox::colourCodesAsTheTableGivesThem_data()
{
    // clang-format off
    QTest::addColumn<int>("code");
    QTest::addColumn<QColor>("colour");
    const char *colours[] = {"#FFFFFF", "#FF0000", "#008200", "#848200", "#848284", "#840000", "#008284", "#000084",
                             "#C6C3C6", "#840084", "#00FF00", "#0000FF", nullptr,   "#FF00FF", "#00FFFF", "#FFFF00"};
    for (int n = 0; n <= 15; ++n) {
        if (colours[n])
            QTest::addRow("%d", n) << n << QColor(QLatin1String(colours[n]));
    }
    QTest::newRow("99") << 99 << White;
    // clang-format on
}

void tst_DialogueBox::colourCodesAsTheTableGivesThem()
{
    QFETCH(int, code);
    QFETCH(QColor, colour);
    // A dark colour is told apart from the box behind it by its exact value.
    auto box = boxFor(QStringLiteral("#SAY\r\n{FCOLOR/%1}国国国国").arg(code));
    const QImage image = shot(*box);
    QVERIFY2(pixelsDrawnIn(image, FirstLine, colour) > 10, qPrintable(colour.name()));
    if (colour.hsvSaturation() > 128) // not mistaken for white text
        QCOMPARE(pixelsDrawnIn(image, FirstLine, White), 0);
}

void tst_DialogueBox::choicesAreUnderlinedUnderTheMouse()
{
    auto box = boxFor(QStringLiteral("#SAY\r\n<买点东西/@buy>  <卖点东西/@sell>"));
    const QRect buy = box->ChoiceRect(QStringLiteral("buy"));
    const QRect sell = box->ChoiceRect(QStringLiteral("sell"));
    QVERIFY(!buy.isEmpty() && !sell.isEmpty());
    QVERIFY(sell.left() > buy.right());
    QImage image = shot(*box);
    QVERIFY(pixelsDrawnIn(image, buy, Yellow) > 20);
    QVERIFY(pixelsDrawnIn(image, sell, Yellow) > 20);
    QCOMPARE(pixelsDrawnIn(image, FirstLine, White), 0);
    QVERIFY(!hasLineIn(image, buy, Yellow));
    QVERIFY(!hasLineIn(image, sell, Yellow));

    // Under the mouse, the one choice; then the other; then, leaving, none.
    QTest::mouseMove(box.get(), buy.center());
    QTRY_VERIFY(hasLineIn(shot(*box), buy, Yellow));
    QVERIFY(!hasLineIn(shot(*box), sell, Yellow));
    QTest::mouseMove(box.get(), sell.center());
    QTRY_VERIFY(hasLineIn(shot(*box), sell, Yellow));
    QVERIFY(!hasLineIn(shot(*box), buy, Yellow));
    QTest::mouseMove(box.get(), QPoint(200, 300));
    QTRY_VERIFY(!hasLineIn(shot(*box), sell, Yellow));
    QVERIFY(!hasLineIn(shot(*box), buy, Yellow));
}

void tst_DialogueBox::aClickOnAChoiceFollowsIt_data()
{
    // clang-format off
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("label");
    QTest::newRow("plain") << "<去/@next>" << "next";
    QTest::newRow("arguments") << "<买/@buy2(1,2)>" << "buy2(1,2)";
    QTest::newRow("hard blanks") << "<走/@_go_on>" << "_go_on";
    QTest::newRow("quotes and ampersand") << "<x/@a\"b&c'd>" << "a\"b&c'd";
    QTest::newRow("Chinese label") << "<去/@城里>" << "城里";
    QTest::newRow("over a line break") << "<去\\城里/@far>" << "far";
    QTest::newRow("text element") << "<Text:传送/@move>" << "move";
    QTest::newRow("picture as a choice") << "<Img:7:8/@shop>" << "shop";
    // clang-format on
}

void tst_DialogueBox::aClickOnAChoiceFollowsIt()
{
    QFETCH(QString, script);
    QFETCH(QString, label);
    auto box = boxFor(QStringLiteral("#SAY\r\n前面的字 ") + script + QStringLiteral(" 后面的字"));
    QSignalSpy followed(box.get(), &DialogueBox::choiceFollowed);
    const QRect choice = box->ChoiceRect(label);
    QVERIFY(!choice.isEmpty());
    // A right click, or a press that ends off the choice, follows nothing.
    QTest::mouseClick(box.get(), Qt::RightButton, {}, choice.center());
    QTest::mousePress(box.get(), Qt::LeftButton, {}, choice.center());
    QTest::mouseRelease(box.get(), Qt::LeftButton, {}, QPoint(200, 300));
    QTest::mouseClick(box.get(), Qt::LeftButton, {}, FirstLine.topLeft() + QPoint(2, 8));
    QCOMPARE(followed.size(), 0);
    QTest::mouseClick(box.get(), Qt::LeftButton, {}, choice.center());
    QCOMPARE(followed.size(), 1);
    QCOMPARE(followed.at(0).at(0).toString(), label);
}

void tst_DialogueBox::placeholdersAreFramedAndUnknownMarkupDimmed()
{
    auto box = boxFor(QStringLiteral("#SAY\r\n前<Img:12:3:40>后<未知:1>"));
    QCOMPARE(box->ShownText(), QStringLiteral("前Img 12:3:40后<未知:1>"));
    const QImage image = shot(*box);
    // The frame: lines of its colour above and below the placeholder's text, on the text's line.
    const QColor frame(0xb8, 0x9c, 0x5c);
    QVERIFY(pixelsOf(image, QRect(40, 40, 306, 8), frame) > 40);
    QVERIFY(pixelsOf(image, QRect(40, 52, 306, 10), frame) > 40);
    QVERIFY(pixelsDrawnIn(image, FirstLine, QColor(0xe8, 0xdc, 0xb4)) > 5); // its name
    QVERIFY(pixelsDrawnIn(image, FirstLine, QColor(0x9a, 0x9a, 0x9a)) > 5); // the unknown markup
    QCOMPARE(pixelsDrawnIn(image, FirstLine.translated(0, 16), White), 0);
}

void tst_DialogueBox::editedPageFilesShow()
{
    // A person who changes the pictures or the stylesheet in TEMP sees the change.
    QTemporaryDir folder;
    for (const QString &name : PreviewPageFiles::names())
        QVERIFY(QFile::copy(m_folder + QLatin1Char('/') + name, folder.filePath(name)));
    QImage red(386, 160, QImage::Format_RGB32);
    red.fill(QColor(200, 0, 0));
    QVERIFY(QFile::remove(folder.filePath(QStringLiteral("top.gif"))));
    QVERIFY(red.save(folder.filePath(QStringLiteral("top.gif")), "PNG")); // read by its content
    QFile css(folder.filePath(QStringLiteral("c.c")));
    QVERIFY(css.open(QIODevice::Append));
    css.write("a:link { color: #00FFFF; }\n");
    css.close();

    auto box = boxFor(QStringLiteral("#SAY\r\n<去/@go>"), folder.path());
    const QImage image = shot(*box);
    QCOMPARE(image.pixelColor(200, 10), QColor(200, 0, 0));
    QVERIFY(pixelsDrawnIn(image, box->ChoiceRect(QStringLiteral("go")), QColor(0, 255, 255)) > 10);
    QCOMPARE(pixelsDrawnIn(image, FirstLine, Yellow), 0);
}

void tst_DialogueBox::namedResourcesAreRefused_data()
{
    // clang-format off
    // Markup no conversion writes, given straight to the box. A picture is never asked for (the
    // document draws none); a stylesheet or a background is asked of the document, which refuses it
    // without reading the disk or the network.
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("asked"); ///< what the document was asked for and refused, if anything
    QTest::newRow("picture file") << "<img src=\"file://%secret\">" << "";
    QTest::newRow("picture path") << "<img src=\"%secret\">" << "";
    QTest::newRow("picture on the network") << "<img src=\"%net/img.gif\">" << "";
    QTest::newRow("picture as data") << "<img src=\"data:image/png;base64,%data\">" << "";
    QTest::newRow("program's own resource") << "<img src=\":/carried/preview/top.gif\">" << "";
    QTest::newRow("page file by name") << "<img src=\"top.gif\">" << "";
    QTest::newRow("stylesheet link") << "<link rel=\"stylesheet\" type=\"text/css\" href=\"%net/css\">" << "%net/css";
    QTest::newRow("stylesheet import") << "<style>@import url(%net/import.css);</style>" << "%net/import.css";
    QTest::newRow("background attribute") << "<table background=\"%net/bg.gif\"><tr><td>x</td></tr></table>"
                                          << "%net/bg.gif";
    QTest::newRow("background in a style") << "<p style=\"background-image: url(file://%secret)\">x</p>"
                                           << "file://%secret";
    QTest::newRow("picture in a style") << "<p style=\"background-image: url(data:image/png;base64,%data)\">x</p>"
                                        << "data:image/png;base64,%data";
    // clang-format on
}

void tst_DialogueBox::namedResourcesAreRefused()
{
    QFETCH(QString, html);
    QFETCH(QString, asked);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const QString net = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
    // A magenta picture on the disk and in the text, which must not show.
    QTemporaryDir secretFolder;
    const QString secret = secretFolder.filePath(QStringLiteral("secret.png"));
    QImage magenta(64, 64, QImage::Format_RGB32);
    magenta.fill(Qt::magenta);
    QVERIFY(magenta.save(secret, "PNG"));
    QByteArray png;
    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::WriteOnly) && magenta.save(&buffer, "PNG"));
    auto fill = [&](QString text) {
        return text.replace(QLatin1String("%secret"), secret)
            .replace(QLatin1String("%net"), net)
            .replace(QLatin1String("%data"), QString::fromLatin1(png.toBase64()));
    };

    DialogueBox box(m_folder);
    box.setGeometry(100, 100, 390, 404);
    box.show();
    const QStringList read = box.FilesRead();
    const int windows = QApplication::topLevelWidgets().size();
    box.ShowDialogue(QStringLiteral("前") + fill(html));
    const QImage image = shot(box);

    // Asked for: the page's own top picture (its stylesheet names it; the box draws it) and what
    // the markup named, if anything; none of it given.
    QStringList expected{QStringLiteral("top.gif")};
    if (!asked.isEmpty())
        expected << fill(asked);
    QCOMPARE(box.RefusedResources(), expected);
    QCOMPARE(box.FilesRead(), read);
    QCOMPARE(pixelsOf(image, image.rect(), Qt::magenta), 0);
    QVERIFY(box.ShownText().startsWith(QStringLiteral("前")));
    QCOMPARE(QApplication::topLevelWidgets().size(), windows);
    QVERIFY(!server.waitForNewConnection(200));
}

void tst_DialogueBox::onlyWhatCanBeSeenIsLaidOut()
{
    // A megabyte of dialogue: the box fills down to its edge, laying out a little of it.
    QString script = QStringLiteral("#SAY\r\n");
    while (script.size() < 1000000)
        script += QStringLiteral("一段很长的对话文字 some words <去/@go>\\\r\n");
    auto box = boxFor(script);
    QVERIFY(box->ShownText().startsWith(QStringLiteral("一段很长的对话文字 some words 去\n一段")));
    QVERIFY(box->Document()->characterCount() < 100000);
    QVERIFY(box->Document()->documentLayout()->documentSize().height() > box->height());
    const QImage image = shot(*box);
    QVERIFY(pixelsDrawnIn(image, QRect(40, box->height() - 20, 306, 20), White) > 20);
    QVERIFY(pixelsDrawnIn(image, QRect(40, box->height() - 20, 306, 20), Yellow) > 20);

    // Lines much smaller than the page's, and text that is mostly markup, still fill the box.
    QTemporaryDir folder;
    for (const QString &name : PreviewPageFiles::names())
        QVERIFY(QFile::copy(m_folder + QLatin1Char('/') + name, folder.filePath(name)));
    QFile css(folder.filePath(QStringLiteral("c.c")));
    QVERIFY(css.open(QIODevice::WriteOnly | QIODevice::Truncate));
    css.write(".bg table { font-size: 3px; line-height: 3px; }\n");
    css.close();
    QString marked = QStringLiteral("#SAY\r\n");
    while (marked.size() < 1000000)
        marked += QStringLiteral("{FCOLOR/1}红{FCOLOR/2}绿{FCOLOR/12}{FCOLOR/12}\\\r\n");
    QString markup = QStringLiteral("#SAY\r\n");
    while (markup.size() < 1000000)
        markup += QStringLiteral("{FCOLOR/1}红{FCOLOR/12}_");
    for (const auto &[script, folderOf] : {std::pair{marked, folder.path()}, std::pair{markup, m_folder}}) {
        auto filled = boxFor(script, folderOf);
        QVERIFY(43 + filled->Document()->documentLayout()->documentSize().height() >= filled->height());
        QVERIFY(filled->Document()->characterCount() < 100000);
    }
}

void tst_DialogueBox::visibleDialogue_data()
{
    // clang-format off
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("visible");
    constexpr qsizetype Bound = 1000;
    const QString many = QStringLiteral("a<br>").repeated(10);
    QTest::newRow("fewer lines than fit") << many << 20 << many;
    QTest::newRow("before the break after the last line") << many << 3 << "a<br>a<br>a";
    QTest::newRow("breaks inside tags count") << "<font color=red>a<br>b</font><br>c" << 2 << "<font color=red>a<br>b</font>";
    const QString text = QString(2 * Bound, QLatin1Char('x'));
    QTest::newRow("one long line") << text << 40 << text.left(Bound);
    const QString tagged = QString(Bound - 3, QLatin1Char('x')) + "<font color=red>y</font>";
    QTest::newRow("cut before a tag") << tagged << 40 << tagged.left(Bound - 3);
    const QString entity = QString(Bound - 3, QLatin1Char('x')) + "&nbsp;" + text;
    QTest::newRow("cut before an entity") << entity << 40 << entity.left(Bound - 3);
    const QString pairs = QStringLiteral("x") + QString::fromUtf8("😀").repeated(Bound);
    QTest::newRow("not inside a surrogate pair") << pairs << 40 << pairs.left(Bound - 1);
    // clang-format on
}

void tst_DialogueBox::visibleDialogue()
{
    QFETCH(QString, html);
    QFETCH(int, lines);
    QFETCH(QString, visible);
    QCOMPARE(VisibleDialogue(html, lines, 1000), visible);
}

void tst_DialogueBox::onlyThePageFilesAreRead_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("read");
    for (const QString &name : PreviewPageFiles::names())
        QTest::newRow(qPrintable(name)) << name << true;
    QTest::newRow("another file") << "secret.txt" << false;
    QTest::newRow("another letter case") << "TOP.GIF" << false;
    QTest::newRow("a way out") << "../TEMP/c.c" << false;
    QTest::newRow("a path") << m_folder + "/c.c" << false;
    QTest::newRow("empty") << "" << false;
    // clang-format on
}

void tst_DialogueBox::onlyThePageFilesAreRead()
{
    QFETCH(QString, name);
    QFETCH(bool, read);
    QVERIFY(QFile::copy(m_folder + QStringLiteral("/c.c"), m_folder + QStringLiteral("/secret.txt"))
            || QFileInfo::exists(m_folder + QStringLiteral("/secret.txt")));
    PreviewPageFiles files(m_folder);
    QCOMPARE(!files.read(name).isEmpty(), read);
    QCOMPARE(files.filesRead(), read ? QStringList{name} : QStringList());
}

QTEST_MAIN(tst_DialogueBox)
#include "tst_dialoguebox.moc"
