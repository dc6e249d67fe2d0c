/** @file tst_conversationmap.cpp
 *  The conversation map: the graph of a small script (every label a box, every choice, GOTO and
 *  call an arrow, a label nothing reaches and a choice leading nowhere marked), its layout by
 *  Graphviz's dot in a child process, every arrow drawn in its own edge's style, clicks on its
 *  boxes, the stop button and closing ending the child, a large script shown around the caret's
 *  label, and saving the picture. */
#include "BlockFixture.h"
#include "flowmap/ConversationGraph.h"
#include "flowmap/ConversationMapView.h"
#include "flowmap/ConversationMapWindow.h"
#include "flowmap/GraphDot.h"
#include "flowmap/GraphvizJob.h"
#include "check/ScriptFileCheck.h"
#include "script/ScriptFileCache.h"
#include "script/ScriptReader.h"
#include "prompt/UserPrompt.h"

#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

namespace {

const char *Script =
    "[@main]\r\n"
    "#SAY\r\n"
    "<买/@buy> <卖/@Sell(1)> <坏的/@nowhere> <离开/@Exit>\r\n"
    "[@buy]\r\n"
    "#SAY\r\n"
    "<回去/@main>\r\n"
    "[@sell]\r\n"
    "#ACT\r\n"
    "goto @buy\r\n"
    "#CALL [\\\\sub\\\\more.txt] @called\r\n"
    "[@lonely]\r\n"
    "#SAY\r\n"
    "没人来。\r\n"
    "[goods]\r\n"
    "x\r\n";

ConversationGraph graphOf(const QByteArray &utf8) { return BuildConversationGraph(readScript(utf8)); }

QString describe(const ConversationGraph &g)
{
    QStringList parts;
    for (const MapNode &n : g.nodes)
        parts << n.name
                + (n.kind == MapNode::Called        ? "(call " + n.detail + ")"
                       : n.kind == MapNode::Missing ? "(missing)"
                       : n.kind == MapNode::Server  ? "(server)"
                                                    : "")
                + (n.unreachable ? "(unreachable)" : "");
    QStringList edges;
    const char *kinds[] = {"choice", "goto", "call", "other"};
    for (const MapEdge &e : g.edges)
        edges << g.nodes.at(e.from).name + ">" + g.nodes.at(e.to).name + ":" + kinds[e.kind];
    return parts.join(' ') + " | " + edges.join(' ');
}

/// A script of count labels in a chain, each with two choices.
QByteArray chain(int count)
{
    QByteArray text = "[@main]\r\n#SAY\r\n<a/@l0>\r\n";
    for (int i = 0; i < count; ++i) {
        text += "[@l" + QByteArray::number(i) + "]\r\n#SAY\r\n<next/@l" + QByteArray::number(i + 1) + "> <back/@l"
            + QByteArray::number(qMax(0, i - 3)) + ">\r\n";
    }
    return text;
}

class SavingPrompt : public UserPrompt
{
public:
    explicit SavingPrompt(const QString &path) : m_path(path) { install(this); }
    ~SavingPrompt() override { install(nullptr); }
    QMessageBox::StandardButton message(const QString &, const QString &, QMessageBox::StandardButtons,
                                        QMessageBox::Icon) override
    {
        return QMessageBox::Ok;
    }
    QString openFileName(const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return m_path; }

private:
    QString m_path;
};

bool processAlive(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) == 0; }

} // namespace

class tst_ConversationMap : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void graphOfAScript();
    void graphOfCalledBlocks();
    void mapAndCheckNameTheSameUnreachedLabels_data();
    void mapAndCheckNameTheSameUnreachedLabels();
    void laidOutAndClicked();
    void everyArrowDrawnInItsEdgesStyle();
    void stopAndCloseEndTheChild_data();
    void stopAndCloseEndTheChild();
    void largeScriptShowsTheCaretsNeighbourhood();
    void savesThePicture_data();
    void savesThePicture();
};

void tst_ConversationMap::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY2(!GraphvizJob::dotProgram().isEmpty(), "Graphviz's dot is needed (scripts/deps.sh installs graphviz)");
}

