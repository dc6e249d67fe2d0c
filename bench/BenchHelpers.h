/** @file BenchHelpers.h
 *  Small helpers the benchmarks share: timing a piece of work, the best of several runs, and
 *  reading a whole file, and the environment a benchmark runs in. */
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace BenchHelpers {

/// Seconds that work takes.
double timed(const std::function<void()> &work);
/// The smallest of runs results of run, which returns the seconds of the part it measures and so
/// leaves its own setup out.
double best(int runs, const std::function<double()> &run);
/// The file's bytes; empty when it cannot be read.
QByteArray readFile(const QString &path);
/// Offscreen windows unless QT_QPA_PLATFORM says otherwise; before the application object exists.
void headlessUnlessSet();
/// Home, configuration, data, cache and runtime folders of the benchmark's own under folder (the
/// runtime one private), so neither the user's settings nor an instance running elsewhere play a
/// part; before the application object exists.
void isolateHome(const QString &folder);

} // namespace BenchHelpers
