/** @file LabelReferences.cpp
 *  Reading the label's file, the files it calls, and every file of its script folder that names
 *  the label (found first by its bytes, so most files are never decoded). */
#include "LabelReferences.h"

#include "Cp936Codec.h"
#include "FileName.h"
#include "ScriptFileText.h"
#include "ScriptFolder.h"
#include "ScriptLabelTable.h"
#include "ScriptReader.h"

#include <QMutex>

#include <algorithm>
#include <climits>
#include <memory>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <thread>

namespace {

struct ReadScript {
    QByteArray utf8;
    ScriptReading reading;
    ScriptLabelTable table;
    QVector<ScriptLineSpan> lines; ///< made when a place needs its line's text

    void read()
    {
        reading = readScript(utf8);
        table.build(reading);
    }
    QString lineText(int line)
    {
        if (lines.isEmpty())
            lines = scriptLinesOf(utf8);
        if (line < 0 || line >= lines.size())
            return {};
        const qsizetype start = lines.at(line).start;
        const qsizetype end = start + lines.at(line).length;
        return QString::fromUtf8(utf8.constData() + start, qMin<qsizetype>(end - start, ScriptReader::LineLimit));
    }
};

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

LabelPlace placeOf(LabelPlace::Kind kind, const QString &path, int line, int column, const QString &name,
                   ReadScript &script)
{
    return {kind, path, line, column, int(name.toUtf8().size()), script.lineText(line)};
}

/// The places a reference of script names where it resolves to target.
void referencesTo(ReadScript &script, const QString &path, const std::function<bool(const ScriptLabelTable::Target &)> &isTarget,
                  int fromLine, int toLine, QVector<LabelPlace> &out)
{
    for (const ScriptReference &reference : std::as_const(script.reading.references)) {
        if (reference.line < fromLine || reference.line >= toLine)
            continue;
        const ScriptLabelTable::Target target = script.table.resolve(reference);
        if (isTarget(target))
            out.append(placeOf(LabelPlace::Reference, path, reference.line, reference.column + reference.atCount(),
                               reference.tail.left(target.nameLength), script));
    }
}

} // namespace

void ScriptTexts::addOpen(const QString &path, const QByteArray &utf8) { m_open.insert(identity(path), utf8); }

bool ScriptTexts::isOpen(const QString &path) const { return m_open.contains(identity(path)); }

FileProblem ScriptTexts::text(const QString &path, QByteArray &utf8) const
{
    const auto it = m_open.constFind(identity(path));
    if (it != m_open.cend()) {
        utf8 = it.value();
        return FileProblem::None;
    }
    return readScriptFile(path, utf8);
}

QString ScriptTexts::identity(const QString &path)
{
    struct stat st;
    if (::stat(FileNameBytes(path).constData(), &st) == 0)
        return QStringLiteral("%1:%2").arg(quint64(st.st_dev)).arg(quint64(st.st_ino));
    return path;
}

