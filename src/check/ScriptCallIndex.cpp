/** @file ScriptCallIndex.cpp
 *  Reading files in threads, then linking each #CALL to the file it names. */
#include "ScriptCallIndex.h"

#include "script/LabelReferences.h"
#include "platform/ParallelWork.h"
#include "script/ScriptFileText.h"
#include "script/ScriptReader.h"

#include <QFileInfo>
#include <QMutex>

// Delegates to ScriptFolder::isScriptName, so both answer alike for any name.
bool ScriptCallIndex::isScriptName(const QString &name) { return ScriptFolder::isScriptName(name); }

// Lists the paths of the callerFiles of the given script folder, in the order ScriptFolder gives
// them.
QStringList ScriptCallIndex::callerScripts(const QString &scriptFolder)
{
    QStringList out;
    for (const ScriptFolder::File &file : ScriptFolder(scriptFolder).callerFiles())
        out << file.path;
    return out;
}

void ScriptCallIndex::read(const QStringList &paths, const Options &options)
{
    // Entries from here on are the ones this call adds; only they are read, and only they are
    // linked as callers in the first pass of link, so reading more files later leaves earlier
    // entries unread again.
    const int from = int(m_entries.size());
    QStringList todo;
    for (const QString &path : paths) {
        const QString identity = ScriptTexts::identity(path);
        // A path whose identity is already indexed is skipped, whether it was read by an earlier
        // call or appears earlier in this list under another spelling.
        if (m_byIdentity.contains(identity))
            continue;
        const QString dir = QFileInfo(path).absolutePath();
        QString folder;
        {
            // The directory's script folder is worked out once and kept; the lock is taken because
            // scriptFolderOf fills the same cache from other threads.
            QMutexLocker locked(&m_cacheLock);
            auto known = m_scriptFolderOfDir.constFind(dir);
            if (known == m_scriptFolderOfDir.cend())
                known = m_scriptFolderOfDir.insert(dir, ScriptFolder::of(path));
            folder = known.value();
        }
        m_byIdentity.insert(identity, int(m_entries.size()));
        // The check stays null until the file is read; callers and usedLabels start empty.
        m_entries.append({path, identity, folder, nullptr, {}, {}});
    }

    const int total = int(m_entries.size()) - from;
    std::atomic<int> done{0};
    QMutex lock;
    // Nothing is appended to m_entries while the threads run, so this pointer stays valid for the
    // whole parallel loop.
    Entry *const entries = m_entries.data(); // detached once, here, not in each thread
    ForEachInParallel(
        options.threads, total,
        [&, bytes = QByteArray()](int k) mutable {
            Entry &entry = entries[from + k];
            ScriptReading reading;
            // Each task writes only its own entry, so only the shared list of unreadable files
            // needs the lock.
            const FileProblem problem = readScriptFileReading(entry.path, reading, bytes);
            if (problem != FileProblem::None) {
                QMutexLocker locked(&lock);
                // An unreadable file keeps a null check; link, countCommandWords and callersOf
                // skip such entries.
                m_unreadable.append({entry.path, problem});
            } else {
                entry.check = std::make_shared<ScriptFileCheck>(entry.path, reading);
            }
            // done is atomic, so each progress call gets its own count even when two files finish
            // at once.
            if (options.progress)
                options.progress(++done, total);
        },
        options.stop);
    if (!options.stop || !options.stop->load()) { // a stopped reading is let go at once
        link(from);
        countCommandWords();
    }
}

void ScriptCallIndex::countCommandWords()
{
    // The counts are rebuilt from every entry, not just the new ones, so clearing first keeps a
    // file read earlier from being counted twice.
    m_commandWords.clear();
    for (const Entry &entry : std::as_const(m_entries))
        if (entry.check)
            for (const QByteArray &word : entry.check->commands().unknownWords())
                ++m_commandWords[entry.scriptFolder][word];
}

void ScriptCallIndex::release(int threads)
{
    Entry *const entries = m_entries.data();
    // Only the checks are freed; paths, identities, callers and used labels stay, and Entry::file
    // then gives a LabelFile with no labels or calls.
    ForEachInParallel(threads, int(m_entries.size()), [entries](int i) { entries[i].check.reset(); });
}

const ScriptFolderFiles *ScriptCallIndex::folderFiles(const QString &root) const
{
    QMutexLocker locked(&m_cacheLock);
    // operator[] inserts an empty pointer for a new root, which is filled next; entries are never
    // removed, so the returned pointer stays valid.
    std::shared_ptr<ScriptFolderFiles> &files = m_folders[root];
    if (!files)
        files = std::make_shared<ScriptFolderFiles>(root);
    return files.get();
}

int ScriptCallIndex::entryOf(const QString &path) const
{
    QMutexLocker locked(&m_cacheLock);
    // The path's identity is cached under the lock; a path not read here gives -1.
    auto identity = m_identities.constFind(path);
    if (identity == m_identities.cend())
        identity = m_identities.insert(path, ScriptTexts::identity(path));
    return m_byIdentity.value(identity.value(), -1);
}

