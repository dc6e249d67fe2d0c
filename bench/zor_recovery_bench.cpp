/** @file zor_recovery_bench.cpp
 *  The recovery copy of a large modified document (100 MB by default) in the real main window:
 *  the longest time the window is held while the copy is taken (target at most 50 ms), measured by
 *  a 1 ms heartbeat timer and by the copier's own slices, and the total time until the copy is on
 *  disk, against writing the same bytes with write + fdatasync and against taking the whole text
 *  in one go through the component's character pointer. */
#include "BenchHelpers.h"
#include "main/DocumentRecovery.h"
#include "startup/Module1.h"
#include "platform/ProgramFolder.h"
#include "ScriptFileGenerator.h"
#include "editor/TextSnapshot.h"
#include "editor/clsScintilla.h"
#include "main/frmDoc.h"
#include "main/frmMain.h"

#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

using Sc = QsciScintillaBase;

namespace {

constexpr double TargetHoldMs = 50;

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "zor_recovery_bench: %s\n", what);
    std::exit(1);
}

/// The longest gap between the firings of a 1 ms timer: how long the window did not answer.
class Heartbeat : public QObject
{
public:
    Heartbeat()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 gap = m_since.nsecsElapsed();
            m_longestNs = qMax(m_longestNs, gap);
            m_gaps.push_back(double(gap) / 1e6);
            m_since.restart();
        });
    }
    void start()
    {
        m_longestNs = 0;
        m_gaps.clear();
        m_since.start();
        m_timer.start();
    }
    double stopMs()
    {
        m_timer.stop();
        return double(qMax(m_longestNs, m_since.nsecsElapsed())) / 1e6;
    }

    /// The gap below which the given share of all gaps lie, in milliseconds.
    double percentile(double share)
    {
        if (m_gaps.empty())
            return 0;
        std::sort(m_gaps.begin(), m_gaps.end());
        return m_gaps[size_t(share * double(m_gaps.size() - 1))];
    }

private:
    std::vector<double> m_gaps;
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longestNs = 0;
};

/// Seconds to write bytes to path with write and fdatasync, as a copy written at once would take.
double writeAndSync(const QString &path, const QByteArray &bytes)
{
    QElapsedTimer t;
    t.start();
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        fail("cannot write the comparison file");
    const char *p = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n <= 0)
            fail("the comparison write failed");
        p += n;
        left -= n;
    }
    ::fdatasync(fd);
    ::close(fd);
    const double secs = double(t.nsecsElapsed()) / 1e9;
    QFile::remove(path);
    return secs;
}

} // namespace

int main(int argc, char *argv[])
{
    BenchHelpers::headlessUnlessSet();
    QTemporaryDir home;
    BenchHelpers::isolateHome(home.path());
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);

    const double sizeMb =
        BenchHelpers::option(app.arguments(), QStringLiteral("--size"), QStringLiteral("100")).toDouble();
    QTemporaryDir work;
    const QString path = QDir(work.path()).filePath(QStringLiteral("npc_script.txt"));
    ScriptFileGenerator generator;
    if (sizeMb <= 0 || !generator.write(path, qint64(sizeMb * 1e6)))
        fail("cannot write the generated script");
    SetProgramFolder(work.path());
    DeployCarriedFiles(CarriedFiles(), work.path());

    frmMain window;
    window.resize(1024, 768);
    window.show();
    window.Load(path);
    frmDoc *doc = window.ActiveForm();
    if (!doc)
        fail("the script did not open");
    clsScintilla *sci = doc->sciMain;
    const qint64 length = sci->GetLen();
    std::printf("ZorEditor recovery copy of a modified %.1f MB script (%.1f MB as UTF-8), platform %s\n",
                double(QFileInfo(path).size()) / 1e6, double(length) / 1e6, qPrintable(QGuiApplication::platformName()));

    // A key typed near the start leaves the component's gap there: the worst place for taking the
    // whole text at once, which first moves everything after the gap.
    const auto typeNearStart = [sci] {
        sci->SendEditor(Sc::SCI_GOTOPOS, 10);
        sci->ReplaceSel(QStringLiteral("x"));
    };

    // 0. What the window is held by anyway over the same time (the idle colouring of a large script).
    Heartbeat idle;
    idle.start();
    QElapsedTimer idling;
    idling.start();
    while (idling.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double idleMs = idle.stopMs();
    const double idleP99 = idle.percentile(0.99);

    // 1. The program's own path: the pause, the copy in slices, the write on the worker thread.
    window.Recovery()->setPauseMs(0);
    Heartbeat heartbeat;
    bool copied = false;
    QObject::connect(window.Recovery(), &DocumentRecovery::copied, &app, [&copied] { copied = true; });
    typeNearStart();
    QElapsedTimer total;
    total.start();
    heartbeat.start();
    while (!copied)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double totalSecs = double(total.nsecsElapsed()) / 1e9;
    const double heldMs = heartbeat.stopMs();
    const double heldMedian = heartbeat.percentile(0.5), heldP99 = heartbeat.percentile(0.99);

    // 2. The copier alone: its longest slice.
    typeNearStart();
    TextSnapshot snapshot(sci);
    QByteArray text;
    QObject::connect(&snapshot, &TextSnapshot::taken, &app,
                     [&text](const QByteArray &utf8, qint64, qint64, const QVector<qint64> &) { text = utf8; });
    QElapsedTimer taking;
    taking.start();
    snapshot.start();
    while (text.isEmpty())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double takingSecs = double(taking.nsecsElapsed()) / 1e9;
    const double sliceMs = double(snapshot.longestHoldNs()) / 1e6;

    // 3. The whole text at once through the character pointer, the gap near the start.
    typeNearStart();
    QElapsedTimer atOnce;
    atOnce.start();
    const char *all = static_cast<const char *>(sci->SCI->SendScintillaPtrResult(Sc::SCI_GETCHARACTERPOINTER));
    QByteArray whole(all, sci->GetLen());
    const double atOnceMs = double(atOnce.nsecsElapsed()) / 1e6;

    // 4. The same bytes written at once with write + fdatasync.
    const double syncSecs = writeAndSync(home.path() + QStringLiteral("/state/compare.txt"), whole);

    std::printf(
        "  window held at most:            %7.1f ms (heartbeat), %.1f ms (longest slice of %lld MB)   target <= %.0f "
        "ms: %s\n",
        heldMs, sliceMs, TextSnapshot::SliceBytes >> 20, TargetHoldMs,
        qMax(heldMs, sliceMs) <= TargetHoldMs ? "met" : "MISSED");
    std::printf("  heartbeat gaps while copying: median %.1f ms, 99th percentile %.1f ms\n", heldMedian, heldP99);
    std::printf(
        "  (3 s without a copy, the same heartbeat saw gaps of at most %.1f ms, 99th percentile %.1f ms:\n"
        "   what the machine and the idle colouring hold the window for anyway)\n",
        idleMs, idleP99);
    std::printf("  copy on disk after the pause:   %7.2f s (taking the text %.2f s of it, in slices)\n", totalSecs,
                takingSecs);
    std::printf("  write + fdatasync of the bytes: %7.2f s   ratio copy / write+fdatasync: %.2f\n", syncSecs,
                totalSecs / syncSecs);
    std::printf("  the whole text at once through the character pointer would hold the window %.1f ms\n", atOnceMs);
    return 0;
}
