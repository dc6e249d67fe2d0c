/** @file GraphDot.cpp
 *  DOT out, layout back. */
#include "GraphDot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHash>
#include <QPair>

namespace {

// Backslashes are doubled first, so the escapes added after are not doubled again. A newline
// becomes DOT's \n line break and a carriage return is dropped; for example, text a"b and a new
// line then c becomes "a\"b\nc".
QByteArray quoted(const QString &text)
{
    QString q = text;
    q.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    q.replace(QLatin1Char('"'), QLatin1String("\\\""));
    q.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    q.remove(QLatin1Char('\r'));
    return '"' + q.toUtf8() + '"';
}

// DOT sizes are in inches of 72 points, so 70 points gives "0.972".
QByteArray inches(double points) { return QByteArray::number(points / 72.0, 'f', 3); }

// These colours match coloursOf in the view, so the saved picture looks like the window.
QByteArray nodeStyle(const MapNode &n)
{
    switch (n.kind) {
    case MapNode::Called: return "shape=component, style=filled, fillcolor=\"#dcecfb\", color=\"#2f6aa8\"";
    case MapNode::Missing:
        return "shape=box, style=\"filled,dashed\", fillcolor=\"#fde2e2\", color=\"#c02020\", fontcolor=\"#c02020\"";
    case MapNode::Server:
        return "shape=box, style=filled, fillcolor=\"#ececec\", color=\"#808080\", fontcolor=\"#505050\"";
    case MapNode::Label: break;
    }
    if (n.unreachable)
        return "shape=box, style=\"rounded,filled,dashed\", fillcolor=\"#f3e1e1\", color=\"#c02020\"";
    return "shape=box, style=\"rounded,filled\", fillcolor=\"#fbf3dc\", color=\"#8a6d2b\"";
}

QByteArray edgeStyle(const MapEdge &e, const MapNode &to)
{
    if (to.kind == MapNode::Missing)
        return "color=\"#c02020\", penwidth=1.4";
    switch (e.kind) {
    case MapEdge::Choice: return "color=\"#a07a10\"";
    case MapEdge::Goto: return "color=\"#3060c0\", style=dashed";
    case MapEdge::Call: return "color=\"#208040\", style=bold";
    case MapEdge::Other: return "color=\"#808080\", style=dotted";
    }
    return QByteArray();
}

// The edge's kind travels through Graphviz as an attribute of our own, which its pictures leave
// out and its layout hands back: Graphviz numbers edges in an order of its own.
const char *const KindNames[] = {"choice", "goto", "call", "other"};

// Graphviz's y grows upward, so each y is subtracted from the bounding box height; with height
// 300, "e,50,20" puts the tip at (50, 280). Only an "e" triple sets the tip; other triples are
// ignored, and pairs are spline points.
QVector<QPointF> pointsOf(const QString &pos, double height, QPointF *arrowTip, bool *hasArrow)
{
    QVector<QPointF> points;
    *hasArrow = false;
    for (const QString &part : pos.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList xy = part.split(QLatin1Char(','));
        if (xy.size() == 3 && xy.at(0) == QLatin1String("e")) {
            *arrowTip = QPointF(xy.at(1).toDouble(), height - xy.at(2).toDouble());
            *hasArrow = true;
        } else if (xy.size() == 2) {
            points.append(QPointF(xy.at(0).toDouble(), height - xy.at(1).toDouble()));
        }
    }
    return points;
}

} // namespace

// Nodes are named n0, n1, … by their index, so ReadJsonLayout gets the index back from the name.
// fixedsize keeps the sizes that boxSize gives.
QByteArray GraphToDot(const ConversationGraph &graph, const QString &fontName,
                      const std::function<QSizeF(const MapNode &)> &boxSize)
{
    QByteArray dot = "digraph conversation {\n";
    const QByteArray font = quoted(fontName);
    // The crossing and ranking passes bounded: conversations are full of choices leading back.
    dot += "graph [rankdir=TB, nodesep=0.25, ranksep=0.45, fontname=" + font
        + ", bgcolor=white, mclimit=0.2, nslimit=2, nslimit1=2, searchsize=10];\n";
    dot += "node [fontname=" + font + ", fontsize=10, fixedsize=true, margin=0];\n";
    dot += "edge [arrowsize=0.7];\n";
    for (int i = 0; i < graph.nodes.size(); ++i) {
        const MapNode &n = graph.nodes.at(i);
        const QSizeF size = boxSize(n);
        dot += "n" + QByteArray::number(i) + " [label=" + quoted(n.boxText()) + ", width=" + inches(size.width())
            + ", height=" + inches(size.height()) + ", " + nodeStyle(n) + "];\n";
    }
    for (const MapEdge &e : graph.edges) {
        // The kind attribute carries KindNames[e.kind], indexed by the enum's value, so that
        // list's order must follow Choice, Goto, Call, Other.
        dot += "n" + QByteArray::number(e.from) + " -> n" + QByteArray::number(e.to) + " ["
            + edgeStyle(e, graph.nodes.at(e.to)) + ", kind=" + KindNames[e.kind] + "];\n";
    }
    dot += "}\n";
    return dot;
}