void ScriptCallIndex::link(int from)
{
    for (int i = from; i < m_entries.size(); ++i) {
        const Entry &caller = m_entries.at(i);
        // A caller without a script folder has nowhere to resolve its #CALL paths.
        if (!caller.check || caller.scriptFolder.isEmpty())
            continue;
        const ScriptFolderFiles *files = folderFiles(caller.scriptFolder);
        for (const ScriptCall &call : caller.check->calls()) {
            // A call to a file not read here resolves to -1 and is dropped.
            const int called = entryOf(files->resolve(call.path));
            if (called < 0)
                continue;
            Entry &entry = m_entries[called];
            // A file that calls another several times is listed once; a file calling itself is
            // kept here and left out by callersOf and callerPaths.
            if (!entry.callers.contains(i))
                entry.callers.append(i);
            entry.usedLabels.insert(LabelIndex::fold(ScriptLabelTable::calledLabel(call)));
        }
    }
    // What a file's references find in other files (a caller's label, a label of a called block)
    // is used there.
    for (int i = 0; i < m_entries.size(); ++i) {
        const Entry &entry = m_entries.at(i);
        if (!entry.check || entry.check->unresolved().isEmpty())
            continue;
        const LabelResolver resolver(entry.file(), this);
        for (const ScriptReference &reference : entry.check->unresolved()) {
            for (const LabelSite &site : resolver.resolveAllBeyondFile(reference)) {
                // Only sections in other files are marked; a file's own references are already
                // counted by its own check.
                if (site.kind != LabelSite::Section || site.file.identity == entry.identity)
                    continue;
                const int there = m_byIdentity.value(site.file.identity, -1);
                if (there >= 0)
                    m_entries[there].usedLabels.insert(LabelIndex::fold(QStringView(site.sectionName()).mid(1)));
            }
        }
    }
}

QString ScriptCallIndex::scriptFolderOf(const QString &path) const
{
    // A file read here answers from its entry; any other file is looked up in the same
    // per-directory cache that read fills.
    const int i = entryOf(path);
    if (i >= 0)
        return m_entries.at(i).scriptFolder;
    const QString dir = QFileInfo(path).absolutePath();
    QMutexLocker locked(&m_cacheLock);
    auto folder = m_scriptFolderOfDir.constFind(dir);
    if (folder == m_scriptFolderOfDir.cend())
        folder = m_scriptFolderOfDir.insert(dir, ScriptFolder::of(path));
    return folder.value();
}

LabelFile ScriptCallIndex::calledFile(const LabelFile &from, const ScriptCall &call) const
{
    // A LabelFile without a path has no script folder, and so gives an empty LabelFile.
    const QString root = from.path.isEmpty() ? QString() : scriptFolderOf(from.path);
    const QString path = root.isEmpty() ? QString() : folderFiles(root)->resolve(call.path);
    if (path.isEmpty())
        return {};
    const int i = entryOf(path);
    if (i < 0)
        return {path, ScriptTexts::identity(path), nullptr, nullptr};
    return m_entries.at(i).file();
}

QVector<LabelFile> ScriptCallIndex::callersOf(const LabelFile &file) const
{
    QVector<LabelFile> out;
    // A given identity is looked up directly; an empty one falls back to looking up the path.
    const int i = file.identity.isEmpty() ? entryOf(file.path) : m_byIdentity.value(file.identity, -1);
    if (i < 0)
        return out;
    for (int caller : m_entries.at(i).callers)
        if (caller != i && m_entries.at(caller).check)
            out.append(m_entries.at(caller).file());
    return out;
}

QStringList ScriptCallIndex::callerPaths(const QString &path) const
{
    QStringList out;
    const int i = entryOf(path);
    if (i >= 0)
        for (int caller : m_entries.at(i).callers)
            if (caller != i)
                out << m_entries.at(caller).path;
    return out;
}

const ScriptFileCheck *ScriptCallIndex::check(const QString &path) const
{
    const int i = entryOf(path);
    // Also nullptr for a file read here after release has freed its check.
    return i < 0 ? nullptr : m_entries.at(i).check.get();
}

ScriptCheckContext ScriptCallIndex::context(const QString &path, QSet<QString> *usedLabels) const
{
    ScriptCheckContext context;
    context.callersKnown = true;
    const int self = entryOf(path);
    const QString root = scriptFolderOf(path);
    context.hasScriptFolder = !root.isEmpty();
    context.neighbours = this;
    const auto words = m_commandWords.constFind(root);
    if (words != m_commandWords.cend()) {
        const QHash<QByteArray, int> *counts = &words.value();
        // A file read here was counted in its folder's counts, so one is taken off when it uses
        // the word itself. For example, a count of 3 for a word the file uses gives 2. An open
        // document not read here has no own check, and nothing is taken off.
        const CommandCheck *own = self >= 0 && m_entries.at(self).check ? &m_entries.at(self).check->commands() : nullptr;
        // The lambda keeps pointers into m_commandWords and the entry's check; they hold only
        // until countCommandWords or release runs again.
        context.otherFilesUsing = [counts, own](const QByteArray &word) {
            return counts->value(word) - (own && own->uses(word) ? 1 : 0);
        };
    }
    if (self >= 0) {
        context.identity = m_entries.at(self).identity;
        // The set is copied from the entry; for a file not read here it is cleared, so no labels
        // from an earlier call are left in it.
        if (usedLabels)
            *usedLabels = m_entries.at(self).usedLabels;
    } else if (usedLabels) {
        usedLabels->clear();
    }
    // A null usedLabels leaves hints off in findings.
    context.usedLabels = usedLabels;
    return context;
}
