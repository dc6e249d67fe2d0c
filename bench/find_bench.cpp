/** @file find_bench.cpp
 *  Find in files over a generated tree of code page 936 scripts, side by side with ripgrep told
 *  the files are GBK, in the same rounds: prints both times, both hit counts and the ratio.
 *  Usage: find_bench [--files N] [--mb TOTAL] [--dir DIR] [--text TEXT] [--rounds R] */
#include "BenchHelpers.h"
#include "navigate/FindInFilesJob.h"
#include "ScriptTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

using namespace BenchHelpers;

struct Run {
    double seconds = 0;
    qint64 hits = -1;
};

Run ours(const QString &dir, const QString &text)
{
    FindInFilesJob job;
    FindInFilesQuery query;
    query.text = text;
    query.folder = dir;
    query.options.matchCase = true;
    Run run;
    QEventLoop loop;
    QObject::connect(&job, &FindInFilesJob::finished, &loop, [&](const FindInFilesSummary &s) {
        run.hits = s.hits;
        loop.quit();
    });
    QElapsedTimer timer;
    timer.start();
    job.start(query);
    loop.exec();
    run.seconds = timer.nsecsElapsed() / 1e9;
    return run;
}

Run ripgrep(const QString &rg, const QString &dir, const QString &text)
{
    const RipgrepCount count =
        ripgrepCount(rg, {"--encoding", "gbk", "--fixed-strings", "--count-matches", "--no-messages", text, dir});
    return {count.seconds, count.hits};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int files = option(args, "--files", "2000").toInt();
    const qint64 megabytes = option(args, "--mb", "500").toLongLong();
    const QString text = option(args, "--text", QStringLiteral("祝福油"));
    const int rounds = option(args, "--rounds", "3").toInt();

    QTemporaryDir temp;
    const QString dir = option(args, "--dir", temp.path());
    if (!QFileInfo::exists(dir + "/npc0")) {
        std::printf("Generating %d files, %lld MB in all, in %s ...\n", files, megabytes, qPrintable(dir));
        if (!MakeScriptTree(dir, files, megabytes * 1000000)) {
            std::printf("could not write the tree\n");
            return 1;
        }
    }
    const QString rg = findRipgrep();

    // Warm the page cache once, then alternate the two in each round; the best round counts.
    ours(dir, text);
    Run bestOurs{1e9, -1}, bestRg{1e9, -1};
    for (int r = 0; r < rounds; ++r) {
        const Run a = ours(dir, text);
        if (a.seconds < bestOurs.seconds)
            bestOurs = a;
        if (!rg.isEmpty()) {
            const Run b = ripgrep(rg, dir, text);
            if (b.seconds < bestRg.seconds)
                bestRg = b;
        }
    }
    std::printf("\nFind in files, \"%s\", %d files, %lld MB (best of %d rounds)\n", qPrintable(text), files, megabytes,
                rounds);
    std::printf("  ZorEditor FindInFilesJob   %8.3f s   %lld hits\n", bestOurs.seconds, qint64(bestOurs.hits));
    if (!rg.isEmpty()) {
        std::printf("  rg --encoding gbk -F       %8.3f s   %lld hits\n", bestRg.seconds, qint64(bestRg.hits));
        std::printf("  ratio ZorEditor / rg       %8.2f   (target: at most 1.50)   hits %s\n",
                    bestOurs.seconds / bestRg.seconds, bestOurs.hits == bestRg.hits ? "equal" : "DIFFER");
    }
    return 0;
}