LabelReferenceResult findLabelReferences(const LabelReferenceQuery &query, const ScriptTexts &texts,
                                         const std::atomic<bool> *stop)
{
    LabelReferenceResult result;
    ReadScript home;
    if (texts.text(query.path, home.utf8) != FileProblem::None) {
        result.unreadable << query.path;
        return result;
    }
    home.read();
    const ScriptLabelTable::Target defined = home.table.find(query.label);
    if (defined.kind != ScriptLabelTable::Target::Section)
        return result;
    result.found = true;
    result.filesSearched = 1;
    const int section = defined.index;
    const ScriptSection &label = home.reading.sections.at(section);
    const auto isHome = [section](const ScriptLabelTable::Target &t) {
        return t.kind == ScriptLabelTable::Target::Section && t.index == section;
    };
    result.places.append(placeOf(LabelPlace::Definition, query.path, label.line, label.column + 2, label.label(), home));
    referencesTo(home, query.path, isHome, 0, INT_MAX, result.places);
    if (query.scriptFolder.isEmpty())
        return result;

    const ScriptFolderFiles folder(query.scriptFolder);
    const QString homeIdentity = ScriptTexts::identity(query.path);

    // The sections this file calls refer back to its labels where their own file has none.
    QVector<LabelPlace> others;
    QHash<QString, std::shared_ptr<ReadScript>> called;
    for (const ScriptCall &call : std::as_const(home.reading.calls)) {
        const QString file = folder.resolve(call.path);
        if (file.isEmpty())
            continue;
        std::shared_ptr<ReadScript> &script = called[file];
        if (!script) {
            script = std::make_shared<ReadScript>();
            if (texts.text(file, script->utf8) != FileProblem::None) {
                result.unreadable << file;
                continue;
            }
            script->read();
        }
        const ScriptLabelTable::Target entry = script->table.resolve(call.labelTail, false);
        if (entry.kind != ScriptLabelTable::Target::Section)
            continue;
        const auto backHome = [&script, &home, &isHome](const ScriptReference &r) {
            return !script->table.resolve(r).isValid() && isHome(home.table.resolve(r));
        };
        for (const ScriptReference &reference : std::as_const(script->reading.references)) {
            if (reference.line < script->reading.sections.at(entry.index).line
                || reference.line >= script->reading.sectionEnd(entry.index) || !backHome(reference))
                continue;
            const ScriptLabelTable::Target target = home.table.resolve(reference);
            others.append(placeOf(LabelPlace::Reference, file, reference.line, reference.column + reference.atCount(),
                                  reference.tail.left(target.nameLength), *script));
        }
    }

    // Files that call this label in: found by the label's name in their bytes first.
    QString bare = query.label;
    while (bare.startsWith(QLatin1Char('@')))
        bare.remove(0, 1);
    const NameProbe gbkProbe(Cp936::encode(bare));
    const NameProbe utf8Probe(bare.toUtf8());
    const QVector<ScriptFolder::File> files = ScriptFolder(query.scriptFolder).callerFiles();
    std::atomic<int> next{0};
    QMutex lock;
    const auto work = [&] {
        QVector<LabelPlace> found;
        QStringList failed;
        int searched = 0;
        QHash<QString, QString> identities;
        for (int i = next++; i < files.size(); i = next++) {
            if (stop && stop->load())
                break;
            const QString &path = files.at(i).path;
            ++searched;
            ReadScript script;
            if (texts.isOpen(path)) {
                texts.text(path, script.utf8);
                if (!utf8Probe.in(script.utf8.constData(), script.utf8.size()))
                    continue;
            } else {
                struct stat st;
                if (::stat(FileNameBytes(path).constData(), &st) == 0 && st.st_size > LargestScript) {
                    failed << path; // no script is that large: a log or an archive
                    continue;
                }
                QByteArray bytes;
                if (ReadRegularFile(path, bytes) != FileProblem::None) {
                    failed << path;
                    continue;
                }
                if (!gbkProbe.in(bytes.constData(), bytes.size()) && !utf8Probe.in(bytes.constData(), bytes.size()))
                    continue;
                script.utf8 = scriptTextOf(bytes);
            }
            if (ScriptTexts::identity(path) == homeIdentity)
                continue; // the label's own file, read above
            script.read();
            QVector<int> ourCalls;
            for (int c = 0; c < script.reading.calls.size(); ++c) {
                const ScriptCall &call = script.reading.calls.at(c);
                const ScriptLabelTable::Target target = home.table.resolve(call.labelTail, false);
                if (!isHome(target))
                    continue;
                const QString file = folder.resolve(call.path);
                if (file.isEmpty())
                    continue;
                auto known = identities.constFind(file);
                if (known == identities.cend())
                    known = identities.insert(file, ScriptTexts::identity(file));
                if (known.value() != homeIdentity)
                    continue;
                ourCalls << c;
                found.append(placeOf(LabelPlace::Call, path, call.line, call.labelColumn + 1,
                                     call.labelTail.left(target.nameLength), script));
            }
            if (!ourCalls.isEmpty())
                referencesTo(script, path, [&ourCalls](const ScriptLabelTable::Target &t) {
                    return t.kind == ScriptLabelTable::Target::Call && ourCalls.contains(t.index);
                }, 0, INT_MAX, found);
        }
        QMutexLocker locked(&lock);
        others += found;
        result.unreadable += failed;
        result.filesSearched += searched;
    };
    std::vector<std::thread> workers;
    for (int t = 1; t < qMax(1, query.threads); ++t)
        workers.emplace_back(work);
    work();
    for (std::thread &worker : workers)
        worker.join();

    std::stable_sort(others.begin(), others.end(), [](const LabelPlace &a, const LabelPlace &b) {
        return a.path != b.path ? a.path < b.path : a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    result.places += others;
    return result;
}
