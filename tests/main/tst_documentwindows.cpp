/** @file tst_documentwindows.cpp
 *  The document windows inside the main window, driven as a person would: where new windows open,
 *  cascade and tiles, Ctrl+W, minimised documents chosen again, the tab strip and status bar at
 *  the window's first size, Qt's own texts in Chinese, the two display sizes, the date stamp. */
#include "main/GeneralDateTime.h"
#include "MainWindowTest.h"
#include "MenuActions.h"
#include "startup/Module1.h"
#include "platform/ProgramFolder.h"
#include "platform/QtChineseTexts.h"
#include "editor/StyleFontMapper.h"
#include "editor/clsScintilla.h"
#include "main/frmDoc.h"
#include "main/frmMain.h"
#include "highlight/modHighlighter.h"

#include <Qsci/qsciscintillabase.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace {

using MenuActions::command;
using MenuActions::trigger;

// The sub-window that wraps a document is its parent widget; qobject_cast gives null if the
// document is not inside one.
QMdiSubWindow *subWindowOf(frmDoc *doc) { return qobject_cast<QMdiSubWindow *>(doc->parentWidget()); }

// Sub-windows are children of this viewport, so their geometry shares the same coordinates, with
// the top-left at 0,0.
QRect areaRect(frmMain &w) { return w.mdiArea()->viewport()->rect(); }

/// Answers the next modal box with the button named `press`, after noting every button's text.
void answerNextBox(QStringList *buttonTexts, QMessageBox::StandardButton press, int triesLeft = 3000)
{
    // Polls every 10 ms for a modal message box and gives up after triesLeft attempts, about 30 s
    // with the default. It must be armed before the call that opens the box, because that call
    // returns only once the box has closed. The timer still fires because the box runs its own
    // event loop.
    QTimer::singleShot(10, qApp, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            if (triesLeft > 0)
                answerNextBox(buttonTexts, press, triesLeft - 1);
            return;
        }
        for (QAbstractButton *button : box->buttons())
            *buttonTexts << button->text();
        box->button(press)->click();
    });
}

} // namespace

class TestDocumentWindows : public QObject
{
    Q_OBJECT

    MainWindowTest::Folders m_folders;

    /// The main window at its first size, loaded, with `documents` new documents.
    static std::unique_ptr<frmMain> mainWindowWith(int documents)
    {
        auto w = MainWindowTest::activeMainWindow();
        // QVERIFY returns from the function it sits in, so it is wrapped in a lambda returning
        // void; a failure is still recorded, but w is returned.
        [&] { QVERIFY(w->isActiveWindow()); }();
        for (int i = 0; i < documents; ++i)
            trigger(*w, CommandId::New);
        return w;
    }

private slots:
    void initTestCase()
    {
        // Runs once, before any test; it also fails the run when Qt's Chinese texts cannot be
        // installed, since later tests compare against them.
        m_folders.setUp();
        QVERIFY2(InstallQtChineseTexts(*qApp), "Qt's Chinese translations (qt6-translations-l10n) are missing");
    }

    void init()
    {
        // Runs before each test, so files and highlighter state left by one test do not leak into
        // the next.
        m_folders.startFresh();
        ResetHighlighters();
    }

