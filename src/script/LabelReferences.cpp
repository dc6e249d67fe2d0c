/** @file LabelReferences.cpp
 *  Reading the label's file, and every file of its script folder that names the label (found first
 *  by its bytes, so most files are never decoded), and asking the resolution of each reference
 *  there whether it leads to the label. */
#include "LabelReferences.h"

#include "platform/Cp936Codec.h"
#include "platform/FileName.h"
#include "platform/FileStamp.h"
#include "LabelIndex.h"
#include "platform/ParallelWork.h"
#include "ScriptFileText.h"
#include "ScriptFolder.h"

#include <QDir>
#include <QMutex>
#include <QSet>

#include <algorithm>
#include <cstring>

namespace {

/// Files larger than this are passed over (and counted as not read).
constexpr qint64 LargestScript = qint64(512) << 20;

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

/// A quick test of a file's bytes for a name: the longest run of the name's bytes without ASCII
/// letters is looked for exactly (no letter case to fold there), else the whole name with ASCII
/// letters folded.
class NameProbe
{
public:
    explicit NameProbe(const QByteArray &name) : m_name(name.toLower())
    {
        qsizetype best = 0, bestLength = 0, runStart = 0;
        for (qsizetype i = 0; i <= name.size(); ++i) {
            if (i == name.size() || isAsciiLetter(name.at(i))) {
                if (i - runStart > bestLength) {
                    best = runStart;
                    bestLength = i - runStart;
                }
                runStart = i + 1;
            }
        }
        if (bestLength >= 2)
            m_anchor = name.mid(best, bestLength);
    }

