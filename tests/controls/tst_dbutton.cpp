/** @file tst_dbutton.cpp
 *  The owner-drawn button on an offscreen widget: saved properties, picture sizes, layout, the
 *  border looks, the mouse and keyboard rules, hovering, links and sounds. */
#include "controls/DButton.h"
#include "controls/PropertyBag.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The keys WriteProperties writes when every property differs from its missing-key default, in the
// order it writes them; the round-trip test compares the bag's key list against this exact order.
const QStringList SavedKeys = {
    "Caption",       "PicturePosition", "Picture",     "PictureWidth", "PictureHeight", "PictureSize",
    "PictureHover",  "Enabled",         "Font",        "MouseIcon",    "MousePointer",  "ShowBorderOnFocus",
    "ShowFocusRect", "Raised",          "BorderEdged", "URL",          "XPStyle",       "XPColor_Pressed",
    "XPColor_Hover", "XPDefaultColors", "BackColor",   "ForeColor",    "SoundOver",     "SoundClick"};

// A solid pixmap of one colour, so a test can tell the picture on the canvas by reading a single
// pixel.
QPixmap filled(int w, int h, Qt::GlobalColor colour)
{
    QPixmap p(w, h);
    p.fill(colour);
    return p;
}

/// A button in a window of its own, shown, at a known place.
struct Host {
    QWidget window;
    DButton *button;
    explicit Host(const QString &caption = QStringLiteral("OK"))
    {
        // The window is larger than the button, so releases and cursor moves can land outside the
        // button but still inside the window.
        window.resize(300, 200);
        button = new DButton(&window, QStringLiteral("Command1"));
        button->setGeometry(50, 50, 100, 30);
        button->caption(caption);
        // Both sounds are emptied so clicks and hovers in these tests do not go looking for the
        // default sound files.
        button->SoundOver(QString());
        button->SoundClick(QString());
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
    }
    // Reads the button's own drawn canvas rather than a grab of the screen, so the offscreen
    // platform still gives real pixels.
    QRgb pixel(int x, int y) const { return button->Canvas().pixel(x, y); }
    QRgb role(QPalette::ColorRole r) const { return button->palette().color(QPalette::Active, r).rgb(); }
};

