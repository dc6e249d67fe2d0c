/** @file script_bench.cpp
 *  The reading of scripts at size. First a generated 100 MB script is read the way the outline
 *  reads an open document (in slices between events of a real editing component): the whole time,
 *  the longest the window was held, and then every reference resolved. Then the references of a
 *  label over a script folder of generated files (2,000 files, 500 MB), against ripgrep looking
 *  for the label's name in the same files as GBK.
 *  Usage: script_bench [--mb SCRIPT_MB] [--files N] [--tree-mb TOTAL] [--dir DIR] [--rounds R] */
#include "BenchHelpers.h"
#include "LargeDocument.h"
#include "navigate/LabelOutline.h"
#include "script/LabelReferences.h"
#include "script/ScriptFolder.h"
#include "script/ScriptReader.h"
#include "ScriptTree.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace BenchHelpers;

const QString Label = EnvirTreeLabel();

void readLargeScript(const QString &dir, qint64 megabytes)
{
    const QString path = dir + "/large.txt";
    LargeDocument document;
    if (!document.open(path, megabytes))
        return;
    QFile::remove(path);
    const QByteArray &utf8 = document.utf8();

    // A probe timer between the slices: the longest gap between its ticks is the longest time
    // the window could not answer.
    LabelOutline outline;
    HoldProbe probe;
    QEventLoop loop;
    QObject::connect(&outline, &LabelOutline::labelsChanged, &loop, [&] {
        if (outline.isCurrent())
            loop.quit();
    });
    const double cpuStart = threadSeconds();
    probe.start();
    outline.setEditor(&document.editor());
    if (!outline.isCurrent())
        loop.exec();
    const qint64 now = probe.stop();
    const double seconds = now / 1e9;
    const double cpu = threadSeconds() - cpuStart;
    // The reading alone, without the editor and the event loop around it.
    double alone = 0, aloneSlice = 0;
    {
        const double start = threadSeconds();
        ScriptReader reader;
        ScriptLabelTable table;
        table.reserve(LabelOutline::labelRoomFor(utf8.size()));
        for (qsizetype at = 0; at < utf8.size(); at += LabelOutline::SliceBytes) {
            const double sliceStart = threadSeconds();
            reader.feed(utf8.constData() + at, qMin<qsizetype>(LabelOutline::SliceBytes, utf8.size() - at));
            table.update(reader.reading());
            aloneSlice = qMax(aloneSlice, threadSeconds() - sliceStart);
        }
        reader.finish();
        alone = threadSeconds() - start;
    }

    const ScriptReading &reading = outline.reading();
    qsizetype resolved = 0;
    const double resolveStart = threadSeconds();
    for (const ScriptReference &reference : reading.references)
        if (outline.table().resolve(reference).isValid())
            ++resolved;
    const double resolving = threadSeconds() - resolveStart;
    std::printf("\nReading a %.0f MB script in the outline's slices (%lld lines)\n", utf8.size() / 1e6,
                qint64(reading.lineCount));
    std::printf("  sections, references, calls   %8.3f s   (target: at most 1 s)   %lld sections, %lld references\n",
                seconds, qint64(reading.sections.size()), qint64(reading.references.size()));
    std::printf("  the same, processor time      %8.3f s   (the reader alone: %.3f s, its longest slice %.1f ms)\n",
                cpu, alone, aloneSlice * 1e3);
    std::printf("  longest the window was held   %8.1f ms  (target: at most 20 ms; %lld KB slices)\n",
                probe.longestNs() / 1e6, qint64(LabelOutline::SliceBytes >> 10));
    std::printf("  the same, processor time      %8.1f ms  (the longest slice's own work)\n",
                probe.longestCpuSeconds() * 1e3);
    std::printf("  every reference resolved      %8.3f s   (processor) %lld of them found their label\n", resolving,
                qint64(resolved));
}

struct Run {
    double seconds = 0;
    qint64 hits = -1;
};

Run ours(const QString &envir)
{
    LabelReferenceQuery query;
    query.path = envir + "/QuestDiary/系统/目标.txt";
    query.label = Label;
    query.scriptFolder = ScriptFolder::of(query.path);
    Run run;
    run.seconds = timed([&] {
        const LabelReferenceResult result = findLabelReferences(query, ScriptTexts());
        run.hits = result.places.size() - 1; // the definition is no reference
    });
    return run;
}

Run ripgrep(const QString &rg, const QString &envir)
{
    const RipgrepCount count =
        ripgrepCount(rg, {"--encoding", "gbk", "--fixed-strings", "--count-matches", "--no-messages", Label, envir});
    return {count.seconds, count.hits};
}

void folderReferences(const QString &envir, int files, qint64 megabytes, int rounds)
{
    if (!EnsureEnvirTree(envir, files, megabytes))
        return;
    const QString rg = findRipgrep();
    ours(envir); // the page cache warmed once
    Run bestOurs{1e9, -1}, bestRg{1e9, -1};
    for (int r = 0; r < rounds; ++r) {
        const Run a = ours(envir);
        if (a.seconds < bestOurs.seconds)
            bestOurs = a;
        if (!rg.isEmpty()) {
            const Run b = ripgrep(rg, envir);
            if (b.seconds < bestRg.seconds)
                bestRg = b;
        }
    }
    std::printf("\nReferences of [@%s] over a script folder of %d files, %lld MB (best of %d rounds)\n",
                qPrintable(Label), files + 1, megabytes, rounds);
    std::printf("  ZorEditor findLabelReferences %8.3f s   %lld places (#CALL lines and gotos)\n", bestOurs.seconds,
                bestOurs.hits);
    if (!rg.isEmpty()) {
        std::printf("  rg --encoding gbk -F          %8.3f s   %lld lines naming it (the definition too)\n",
                    bestRg.seconds, bestRg.hits);
        std::printf("  ratio ZorEditor / rg          %8.2f   (target: at most 1.50)\n",
                    bestOurs.seconds / bestRg.seconds);
    }
}

} // namespace

int main(int argc, char **argv)
{
    BenchHelpers::headlessUnlessSet();
    QTemporaryDir temp;
    BenchHelpers::isolateHome(temp.path() + "/home");
    QApplication app(argc, argv);
    const EnvirBenchSizes sizes = EnvirBenchSizes::from(app.arguments(), temp.path());
    readLargeScript(temp.path(), sizes.scriptMb);
    folderReferences(sizes.envir, sizes.files, sizes.treeMb, sizes.rounds);
    return 0;
}
