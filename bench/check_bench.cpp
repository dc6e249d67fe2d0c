/** @file check_bench.cpp
 *  The script check at size. First the check of an open 100 MB script in a real editing component
 *  (copied in slices, checked on a pool thread, squiggles drawn in slices): the whole time and the
 *  longest the window was held. Then the check of a folder of generated scripts (2,000 files,
 *  500 MB, find_bench's generator) against ripgrep counting the "@"s of the same files as GBK.
 *  Usage: check_bench [--mb SCRIPT_MB] [--files N] [--tree-mb TOTAL] [--dir DIR] [--rounds R] */
#include "BenchHelpers.h"
#include "Cp936Codec.h"
#include "DocumentCheck.h"
#include "ScriptFileGenerator.h"
#include "ScriptFileText.h"
#include "ScriptFolderCheck.h"
#include "ScriptReader.h"
#include "ScriptTree.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <Qsci/qsciscintillabase.h>

#include <cstdio>
#include <ctime>

using Sc = QsciScintillaBase;

namespace {

QString option(const QStringList &args, const QString &name, const QString &fallback)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
}

/// Processor time of this thread: the machine may be shared, and this is what the work itself took.
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

void checkLargeDocument(const QString &dir, qint64 megabytes)
{
    const QString path = dir + "/large.txt";
    ScriptFileGenerator generator;
    if (!generator.write(path, megabytes * 1000000)) {
        std::printf("could not write %s\n", qPrintable(path));
        return;
    }
    const QByteArray utf8 = scriptTextOf(BenchHelpers::readFile(path));
    Sc sci;
    sci.SendScintilla(Sc::SCI_SETCODEPAGE, Sc::SC_CP_UTF8);
    sci.SendScintilla(Sc::SCI_SETUNDOCOLLECTION, 0UL);
    sci.SendScintilla(Sc::SCI_APPENDTEXT, uintptr_t(utf8.size()), utf8.constData());
    sci.resize(800, 600);
    sci.show();

    // A probe timer between the slices: the longest gap between its ticks is the longest time
    // the window could not answer.
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    double lastCpu = threadSeconds(), longestCpu = 0;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, &probe, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = qMax(longest, now - last);
        last = now;
        // On a busy machine the wall-clock gap includes time the thread waited for a processor.
        const double cpuNow = threadSeconds();
        longestCpu = qMax(longestCpu, cpuNow - lastCpu);
        lastCpu = cpuNow;
    });
    clock.start();
    probe.start();
    // The component's own first paint and idle work, before the check starts: what the window
    // would be held for anyway.
    {
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    const qint64 baseline = longest;
    const double baselineCpu = longestCpu;
    longest = 0;
    longestCpu = 0;
    last = clock.nsecsElapsed();
    lastCpu = threadSeconds();
    const qint64 checkStart = last;
    const double cpuStart = threadSeconds();
    DocumentCheck *check = DocumentCheck::of(&sci);
    check->setPathSource([path] { return path; });
    while (!check->isCurrent())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 now = clock.nsecsElapsed();
    longest = qMax(longest, now - last);
    probe.stop();
    int errors = 0, warnings = 0;
    for (const ScriptFinding &finding : check->findings())
        (finding.severity == ScriptFinding::Error ? errors : warnings)++;
    QFile::remove(path);
    // The check alone, on this thread: what the pool thread does after the copy.
    const double aloneStart = threadSeconds();
    ScriptCheckContext alone;
    alone.callersKnown = true;
    const ScriptFindings again = ScriptFileCheck(path, readScript(utf8)).findings(alone);
    const double aloneCpu = threadSeconds() - aloneStart;
    std::printf("\nChecking an open %.0f MB script (%lld lines)\n", utf8.size() / 1e6,
                qint64(sci.SendScintilla(Sc::SCI_GETLINECOUNT)));
    std::printf("  whole check, squiggles drawn  %8.3f s   (target: at most 2 s)   %d errors, %d warnings\n",
                (now - checkStart) / 1e9, errors, warnings);
    std::printf("  the check alone, processor    %8.3f s   (reading, resolving, findings: %lld)\n", aloneCpu,
                qint64(again.size()));
    std::printf("  the window's thread, processor %8.3f s   (the copy, the squiggles, and the probe timer ticking)\n",
                threadSeconds() - cpuStart);
    std::printf("  longest the window was held   %8.1f ms  (target: at most 20 ms)\n", longest / 1e6);
    std::printf("  the same, processor time      %8.1f ms  (the longest slice's own work)\n", longestCpu * 1e3);
    std::printf("  before the check, the component alone held it %.1f ms (%.1f ms of processor time)\n",
                baseline / 1e6, baselineCpu * 1e3);
}

