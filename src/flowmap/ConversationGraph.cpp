/** @file ConversationGraph.cpp
 *  Labels, choices, GOTOs and calls of a script as a graph. */
#include "ConversationGraph.h"

#include "script/LabelReach.h"
#include "script/LabelResolver.h"
#include "script/ScriptFileCache.h"
#include "script/ScriptLabelTable.h"
#include "script/ScriptReader.h"
#include "script/ScriptReading.h"
#include "script/ServerLabels.h"
#include "script/LabelIndex.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// How the map draws a reference: a choice, a "GOTO", or another command that names a label.
MapEdge::Kind edgeKind(const ScriptReference &reference)
{
    switch (reference.place) {
    case ScriptReference::Choice: return MapEdge::Choice;
    case ScriptReference::Goto: return MapEdge::Goto;
    default: return MapEdge::Other;
    }
}

} // namespace

int ConversationGraph::labelCount() const
{
    // Only Label nodes count; the Called, Missing and Server nodes that follow them are left out.
    return int(std::count_if(nodes.cbegin(), nodes.cend(), [](const MapNode &n) { return n.kind == MapNode::Label; }));
}

int ConversationGraph::nodeAtLine(int line) const
{
    int best = -1;
    for (int i = 0; i < nodes.size(); ++i) {
        const MapNode &n = nodes.at(i);
        if (n.kind == MapNode::Label && n.line <= line && (best < 0 || n.line > nodes.at(best).line))
            best = i;
    }
    return best;
}

QVector<int> ConversationGraph::around(int centre, int steps, int limit) const
{
    // Edges are walked both ways, so a node's callers are as near as its targets.
    QVector<QVector<int>> neighbours(nodes.size());
    for (const MapEdge &e : edges) {
        neighbours[e.from].append(e.to);
        neighbours[e.to].append(e.from);
    }
    QVector<int> order{centre};
    QSet<int> seen{centre};
    QVector<int> ring{centre};
    // Breadth-first, one ring of neighbours per step, so the result lists the centre, then nodes
    // one step away, then two. The limit counts the centre too: with limit 3 and four neighbours,
    // only the first two found join it.
    for (int step = 0; step < steps && !ring.isEmpty(); ++step) {
        QVector<int> next;
        for (int n : ring) {
            for (int m : neighbours.at(n)) {
                if (seen.contains(m) || order.size() >= limit)
                    continue;
                seen.insert(m);
                order.append(m);
                next.append(m);
            }
        }
        ring = next;
    }
    return order;
}

ConversationGraph ConversationGraph::subgraph(const QVector<int> &keep) const
{
    ConversationGraph g;
    QHash<int, int> index;
    // Kept nodes are renumbered by their place in keep.
    for (int n : keep) {
        index.insert(n, int(g.nodes.size()));
        g.nodes.append(nodes.at(n));
    }
    for (const MapEdge &e : edges) {
        // An edge survives only when both its ends are kept; its ends are mapped to the new
        // numbers.
        if (index.contains(e.from) && index.contains(e.to)) {
            MapEdge copy = e;
            copy.from = index.value(e.from);
            copy.to = index.value(e.to);
            g.edges.append(copy);
        }
    }
    return g;
}

QString MapNode::boxText() const
{
    switch (kind) {
    // A called label's box shows its file beneath the name.
    case Called: return name + QLatin1Char('\n') + detail;
    case Missing: return QStringLiteral("未找到 ") + name;
    case Server: return name + QStringLiteral("\n服务器处理");
    case Label: break;
    }
    return name;
}

