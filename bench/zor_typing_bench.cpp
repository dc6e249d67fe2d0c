/** @file zor_typing_bench.cpp
 *  Key-to-paint times in a large script opened in the real main window: Ctrl+End, Page Up, a wheel
 *  step and typed characters, at the top of the document and at its end. Prints the medians and
 *  their ratios to the targets (under 30 ms each; the end within 1.5x of the top). Then the label
 *  outline: how long its first list takes, and typing with it open against typing with it closed. */
#include "BenchHelpers.h"
#include "editor/DocumentColouring.h"
#include "navigate/LabelOutline.h"
#include "navigate/LabelOutlinePane.h"
#include "startup/Module1.h"
#include "platform/ProgramFolder.h"
#include "ScriptFileGenerator.h"
#include "main/ScriptNavigation.h"
#include "main/SidePanel.h"
#include "editor/clsScintilla.h"
#include "main/frmDoc.h"
#include "main/frmMain.h"

#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBox>
#include <QTreeView>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using Sc = QsciScintillaBase;

namespace {

constexpr int Samples = 15;
constexpr double TargetMs = 30;
constexpr double TargetEndToTop = 1.5;
constexpr double TargetFirstListSecs = 1.0;
constexpr double TargetOutlineOpenToClosed = 1.2;

/// Counts the paints of the editor's text area.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "zor_typing_bench: %s\n", what);
    std::exit(2);
}

class Bench
{
public:
    Bench(QsciScintillaBase *sci) : m_sci(sci) { sci->viewport()->installEventFilter(&m_counter); }

    /// Milliseconds from handing the input to the editor until its text area has been painted, in a
    /// settled editor.
    double keyToPaint(const std::function<void()> &input)
    {
        settle();
        return keyToPaintNow(input);
    }

    /// The same without waiting for earlier work to finish.
    double keyToPaintNow(const std::function<void()> &input)
    {
        const int before = m_counter.paints;
        QElapsedTimer t;
        t.start();
        input();
        while (m_counter.paints == before) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (t.elapsed() > 20000)
                fail("no paint within 20 s of an input");
        }
        return double(t.nsecsElapsed()) / 1e6;
    }

    struct Pair {
        double top, end;
    };

    /// Medians of samples taken in turns at the top and at the end, so that other work on the
    /// machine weighs on both alike.
    Pair medians(int samples, const std::function<void()> &toTop, const std::function<void()> &atTop,
                 const std::function<void()> &toEnd, const std::function<void()> &atEnd)
    {
        std::vector<double> top, end;
        for (int i = 0; i < samples; ++i) {
            toEnd();
            end.push_back(keyToPaint(atEnd));
            toTop();
            top.push_back(keyToPaint(atTop));
        }
        std::sort(top.begin(), top.end());
        std::sort(end.begin(), end.end());
        return {top[top.size() / 2], end[end.size() / 2]};
    }

    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(m_sci, Qt::Key(key), modifiers);
    }

    void wheel(int steps)
    {
        QWidget *vp = m_sci->viewport();
        const QPointF at(vp->width() / 2.0, vp->height() / 2.0);
        QWheelEvent ev(at, vp->mapToGlobal(at), QPoint(), QPoint(0, -120 * steps), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QApplication::sendEvent(vp, &ev);
    }

    /// Lets posted work finish, the colouring of the whole document included, so one measurement
    /// does not pay for another.
    void settle()
    {
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        while (DocumentColouring::of(m_sci)->colouredInOrderUpTo() < m_sci->SendScintilla(Sc::SCI_GETLENGTH));
        m_sci->viewport()->repaint();
    }

private:
    QsciScintillaBase *m_sci;
    PaintCounter m_counter;
};

} // namespace