    void newWindowsOpenWhollyInsideTheAreaOneStepApart()
    {
        // Enough windows for the places to run out and start again at the top-left.
        auto w = mainWindowWith(12);
        const QRect area = areaRect(*w);
        QPoint previous(-1, -1);
        bool wrapped = false;
        for (frmDoc *doc : w->Documents()) {
            const QRect g = subWindowOf(doc)->geometry();
            QVERIFY2(area.contains(g),
                     qPrintable(QStringLiteral("%1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())));
            // More than half the area in each direction counts as a usable size.
            QVERIFY(g.width() > area.width() / 2 && g.height() > area.height() / 2);
            if (previous.x() >= 0) {
                const QPoint step = g.topLeft() - previous;
                // A return to 0,0 marks the wrap; every other step must go down and right by the
                // same positive amount.
                if (g.topLeft() == QPoint(0, 0))
                    wrapped = true;
                else
                    QVERIFY(step.x() > 0 && step.x() == step.y());
            }
            previous = g.topLeft();
        }
        QVERIFY(wrapped);
    }

    void cascadeKeepsUsableSizesAndTilesFillTheArea_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("command");
        QTest::newRow("cascade") << QByteArray(CommandId::Cascade);
        QTest::newRow("tile horizontally") << QByteArray(CommandId::TileHorizontally);
        QTest::newRow("tile vertically") << QByteArray(CommandId::TileVertically);
        // clang-format on
    }

    void cascadeKeepsUsableSizesAndTilesFillTheArea()
    {
        QFETCH(QByteArray, command);
        // Setting document 0 maximised and document 1 active checks that each command undoes
        // maximising and keeps the chosen document in front.
        auto w = mainWindowWith(3);
        frmDoc *active = w->Documents().at(1);
        subWindowOf(w->Documents().at(0))->showMaximized();
        w->mdiArea()->setActiveSubWindow(subWindowOf(active));
        trigger(*w, command.constData());

        const QRect area = areaRect(*w);
        QList<QRect> places;
        for (frmDoc *doc : w->Documents()) {
            QVERIFY(!subWindowOf(doc)->isMaximized());
            places << subWindowOf(doc)->geometry();
            QVERIFY(area.contains(places.last()));
        }
        // Cascade must keep the active document on top and give each window its own place, with
        // none shrunk to half the area or less.
        if (command == CommandId::Cascade) {
            for (const QRect &g : places)
                QVERIFY(g.width() > area.width() / 2 && g.height() > area.height() / 2);
            QCOMPARE(w->ActiveForm(), active);
            // The active window is last, on top of the others, and no two share a place.
            QCOMPARE(w->mdiArea()->subWindowList(QMdiArea::StackingOrder).last(), subWindowOf(active));
            QVERIFY(places[0].topLeft() != places[1].topLeft() && places[1].topLeft() != places[2].topLeft()
                    && places[0].topLeft() != places[2].topLeft());
        } else {
            // Side by side without gaps or overlaps: the areas add up to the whole.
            int covered = 0;
            // Since each tile lies inside the area and no two overlap, tiles whose areas add up to
            // the area's size leave no gap. QRect treats tiles that only touch as not
            // intersecting.
            for (int i = 0; i < places.size(); ++i) {
                covered += places[i].width() * places[i].height();
                for (int j = i + 1; j < places.size(); ++j)
                    QVERIFY(!places[i].intersects(places[j]));
            }
            QCOMPARE(covered, area.width() * area.height());
        }
    }

    void ctrlWClosesTheActiveDocumentAndTheWindowMenuIsChinese()
    {
        auto w = mainWindowWith(2);
        QMdiSubWindow *sub = subWindowOf(w->ActiveForm());
        QStringList texts;
        for (QAction *action : sub->systemMenu()->actions()) {
            // Each entry of the sub-window's own menu must have no shortcut, so that none of them
            // claims keys such as Ctrl+W.
            QVERIFY2(action->shortcut().isEmpty(), qPrintable(action->text()));
            if (!action->isSeparator())
                texts << action->text();
        }
        // Chinese because initTestCase installed Qt's Chinese translations.
        QCOMPARE(texts,
                 QStringList({"恢复(&R)", "移动(&M)", "大小(&S)", "最小化(&N)", "最大化(&X)", "置顶(&T)", "关闭(&C)"}));

        // The key goes to the active document's editor, as a person typing would send it; one
        // document and its tab must remain.
        QTest::keyClick(w->ActiveForm()->sciMain->SCI, Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(w->Documents().size(), 1);
        QCOMPARE(w->TabStrip1()->count(), 1);
    }

    void aChosenMinimisedDocumentIsShown_data()
    {
        // clang-format off
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("minimised"); // which of the two documents is made an icon
        QTest::newRow("window list") << "window list" << 0;
        QTest::newRow("its tab") << "tab" << 0;
        // Document 1 is the last one opened, so its tab is already current and clicking it does
        // not change the tab bar's current index.
        QTest::newRow("its tab, already selected") << "tab" << 1;
        // clang-format on
    }

    void aChosenMinimisedDocumentIsShown()
    {
        QFETCH(QString, how);
        QFETCH(int, minimised);
        auto w = mainWindowWith(2);
        frmDoc *doc = w->Documents().at(minimised);
        subWindowOf(doc)->showMinimized();
        QVERIFY(subWindowOf(doc)->isMinimized());

        if (how == "window list") {
            QMenu *list = command(*w, CommandId::WindowList)->menu();
            // Emitting aboutToShow by hand fills the window list without opening it as a popup;
            // the entry is found by the document's caption.
            emit list->aboutToShow();
            for (QAction *entry : list->actions())
                if (entry->text() == doc->Caption())
                    entry->trigger();
        } else {
            // A click at the centre of the tab, as a person would click it.
            QTest::mouseClick(w->TabStrip1(), Qt::LeftButton, {}, w->TabStrip1()->tabRect(minimised).center());
        }
        QVERIFY(!subWindowOf(doc)->isMinimized());
        QVERIFY(subWindowOf(doc)->isVisible());
        QCOMPARE(w->ActiveForm(), doc);
    }

    void tabsAndStatusPanelsAreWholeAtTheFirstSize()
    {
        auto w = mainWindowWith(1);
        QTabBar *tabs = w->TabStrip1();
        // The tab strip lives in the toolbar with this object name, which must therefore stay the
        // same.
        auto *band = w->findChild<QToolBar *>(QStringLiteral("Toolbar1"));
        QVERIFY(band);
        // The tab and the strip fit inside the band that shows them.
        QVERIFY(tabs->height() >= tabs->sizeHint().height());
        QVERIFY(tabs->rect().contains(tabs->tabRect(0)));
        QVERIFY(band->rect().contains(tabs->geometry()));

        QStatusBar *stb = w->statusBar();
        // Long texts test that the panels widen to fit and do not push each other off the bar.
        w->stbPanel(1)->setText(QStringLiteral("当前行: 99999 列: 9999 总行数: 99999"));
        w->stbPanel(2)->setText(QStringLiteral("已编辑"));
        // Lets the layout catch up with the new texts before the geometry is read.
        QApplication::processEvents();
        int right = 0;
        // Panels 1 to 5 must be visible, lie inside the bar from left to right without
        // overlapping, and each be at least as wide as its text needs.
        for (int i = 1; i <= 5; ++i) {
            QLabel *panel = w->stbPanel(i);
            QVERIFY(panel->isVisible());
            QVERIFY2(stb->rect().contains(panel->geometry()), qPrintable(QString::number(i)));
            QVERIFY(panel->x() >= right);
            QVERIFY(panel->width() >= panel->sizeHint().width());
            right = panel->geometry().right();
        }
    }

    void aRealQuestionHasChineseButtons()
    {
        auto w = mainWindowWith(1);
        // Changing the text makes Close ask whether to save, which shows a real modal question.
        w->ActiveForm()->sciMain->Text(QStringLiteral("changed"));
        QStringList buttons;
        answerNextBox(&buttons, QMessageBox::Cancel);
        trigger(*w, CommandId::Close);
        // Both lists are sorted because the order of the buttons depends on the platform's button
        // layout.
        buttons.sort();
        QStringList expected({"是(&Y)", "否(&N)", "取消"});
        expected.sort();
        QCOMPARE(buttons, expected);
        // Cancel must keep the document open.
        QCOMPARE(w->Documents().size(), 1);
    }

    void theDisplaySizesDrawDifferently()
    {
        const QString chinese = StyleFontMapper::ChineseFamily();
        // The test is skipped rather than failed when the system has no font for Simplified
        // Chinese.
        if (chinese.isEmpty())
            QSKIP("no font with Simplified Chinese on this system (fonts-wqy-microhei)");
        auto w = mainWindowWith(1);
        clsScintilla *sci = w->ActiveForm()->sciMain;
        sci->Text(QStringLiteral("[@main]\r\n#SAY\r\nabc 你好\r\n"));
        sci->SendEditor(QsciScintillaBase::SCI_SETCARETPERIOD, 0); // a steady caret: pictures differ only by fonts
        // Reads the face name Scintilla draws a style with; the buffer is zero-filled so the text
        // is always terminated.
        const auto drawnFont = [sci](int style) {
            char face[128] = {};
            sci->SCI->SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT, style, face);
            return QString::fromUtf8(face);
        };

        // The look at start: every style in the system's Chinese font.
        QCOMPARE(drawnFont(0), chinese);
        const QImage small = sci->SCI->viewport()->grab().toImage();
        trigger(*w, CommandId::LargeChars);
        QCOMPARE(drawnFont(0), QStringLiteral("Courier New"));
        const QImage large = sci->SCI->viewport()->grab().toImage();
        // The large size must draw differently, and switching back must give exactly the first
        // picture.
        QVERIFY(small != large);
        trigger(*w, CommandId::SmallChars);
        QCOMPARE(drawnFont(0), chinese);
        QCOMPARE(sci->SCI->viewport()->grab().toImage(), small);
    }

    void theDateStampFollowsTheSystemsGeneralForm_data()
    {
        // clang-format off
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        // The C and Chinese locales put the year first, the United States puts the month first
        // with AM or PM, and German puts the day first with dots and a zero-padded hour.
        QTest::newRow("C") << "C" << "2026/12/13 1:38:26";
        QTest::newRow("Chinese") << "zh_CN" << "2026/12/13 1:38:26";
        QTest::newRow("Chinese, Taiwan") << "zh_TW" << "2026/12/13 1:38:26";
        QTest::newRow("English, United States") << "en_US" << "12/13/26 1:38:26 AM";
        QTest::newRow("German") << "de_DE" << "13.12.26 01:38:26";
        // clang-format on
    }

    void theDateStampFollowsTheSystemsGeneralForm()
    {
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        // GeneralDateTime formats the given moment in the given locale rather than the system's,
        // so each row is independent of the machine.
        QCOMPARE(GeneralDateTime(QLocale(locale), QDateTime(QDate(2026, 12, 13), QTime(1, 38, 26))), expected);
    }
};

// QTEST_MAIN creates the application and runs every private slot as a test, with init before each
// one.
QTEST_MAIN(TestDocumentWindows)
#include "tst_documentwindows.moc"
