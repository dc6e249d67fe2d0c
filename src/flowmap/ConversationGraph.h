/** @file ConversationGraph.h
 *  The conversation of a script as a graph: its labels as nodes, and as edges the choices,
 *  "GOTO"s and other label references of each label's section and its "#CALL"s into other files.
 *  Labels that nothing reaches and choices that lead nowhere are marked. No widgets. */
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

class LabelNeighbourhood;
struct ScriptReading;

struct MapNode {
    enum Kind { Label, Called, Missing, Server };
    Kind kind = Label;
    QString name;             ///< "@main"; for a label of another file "@called"; for a missing one "@name"; "@exit"
    QString detail;           ///< a label of another file: the file as the #CALL writes it, or its name
    int line = -1;            ///< of the label line (Label), of the #CALL line (Called)
    bool unreachable = false; ///< a label nothing leads to and the server does not enter (LabelReach)

    /// What its box says: the name, and the called file or what became of the reference.
    QString boxText() const;
};

struct MapEdge {
    enum Kind { Choice, Goto, Call, Other };
    Kind kind = Choice;
    int from = 0;
    int to = 0;
    int line = 0; ///< where the reference or the call is written
};

struct ConversationGraph {
    QVector<MapNode> nodes;
    QVector<MapEdge> edges;

    int labelCount() const;
    /// The node of the label section that holds line, or -1.
    int nodeAtLine(int line) const;
    /// The nodes at most steps edges away from centre, either way, centre first; at most limit.
    QVector<int> around(int centre, int steps, int limit) const;
    /// The graph of the nodes given (in their order) and the edges between them.
    ConversationGraph subgraph(const QVector<int> &nodes) const;
};

/// The graph of a script from its reading. With the file's path and its neighbourhood, a
/// reference that leads into another file (a label of a called block, of a caller) leads to a box
/// of that file's label, as a jump would go there.
ConversationGraph BuildConversationGraph(const ScriptReading &reading, const QString &path = QString(),
                                         const LabelNeighbourhood *around = nullptr);