int main(int argc, char *argv[])
{
    BenchHelpers::headlessUnlessSet();
    // A runtime folder of its own, so no instance running elsewhere takes the script over.
    QTemporaryDir home;
    BenchHelpers::isolateHome(home.path());
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);

    const QStringList args = app.arguments();
    const double sizeMb = BenchHelpers::option(args, QStringLiteral("--size"), QStringLiteral("100")).toDouble();
    QString path = BenchHelpers::option(args, QStringLiteral("--file"), QString());
    QTemporaryDir work;
    if (path.isEmpty()) {
        path = QDir(work.path()).filePath(QStringLiteral("npc_script.txt"));
        ScriptFileGenerator generator;
        if (sizeMb <= 0 || !generator.write(path, qint64(sizeMb * 1e6)))
            fail("cannot write the generated script");
    }
    SetProgramFolder(work.path());
    DeployCarriedFiles(CarriedFiles(), work.path());

    frmMain window;
    window.resize(1024, 768);
    window.show();
    QElapsedTimer opening;
    opening.start();
    window.Load(path);
    frmDoc *doc = window.ActiveForm();
    if (!doc)
        fail("the script did not open");
    QsciScintillaBase *sci = doc->sciMain->SCI;
    Bench bench(sci);
    QCoreApplication::processEvents();
    const double openSecs = double(opening.nsecsElapsed()) / 1e9;

    std::printf("ZorEditor key-to-paint in %s (%.1f MB, %ld lines), median of %d, platform %s\n", qPrintable(path),
                double(QFileInfo(path).size()) / 1e6, doc->sciMain->GetLineCount(), Samples,
                qPrintable(QGuiApplication::platformName()));
    std::printf("  opened and answering in %.2f s\n", openSecs);

    // Before the idle colouring has finished: what a person pressing Ctrl+End at once waits for.
    QElapsedTimer colouring;
    colouring.start();
    const double firstEnd = bench.keyToPaintNow([&] { bench.key(Qt::Key_End, Qt::ControlModifier); });
    bench.key(Qt::Key_Home, Qt::ControlModifier);
    bench.settle();
    std::printf("  first Ctrl+End right after opening: %.1f ms; whole document coloured %.2f s after opening\n",
                firstEnd, double(colouring.nsecsElapsed()) / 1e9);

    struct Row {
        const char *name;
        Bench::Pair ms;
    };
    std::vector<Row> rows;
    const auto toTop = [&] { bench.key(Qt::Key_Home, Qt::ControlModifier); };
    const auto toEnd = [&] { bench.key(Qt::Key_End, Qt::ControlModifier); };
    const auto nearTop = [&] {
        toTop();
        for (int i = 0; i < 3; ++i)
            bench.key(Qt::Key_PageDown);
    };
    const auto typeA = [&] { bench.key(Qt::Key_A); };
    rows.push_back({"Ctrl+Home / Ctrl+End (from the other end)",
                    bench.medians(
                        Samples, toEnd, [&] { bench.key(Qt::Key_Home, Qt::ControlModifier); }, toTop,
                        [&] { bench.key(Qt::Key_End, Qt::ControlModifier); })});
    rows.push_back({"Page Up",
                    bench.medians(
                        Samples, nearTop, [&] { bench.key(Qt::Key_PageUp); }, toEnd, [&] { bench.key(Qt::Key_PageUp); })});
    rows.push_back({"wheel, one step down / up",
                    bench.medians(
                        Samples, toTop, [&] { bench.wheel(1); }, toEnd, [&] { bench.wheel(-1); })});
    // Characters typed one after another at one place, each in a settled editor. A change near the
    // top has the whole document coloured again in idle time before the next sample.
    const auto typing = [&](const std::function<void()> &to, int samples, bool settled) {
        to();
        std::vector<double> ms;
        for (int i = 0; i < samples; ++i)
            ms.push_back(settled ? bench.keyToPaint(typeA) : bench.keyToPaintNow(typeA));
        std::sort(ms.begin(), ms.end());
        return ms[ms.size() / 2];
    };
    const double typedAtEnd = typing(toEnd, Samples, true);
    const double typedAtTop = typing(toTop, 5, true);
    rows.push_back({"typing, each further character", {typedAtTop, typedAtEnd}});
    const double typedAtTopBusy = typing(toTop, Samples, false);

    std::printf("\n  %-46s %9s %9s %8s\n", "action", "top ms", "end ms", "end/top");
    bool met = true;
    for (const Row &r : rows) {
        const double ratio = r.ms.end / r.ms.top;
        const bool ok = r.ms.top < TargetMs && r.ms.end < TargetMs && ratio <= TargetEndToTop;
        met = met && ok;
        std::printf("  %-46s %9.1f %9.1f %8.2f  %s\n", r.name, r.ms.top, r.ms.end, ratio, ok ? "PASS" : "MISS");
    }

    // For information: the first character typed at the other end moves the component's gap, a
    // copy of the whole text and its colours.
    bench.settle();
    const double firstAtEnd = bench.keyToPaint([&] {
        toEnd();
        typeA();
    });
    std::printf(
        "\n  typing at the top while the document is coloured again in idle time: %.1f ms\n"
        "  first character typed at the end after typing at the top (moves the gap): %.1f ms\n",
        typedAtTopBusy, firstAtEnd);
    std::printf("\n  targets: each under %.0f ms, end within %.1fx of top: %s\n", TargetMs, TargetEndToTop,
                met ? "PASS" : "MISS");

    // The label outline, the side panel's label page. It reads the document in slices between
    // events, and again each time typing pauses.
    LabelOutlinePane *outlinePane = window.Navigation()->outlinePane();
    auto *panes = window.Picture1()->findChild<QToolBox *>();
    if (!panes)
        fail("no side panel");
    const auto waitForList = [&] {
        QElapsedTimer t;
        t.start();
        while (!outlinePane->outline()->isCurrent() || outlinePane->list()->model()->rowCount() == 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (t.elapsed() > 60000)
                fail("the label list did not fill within 60 s");
        }
        return double(t.nsecsElapsed()) / 1e9;
    };
    toEnd();
    bench.settle();
    const int panesBefore = panes->currentIndex();
    QElapsedTimer listing;
    listing.start();
    panes->setCurrentWidget(outlinePane);
    waitForList();
    const double firstList = double(listing.nsecsElapsed()) / 1e9;
    const qsizetype labelCount = outlinePane->outline()->sections().size();

    // The longest the message loop is held while the labels are read again after a pause, that is
    // the longest a key pressed then waits before it is handled.
    const auto longestHold = [&] {
        typeA();
        BenchHelpers::HoldProbe probe;
        probe.start();
        // Past the pause, then until the list is current again.
        while (probe.elapsedNs() < (LabelOutline::PauseMs + 50) * 1000000LL || !outlinePane->outline()->isCurrent())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        const qint64 now = probe.stop();
        return std::make_pair(double(now) / 1e9 - LabelOutline::PauseMs / 1e3, double(probe.longestNs()) / 1e6);
    };
    const auto [reread, hold] = longestHold();

    // Typing as a person does, with pauses long enough for the outline to start reading again:
    // each character arrives while a read is under way (pane open) or while nothing runs (closed).
    const auto pausedTyping = [&] {
        toEnd();
        bench.settle();
        std::vector<double> ms;
        for (int i = 0; i < Samples; ++i) {
            QTest::qWait(LabelOutline::PauseMs + 50 + 100 * (i % 3));
            ms.push_back(bench.keyToPaintNow(typeA));
        }
        std::sort(ms.begin(), ms.end());
        return ms[ms.size() / 2];
    };
    const double typedOpen = pausedTyping();
    panes->setCurrentIndex(panesBefore);
    const double typedClosed = pausedTyping();
    const double outlineRatio = typedOpen / typedClosed;
    const bool firstListOk = firstList <= TargetFirstListSecs;
    const bool outlineOk = outlineRatio <= TargetOutlineOpenToClosed;

    std::printf("\n  label outline (%lld labels)\n", static_cast<long long>(labelCount));
    std::printf("  %-62s %8.2f s  %s\n", "first list after the label page is opened", firstList,
                firstListOk ? "PASS" : "MISS");
    std::printf("  %-62s %8.2f s\n", "reading again after a typing pause, start to list", reread);
    std::printf("  %-62s %8.1f ms\n", "longest the message loop is held meanwhile", hold);
    std::printf("  %-62s %8.1f ms\n", "character typed at the end after a pause, label page open", typedOpen);
    std::printf("  %-62s %8.1f ms\n", "the same with the label page closed", typedClosed);
    std::printf("  %-62s %8.2f    %s\n", "open / closed", outlineRatio, outlineOk ? "PASS" : "MISS");
    std::printf("\n  targets: first list within %.1f s, open within %.1fx of closed: %s\n", TargetFirstListSecs,
                TargetOutlineOpenToClosed, firstListOk && outlineOk ? "PASS" : "MISS");
    doc->sciMain->SetSavePoint(); // the window closes without asking
    return 0;
}