void tst_ConversationMap::graphOfAScript()
{
    const ConversationGraph g = graphOf(QByteArray(Script));
    // Every label a box ("[goods]" is no label), every choice, GOTO and call an arrow; "@lonely" is
    // reached by nothing, "@nowhere" does not exist, the server ends the dialogue at "@exit"; letter
    // case and arguments as the server reads them.
    QCOMPARE(describe(g),
             QStringLiteral(
                 "@main @buy @sell @lonely(unreachable) @called(call \\\\sub\\\\more.txt) @nowhere(missing)"
                 " @Exit(server)"
                 " | @sell>@called:call @main>@buy:choice @main>@sell:choice @main>@nowhere:choice @main>@Exit:choice"
                 " @buy>@main:choice @sell>@buy:goto"));
    QCOMPARE(g.labelCount(), 4);
    QCOMPARE(g.nodeAtLine(8), 2);

    // In Graphviz's language: the marks are there for the saved picture too.
    const QByteArray dot = GraphToDot(g, "WenQuanYi Micro Hei", [](const MapNode &) { return QSizeF(72, 36); });
    QVERIFY(
        dot.contains("n3 [label=\"@lonely\", width=1.000, height=0.500, shape=box, style=\"rounded,filled,dashed\""));
    QVERIFY(dot.contains("n5 [label=\"未找到 @nowhere\""));
    QVERIFY(dot.contains("n4 [label=\"@called\\n\\\\\\\\sub\\\\\\\\more.txt\""));
    QVERIFY(dot.contains("n0 -> n5 [color=\"#c02020\""));
    QVERIFY(dot.contains("n6 [label=\"@Exit\\n服务器处理\""));
    QVERIFY(dot.contains("n0 -> n6 [color=\"#a07a10\", kind=choice]"));
    QVERIFY(dot.contains("n2 -> n1 [color=\"#3060c0\", style=dashed, kind=goto]"));
}

void tst_ConversationMap::graphOfCalledBlocks()
{
    // The block fixture's called file, its merchant calling two of its blocks: each block's
    // "@下一步" leads to its own, "@main" to the merchant's, the block nobody calls finds none.
    const QString envir = BlockFixture::envir();
    const QString merchant = envir + QLatin1Char('/') + QString::fromUtf8(BlockFixture::Merchant);
    const QString quests = envir + QLatin1Char('/') + QString::fromUtf8(BlockFixture::Quests);
    const ScriptFileCache around(ScriptTexts(), [&merchant, &quests](const QString &path) {
        return path == quests ? QStringList{merchant} : QStringList();
    });
    const QByteArray utf8 = BlockFixture::utf8Of(quests);
    const ConversationGraph g = BuildConversationGraph(readScript(utf8), quests, &around);
    QStringList edges;
    for (const MapEdge &e : g.edges)
        edges << QStringLiteral("%1:%2>%3:%4")
                     .arg(g.nodes.at(e.from).name)
                     .arg(g.nodes.at(e.from).line + 1)
                     .arg(g.nodes.at(e.to).boxText().replace(QLatin1Char('\n'), QLatin1Char(' ')))
                     .arg(g.nodes.at(e.to).line + 1);
    QCOMPARE(edges,
             (QStringList{"@任务一:2>@下一步:6", "@任务一:2>@main 商人.txt:0", "@下一步:6>@main 商人.txt:0",
                          "@任务二:10>@下一步:17", "@任务二的第二段:14>@下一步:17", "@下一步:17>@main 商人.txt:0",
                          "@任务三:21>@下一步:24", "@任务三:21>未找到 @main:0"}));

    // The merchant: a label of a called block is that block's box, not a missing one; its header,
    // a help text and a message's text draw nothing.
    const QByteArray text = BlockFixture::utf8Of(merchant);
    const ConversationGraph m = BuildConversationGraph(readScript(text), merchant, &around);
    QStringList boxes;
    for (const MapNode &n : m.nodes)
        if (n.kind != MapNode::Label)
            boxes << n.boxText().replace(QLatin1Char('\n'), QLatin1Char(' '));
    QCOMPARE(boxes,
             (QStringList{"@任务一 \\任务\\任务.txt", "@任务二 \\任务\\任务.txt", "@领奖励 \\任务\\领奖.txt",
                          "@buy 服务器处理", "@sell 服务器处理", "@exit 服务器处理", "@任务二的第二段 任务.txt",
                          "未找到 @没有的标签"}));
}

