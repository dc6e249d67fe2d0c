/** @file check_bench.cpp
 *  The script check at size. First the check of an open 100 MB script in a real editing component
 *  (copied in slices, checked on a pool thread, squiggles drawn in slices): the whole time and the
 *  longest the window was held. Then the check of a folder of generated scripts (2,000 files,
 *  500 MB, find_bench's generator) against ripgrep counting the "@"s of the same files as GBK.
 *  Last, the folder check as the problems pane runs it: the time from "停止" half-way to its end,
 *  and the memory the process holds after three whole checks whose results were let go.
 *  Usage: check_bench [--mb SCRIPT_MB] [--files N] [--tree-mb TOTAL] [--dir DIR] [--rounds R] */
#include "BenchHelpers.h"
#include "navigate/FolderCheckInBackground.h"
#include "platform/FreeMemory.h"
#include "navigate/LabelOutline.h"
#include "LargeDocument.h"
#include "navigate/OpenDocumentCheck.h"
#include "ProcessMemory.h"
#include "check/ScriptFolderCheck.h"
#include "script/ScriptReader.h"
#include "ScriptTree.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <Qsci/qsciscintillabase.h>

#include <cstdio>
#include <functional>

#include <sys/resource.h>

using Sc = QsciScintillaBase;

namespace {

using namespace BenchHelpers;

/// Processor time (user and system) of this process's threads, or of its finished children.
double processSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void checkLargeDocument(const QString &dir, qint64 megabytes)
{
    const QString path = dir + "/large.txt";
    LargeDocument document;
    if (!document.open(path, megabytes))
        return;
    const QByteArray &utf8 = document.utf8();
    Sc &sci = document.editor();

    // A probe timer between the slices: the longest gap between its ticks is the longest time
    // the window could not answer.
    HoldProbe probe;
    probe.start();
    // The component's own first paint and idle work, before the check starts: what the window
    // would be held for anyway.
    {
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    const qint64 baseline = probe.longestNs();
    const double baselineCpu = probe.longestCpuSeconds();
    probe.restart();
    const qint64 checkStart = probe.elapsedNs();
    const double cpuStart = threadSeconds();
    // The document's reading, as an open document has it: read in slices when asked.
    LabelOutline reading;
    reading.setWanted(false);
    reading.setEditor(&sci);
    OpenDocumentCheck documentCheck(&sci, &reading);
    OpenDocumentCheck *check = &documentCheck;
    check->setPathSource([path] { return path; });
    // A document this large is first checked a moment after it opens; the check itself is timed.
    check->recheck();
    while (!check->isCurrent())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 now = probe.stop();
    int errors = 0, warnings = 0;
    for (const ScriptFinding &finding : check->findings())
        (finding.severity == ScriptFinding::Error ? errors : warnings)++;
    QFile::remove(path);
    // The reading and the check alone, on this thread: what the slices and the pool thread do.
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
    std::printf(
        "  the window's thread, processor %8.3f s   (the reading, the squiggles, and the probe timer ticking)\n",
        threadSeconds() - cpuStart);
    std::printf("  longest the window was held   %8.1f ms  (target: at most 20 ms)\n", probe.longestNs() / 1e6);
    std::printf("  the same, processor time      %8.1f ms  (the longest slice's own work)\n",
                probe.longestCpuSeconds() * 1e3);
    std::printf("  before the check, the component alone held it %.1f ms (%.1f ms of processor time)\n", baseline / 1e6,
                baselineCpu * 1e3);
}

void checkFolder(const QString &envir, int files, qint64 megabytes, int rounds)
{
    if (!EnsureEnvirTree(envir, files, megabytes))
        return;
    const QString rg = findRipgrep();
    ScriptFolderCheckOptions options;
    options.reading.threads = 2;
    ScriptFolderCheckResult result;
    // Wall clock, and processor time as a second figure: on a shared machine the wall clock of
    // both also holds the time their threads waited for a processor.
    double oursCpu = 1e9, rgCpu = 1e9;
    const auto ours = [&] {
        const double cpu = processSeconds(RUSAGE_SELF);
        const double wall = timed([&] { result = checkScripts({envir}, options); });
        oursCpu = qMin(oursCpu, processSeconds(RUSAGE_SELF) - cpu);
        return wall;
    };
    const auto ripgrep = [&] {
        const double cpu = processSeconds(RUSAGE_CHILDREN);
        const double wall = ripgrepCount(rg, {"--encoding", "gbk", "-c", "@", envir}).seconds;
        rgCpu = qMin(rgCpu, processSeconds(RUSAGE_CHILDREN) - cpu);
        return wall;
    };
    ours(); // the page cache warmed once
    oursCpu = 1e9;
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
    std::printf("    processor time              %8.3f s\n", oursCpu);
    if (!rg.isEmpty()) {
        std::printf("  rg --encoding gbk -c @        %8.3f s\n", bestRg);
        std::printf("    processor time              %8.3f s\n", rgCpu);
        std::printf("  ratio ZorEditor / rg          %8.2f   (target: at most 2.00)\n", bestOurs / bestRg);
        std::printf("  the same in processor time    %8.2f\n", oursCpu / rgCpu);
    }
}

/// Runs the job on the folder until it ends; onProgress may stop it.
ScriptFolderCheckResult runJob(FolderCheckInBackground &job, const QString &envir,
                               const std::function<void(int done, int total)> &onProgress = {})
{
    ScriptFolderCheckResult result;
    bool ended = false;
    QObject context;
    if (onProgress)
        QObject::connect(&job, &FolderCheckInBackground::progress, &context, onProgress);
    QObject::connect(&job, &FolderCheckInBackground::finished, &context, [&](const ScriptFolderCheckResult &r) {
        result = r;
        ended = true;
    });
    job.start(envir);
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return result;
}

void stopAndMemory(const QString &envir)
{
    const double residentBefore = ProcessMemory::resident() / 1e6;
    FolderCheckInBackground job;
    QElapsedTimer clock;
    qint64 asked = -1;
    int doneAtStop = 0, total = 0;
    clock.start();
    ScriptFolderCheckResult stopped = runJob(job, envir, [&](int done, int all) {
        if (asked < 0 && all > 0 && done >= all / 2) {
            asked = clock.nsecsElapsed();
            doneAtStop = done;
            total = all;
            job.stop();
        }
    });
    const qint64 ended = clock.nsecsElapsed();
    const bool wasStopped = stopped.stopped;
    stopped = {};
    double peak = 0;
    for (int round = 0; round < 3; ++round) {
        ScriptFolderCheckResult whole = runJob(job, envir);
        peak = qMax(peak, ProcessMemory::resident() / 1e6);
        whole = {};                 // let go, as a new check or the document's list replaces it in the pane
        ReturnFreeMemoryToSystem(); // as the pane does then
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    std::printf("\nThe folder check as the problems pane runs it (%d files read of %d when stopped)\n", doneAtStop,
                total);
    std::printf("  \"停止\" half-way to the end       %8.1f ms  (target: a fraction of a second)%s\n",
                asked < 0 ? 0.0 : (ended - asked) / 1e6, wasStopped ? "" : "   (it had ended)");
    std::printf("  resident before the checks      %8.0f MB\n", residentBefore);
    std::printf("  resident at a check's end       %8.0f MB  (the largest of three, result still held)\n", peak);
    std::printf("  resident after three checks     %8.0f MB  (results let go)\n", ProcessMemory::resident() / 1e6);
}

} // namespace

int main(int argc, char **argv)
{
    BenchHelpers::headlessUnlessSet();
    QTemporaryDir temp;
    BenchHelpers::isolateHome(temp.path() + "/home");
    QApplication app(argc, argv);
    const EnvirBenchSizes sizes = EnvirBenchSizes::from(app.arguments(), temp.path());
    checkLargeDocument(temp.path(), sizes.scriptMb);
    std::fflush(stdout);
    checkFolder(sizes.envir, sizes.files, sizes.treeMb, sizes.rounds);
    std::fflush(stdout);
    stopAndMemory(sizes.envir);
    return 0;
}
