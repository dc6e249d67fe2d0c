/** @file DialogueStops.cpp
 *  Following a choice to its label and reading the label's dialogue. */
#include "DialogueStops.h"

#include "script/LabelIndex.h"
#include "script/LabelResolver.h"
#include "script/ScriptFileCache.h"
#include "script/ScriptFolder.h"
#include "script/ScriptLabelTable.h"
#include "script/ScriptReader.h"
#include "script/ServerLabels.h"

#include <QSet>
#include <QVector>

namespace {

using Script = ScriptFileCache::Script;

// Builds the stop for one section of a loaded script: its name, the file, the section's heading
// line and its dialogue blocks. The section must be a valid index into the reading's sections.
DialogueStop stopOfSection(const Script &script, int section)
{
    DialogueStop stop;
    const ScriptSection &s = script.reading.sections.at(section);
    stop.name = s.name;
    stop.path = script.path;
    stop.line = s.line;
    stop.blocks = SayBlocksOf(script.utf8, script.lines, script.reading, section);
    return stop;
}

// A stop for a label the walk could not reach as dialogue. It has no blocks and its name is
// rebuilt from the label as a reference: a leading "@" marks it as input, and the name is written
// with the reference's own count of "@" before its plain name. serverAnswered is set when the
// server's labels resolve that reference.
DialogueStop missing(const QString &path, const QString &label)
{
    ScriptReference reference;
    reference.input = label.startsWith(QLatin1Char('@'));
    reference.tail = reference.input ? label.mid(1) : label;
    DialogueStop stop;
    stop.name = QString(reference.atCount(), QLatin1Char('@')) + reference.plainName();
    stop.path = path;
    stop.serverAnswered = serverAnsweredLabels().resolve(reference).isValid();
    return stop;
}

/// How a section without dialogue routes the player on: the #CALL it is made of alone, or the
/// "GOTO @x" its first #ACT ends in. Index into calls or references, else -1.
struct Route {
    int call = -1;
    int reference = -1;
};

// Only lines after the section's heading and before its end count. Calls and directive blocks are
// gathered by that range, so a section of one #CALL and no blocks routes through the call.
Route routeOf(const ScriptReading &reading, int section)
{
    Route route;
    const int first = reading.sections.at(section).line + 1;
    const int end = reading.sectionEnd(section);
    const auto inSection = [first, end](int line) { return line >= first && line < end; };
    QVector<int> calls;
    for (int c = 0; c < reading.calls.size(); ++c)
        if (inSection(reading.calls.at(c).line))
            calls << c;
    QVector<const ScriptBlock *> blocks;
    for (const ScriptBlock &block : reading.blocks)
        if (inSection(block.line))
            blocks << &block;
    // Any block, or more or fewer than one call, rules out the call route, and the first #ACT is
    // looked at instead.
    if (blocks.isEmpty() && calls.size() == 1) {
        route.call = calls.first();
        return route;
    }
    // The first #ACT's lines, to the next directive or the section's end: its last command.
    for (int b = 0; b < blocks.size(); ++b) {
        if (blocks.at(b)->kind != ScriptBlock::Act)
            continue;
        // The #ACT's commands run from after its line up to the next block's line, or to the
        // section's end when it is the last block.
        const int until = b + 1 < blocks.size() ? blocks.at(b + 1)->line : end;
        int last = -1;
        for (int c : calls)
            if (reading.calls.at(c).line > blocks.at(b)->line && reading.calls.at(c).line < until)
                last = -2; // a call among the commands: the goto is not the last word
        // Of the references in that range, choices and headers are skipped; the one with the
        // highest index among the rest is kept.
        for (int r = 0; r < reading.references.size(); ++r) {
            const ScriptReference &reference = reading.references.at(r);
            if (reference.line > blocks.at(b)->line && reference.line < until
                && reference.place != ScriptReference::Choice && reference.place != ScriptReference::Header)
                last = r;
        }
        if (last >= 0)
            route.reference = last;
        // Only the first #ACT is looked at; with no #ACT both indices stay -1.
        break;
    }
    return route;
}

} // namespace

// Each passed entry is "name KIND", split at its first space. For example, passed {"a GOTO"} with
// name "b" gives "a（GOTO） → b".
QString DialogueStop::shownName() const
{
    // Each label passed through says how the server went on from it.
    QStringList names;
    for (const QString &p : passed)
        names << QStringLiteral("%1（%2）").arg(p.section(QLatin1Char(' '), 0, 0), p.section(QLatin1Char(' '), 1));
    names << name;
    return names.join(QStringLiteral(" → "));
}

// Captions come from the block's kind. Once an #IF has been met in the section, every later plain
// #SAY counts as the true branch.
QVector<SayBlock> SayBlocksOf(const QByteArray &utf8, const QVector<ScriptLineSpan> &lines,
                              const ScriptReading &reading, int section)
{
    QVector<SayBlock> blocks;
    bool afterIf = false;
    const auto [first, end] = reading.blocksOf(section);
    for (int b = first; b < end; ++b) {
        const ScriptBlock &block = reading.blocks.at(b);
        if (block.kind == ScriptBlock::If)
            afterIf = true;
        if (!block.isSay())
            continue;
        SayBlock say;
        say.caption = block.kind == ScriptBlock::ElseSay ? QStringLiteral("条件不成立")
            : block.kind == ScriptBlock::Say && afterIf  ? QStringLiteral("条件成立")
                                                         : QStringLiteral("对话");
        say.line = block.line;
        // Lines written directly after a label start at their first line, a "#SAY" block at its "#SAY".
        for (int i = block.line; i <= block.lastLine && i < lines.size(); ++i) {
            if (i > block.line)
                say.text += QLatin1Char('\n');
            say.text += QString::fromUtf8(utf8.constData() + lines.at(i).start, lines.at(i).length);
        }
        blocks.append(say);
    }
    // Two blocks of one kind tell themselves apart by number.
    for (int i = 0; i < blocks.size(); ++i) {
        int same = 0;
        for (int j = 0; j < i; ++j)
            same += blocks.at(j).caption == blocks.at(i).caption;
        if (same > 0)
            blocks[i].caption += QStringLiteral(" %1").arg(same + 1);
    }
    return blocks;
}