/// A pointer move as the window system delivers it (buttons up, mouse tracking on).
void moveTo(QWidget *w, const QPoint &at)
{
    // The real cursor is moved as well as the event sent, because the button also goes by the
    // cursor's position: the hover test later ends a hover by moving only the cursor.
    QCursor::setPos(w->mapToGlobal(at));
    QMouseEvent event(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Builds the key event by hand so a test can set the auto-repeat flag of each press and release.
void sendKey(QWidget *w, QEvent::Type type, int key, bool autoRepeat, const QString &text = QString())
{
    QKeyEvent event(type, key, Qt::NoModifier, text, autoRepeat);
    QApplication::sendEvent(w, &event);
}

} // namespace

class tst_DButton : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Test mode keeps the standard paths away from the user's real folders.
        QStandardPaths::setTestModeEnabled(true);
        // The sound library is built beside the program, not beside the tests.
        QCoreApplication::addLibraryPath(QStringLiteral(ZOR_PROGRAM_DIR));
    }

    // A fresh button and an empty bag disagree on four values. For example, PictureWidth is 16 on
    // a new button but 32 when the key is missing, PictureSize is 0 against 1, and Enabled is true
    // against false. So only those keys are written, while the caption (the name in both cases) is
    // left out.
    void newInstanceSavesOnlyWhatDiffersFromTheMissingKeyDefaults()
    {
        DButton button(nullptr, QStringLiteral("DButton7"));
        QCOMPARE(button.caption(), QStringLiteral("DButton7"));
        QCOMPARE(button.PicturePosition(), 1);
        QCOMPARE(button.PictureWidth(), 16);
        QCOMPARE(button.PictureSize(), 0);
        QVERIFY(button.Enabled() && button.RAISED() && button.ShowFocusRect() && button.XPDefaultColors());
        QCOMPARE(button.SoundOver(), QStringLiteral(".\\resources\\over.wav"));
        PropertyBag bag;
        button.WriteProperties(bag);
        QCOMPARE(bag.keys(), QStringList({"PictureWidth", "PictureHeight", "PictureSize", "Enabled"}));
    }

    // Every property is set away from its default so that all keys are written. A second button
    // then reads the bag and writes it again, and each value must survive unchanged.
    void everyPropertyRoundTripsInItsOrder()
    {
        DButton button(nullptr, QStringLiteral("DButton1"));
        QFont font(QStringLiteral("Serif"));
        font.setPointSize(17);
        font.setBold(true);
        font.setItalic(true);
        button.caption(QStringLiteral("保存"));
        button.PicturePosition(3);
        button.Picture(filled(8, 6, Qt::red));
        button.PictureSize(2);
        button.PictureWidth(40);
        button.PictureHeight(41);
        button.PictureHover(filled(5, 5, Qt::blue));
        button.Font(font);
        button.MouseIcon(filled(4, 4, Qt::green));
        button.MousePointer(99);
        button.ShowBorderOnFocus(false);
        button.ShowFocusRect(false);
        button.RAISED(false);
        button.BorderEdged(true);
        button.URL(QStringLiteral("mailto:a@b.c"));
        button.XPStyle(true);
        button.XPColor_Pressed(QColor(1, 2, 3));
        button.XPColor_Hover(QColor(4, 5, 6));
        button.XPDefaultColors(false);
        button.BackColor(QColor(7, 8, 9));
        button.ForeColor(QColor(10, 11, 12));
        button.SoundOver(QStringLiteral("a.wav"));
        button.SoundClick(QStringLiteral("b.wav"));
        PropertyBag bag;
        button.WriteProperties(bag);
        QCOMPARE(bag.keys(), SavedKeys);

        DButton copy(nullptr, QStringLiteral("DButton1"));
        copy.ReadProperties(bag);
        PropertyBag again;
        copy.WriteProperties(again);
        // PropertyBag::sameValue compares the stored values, so pixmaps, fonts and colours count
        // as equal by content.
        for (const QString &key : SavedKeys)
            QVERIFY2(PropertyBag::sameValue(bag.ReadProperty(key, {}), again.ReadProperty(key, {})), qPrintable(key));
        QCOMPARE(copy.Font().family(), QStringLiteral("Serif"));
        QVERIFY(copy.Enabled());
        QCOMPARE(copy.PictureWidth(), 40); // read as saved, not recomputed from PictureSize
    }

    void missingKeysGiveTheirDefaults()
    {
        DButton button(nullptr, QStringLiteral("DButton3"));
        button.caption(QStringLiteral("x"));
        // An empty bag resets every property, so the caption set just before goes back to the
        // button's name instead of staying "x".
        button.ReadProperties(PropertyBag());
        QCOMPARE(button.caption(), QStringLiteral("DButton3"));
        QCOMPARE(button.PictureWidth(), 32);
        QCOMPARE(button.PictureHeight(), 32);
        QCOMPARE(button.PictureSize(), 1);
        QVERIFY(!button.Enabled());
        QVERIFY(button.ShowBorderOnFocus());
        QCOMPARE(button.SoundClick(), QStringLiteral(".\\resources\\click.wav"));
    }

    void pictureSize_data()
    {
        // clang-format off
        QTest::addColumn<int>("pictureSize");
        QTest::addColumn<bool>("withPicture");
        QTest::addColumn<QSize>("size");
        // PictureSize 0 gives 16 × 16, 1 gives 32 × 32, and 2 takes the picture's own 20 × 24;
        // with 2 and no picture, the size stays 32 × 32.
        QTest::newRow("16") << 0 << true << QSize(16, 16);
        QTest::newRow("32") << 1 << true << QSize(32, 32);
        QTest::newRow("own size") << 2 << true << QSize(20, 24);
        QTest::newRow("own size without a picture") << 2 << false << QSize(32, 32);
        // clang-format on
    }

    // The picture is set before the size, so that size 2 has a picture to measure.
    void pictureSize()
    {
        QFETCH(int, pictureSize);
        QFETCH(bool, withPicture);
        QFETCH(QSize, size);
        DButton button;
        if (withPicture)
            button.Picture(filled(20, 24, Qt::red));
        button.PictureSize(pictureSize);
        QCOMPARE(QSize(button.PictureWidth(), button.PictureHeight()), size);
        // With its own size, a new picture brings its size along.
        if (pictureSize == 2) {
            button.Picture(filled(9, 7, Qt::red));
            QCOMPARE(QSize(button.PictureWidth(), button.PictureHeight()), QSize(9, 7));
        }
    }

    void pictureLayout_data()
    {
        // clang-format off
        QTest::addColumn<int>("position");
        QTest::newRow("above") << 0;
        QTest::newRow("left") << 1;
        QTest::newRow("right") << 2;
        QTest::newRow("below") << 3;
        // clang-format on
    }

    // The 120 × 80 button leaves 112 pixels between 4-pixel margins, and picture and caption are
    // kept 4 pixels apart. With the picture on the left, the pair is centred: for a caption 30
    // wide, the picture starts at 4 + (112 − (30 + 4 + 16)) / 2 = 35.
    void pictureLayout()
    {
        QFETCH(int, position);
        Host host;
        DButton *b = host.button;
        b->resize(120, 80);
        b->Picture(filled(16, 16, Qt::red));
        b->PicturePosition(position);
        const QRect pic = b->PictureRect();
        const QRect cap = b->CaptionRect();
        QCOMPARE(pic.size(), QSize(16, 16));
        switch (position) {
        case 0: QCOMPARE(cap.top(), pic.top() + 16 + 4); break;
        case 1:
            QCOMPARE(cap.left(), pic.left() + 16 + 4);
            QCOMPARE(pic.left(), 4 + (112 - (cap.width() + 4 + 16)) / 2);
            break;
        case 2: QCOMPARE(pic.left(), cap.left() + cap.width() + 4); break;
        case 3: QCOMPARE(pic.top(), cap.top() + cap.height() + 4); break;
        }
        // The picture is drawn where the layout put it.
        QCOMPARE(host.pixel(pic.left() + 8, pic.top() + 8), qRgb(255, 0, 0));
        // Any other value leaves the picture where it was.
        b->PicturePosition(7);
        // Only positions 0 to 3 move the picture, so 7 must leave the rectangle as it was.
        QCOMPARE(b->PictureRect(), pic);
    }

    // Six words cannot fit on one line in 52 pixels (60 minus the two 4-pixel margins), so the
    // caption must take at least two lines and stay inside that width.
    void longCaptionWrapsAtWords()
    {
        Host host(QStringLiteral("one two three four five six"));
        host.button->resize(60, 80);
        const int line = host.button->fontMetrics().height();
        QVERIFY(host.button->CaptionRect().height() >= 2 * line);
        QVERIFY(host.button->CaptionRect().width() <= 52);
    }

    void borderLooks_data()
    {
        // clang-format off
        QTest::addColumn<bool>("raised");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<bool>("hover");
        // A palette role is stored as an int so that one column can also hold −1 for the button's
        // back colour.
        QTest::addColumn<int>("topLeft");     // palette roles of the pixels (0, 0), (W-1, H-1), (1, 1);
        QTest::addColumn<int>("bottomRight"); // -1 for the background colour
        QTest::addColumn<int>("inner");
        QTest::newRow("raised") << true << false << false << int(QPalette::Light) << int(QPalette::Dark) << -1;
        QTest::newRow("flat") << false << false << false << -1 << -1 << -1;
        // A flat button shows no border of its own, but under the pointer it draws the raised
        // border.
        QTest::newRow("flat under the pointer") << false << false << true << int(QPalette::Light)
                                                << int(QPalette::Dark) << -1;
        // Pressed swaps the edges: shadow at the top left, light at the bottom right, and a dark
        // inner line at (1, 1).
        QTest::newRow("pressed") << true << true << false << int(QPalette::Shadow) << int(QPalette::Light)
                                 << int(QPalette::Dark);
        // clang-format on
    }

    void borderLooks()
    {
        QFETCH(bool, raised);
        QFETCH(bool, pressed);
        QFETCH(bool, hover);
        QFETCH(int, topLeft);
        QFETCH(int, bottomRight);
        QFETCH(int, inner);
        Host host;
        DButton *b = host.button;
        // Focus is cleared so that no focus drawing changes the pixels being checked.
        b->clearFocus();
        b->RAISED(raised);
        if (hover)
            moveTo(b, QPoint(10, 10));
        if (pressed)
            QTest::mousePress(b, Qt::LeftButton, {}, QPoint(10, 10));
        // The canvas is redrawn at once, so the pixels reflect the new state before they are read.
        b->Refresh();
        auto expect = [&](int r) { return r < 0 ? b->BackColor().rgb() : host.role(QPalette::ColorRole(r)); };
        QCOMPARE(host.pixel(0, 0), expect(topLeft));
        QCOMPARE(host.pixel(b->width() - 1, b->height() - 1), expect(bottomRight));
        QCOMPARE(host.pixel(1, 1), expect(inner));
    }

    void mouseRules_data()
    {
        // clang-format off
        QTest::addColumn<int>("button");
        QTest::addColumn<QPoint>("releaseAt");
        QTest::addColumn<bool>("drawnPressed");
        QTest::addColumn<int>("clicks");
        // Left and middle buttons draw the button pressed and click only when released over it.
        // The right button neither draws it pressed nor clicks, yet MouseDown and MouseUp still
        // fire for every row.
        QTest::newRow("left inside") << int(Qt::LeftButton) << QPoint(10, 10) << true << 1;
        QTest::newRow("left released outside") << int(Qt::LeftButton) << QPoint(500, 10) << true << 0;
        QTest::newRow("right") << int(Qt::RightButton) << QPoint(10, 10) << false << 0;
        QTest::newRow("middle") << int(Qt::MiddleButton) << QPoint(10, 10) << true << 1;
        // clang-format on
    }

    void mouseRules()
    {
        QFETCH(int, button);
        QFETCH(QPoint, releaseAt);
        QFETCH(bool, drawnPressed);
        QFETCH(int, clicks);
        Host host;
        QSignalSpy click(host.button, &DButton::Click);
        QSignalSpy down(host.button, &DButton::MouseDown);
        QSignalSpy up(host.button, &DButton::MouseUp);
        QTest::mousePress(host.button, Qt::MouseButton(button), {}, QPoint(10, 10));
        QCOMPARE(host.button->IsPressed(), drawnPressed);
        QCOMPARE(down.size(), 1);
        QTest::mouseRelease(host.button, Qt::MouseButton(button), {}, releaseAt);
        QVERIFY(!host.button->IsPressed());
        QCOMPARE(up.size(), 1);
        QCOMPARE(click.size(), clicks);
    }

    // A double click gives one press-release pair plus a double-click event that presses again. So
    // the final release clicks a second time, for two clicks in all.
    void doubleClickClicksTwice()
    {
        Host host;
        QSignalSpy click(host.button, &DButton::Click);
        // What a double click delivers: press, release, double click, release.
        QTest::mouseClick(host.button, Qt::LeftButton, {}, QPoint(10, 10));
        QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(10, 10), host.button->mapToGlobal(QPointF(10, 10)),
                           Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(host.button, &second);
        QVERIFY(host.button->IsPressed());
        QTest::mouseRelease(host.button, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(click.size(), 2);
    }

    void keyboardRules()
    {
        Host host;
        DButton *b = host.button;
        b->setFocus();
        QSignalSpy click(b, &DButton::Click);
        // KeyDown and KeyUp pass their codes by reference, so the lambdas take qint16 references
        // to match the signals.
        QList<qint16> keyDown, keyUp;
        connect(b, &DButton::KeyDown, this, [&keyDown](qint16 &code, qint16 &) { keyDown << code; });
        connect(b, &DButton::KeyUp, this, [&keyUp](qint16 &code, qint16 &) { keyUp << code; });

        // Space held: one click at the first key-down, however long it repeats.
        sendKey(b, QEvent::KeyPress, Qt::Key_Space, false, " ");
        QVERIFY(b->IsPressed());
        // Each round sends an auto-repeated release followed by an auto-repeated press, as a held
        // key delivers them. So KeyDown fires 4 times (the first press plus 3 repeats), while
        // KeyUp and Click do not fire again.
        for (int i = 0; i < 3; ++i) {
            sendKey(b, QEvent::KeyRelease, Qt::Key_Space, true, " ");
            sendKey(b, QEvent::KeyPress, Qt::Key_Space, true, " ");
        }
        QCOMPARE(click.size(), 1);
        QCOMPARE(keyDown.size(), 4);
        QCOMPARE(keyDown.at(0), qint16(32));
        QVERIFY(keyUp.isEmpty());
        // Only the final, non-repeated release reaches KeyUp, with code 32, and it lets go of the
        // button without another click.
        sendKey(b, QEvent::KeyRelease, Qt::Key_Space, false, " ");
        QVERIFY(!b->IsPressed());
        QCOMPARE(click.size(), 1);
        QCOMPARE(keyUp, QList<qint16>{32});

        // Enter clicks without drawing the button pressed; other keys do not click.
        QTest::keyClick(b, Qt::Key_Return);
        QCOMPARE(click.size(), 2);
        QTest::keyClick(b, Qt::Key_A);
        QCOMPARE(click.size(), 2);

        // Losing the focus lets go of a pressed button.
        sendKey(b, QEvent::KeyPress, Qt::Key_Space, false, " ");
        QVERIFY(b->IsPressed());
        // Losing focus must both release the pressed state and clear the button's own focus flag.
        b->clearFocus();
        QVERIFY(!b->IsPressed() && !b->IsFocused());
    }

    void aRepeatSharingTheClicksTimeStampIsARepeat()
    {
        // The click closes the window at once; the held key's first repeat may carry the same time
        // stamp (in milliseconds) as the press that clicked, and still must not type elsewhere.
        Host host;
        host.button->setFocus();
        QLineEdit elsewhere;
        // Every event carries the same time stamp, 5000, so the repeats cannot be told apart from
        // the clicking press by time alone.
        auto send = [](QWidget *to, QEvent::Type type, bool autoRepeat) {
            QKeyEvent event(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), autoRepeat);
            event.setTimestamp(5000);
            QApplication::sendEvent(to, &event);
        };
        send(host.button, QEvent::KeyPress, false);
        // The repeats go straight to another widget, and the line edit must still receive no space
        // from them.
        send(&elsewhere, QEvent::KeyPress, true);
        send(&elsewhere, QEvent::KeyPress, true);
        QCOMPARE(elsewhere.text(), QString());
        // The closing release ends the press, so the held key does not outlast the test.
        send(host.button, QEvent::KeyRelease, false);
    }

    void accessKeysOfTheHost()
    {
        Host host;
        // Cancel makes the button answer Escape (access key 27); access key 65 is not its key, so
        // that call must not click.
        host.button->Cancel(true);
        QSignalSpy click(host.button, &DButton::Click);
        host.button->AccessKeyPress(65);
        QCOMPARE(click.size(), 0);
        host.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&host.window));
        QTest::keyClick(&host.window, Qt::Key_Escape);
        QCOMPARE(click.size(), 1);
        // A disabled button ignores even its own access key, so the click count stays at 1.
        host.button->Enabled(false);
        host.button->AccessKeyPress(27);
        QCOMPARE(click.size(), 1);
    }

    void xpColoursFollowPressAndHover()
    {
        Host host;
        DButton *b = host.button;
        b->XPStyle(true);
        b->setFocus();
        // Pressed from the keyboard before any hover: the components are still 0.
        sendKey(b, QEvent::KeyPress, Qt::Key_Space, false, " ");
        // Before any hover, the colour components are still 0, so a keyboard press lightens them
        // by 160 to give 160, 160, 160.
        QCOMPARE(host.pixel(3, 3), qRgb(160, 160, 160));
        sendKey(b, QEvent::KeyRelease, Qt::Key_Space, false, " ");

        // Hovering splits the highlight colour and lightens it by 100 (at most 255).
        moveTo(b, QPoint(10, 10));
        QVERIFY(b->IsHovering());
        const QColor h = b->palette().color(QPalette::Active, QPalette::Highlight);
        QCOMPARE(b->ComponentR(), double(h.red()));
        QCOMPARE(b->ComponentB(), double(h.blue()));
        QCOMPARE(host.pixel(3, 3), qRgb(qMin(h.red() + 100, 255), qMin(h.green() + 100, 255), qMin(h.blue() + 100, 255)));
        // Then a press lightens the same components by 160.
        QTest::mousePress(b, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(host.pixel(3, 3), qRgb(qMin(h.red() + 160, 255), qMin(h.green() + 160, 255), qMin(h.blue() + 160, 255)));
        QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(10, 10));

        // With XPDefaultColors off, the hover colour is drawn exactly as given instead of being
        // taken from the highlight.
        b->XPDefaultColors(false);
        b->XPColor_Hover(QColor(1, 2, 3));
        b->Refresh();
        QCOMPARE(host.pixel(3, 3), qRgb(1, 2, 3));
    }

    void hoverEndsWhenThePointerLeaves()
    {
        Host host;
        DButton *b = host.button;
        QSignalSpy in(b, &DButton::MouseIn);
        QSignalSpy out(b, &DButton::MouseOut);
        b->Picture(filled(16, 16, Qt::red));
        b->PictureHover(filled(16, 16, Qt::blue));
        // The second move, still inside the button, must not fire MouseIn again; while hovering,
        // the picture shows the hover picture.
        moveTo(b, QPoint(10, 10));
        moveTo(b, QPoint(12, 10));
        QCOMPARE(in.size(), 1);
        QCOMPARE(b->Picture().toImage().pixelColor(0, 0), QColor(Qt::blue));
        QTest::mousePress(b, Qt::LeftButton, {}, QPoint(10, 10));

        // Only the cursor moves, with no event sent, so QTRY_COMPARE waits until the button
        // notices the pointer has left.
        QCursor::setPos(host.window.mapToGlobal(QPoint(5, 5)));
        QTRY_COMPARE(out.size(), 1);
        QVERIFY(!b->IsHovering());
        QCOMPARE(b->Picture().toImage().pixelColor(0, 0), QColor(Qt::red));
        // Outside it is drawn released but stays pressed for its return.
        QVERIFY(b->IsPressed());
        // After leaving, the button is drawn released (light top-left corner), but IsPressed stays
        // true so that a return can finish the click.
        QCOMPARE(host.pixel(0, 0), host.role(QPalette::Light));
    }

    void goToUrl_data()
    {
        // clang-format off
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("shell");
        QTest::addColumn<QString>("navigated");
        QTest::newRow("empty") << "" << "" << "";
        // A mailto URL goes to the shell hook, any other non-empty URL goes to the navigation
        // hook, and an empty URL goes to neither.
        QTest::newRow("mail") << "mailto:someone@example.org" << "mailto:someone@example.org" << "";
        QTest::newRow("page") << "https://example.org/a" << "" << "https://example.org/a";
        // clang-format on
    }

    void goToUrl()
    {
        QFETCH(QString, url);
        QFETCH(QString, shell);
        QFETCH(QString, navigated);
        Host host;
        QString shelled, opened;
        // Both hooks are replaced so that the click only records where the URL would go.
        host.button->shellOpen = [&](const QUrl &u) { shelled = u.toString(); };
        host.button->hyperlinkNavigate = [&](const QUrl &u) { opened = u.toString(); };
        host.button->URL(url);
        QTest::mouseClick(host.button, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(shelled, shell);
        QCOMPARE(opened, navigated);
    }

    void soundsPlayOnlyExistingFiles()
    {
        QTemporaryDir dir;
        Host host;
        DButton *b = host.button;
        // A sound file that does not exist is skipped, so no sound is recorded as played.
        b->SoundClick(dir.filePath("missing.wav"));
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(b->LastSoundPlayed(), QString());

        // A short silent sound, written here.
        QByteArray wav("RIFF");
        const QByteArray samples(800, '\x80');
        auto le32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); };
        auto le16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char *>(&v), 2); };
        // The RIFF size is 36 header bytes plus the data. The format chunk is 16 bytes: PCM, one
        // channel, 8000 samples per second, 8000 bytes per second, 1-byte blocks and 8 bits. The
        // 800 samples of 0x80 are silence at 8-bit midpoint, a tenth of a second.
        wav += le32(36 + samples.size()) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(8000) + le32(8000) + le16(1)
            + le16(8) + "data" + le32(samples.size()) + samples;
        QFile file(dir.filePath("click.wav"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(wav) == wav.size());
        file.close();
        b->SoundClick(dir.filePath("click.wav"));
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(b->LastSoundPlayed(), dir.filePath("click.wav"));
    }

    void tooSmallIsMadeTenPixels()
    {
        Host host;
        host.button->resize(4, 3);
        // Sizes below 10 pixels grow to 10 × 10, and the focus rectangle is then inset 2 pixels
        // from every edge.
        QCOMPARE(host.button->size(), QSize(10, 10));
        QCOMPARE(host.button->FocusRect(), QRect(QPoint(2, 2), QPoint(8, 8)));
    }
};

// QTEST_MAIN makes a QApplication, so the widgets and the application-wide key handling exist
// while the tests run.
QTEST_MAIN(tst_DButton)
#include "tst_dbutton.moc"
