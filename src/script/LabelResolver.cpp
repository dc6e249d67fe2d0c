/** @file LabelResolver.cpp
 *  The steps of the resolution, each asking the neighbourhood only when the steps before it found
 *  nothing. */
#include "LabelResolver.h"

#include "ServerLabels.h"

#include <QSet>

#include <climits>

// Two sites are the same section only when both are sections with the same index, in files of the
// same identity.
bool LabelSite::sameSection(const LabelSite &other) const
{
    return kind == Section && other.kind == Section && section == other.section && file.identity == other.file.identity;
}

// Returns -1 for a site that is not a section or whose table is missing. QVector::value avoids
// reading past the end when the index is out of range.
int LabelSite::line() const { return kind == Section && file.table ? file.table->sections().value(section).line : -1; }

QString LabelSite::sectionName() const
{
    return kind == Section && file.table ? file.table->sections().value(section).name : QString();
}

/// A file that calls the home file, and the scopes it brings the home file's lines into.
struct LabelResolver::Caller {
    // Resolves inside the caller's own file. It is made with m_askCallers false, so a lookup never
    // climbs more than one caller up.
    std::unique_ptr<LabelResolver> resolver;
    /// For each call into the home file: the home section it enters, and the caller's block the
    /// call stands in.
    QVector<QPair<int, int>> entries;
};

// m_around may be null; then no called file and no caller is ever looked up.
LabelResolver::LabelResolver(const LabelFile &home, const LabelNeighbourhood *around) : m_home(home), m_around(around)
{}

LabelResolver::~LabelResolver() = default;

// Each call's file is asked from the neighbourhood once, on first use. m_calledRead records the
// calls already tried, so a file that was not found is not asked for again. Both caches are sized
// from the home file's calls the first time through. call must be an index into the home file's
// calls.
const LabelFile &LabelResolver::called(int call) const
{
    if (m_called.isEmpty() && m_home.calls) {
        m_called.resize(m_home.calls->size());
        m_calledRead.resize(m_home.calls->size());
    }
    if (!m_calledRead.at(call)) {
        m_calledRead[call] = true;
        if (m_around)
            m_called[call] = m_around->calledFile(m_home, m_home.calls->at(call));
    }
    return m_called.at(call);
}

// The site stays Called, pointing at the call itself, unless the called file is read and has a
// section the call enters; then it becomes that Section. An index out of range gives an empty
// site.
LabelSite LabelResolver::callSite(int call) const
{
    LabelSite site;
    site.kind = LabelSite::Called;
    site.via = LabelSite::ThroughCall;
    site.call = call;
    if (!m_home.calls || call < 0 || call >= m_home.calls->size())
        return {};
    const QString label = ScriptLabelTable::calledLabel(m_home.calls->at(call));
    site.nameLength = int(label.size());
    site.file = called(call);
    if (!site.file.isRead())
        return site;
    const int entry = site.file.table->callEntry(label);
    if (entry >= 0) {
        site.kind = LabelSite::Section;
        site.section = entry;
    }
    return site;
}

// A section target lies in the home file, and a call target goes through callSite. Any other kind
// leaves an empty site that carries only nameLength.
LabelSite LabelResolver::siteOf(const ScriptLabelTable::Target &target, LabelSite::Via via) const
{
    LabelSite site;
    if (target.kind == ScriptLabelTable::Target::Section) {
        site.kind = LabelSite::Section;
        site.via = via;
        site.file = m_home;
        site.section = target.index;
    } else if (target.kind == ScriptLabelTable::Target::Call) {
        site = callSite(target.index);
    }
    site.nameLength = target.nameLength;
    return site;
}

