/** @file zor_flowmap_bench.cpp
 *  Benchmark of the conversation map: reading a script into its graph, and Graphviz's layout of
 *  it (dot in a child process, as the map runs it) for scripts of growing size, tree-shaped and
 *  with choices that lead back. Where the layout takes seconds is where the map switches to the
 *  labels around the caret. Prints times; not a test. */
#include "flowmap/ConversationGraph.h"
#include "flowmap/GraphDot.h"
#include "flowmap/GraphvizJob.h"
#include "script/ScriptReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>

#include <cstdio>

namespace {

/// A script of count labels: each offers a few choices on; with leadsBack, half of them also
/// lead back to "@main" and some to an earlier label, as shops and quests do.
QByteArray script(int count, bool leadsBack)
{
    QRandomGenerator random(936);
    QByteArray text = "[@main]\r\n#SAY\r\n<开始/@l1>\r\n";
    for (int i = 1; i < count; ++i) {
        text += "[@l" + QByteArray::number(i) + "]\r\n#SAY\r\n";
        for (int c = 1; c <= 3; ++c) {
            const int to = leadsBack ? i + int(random.bounded(1, 4)) : i * 3 + c;
            if (to < count)
                text += "<选项/@l" + QByteArray::number(to) + "> ";
        }
        if (leadsBack && random.bounded(2) == 0)
            text += "<返回/@main> ";
        if (leadsBack && random.bounded(10) < 3)
            text += "<回头/@l" + QByteArray::number(random.bounded(1, i + 1)) + ">";
        text += "\r\n";
    }
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString dot = GraphvizJob::dotProgram();
    if (dot.isEmpty()) {
        std::printf("zor_flowmap_bench: Graphviz's dot is not installed\n");
        return 1;
    }
    std::printf("zor_flowmap_bench: graph reading and dot's layout (json0), one run each, 60 s at most\n");
    std::printf("  %-8s %-12s %10s %12s\n", "labels", "shape", "graph ms", "layout ms");
    for (const bool leadsBack : {false, true}) {
        for (const int count : {50, 100, 120, 150, 200, 300, 500}) {
            const QByteArray text = script(count, leadsBack);
            QElapsedTimer t;
            t.start();
            const ConversationGraph graph = BuildConversationGraph(readScript(text));
            const double graphMs = double(t.nsecsElapsed()) / 1e6;
            const QByteArray input =
                GraphToDot(graph, QStringLiteral("WenQuanYi Micro Hei"), [](const MapNode &) { return QSizeF(60, 22); });
            QProcess process;
            t.restart();
            process.start(dot, {QStringLiteral("-Tjson0")});
            process.write(input);
            process.closeWriteChannel();
            const bool finished = process.waitForFinished(60000);
            const double layoutMs = double(t.nsecsElapsed()) / 1e6;
            if (!finished) {
                process.kill();
                process.waitForFinished();
            }
            std::printf("  %-8d %-12s %10.1f %12s\n", graph.labelCount(), leadsBack ? "leads back" : "tree", graphMs,
                        finished ? qPrintable(QString::number(layoutMs, 'f', 0)) : "> 60000");
            std::fflush(stdout);
            if (!finished)
                break;
        }
    }
    return 0;
}