bool makeTree(const QString &envir, int files, qint64 megabytes)
{
    QDir().mkpath(envir);
    if (!MakeScriptTree(envir, files, megabytes * 1000000))
        return false;
    // A script folder beside the scripts, as a server's Envir holds one, called by every 50th script.
    QDir().mkpath(envir + "/QuestDiary/系统");
    QFile target(envir + "/QuestDiary/系统/目标.txt");
    if (!target.open(QIODevice::WriteOnly))
        return false;
    target.write(Cp936::encode(QStringLiteral("[@目标标签]\r\n#SAY\r\n目标 <离开/@exit>\r\n")));
    target.close();
    for (int i = 0; i < files; i += 50) {
        QFile script(QStringLiteral("%1/npc%2/script%3.txt").arg(envir).arg(i % 20).arg(i));
        if (!script.open(QIODevice::Append))
            return false;
        script.write(Cp936::encode(QStringLiteral("[@调用%1]\r\n#ACT\r\n#CALL [\\系统\\目标.txt] @目标标签\r\ngoto @目标标签\r\n").arg(i)));
    }
    return true;
}

void checkFolder(const QString &envir, int files, qint64 megabytes, int rounds)
{
    if (!QFileInfo::exists(envir + "/QuestDiary")) {
        std::printf("Generating %d files, %lld MB in all, in %s ...\n", files, megabytes, qPrintable(envir));
        if (!makeTree(envir, files, megabytes)) {
            std::printf("could not write the folder\n");
            return;
        }
    }
    const QString rg = QStandardPaths::findExecutable(QStringLiteral("rg"));
    if (rg.isEmpty())
        std::printf("ripgrep (rg) is not installed: apt-get install ripgrep; only our figures follow.\n");
    ScriptFolderCheckOptions options;
    options.reading.threads = 2;
    ScriptFolderCheckResult result;
    const auto ours = [&] { return BenchHelpers::timed([&] { result = checkScripts({envir}, options); }); };
    const auto ripgrep = [&] {
        return BenchHelpers::timed([&] {
            QProcess process;
            process.start(rg, {"--encoding", "gbk", "-c", "@", envir});
            process.waitForFinished(-1);
            process.readAllStandardOutput();
        });
    };
    ours(); // the page cache warmed once
    double bestOurs = 1e9, bestRg = 1e9;
    for (int r = 0; r < rounds; ++r) {
        bestOurs = qMin(bestOurs, ours());
        if (!rg.isEmpty())
            bestRg = qMin(bestRg, ripgrep());
    }
    int errors = 0;
    for (const ScriptFinding &finding : result.findings)
        errors += finding.severity == ScriptFinding::Error;
    std::fflush(stdout);
    std::printf("\nChecking a folder of %d scripts, %lld MB (best of %d rounds, 2 threads)\n", result.filesChecked,
                megabytes, rounds);
    std::printf("  ZorEditor folder check        %8.3f s   %lld findings, %d errors\n", bestOurs,
                qint64(result.findings.size()), errors);
    if (!rg.isEmpty()) {
        std::printf("  rg --encoding gbk -c @        %8.3f s\n", bestRg);
        std::printf("  ratio ZorEditor / rg          %8.2f   (target: at most 2.00)\n", bestOurs / bestRg);
    }
}

} // namespace

int main(int argc, char **argv)
{
    BenchHelpers::headlessUnlessSet();
    QTemporaryDir temp;
    BenchHelpers::isolateHome(temp.path() + "/home");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    checkLargeDocument(temp.path(), option(args, "--mb", "100").toLongLong());
    std::fflush(stdout);
    const QString dir = option(args, "--dir", temp.path() + "/tree");
    checkFolder(dir + "/Envir", option(args, "--files", "2000").toInt(), option(args, "--tree-mb", "500").toLongLong(),
                option(args, "--rounds", "3").toInt());
    return 0;
}
