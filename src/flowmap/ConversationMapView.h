/** @file ConversationMapView.h
 *  Draws a laid-out conversation graph: boxes for labels, arrows for choices, GOTOs and calls, in
 *  the colours of the picture Graphviz saves. A click on a box and a double click are reported. */
#pragma once

#include "ConversationGraph.h"
#include "GraphDot.h"

#include <QGraphicsView>

class QGraphicsScene;

class ConversationMapView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit ConversationMapView(QWidget *parent = nullptr);

    /// The font boxes are drawn in; the layout sizes boxes by it.
    QFont boxFont() const { return m_font; }
    /// The size of a node's box, in points, for its text in the box font.
    QSizeF boxSize(const MapNode &node) const;

    void showGraph(const ConversationGraph &graph, const GraphLayout &layout, int centre = -1);
    void clearGraph();
    /// Where node's box is in the view's coordinates, for tests and for scrolling to it.
    QRect boxRect(int node) const;
    /// The node under a point of the view, or -1.
    int nodeAt(const QPoint &point) const;

signals:
    void nodeClicked(int node);
    void nodeDoubleClicked(int node);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QGraphicsScene *m_scene;
    QFont m_font;
    QVector<QRectF> m_boxes;
};