GraphLayout ReadJsonLayout(const QByteArray &json, const ConversationGraph &graph)
{
    const int nodeCount = int(graph.nodes.size());
    GraphLayout layout;
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    // The bounding box is "llx,lly,urx,ury". Its third and fourth fields are used as width and
    // height, which takes the lower-left corner as 0,0.
    const QStringList bb = root.value(QLatin1String("bb")).toString().split(QLatin1Char(','));
    if (bb.size() != 4)
        return {};
    const double height = bb.at(3).toDouble();
    layout.bounds = QRectF(0, 0, bb.at(2).toDouble(), height);
    layout.boxes.resize(nodeCount);

    // Layout edges name their ends by _gvid, and this maps each one to a node index.
    QHash<int, int> nodeOfGvid;
    for (const QJsonValue &value : root.value(QLatin1String("objects")).toArray()) {
        const QJsonObject o = value.toObject();
        const QString name = o.value(QLatin1String("name")).toString();
        // Objects that are not named like a node are skipped.
        if (!name.startsWith(QLatin1Char('n')))
            continue;
        bool ok = false;
        const int node = name.mid(1).toInt(&ok);
        const QStringList pos = o.value(QLatin1String("pos")).toString().split(QLatin1Char(','));
        if (!ok || node < 0 || node >= nodeCount || pos.size() != 2)
            continue;
        nodeOfGvid.insert(o.value(QLatin1String("_gvid")).toInt(), node);
        // Graphviz gives width and height in inches as strings, and multiplying by 72 turns them
        // into points.
        const double w = o.value(QLatin1String("width")).toString().toDouble() * 72.0;
        const double h = o.value(QLatin1String("height")).toString().toDouble() * 72.0;
        const QPointF centre(pos.at(0).toDouble(), height - pos.at(1).toDouble());
        layout.boxes[node] = QRectF(centre.x() - w / 2, centre.y() - h / 2, w, h);
    }
    // If any node has no usable position, the whole layout is rejected as empty.
    if (nodeOfGvid.size() != nodeCount)
        return {};
    // The graph's edges by their ends, in the graph's order; each is taken by one edge of the layout.
    QHash<QPair<int, int>, QVector<int>> edgesByEnds;
    for (int i = 0; i < graph.edges.size(); ++i)
        edgesByEnds[{graph.edges.at(i).from, graph.edges.at(i).to}].append(i);
    // Two edges with the same ends, such as a choice and a GOTO from @a to @b, are told apart by
    // kind. Equal ends and kind are taken in graph order, each once, and no match gives -1.
    const auto takeEdge = [&graph, &edgesByEnds](int from, int to, const QString &kind) {
        QVector<int> &candidates = edgesByEnds[{from, to}];
        for (int k = 0; k < candidates.size(); ++k) {
            const int index = candidates.at(k);
            if (QLatin1String(KindNames[graph.edges.at(index).kind]) == kind) {
                candidates.remove(k);
                return index;
            }
        }
        return -1;
    };
    for (const QJsonValue &value : root.value(QLatin1String("edges")).toArray()) {
        const QJsonObject o = value.toObject();
        GraphLayout::Edge edge;
        edge.from = nodeOfGvid.value(o.value(QLatin1String("tail")).toInt(), -1);
        edge.to = nodeOfGvid.value(o.value(QLatin1String("head")).toInt(), -1);
        // An edge whose end is not a known node is left out.
        if (edge.from < 0 || edge.to < 0)
            continue;
        edge.index = takeEdge(edge.from, edge.to, o.value(QLatin1String("kind")).toString());
        bool hasArrow = false;
        const QVector<QPointF> points =
            pointsOf(o.value(QLatin1String("pos")).toString(), height, &edge.arrowTip, &hasArrow);
        if (points.isEmpty())
            continue;
        edge.path.moveTo(points.first());
        // Spline points are a start point followed by groups of three control points. Four points
        // make one curve and seven make two, and any leftover points are ignored.
        for (int i = 1; i + 2 < points.size(); i += 3)
            edge.path.cubicTo(points.at(i), points.at(i + 1), points.at(i + 2));
        edge.arrowBase = points.last();
        // Without an arrow end, the tip is set equal to the base, which tells showGraph to draw no
        // head.
        if (!hasArrow)
            edge.arrowTip = edge.arrowBase;
        layout.edges.append(edge);
    }
    return layout;
}
