/** @file BenchHelpers.cpp
 *  Small helpers the benchmarks share. */
#include "BenchHelpers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>

namespace BenchHelpers {

// Wall-clock seconds, taken from a monotonic timer's nanoseconds, around the single call to work.
double timed(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e9;
}

// The minimum over runs calls. With runs zero or less, run is never called and infinity comes
// back.
double best(int runs, const std::function<double()> &run)
{
    double b = std::numeric_limits<double>::infinity();
    for (int i = 0; i < runs; ++i)
        b = std::min(b, run());
    return b;
}

double threadSeconds()
{
    timespec t{};
    // The result of clock_gettime is not checked: on failure t stays zeroed and 0 comes back.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // An unreadable file and an empty one both give an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString option(const QStringList &args, const QString &name, const QString &fallback)
{
    // Only the first occurrence of name counts. For "--mb 100" the result is "100"; when name is
    // the last argument, the fallback is given.
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
}

QString findRipgrep()
{
    // Empty when no rg is on PATH, which callers test to skip the comparison.
    const QString rg = QStandardPaths::findExecutable(QStringLiteral("rg"));
    if (rg.isEmpty())
        std::printf("ripgrep (rg) is not installed: apt-get install ripgrep; only our figures follow.\n");
    return rg;
}

RipgrepCount ripgrepCount(const QString &rg, const QStringList &arguments)
{
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(rg, arguments);
    // Waits with no time limit, so the measured seconds include starting the process.
    process.waitForFinished(-1);
    RipgrepCount count;
    count.seconds = timer.nsecsElapsed() / 1e9;
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        // The last colon is taken so that a path holding colons still parses: "a:b.txt:12" adds
        // 12. Lines with no colon past the first byte, such as the empty one after the final
        // newline, add nothing.
        const qsizetype colon = line.lastIndexOf(':');
        if (colon > 0)
            count.hits += line.mid(colon + 1).toLongLong();
    }
    return count;
}

HoldProbe::HoldProbe()
{
    // Interval zero makes the timer fire each time the event loop has nothing else to do, so a gap
    // between ticks is time the loop was busy.
    m_timer.setInterval(0);
    // With the timer as context, the lambda is disconnected when the probe is destroyed.
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = qMax(m_longest, now - m_last);
        m_last = now;
        const double cpuNow = threadSeconds();
        m_longestCpu = qMax(m_longestCpu, cpuNow - m_lastCpu);
        m_lastCpu = cpuNow;
    });
}

void HoldProbe::start()
{
    m_last = 0;
    m_longest = 0;
    // The processor baseline is read here; the wall baseline is zero because m_clock starts from
    // zero just below.
    m_lastCpu = threadSeconds();
    m_longestCpu = 0;
    m_clock.start();
    m_timer.start();
}

void HoldProbe::restart()
{
    m_longest = 0;
    m_longestCpu = 0;
    // The clock keeps running; only the reference points move to now, so a gap spanning the
    // restart is not counted whole.
    m_last = m_clock.nsecsElapsed();
    m_lastCpu = threadSeconds();
}

qint64 HoldProbe::stop()
{
    const qint64 now = m_clock.nsecsElapsed();
    // Only the wall gap is closed here; the processor-time maximum keeps what the last tick saw.
    m_longest = qMax(m_longest, now - m_last);
    m_timer.stop();
    return now;
}

void headlessUnlessSet()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

void isolateHome(const QString &folder)
{
    const QDir home(folder);
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    home.mkpath(runtime);
    // Owner-only access, as the XDG base directory rules require of a runtime directory.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", QFile::encodeName(folder));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral(".local/share"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral(".cache"))));
    qputenv("XDG_STATE_HOME", QFile::encodeName(home.filePath(QStringLiteral("state"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
}

} // namespace BenchHelpers
