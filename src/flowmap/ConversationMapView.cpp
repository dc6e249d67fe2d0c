/** @file ConversationMapView.cpp
 *  The map drawn with Qt's graphics scene. */
#include "ConversationMapView.h"

#include "platform/ChineseFace.h"

#include <QFontMetricsF>
#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QMouseEvent>
#include <QtMath>

namespace {

// Fill, outline colour and outline style of one box; the values match those nodeStyle in
// GraphDot.cpp writes into the DOT text, so the window and the saved picture agree.
struct Colours {
    QColor fill;
    QColor line;
    Qt::PenStyle style;
};

// The node's kind decides first, so unreachable only changes the look of a Label box; a Called,
// Missing or Server node keeps its kind's colours even if flagged.
Colours coloursOf(const MapNode &n)
{
    switch (n.kind) {
    case MapNode::Called: return {QColor(0xdc, 0xec, 0xfb), QColor(0x2f, 0x6a, 0xa8), Qt::SolidLine};
    case MapNode::Missing: return {QColor(0xfd, 0xe2, 0xe2), QColor(0xc0, 0x20, 0x20), Qt::DashLine};
    case MapNode::Server: return {QColor(0xec, 0xec, 0xec), QColor(0x80, 0x80, 0x80), Qt::SolidLine};
    case MapNode::Label: break;
    }
    if (n.unreachable)
        return {QColor(0xf3, 0xe1, 0xe1), QColor(0xc0, 0x20, 0x20), Qt::DashLine};
    return {QColor(0xfb, 0xf3, 0xdc), QColor(0x8a, 0x6d, 0x2b), Qt::SolidLine};
}

// An edge into a Missing node is red and 1.4 wide whatever its own kind, since that test runs
// before the switch; edgeStyle in GraphDot.cpp follows the same order.
QPen edgePen(const MapEdge &e, const MapNode &to)
{
    if (to.kind == MapNode::Missing)
        return QPen(QColor(0xc0, 0x20, 0x20), 1.4);
    switch (e.kind) {
    case MapEdge::Choice: return QPen(QColor(0xa0, 0x7a, 0x10), 1.0);
    case MapEdge::Goto: return QPen(QColor(0x30, 0x60, 0xc0), 1.0, Qt::DashLine);
    case MapEdge::Call: return QPen(QColor(0x20, 0x80, 0x40), 2.0);
    case MapEdge::Other: return QPen(QColor(0x80, 0x80, 0x80), 1.0, Qt::DotLine);
    }
    // Reached only for a kind value outside the enum; the edge then gets a default pen.
    return QPen();
}

} // namespace

ConversationMapView::ConversationMapView(QWidget *parent) : QGraphicsView(parent), m_scene(new QGraphicsScene(this))
{
    setScene(m_scene);
    setRenderHint(QPainter::Antialiasing);
    setDragMode(QGraphicsView::ScrollHandDrag);
    setBackgroundBrush(Qt::white);
    // The face Graphviz is told for the saved picture, so both draw the same text.
    QStringList families{QStringLiteral("宋体")};
    // The system face is added after "宋体"; dotText in the window reads the second family when
    // there is one, so Graphviz is given this face if it is known and "宋体" otherwise.
    if (!SystemChineseFace().isEmpty())
        families << SystemChineseFace();
    m_font.setFamilies(families);
    m_font.setPointSizeF(10);
}

// Width is the widest text line plus 16, height is the line height times the line count plus 10.
// For example, two lines with the widest 53.2 and a line height of 14 give a 70 × 38 box.
// GraphToDot passes these sizes as fixed sizes, so the laid-out boxes hold the text.
QSizeF ConversationMapView::boxSize(const MapNode &node) const
{
    const QFontMetricsF metrics(m_font);
    const QStringList lines = node.boxText().split(QLatin1Char('\n'));
    double width = 0;
    for (const QString &line : lines)
        width = qMax(width, metrics.horizontalAdvance(line));
    return QSizeF(qCeil(width) + 16, qCeil(metrics.height() * lines.size()) + 10);
}

void ConversationMapView::clearGraph()
{
    // The scene deletes every item it holds, and m_boxes is emptied, so nodeAt and boxRect report
    // no node until the next showGraph.
    m_scene->clear();
    m_boxes.clear();
}

