/** @file GraphDot.h
 *  The conversation graph in Graphviz's DOT language, and the layout Graphviz gives back for it
 *  (its "json0" output), in the map's own units: points, y growing downwards. */
#pragma once

#include "ConversationGraph.h"

#include <QByteArray>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

#include <functional>

/// DOT text for a graph. Every box has the size given (in points), so the layout fits the text the
/// map draws; fontName names the face for Graphviz's own pictures.
QByteArray GraphToDot(const ConversationGraph &graph, const QString &fontName,
                      const std::function<QSizeF(const MapNode &)> &boxSize);

struct GraphLayout {
    QRectF bounds;
    QVector<QRectF> boxes; ///< by node
    struct Edge {
        int index = -1; ///< of the graph's edge with the same ends and kind; -1 when none is left
        int from = 0;
        int to = 0;
        QPainterPath path; ///< the spline
        QPointF arrowTip;  ///< where the arrow points
        QPointF arrowBase; ///< where the spline ends before the arrow
    };
    QVector<Edge> edges;
    bool isValid() const { return !boxes.isEmpty(); }
};

/// Reads "dot -Tjson0" output for the DOT text of graph; an invalid layout where it cannot.
GraphLayout ReadJsonLayout(const QByteArray &json, const ConversationGraph &graph);