LabelSite LabelResolver::withinFile(QStringView tail, bool input, int block, bool fileToo) const
{
    if (!m_home.isRead())
        return {};
    // When fileToo is false, the home file's own labels are skipped and only the blocks its calls
    // bring in are searched.
    const ScriptLabelTable::Target own = fileToo ? m_home.table->resolve(tail, input, block) : ScriptLabelTable::Target();
    if (own.isValid())
        return siteOf(own, LabelSite::Home);
    // Every label of the blocks the file's calls bring in: those of the reference's block first.
    const QVector<ScriptCall> &calls = *m_home.calls;
    // Pass 0 takes the calls in the reference's own block. Pass 1 takes the rest, except a call in
    // a block while the reference is also in a block. Example: a reference in block 2 skips a call
    // in block 5, but in pass 1 it looks at a call outside blocks (-1).
    for (int pass = 0; pass < 2; ++pass) {
        for (int c = 0; c < calls.size(); ++c) {
            const bool ownScope = calls.at(c).block == block;
            if (pass == 0 ? !ownScope : ownScope)
                continue;
            if (pass == 1 && block >= 0 && calls.at(c).block >= 0)
                continue; // another block's calls load nothing into this one
            const LabelFile &file = called(c);
            if (!file.isRead())
                continue;
            const int entry = file.table->callEntry(ScriptLabelTable::calledLabel(calls.at(c)));
            // This is the block the call enters. A call into a section outside any block enters -1
            // and is skipped.
            const int entered = entry >= 0 ? file.table->sections().at(entry).block : -1;
            if (entered < 0)
                continue; // a single section: its name is the call's own, looked at above
            // Only the entered block's labels in the called file are searched.
            const ScriptLabelTable::Target there = file.table->resolveInBlock(tail, input, entered);
            if (there.kind == ScriptLabelTable::Target::Section) {
                LabelSite site;
                site.kind = LabelSite::Section;
                site.via = LabelSite::ThroughCall;
                site.file = file;
                site.section = there.index;
                site.call = c;
                site.nameLength = there.nameLength;
                return site;
            }
            // The inner resolver is not allowed to ask for callers, so it follows the call only
            // one level. The returned site keeps the outer call's index c.
            if (there.kind == ScriptLabelTable::Target::Call) {
                // The called block calls a block of its own in.
                LabelResolver inner(file, m_around);
                inner.m_askCallers = false;
                LabelSite site = inner.callSite(there.index);
                site.call = c;
                site.via = LabelSite::ThroughCall;
                site.nameLength = there.nameLength;
                return site;
            }
        }
    }
    return {};
}

const std::vector<std::unique_ptr<LabelResolver::Caller>> &LabelResolver::callers() const
{
    // The list is built once per resolver. It is skipped entirely when m_askCallers is false,
    // which is how caller and inner resolvers avoid looking for callers of their own.
    if (m_callersRead || !m_around || !m_askCallers || !m_home.isRead())
        return m_callers;
    m_callersRead = true;
    for (const LabelFile &file : m_around->callersOf(m_home)) {
        if (!file.isRead() || file.identity == m_home.identity)
            continue;
        auto caller = std::make_unique<Caller>();
        caller->resolver = std::make_unique<LabelResolver>(file, m_around);
        caller->resolver->m_askCallers = false;
        for (int c = 0; c < file.calls->size(); ++c) {
            const ScriptCall &call = file.calls->at(c);
            // A caller counts only through calls with a non-negative labelColumn whose called file
            // has the home file's identity and whose label the home table has as a call entry.
            if (call.labelColumn < 0 || caller->resolver->called(c).identity != m_home.identity)
                continue;
            const int entry = m_home.table->callEntry(ScriptLabelTable::calledLabel(call));
            if (entry >= 0)
                caller->entries.append({entry, call.block});
        }
        if (!caller->entries.isEmpty())
            m_callers.push_back(std::move(caller));
    }
    return m_callers;
}

bool LabelResolver::brings(int entry, int block, int line) const
{
    const QVector<ScriptSection> &sections = m_home.table->sections();
    const ScriptSection &entered = sections.at(entry);
    // When either side is in a block, the entry brings the lines in only if the blocks are equal.
    if (block >= 0 || entered.block >= 0)
        return entered.block == block;
    // A label outside blocks is called in alone: the lines of its section.
    const int end = entry + 1 < sections.size() ? sections.at(entry + 1).line : INT_MAX;
    return line < 0 || (line >= entered.line && line < end);
}

int LabelResolver::callerCount(const ScriptReference &reference) const
{
    // Counts callers, not calls: a caller with several entries that bring the lines in counts
    // once.
    int count = 0;
    for (const std::unique_ptr<Caller> &caller : callers())
        for (const QPair<int, int> &entry : caller->entries)
            if (brings(entry.first, reference.block, reference.line)) {
                ++count;
                break;
            }
    return count;
}

QVector<LabelSite> LabelResolver::throughCallers(QStringView tail, bool input, int block, int line, bool all) const
{
    // A block runs in the files that call it: their labels answer what its own do not.
    QVector<LabelSite> found;
    for (const std::unique_ptr<Caller> &caller : callers()) {
        for (const QPair<int, int> &entry : caller->entries) {
            if (!brings(entry.first, block, line))
                continue;
            // The caller's own file and calls are searched from the caller's block at the call
            // site.
            LabelSite site = caller->resolver->withinFile(tail, input, entry.second);
            if (!site.isFound())
                continue;
            site.via = LabelSite::Caller;
            found.append(site);
            // A caller gives at most one site, from the first entry that finds something. With all
            // false, the first site found ends the whole search.
            if (!all)
                return found;
            break;
        }
    }
    return found;
}

