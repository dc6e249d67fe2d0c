/** @file BenchHelpers.h
 *  Small helpers the benchmarks share: timing a piece of work, the best of several runs, the
 *  longest the event loop was held, reading a whole file, the command line, counting with ripgrep
 *  for comparison, and the environment a benchmark runs in. */
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace BenchHelpers {

/// Seconds that work takes.
double timed(const std::function<void()> &work);
/// The smallest of runs results of run, which returns the seconds of the part it measures and so
/// leaves its own setup out.
double best(int runs, const std::function<double()> &run);
/// Processor time of this thread in seconds: the machine may be shared, and this is what the work
/// itself took.
double threadSeconds();
/// The file's bytes; empty when it cannot be read.
QByteArray readFile(const QString &path);
/// The argument after name on the command line, or fallback.
QString option(const QStringList &args, const QString &name, const QString &fallback);

/// What a ripgrep run counted and how long it took.
struct RipgrepCount {
    double seconds = 0;
    qint64 hits = 0;
};
/// Where ripgrep is; "" after saying that it is not installed and only our figures follow.
QString findRipgrep();
/// Runs rg with arguments that make it print "file:count" lines, and adds the counts up.
RipgrepCount ripgrepCount(const QString &rg, const QStringList &arguments);

/// A timer ticking whenever the event loop is free: the longest gap between its ticks is the
/// longest the window could not answer. On a busy machine the wall-clock gap includes time the
/// thread waited for a processor, so the gap in this thread's processor time is kept too.
class HoldProbe
{
public:
    HoldProbe();
    HoldProbe(const HoldProbe &) = delete;
    HoldProbe &operator=(const HoldProbe &) = delete;

    /// Starts the clock and the ticks.
    void start();
    /// Forgets the gaps so far: what follows is measured on its own.
    void restart();
    /// Counts the gap up to now as one more and stops; gives the nanoseconds since start.
    qint64 stop();
    /// Nanoseconds since start.
    qint64 elapsedNs() const { return m_clock.nsecsElapsed(); }
    qint64 longestNs() const { return m_longest; }
    double longestCpuSeconds() const { return m_longestCpu; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    double m_lastCpu = 0;
    double m_longestCpu = 0;
};

/// Offscreen windows unless QT_QPA_PLATFORM says otherwise; before the application object exists.
void headlessUnlessSet();
/// Home, configuration, data, cache, state and runtime folders of the benchmark's own under folder (the
/// runtime one private), so neither the user's settings nor an instance running elsewhere play a
/// part; before the application object exists.
void isolateHome(const QString &folder);

} // namespace BenchHelpers