// Starts from a stop holding only the path, so the walk begins from that stop's default line and
// callers.
DialogueStop DialogueWalker::follow(const QString &path, const QByteArray &utf8, const QString &label) const
{
    DialogueStop from;
    from.path = path;
    return follow(from, utf8, label);
}

// The walk uses a cache of its own. The stop's file is read from utf8 (the text being edited), and
// other files come through m_texts or count as missing. Caller lookups answer from callersOf,
// which the walk fills as it enters files.
DialogueStop DialogueWalker::follow(const DialogueStop &from, const QByteArray &utf8, const QString &label) const
{
    // The walk's own files: the text given for the stop's file, the others through the source;
    // the callers of a block are the files the walk came through.
    QHash<QString, QStringList> callersOf;
    ScriptFileCache files(
        [this, &from, &utf8](const QString &path, QByteArray &text) {
            if (path == from.path) {
                text = utf8;
                return FileProblem::None;
            }
            return m_texts ? m_texts(path, text) : FileProblem::Missing;
        },
        [&callersOf](const QString &path) { return callersOf.value(path); });
    files.adopt(m_known);
    std::shared_ptr<const Script> here = files.script(from.path);
    if (!here)
        return missing(from.path, label);
    callersOf.insert(from.path, from.callers);

    const bool input = label.startsWith(QLatin1Char('@'));
    const QString tail = input ? label.mid(1) : label;
    int block = here->table.blockAt(from.line);
    int line = from.line;
    QString name = label;
    QStringList callers = from.callers;
    QStringList passed;
    QSet<QPair<QString, int>> seen;
    // The label is resolved from the block at the stop's line, so local labels are found where the
    // choice was written.
    LabelSite site = LabelResolver(here->file(), &files).resolve(tail, input, block, line);
    for (int step = 0;; ++step) {
        // A server label, or any kind other than a section or a call, leaves the loop and ends in
        // a missing stop.
        if (site.kind == LabelSite::Server || (site.kind != LabelSite::Section && site.kind != LabelSite::Called))
            break;
        if (site.kind == LabelSite::Called) {
            // A label that resolves to a call has no section to show, so the walk ends with the
            // labels passed so far.
            DialogueStop stop = missing(site.file.path.isEmpty() ? here->path : site.file.path, name);
            stop.passed = passed;
            return stop;
        }
        // The stop's file, and the files its block runs in.
        if (site.via == LabelSite::ThroughCall)
            callers.prepend(here->path);
        else if (site.via == LabelSite::Caller)
            callers = callers.mid(callers.indexOf(site.file.path) + 1);
        // By now callers has been updated for how the site was reached. A call puts the current
        // file in front, and a caller's label drops every caller up to and including that file.
        here = files.script(site.file.path);
        if (!here)
            return missing(site.file.path, name);
        DialogueStop stop = stopOfSection(*here, site.section);
        stop.callers = callers;
        stop.passed = passed;
        const QPair<QString, int> at(here->identity, site.section);
        // A stop ends the walk when it has dialogue, after PassLimit steps, or on a section
        // already visited. For example, two sections that GOTO each other end on the second visit
        // with no blocks.
        if (!stop.blocks.isEmpty() || step >= PassLimit || seen.contains(at))
            return stop;
        seen.insert(at);
        // No dialogue: where the server goes on from here.
        const Route route = routeOf(here->reading, site.section);
        // This file's callers are noted before resolving from it, so the cache's caller lookup
        // sees the walk's own path.
        callersOf.insert(here->path, callers);
        const LabelResolver resolver(here->file(), &files);
        if (route.call >= 0) {
            passed << stop.name + QStringLiteral(" #CALL");
            site = resolver.callSite(route.call);
            name = ScriptLabelTable::calledLabel(here->reading.calls.at(route.call));
            continue;
        }
        const ScriptReference *go = route.reference >= 0 ? &here->reading.references.at(route.reference) : nullptr;
        // When the route is not a GOTO, the section without dialogue is itself the stop.
        if (!go || go->place != ScriptReference::Goto)
            return stop;
        passed << stop.name + QStringLiteral(" GOTO");
        site = resolver.resolve(*go);
        name = (go->input ? QStringLiteral("@") : QString()) + go->plainName();
    }
    // Reached only through the break: a server label or one that does not resolve.
    DialogueStop stop = missing(here->path, name);
    stop.passed = passed;
    stop.callers = callers;
    return stop;
}

DialogueStop DialogueWalker::stopAt(const QString &path, const QByteArray &utf8, int line)
{
    // The script is read straight from the given text; the result is dereferenced without a check.
    return stopAt(*ScriptFileCache::read(path, utf8), line);
}

DialogueStop DialogueWalker::stopAt(const Script &script, int line)
{
    const int section = script.reading.sectionAt(line);
    // A line outside every section gives a stop that has only the path: no name and no blocks.
    if (section < 0) {
        DialogueStop stop;
        stop.path = script.path;
        return stop;
    }
    return stopOfSection(script, section);
}