ConversationGraph BuildConversationGraph(const ScriptReading &reading, const QString &path,
                                         const LabelNeighbourhood *around)
{
    ConversationGraph g;
    const ScriptLabelTable table(reading);
    const LabelResolver resolver(
        {path, path.isEmpty() ? QString() : ScriptTexts::identity(path), &table, &reading.calls}, around);
    QHash<QPair<QString, int>, int> nodeOfElsewhere; ///< labels of other files, by file and section

    QHash<int, int> nodeOfSection;
    const LabelReach reach(reading, table);
    // Label nodes come first, in section order; nodeOfSection turns a section index into its node.
    for (int s = 0; s < reading.sections.size(); ++s) {
        const ScriptSection &section = reading.sections.at(s);
        if (!section.isLabel())
            continue;
        nodeOfSection.insert(s, int(g.nodes.size()));
        g.nodes.append({MapNode::Label, section.name, QString(), section.line, reach.isUnreached(s)});
    }
    // One node for each label a #CALL brings in, drawn apart: it lives in another file.
    QHash<int, int> nodeOfCall;
    QSet<int> callLines;
    // Every call gets its own node, even when two calls name the same label.
    for (int c = 0; c < reading.calls.size(); ++c) {
        const ScriptCall &call = reading.calls.at(c);
        callLines.insert(call.line);
        const QString label = ScriptLabelTable::calledLabel(call);
        nodeOfCall.insert(c, int(g.nodes.size()));
        g.nodes.append({MapNode::Called, QLatin1Char('@') + label, call.path, call.line, false});
        const int from = nodeOfSection.value(reading.sectionAt(call.line), -1);
        // A call above the first label lies in no label's section, so its node stays without an
        // edge.
        if (from >= 0)
            g.edges.append({MapEdge::Call, from, nodeOfCall.value(c), call.line});
    }
    QHash<QString, int> missing;
    for (const ScriptReference &reference : reading.references) {
        // The label named on a call's line is already drawn by the call's node and edge.
        if (callLines.contains(reference.line))
            continue; // the call's own label: drawn as the call
        const int from = nodeOfSection.value(reading.sectionAt(reference.line), -1);
        if (from < 0)
            continue;
        const ScriptLabelTable::Target target = table.resolve(reference);
        int to = -1;
        if (target.kind == ScriptLabelTable::Target::Section)
            to = nodeOfSection.value(target.index, -1);
        else if (target.kind == ScriptLabelTable::Target::Call)
            to = nodeOfCall.value(target.index, -1);
        // The resolver is asked only when the file's own table found nothing and a neighbourhood
        // was given.
        if (to < 0 && !target.isValid() && around) {
            // Beyond the file: a label of a called block or of a caller, as a jump finds it.
            const LabelSite site = resolver.resolve(reference);
            if (site.kind == LabelSite::Section) {
                const QPair<QString, int> key(site.file.identity, site.section);
                to = nodeOfElsewhere.value(key, -1);
                // One node per file and section, however many references lead there; it has no
                // line of this file, hence -1.
                if (to < 0) {
                    to = int(g.nodes.size());
                    nodeOfElsewhere.insert(key, to);
                    g.nodes.append({MapNode::Called, site.sectionName(), QFileInfo(site.file.path).fileName(), -1, false});
                }
            }
        }
        if (to < 0) {
            // A resolved section without a node is one that is no label, so no edge is drawn.
            if (target.kind == ScriptLabelTable::Target::Section)
                continue; // a section that is no label ("[goods]")
            // The server ends the dialogue at "@exit" and runs a merchant's "@buy" itself: those
            // lead somewhere, though not into this file.
            const bool server = serverAnsweredLabels().resolve(reference).isValid();
            const QString name = QString(reference.atCount(), QLatin1Char('@')) + reference.plainName();
            // Unfound names share a node regardless of case: "@Exit" and "@exit" lead to one box,
            // shown with the spelling met first. The name is rebuilt with the reference's own
            // count of '@'.
            to = missing.value(name.toLower(), -1);
            if (to < 0) {
                to = int(g.nodes.size());
                missing.insert(name.toLower(), to);
                g.nodes.append({server ? MapNode::Server : MapNode::Missing, name, QString(), -1, false});
            }
        }
        // The edge carries the reference's line, so the map can point back into the script.
        g.edges.append({edgeKind(reference), from, to, reference.line});
    }
    return g;
}
