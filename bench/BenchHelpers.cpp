/** @file BenchHelpers.cpp
 *  Small helpers the benchmarks share. */
#include "BenchHelpers.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <limits>

namespace BenchHelpers {

double timed(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e9;
}

double best(int runs, const std::function<double()> &run)
{
    double b = std::numeric_limits<double>::infinity();
    for (int i = 0; i < runs; ++i)
        b = std::min(b, run());
    return b;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace BenchHelpers