void ConversationMapView::showGraph(const ConversationGraph &graph, const GraphLayout &layout, int centre)
{
    clearGraph();
    // The boxes are indexed by node number, the same as graph.nodes, which is the index that
    // nodeAt returns and the signals carry.
    m_boxes = layout.boxes;
    m_scene->setSceneRect(layout.bounds.adjusted(-10, -10, 10, 10));
    for (const GraphLayout::Edge &e : layout.edges) {
        // An index of -1 means ReadJsonLayout matched no graph edge to this layout edge; such an
        // edge is drawn in plain grey.
        const MapEdge *edge = e.index >= 0 && e.index < graph.edges.size() ? &graph.edges.at(e.index) : nullptr;
        const QPen pen = edge ? edgePen(*edge, graph.nodes.at(e.to)) : QPen(Qt::gray);
        m_scene->addPath(e.path, pen);
        // The tip equals the base when Graphviz gave no arrow end, and then no head is drawn.
        if (e.arrowTip != e.arrowBase) {
            // An arrow head from the spline's end to Graphviz's tip.
            const QLineF shaft(e.arrowTip, e.arrowBase);
            // The shaft points from the tip back to the spline's end. Turning it by ±25° and
            // making it at least 6 long gives the two back corners of the triangle; a shaft 4 long
            // still yields sides 6 long.
            QLineF side1 = shaft;
            side1.setAngle(shaft.angle() + 25);
            side1.setLength(qMax(shaft.length(), 6.0));
            QLineF side2 = shaft;
            side2.setAngle(shaft.angle() - 25);
            side2.setLength(qMax(shaft.length(), 6.0));
            QPainterPath head;
            head.moveTo(e.arrowTip);
            head.lineTo(side1.p2());
            head.lineTo(side2.p2());
            head.closeSubpath();
            QPen headPen = pen;
            // The head is always solid and filled in the edge's colour, even on a dashed or dotted
            // edge.
            headPen.setStyle(Qt::SolidLine);
            m_scene->addPath(head, headPen, pen.color());
        }
    }
    // Boxes are added after the edges, so with equal Z they stack above the edge ends. Only nodes
    // that have a laid-out box are drawn.
    for (int i = 0; i < graph.nodes.size() && i < layout.boxes.size(); ++i) {
        const MapNode &n = graph.nodes.at(i);
        const Colours c = coloursOf(n);
        // The centre node gets a 2.5-wide outline; with a centre of -1 no box is highlighted.
        QPen pen(c.line, i == centre ? 2.5 : 1.2, c.style);
        auto *box = m_scene->addRect(layout.boxes.at(i), pen, c.fill);
        box->setData(0, i);
        box->setToolTip(n.unreachable ? n.name + QStringLiteral("：没有别的标签到达这里") : n.name);
        // The text is a child of the box, and its bounding rectangle is centred on the box's
        // centre.
        auto *text = new QGraphicsSimpleTextItem(n.boxText(), box);
        text->setFont(m_font);
        // A Missing node's text takes its red outline colour, as fontcolor does in the DOT text.
        text->setBrush(n.kind == MapNode::Missing ? c.line : QColor(Qt::black));
        const QRectF r = text->boundingRect();
        text->setPos(layout.boxes.at(i).center() - r.center());
    }
    if (centre >= 0 && centre < m_boxes.size())
        centerOn(m_boxes.at(centre).center());
}

QRect ConversationMapView::boxRect(int node) const
{
    if (node < 0 || node >= m_boxes.size())
        return {};
    // The scene rectangle is mapped to a view polygon, and its bounding rectangle is taken; an
    // index out of range gives an empty rect.
    return mapFromScene(m_boxes.at(node)).boundingRect();
}

int ConversationMapView::nodeAt(const QPoint &point) const
{
    // The scan goes in node order, so the lowest-numbered box containing the point wins.
    const QPointF at = mapToScene(point);
    for (int i = 0; i < m_boxes.size(); ++i)
        if (m_boxes.at(i).contains(at))
            return i;
    return -1;
}

void ConversationMapView::mousePressEvent(QMouseEvent *event)
{
    // Only the left button picks a node. The node is looked up first, the base class then starts
    // its hand-drag, and the signal is sent last.
    const int node = event->button() == Qt::LeftButton ? nodeAt(event->position().toPoint()) : -1;
    QGraphicsView::mousePressEvent(event);
    if (node >= 0)
        emit nodeClicked(node);
}

void ConversationMapView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt delivers a press before a double click, so a double click on a box emits nodeClicked and
    // then nodeDoubleClicked.
    const int node = event->button() == Qt::LeftButton ? nodeAt(event->position().toPoint()) : -1;
    QGraphicsView::mouseDoubleClickEvent(event);
    if (node >= 0)
        emit nodeDoubleClicked(node);
}