    bool in(const char *data, qsizetype length) const
    {
        if (m_name.isEmpty())
            return false;
        if (!m_anchor.isEmpty())
            return memmem(data, size_t(length), m_anchor.constData(), size_t(m_anchor.size())) != nullptr;
        const auto fold = [](char a, char b) { return (isAsciiLetter(a) ? (a | 0x20) : a) == b; };
        return std::search(data, data + length, m_name.cbegin(), m_name.cend(), fold) != data + length;
    }

private:
    QByteArray m_name; ///< ASCII letters in lower case
    QByteArray m_anchor;
};

using Script = ScriptFileCache::Script;

LabelPlace placeOf(LabelPlace::Kind kind, const Script &script, int line, int column, int bytes)
{
    return {kind, script.path, line, column, bytes, script.lineText(line), QString()};
}

/// The places of one file whose references (and #CALL lines) lead to the label at site.
QVector<LabelPlace> placesIn(const Script &script, const LabelSite &site, const QString &bareFolded,
                             const ScriptFileCache &files)
{
    QVector<LabelPlace> out;
    const LabelResolver resolver(script.file(), &files);
    for (const ScriptReference &reference : script.reading.references) {
        // Most references name something else: their text tells before the resolution is asked.
        if (!LabelIndex::fold(QStringView(reference.tail).left(bareFolded.size())).startsWith(bareFolded))
            continue;
        const QVector<LabelSite> sites = resolver.resolveAll(reference);
        const auto here =
            std::find_if(sites.cbegin(), sites.cend(), [&site](const LabelSite &s) { return s.sameSection(site); });
        if (here == sites.cend())
            continue;
        LabelPlace place = placeOf(LabelPlace::Reference, script, reference.line, reference.column + reference.atCount(),
                                   int(reference.tail.left(here->nameLength).toUtf8().size()));
        for (const LabelSite &other : sites)
            if (!other.sameSection(site) && other.kind == LabelSite::Section)
                place.alsoNames =
                    QStringLiteral("%1（%2）")
                        .arg(other.sectionName(), QDir::toNativeSeparators(FileNameForDisplay(other.file.path)));
        out.append(place);
    }
    for (int c = 0; c < script.reading.calls.size(); ++c) {
        const ScriptCall &call = script.reading.calls.at(c);
        if (call.labelColumn < 0 || !resolver.callSite(c).sameSection(site))
            continue;
        out.append(placeOf(LabelPlace::Call, script, call.line, call.labelColumn + 1,
                           int(ScriptLabelTable::calledLabel(call).toUtf8().size())));
    }
    std::sort(out.begin(), out.end(), [](const LabelPlace &a, const LabelPlace &b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    return out;
}

} // namespace

LabelReferenceResult findLabelReferences(const LabelReferenceQuery &query, const ScriptTexts &texts,
                                         const std::atomic<bool> *stop)
{
    LabelReferenceResult result;
    ScriptFileCache files(texts, query.callers);
    const std::shared_ptr<const Script> home = files.script(query.path);
    if (!home) {
        result.unreadable << query.path;
        return result;
    }
    // The label: the section of the name at the line given, else the first a reference outside
    // blocks would find.
    int section = -1;
    const QString folded = LabelIndex::fold(query.label);
    for (int i = 0; i < home->table.sections().size() && query.line >= 0; ++i) {
        const ScriptSection &s = home->table.sections().at(i);
        if (s.line == query.line && s.isLabel() && LabelIndex::fold(s.label()) == folded)
            section = i;
    }
    if (section < 0) {
        const ScriptLabelTable::Target target = home->table.find(query.label);
        if (target.kind == ScriptLabelTable::Target::Section)
            section = target.index;
    }
    if (section < 0)
        return result;
    result.found = true;
    result.filesSearched = 1;
    LabelSite site;
    site.kind = LabelSite::Section;
    site.file = home->file();
    site.section = section;
    const ScriptSection &label = home->table.sections().at(section);
    result.places.append(
        placeOf(LabelPlace::Definition, *home, label.line, label.column + 2, int(label.label().toUtf8().size())));
    QString bare = label.label();
    while (bare.startsWith(QLatin1Char('@')))
        bare.remove(0, 1);
    const QString bareFolded = LabelIndex::fold(bare);
    if (query.scriptFolder.isEmpty()) {
        result.places += placesIn(*home, site, bareFolded, files);
        return result;
    }

    // Every place names the label in its text: the files of the folder that hold its name in
    // their bytes are read, the others never decoded.
    const NameProbe gbkProbe(Cp936::encode(bare));
    const NameProbe utf8Probe(bare.toUtf8());
    const QVector<ScriptFolder::File> all = ScriptFolder(query.scriptFolder).callerFiles();
    QVector<std::shared_ptr<const Script>> named(all.size());
    QMutex lock;
    std::atomic<int> searched{0};
    ForEachInParallel(query.threads, int(all.size()), [&](int i) {
        if (stop && stop->load())
            return;
        const QString &path = all.at(i).path;
        ++searched;
        QByteArray utf8;
        if (texts.isOpen(path)) {
            texts.text(path, utf8);
            if (!utf8Probe.in(utf8.constData(), utf8.size()))
                return;
        } else {
            QByteArray bytes;
            if (FileStamp::of(path).size > LargestScript || ReadRegularFile(path, bytes) != FileProblem::None) {
                QMutexLocker locked(&lock);
                result.unreadable << path; // no script is that large: a log or an archive
                return;
            }
            if (!gbkProbe.in(bytes.constData(), bytes.size()) && !utf8Probe.in(bytes.constData(), bytes.size()))
                return;
            utf8 = scriptTextOf(bytes);
        }
        named[i] = files.add(path, utf8);
    });
    result.filesSearched = qMax(1, searched.load());
    QVector<std::shared_ptr<const Script>> found;
    QSet<QString> seen{home->identity};
    for (const auto &script : std::as_const(named))
        if (script && !seen.contains(script->identity)) {
            seen.insert(script->identity);
            found.append(script);
        }
    if (!query.callers) {
        // Who calls a file: those of the files found that do. A caller that does not name the
        // label cannot answer it.
        files.setCallers([&found, &files, &home](const QString &path) {
            QStringList callers;
            const QString identity = ScriptTexts::identity(path);
            for (const auto &script : std::as_const(found))
                for (const ScriptCall &call : script->reading.calls)
                    if (files.calledFile(script->file(), call).identity == identity) {
                        callers << script->path;
                        break;
                    }
            if (identity != home->identity)
                for (const ScriptCall &call : home->reading.calls)
                    if (files.calledFile(home->file(), call).identity == identity) {
                        callers << home->path;
                        break;
                    }
            return callers;
        });
    }

    result.places += placesIn(*home, site, bareFolded, files);
    QVector<QVector<LabelPlace>> others(found.size());
    ForEachInParallel(query.threads, int(found.size()), [&](int i) {
        if (!(stop && stop->load()))
            others[i] = placesIn(*found.at(i), site, bareFolded, files);
    });
    QVector<LabelPlace> elsewhere;
    for (const QVector<LabelPlace> &places : std::as_const(others))
        elsewhere += places;
    std::stable_sort(elsewhere.begin(), elsewhere.end(), [](const LabelPlace &a, const LabelPlace &b) {
        return a.path != b.path ? a.path < b.path : a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    result.places += elsewhere;
    for (const QString &path : files.unreadable())
        if (!result.unreadable.contains(path))
            result.unreadable << path;
    return result;
}