QVector<LabelSite> LabelResolver::sites(QStringView tail, bool input, int block, int line, bool all) const
{
    // The steps run in order: this file and its calls, then callers, then labels the server
    // answers. Each step runs only when the steps before it found nothing, and an empty tail finds
    // nothing.
    if (tail.isEmpty())
        return {};
    const LabelSite own = withinFile(tail, input, block);
    if (own.isFound())
        return {own};
    const QVector<LabelSite> found = throughCallers(tail, input, block, line, all);
    if (!found.isEmpty())
        return found;
    const LabelIndex::Match server = serverAnsweredLabels().resolve(tail, input);
    if (server.isValid()) {
        LabelSite site;
        site.kind = LabelSite::Server;
        site.nameLength = server.length;
        return {site};
    }
    return {};
}

LabelSite LabelResolver::resolveBeyondFile(const ScriptReference &reference) const
{
    // Passes false so the home file's own labels are not searched again; only called blocks and
    // callers are.
    const LabelSite called = withinFile(reference.tail, reference.input, reference.block, false);
    if (called.isFound())
        return called;
    const QVector<LabelSite> found =
        throughCallers(reference.tail, reference.input, reference.block, reference.line, false);
    return found.isEmpty() ? LabelSite() : found.first();
}

QVector<LabelSite> LabelResolver::resolveAllBeyondFile(const ScriptReference &reference) const
{
    const LabelSite called = withinFile(reference.tail, reference.input, reference.block, false);
    if (called.isFound())
        return {called};
    return throughCallers(reference.tail, reference.input, reference.block, reference.line, true);
}

QStringList LabelResolver::labelsSeenFrom(int block, int line) const
{
    QStringList names;
    QSet<QString> seen;
    // Names are kept in preference order, each once by folded name, with the first spelling seen
    // winning.
    const auto add = [&names, &seen](const QString &name) {
        if (!name.isEmpty() && !seen.contains(LabelIndex::fold(name))) {
            seen.insert(LabelIndex::fold(name));
            names << name;
        }
    };
    if (!m_home.isRead())
        return names;
    const QVector<ScriptSection> &sections = m_home.table->sections();
    const QVector<ScriptCall> &calls = *m_home.calls;
    // The file alone: the block's labels, those outside blocks, then (outside blocks) any block's.
    for (const int scope : {block, -1}) {
        for (const ScriptSection &section : sections)
            if (section.isLabel() && section.block == scope)
                add(section.label());
        for (const ScriptCall &call : calls)
            if (call.block == scope)
                add(ScriptLabelTable::calledLabel(call));
        if (block < 0)
            break;
    }
    if (block < 0)
        for (const ScriptSection &section : sections)
            if (section.isLabel())
                add(section.label());
    // The blocks the calls bring in.
    for (int c = 0; c < calls.size(); ++c) {
        // A call is looked at when it is in the reference's block, or when either one is outside
        // blocks.
        if (calls.at(c).block != block && !(calls.at(c).block < 0 || block < 0))
            continue;
        const LabelFile &file = called(c);
        const int entry = file.isRead() ? file.table->callEntry(ScriptLabelTable::calledLabel(calls.at(c))) : -1;
        const int entered = entry >= 0 ? file.table->sections().at(entry).block : -1;
        if (entered >= 0)
            for (const ScriptSection &section : file.table->sections())
                if (section.isLabel() && section.block == entered)
                    add(section.label());
    }
    // The callers that bring these lines in.
    for (const std::unique_ptr<Caller> &caller : callers())
        for (const QPair<int, int> &entry : caller->entries)
            if (brings(entry.first, block, line)) {
                // Asks with line -1, so the caller's view is not narrowed to a line. The break
                // takes only the first entry per caller.
                for (const QString &name : caller->resolver->labelsSeenFrom(entry.second, -1))
                    add(name);
                break;
            }
    return names;
}

LabelSite LabelResolver::resolve(QStringView tail, bool input, int block, int line) const
{
    // all is false, so the search stops at the first caller that answers.
    const QVector<LabelSite> found = sites(tail, input, block, line, false);
    return found.isEmpty() ? LabelSite() : found.first();
}

QVector<LabelSite> LabelResolver::resolveAll(const ScriptReference &reference) const
{
    // all is true, so each caller that brings the lines in and finds a site adds one site.
    return sites(reference.tail, reference.input, reference.block, reference.line, true);
}