void tst_ConversationMap::mapAndCheckNameTheSameUnreachedLabels_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QStringList>("unreached");

    QTest::newRow("labels the server enters itself")
        << QByteArray("[@Main]\n#SAY\n<去/@x>\n[@x]\n[@_startup]\n[@~tick]\n[@@input]\n[@buy]\n[@Sell]\n[@lonely]\n")
        << QStringList{"@lonely"};
    QTest::newRow("a label that only names itself")
        << QByteArray("[@main]\n#SAY\n<商店/@shop>\n[@shop]\n#SAY\n<再看看/@shop>\n[@loop]\n#SAY\n<再来/@loop>\n")
        << QStringList{"@loop"};
    QTest::newRow("GOTO, other commands, letter case and arguments reach")
        << QByteArray("[@main]\n#IF\ncheckitem @a\n#ACT\ngoto @B\n#ELSESAY\n<第三/@c(1)>\n[@a]\n[@b]\n[@c]\n")
        << QStringList();
    QTest::newRow("an @ of dialogue or a message's text reaches nothing")
        << QByteArray("[@main]\n#SAY\n写信给 @gm\n#ACT\nsendmsg 7 请输入[@后台]!\n[@gm]\n[@后台]\n")
        << QStringList{"@gm", "@后台"};
    QTest::newRow("references outside labels' sections reach")
        << QByteArray("(@buy @sell)\n[@main]\n#SAY\n你好\n[goods]\ngoto @a\n[@a]\n")
        << QStringList();
    // clang-format on
}

void tst_ConversationMap::mapAndCheckNameTheSameUnreachedLabels()
{
    QFETCH(QByteArray, script);
    QFETCH(QStringList, unreached);
    QStringList onTheMap;
    for (const MapNode &n : graphOf(script).nodes)
        if (n.unreachable)
            onTheMap << n.name;
    QCOMPARE(onTheMap, unreached);

    // The check's hints, with no other file using a label.
    const QSet<QString> usedElsewhere;
    ScriptCheckContext context;
    context.callersKnown = true;
    context.usedLabels = &usedElsewhere;
    QStringList hinted;
    const QString hint = QStringLiteral("没有用到的标签 ");
    for (const ScriptFinding &f : ScriptFileCheck(QStringLiteral("npc.txt"), readScript(script)).findings(context))
        if (f.severity == ScriptFinding::Hint && f.message.startsWith(hint))
            hinted << f.message.mid(hint.size());
    QCOMPARE(hinted, unreached);
}

void tst_ConversationMap::laidOutAndClicked()
{
    ConversationMapWindow map;
    QSignalSpy done(&map, &ConversationMapWindow::layoutDone);
    QSignalSpy clicked(&map, &ConversationMapWindow::labelClicked);
    QSignalSpy preview(&map, &ConversationMapWindow::previewRequested);
    map.show();
    map.showScript("npc.txt", readScript(QByteArray(Script)), 0);
    QVERIFY(done.wait(30000));
    QVERIFY2(map.isLaidOut(), qPrintable(map.status()));
    QCOMPARE(map.status(), QStringLiteral("共 4 个标签，1 个没有标签到达。单击方框转到标签，双击模拟显示。"));
    QVERIFY(map.saveButton()->isEnabled());
    QVERIFY(!map.stopButton()->isEnabled());

    // Every node a box of its own on the map.
    const ConversationGraph &g = map.graph();
    QList<QRect> boxes;
    for (int i = 0; i < g.nodes.size(); ++i) {
        const QRect box = map.view()->boxRect(i);
        QVERIFY(!box.isEmpty());
        for (const QRect &other : boxes)
            QVERIFY(!box.intersects(other));
        boxes << box;
    }

    // A click on "@sell" moves the caret there; a double click opens the preview there.
    map.view()->ensureVisible(map.view()->mapToScene(boxes.at(2)).boundingRect());
    const QPoint sell = map.view()->boxRect(2).center();
    QTest::mouseClick(map.view()->viewport(), Qt::LeftButton, {}, sell);
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked.first().first().toInt(), 6);
    QTest::mouseDClick(map.view()->viewport(), Qt::LeftButton, {}, sell);
    QCOMPARE(preview.size(), 1);
    QCOMPARE(preview.first().first().toInt(), 6);
    // The called label and the missing one lead nowhere in this file.
    clicked.clear();
    QTest::mouseClick(map.view()->viewport(), Qt::LeftButton, {}, map.view()->boxRect(5).center());
    QCOMPARE(clicked.size(), 0);
}

void tst_ConversationMap::everyArrowDrawnInItsEdgesStyle()
{
    // Edges of every kind, written in an order other than Graphviz's (by the box they leave), with
    // two of different kinds between the same two boxes and one leading back to its own box.
    const QByteArray script =
        "[@main]\r\n"
        "#ACT\r\n"
        "#CALL [\\\\sub\\\\more.txt] @called\r\n"
        "goto @sell\r\n"
        "#SAY\r\n"
        "<买/@buy> <卖/@sell> <坏的/@nowhere> <离开/@exit>\r\n"
        "[@buy]\r\n"
        "#ACT\r\n"
        "goto @main\r\n"
        "#SAY\r\n"
        "<回去/@main> <再看看/@buy> <卖/@sell>\r\n"
        "[@sell]\r\n"
        "#IF\r\n"
        "checkitem @buy 1\r\n"
        "#ACT\r\n"
        "goto @nowhere\r\n"
        "#SAY\r\n"
        "<买/@buy>\r\n";
    ConversationMapWindow map;
    QSignalSpy done(&map, &ConversationMapWindow::layoutDone);
    map.showScript("npc.txt", readScript(script), 0);
    QVERIFY(done.wait(30000));
    QVERIFY2(map.isLaidOut(), qPrintable(map.status()));
    const ConversationGraph &g = map.graph();
    const QStringList kinds{"choice", "goto", "call", "other"};
    QSet<QString> kindsSeen;
    for (const MapEdge &e : g.edges)
        kindsSeen.insert(kinds.at(e.kind));
    QCOMPARE(kindsSeen.size(), 4);

    // The pen each edge is drawn with, by its kind and where it leads.
    const auto penOf = [&g](MapEdge::Kind kind, int to) {
        const char *pens[] = {"#a07a10 solid", "#3060c0 dashed", "#208040 solid", "#808080 dotted"};
        return QString::fromLatin1(g.nodes.at(to).kind == MapNode::Missing ? "#c02020 solid" : pens[kind]);
    };
    QStringList expected;
    for (const MapEdge &e : g.edges)
        expected << QStringLiteral("%1>%2 %3").arg(g.nodes.at(e.from).name, g.nodes.at(e.to).name, penOf(e.kind, e.to));

    // What is on the screen: each spline by the boxes it leaves and reaches, and its pen.
    QVector<QRectF> boxes(g.nodes.size());
    QList<QGraphicsPathItem *> splines;
    for (QGraphicsItem *item : map.view()->scene()->items()) {
        if (auto *box = qgraphicsitem_cast<QGraphicsRectItem *>(item))
            boxes[box->data(0).toInt()] = box->rect();
        else if (auto *path = qgraphicsitem_cast<QGraphicsPathItem *>(item); path && path->brush().style() == Qt::NoBrush)
            splines << path;
    }
    const auto nearestBox = [&boxes](QPointF point) {
        int best = -1;
        double bestDistance = 0;
        for (int i = 0; i < boxes.size(); ++i) {
            const QRectF &r = boxes.at(i);
            const double dx = qMax(qMax(r.left() - point.x(), 0.0), point.x() - r.right());
            const double dy = qMax(qMax(r.top() - point.y(), 0.0), point.y() - r.bottom());
            const double distance = dx * dx + dy * dy;
            if (best < 0 || distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
        }
        return best;
    };
    QStringList drawn;
    for (QGraphicsPathItem *spline : std::as_const(splines)) {
        const QPainterPath &path = spline->path();
        const int from = nearestBox(path.elementAt(0));
        const int to = nearestBox(path.elementAt(path.elementCount() - 1));
        const QPen pen = spline->pen();
        const QString style = pen.style() == Qt::DashLine ? "dashed" : pen.style() == Qt::DotLine ? "dotted" : "solid";
        drawn << QStringLiteral("%1>%2 %3 %4").arg(g.nodes.at(from).name, g.nodes.at(to).name, pen.color().name(), style);
    }
    expected.sort();
    drawn.sort();
    QCOMPARE(drawn, expected);
}

void tst_ConversationMap::stopAndCloseEndTheChild_data()
{
    // clang-format off
    QTest::addColumn<bool>("byClosing");
    QTest::newRow("停止") << false;
    QTest::newRow("closing the map") << true;
    // clang-format on
}

void tst_ConversationMap::stopAndCloseEndTheChild()
{
    QFETCH(bool, byClosing);
    // Many labels, each reaching many others: dot takes long on it. The map is told to show it
    // whole by a caret far outside, so the child runs until ended.
    QByteArray text;
    for (int i = 0; i < 95; ++i) {
        text += "[@l" + QByteArray::number(i) + "]\r\n#SAY\r\n";
        for (int j = 1; j <= 12; ++j)
            text += "<c/@l" + QByteArray::number((i * 7 + j * 31) % 95) + ">";
        text += "\r\n";
    }
    auto *map = new ConversationMapWindow;
    map->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<ConversationMapWindow> alive(map);
    map->show();
    map->showScript("big.txt", readScript(text), 0);
    QTRY_VERIFY_WITH_TIMEOUT(map->job()->processId() > 0, 10000);
    const qint64 pid = map->job()->processId();
    QVERIFY(processAlive(pid));
    QVERIFY(map->stopButton()->isEnabled());
    // Stopped at once: a wait here only gives a fast machine's dot the time to finish first.
    QVERIFY2(map->job()->isRunning(), "dot finished before it could be stopped");
    if (byClosing) {
        map->close();
        QTRY_VERIFY(!alive);
    } else {
        QTest::mouseClick(map->stopButton(), Qt::LeftButton);
        QVERIFY(!map->job()->isRunning());
        QCOMPARE(map->status(), QStringLiteral("已停止。"));
        QVERIFY(!map->stopButton()->isEnabled());
    }
    // Ended and reaped: no process of that id is left.
    QTRY_VERIFY_WITH_TIMEOUT(!processAlive(pid), 5000);
    delete alive.data();
}

void tst_ConversationMap::largeScriptShowsTheCaretsNeighbourhood()
{
    const QByteArray text = chain(ConversationMapWindow::WholeScriptLimit + 150);
    ConversationMapWindow map;
    QSignalSpy done(&map, &ConversationMapWindow::layoutDone);
    // The caret in "@l200", whose section starts at line 3 + 200 * 3.
    map.showScript("chain.txt", readScript(text), 3 + 200 * 3 + 1);
    const ConversationGraph &g = map.graph();
    QCOMPARE(g.nodes.first().name, QStringLiteral("@l200"));
    QVERIFY(g.nodes.size() <= ConversationMapWindow::BoxesAround);
    QStringList names;
    for (const MapNode &n : g.nodes)
        names << n.name;
    // Steps each way along the chain, and the choices that go back three.
    for (const char *near : {"@l197", "@l199", "@l201", "@l203", "@l194"})
        QVERIFY2(names.contains(near), near);
    QVERIFY(!names.contains("@l150"));
    QVERIFY(map.status().startsWith(
        QStringLiteral("共 %1 个标签，显示 @l200 周围 3 步内的").arg(ConversationMapWindow::WholeScriptLimit + 151)));
    QVERIFY(done.wait(30000));
    QVERIFY(map.isLaidOut());
}

void tst_ConversationMap::savesThePicture_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("SVG") << "map.svg" << QByteArray("<?xml");
    QTest::newRow("PNG") << "map.PNG" << QByteArray("\x89PNG");
    // clang-format on
}

void tst_ConversationMap::savesThePicture()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, start);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    SavingPrompt prompt(path);
    ConversationMapWindow map;
    QSignalSpy done(&map, &ConversationMapWindow::layoutDone);
    map.showScript("npc.txt", readScript(QByteArray(Script)), 0);
    QVERIFY(done.wait(30000));
    QTest::mouseClick(map.saveButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(map.status(), QStringLiteral("已保存 ") + path, 30000);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray picture = file.readAll();
    QVERIFY(picture.startsWith(start));
    if (name.endsWith(".svg"))
        QVERIFY(QString::fromUtf8(picture).contains(QStringLiteral("未找到 @nowhere")));
}

QTEST_MAIN(tst_ConversationMap)
#include "tst_conversationmap.moc"
