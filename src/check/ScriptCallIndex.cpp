/** @file ScriptCallIndex.cpp
 *  Reading files in threads, then linking each #CALL to the file it names. */
#include "ScriptCallIndex.h"

#include "LabelReferences.h"
#include "ScriptFileText.h"
#include "ScriptReader.h"

#include <QFileInfo>
#include <QMutex>

#include <thread>

bool ScriptCallIndex::isScriptName(const QString &name) { return ScriptFolder::isScriptName(name); }

QStringList ScriptCallIndex::callerScripts(const QString &scriptFolder)
{
    QStringList out;
    for (const ScriptFolder::File &file : ScriptFolder(scriptFolder).callerFiles())
        out << file.path;
    return out;
}

void ScriptCallIndex::read(const QStringList &paths, const Options &options)
{
    const int from = int(m_entries.size());
    QStringList todo;
    for (const QString &path : paths) {
        const QString identity = ScriptTexts::identity(path);
        if (m_byIdentity.contains(identity))
            continue;
        const QString dir = QFileInfo(path).absolutePath();
        auto folder = m_scriptFolderOfDir.constFind(dir);
        if (folder == m_scriptFolderOfDir.cend())
            folder = m_scriptFolderOfDir.insert(dir, ScriptFolder::of(path));
        m_byIdentity.insert(identity, int(m_entries.size()));
        m_entries.append({path, identity, folder.value(), nullptr, {}, {}});
    }

    const int total = int(m_entries.size()) - from;
    std::atomic<int> next{from};
    std::atomic<int> done{0};
    QMutex lock;
    Entry *const entries = m_entries.data(); // detached once, here, not in each thread
    const int count = int(m_entries.size());
    const auto work = [&] {
        QByteArray bytes;
        for (int i = next++; i < count; i = next++) {
            if (options.stop && options.stop->load())
                return;
            Entry &entry = entries[i];
            ScriptReading reading;
            const FileProblem problem = readScriptFileReading(entry.path, reading, bytes);
            if (problem != FileProblem::None) {
                QMutexLocker locked(&lock);
                m_unreadable.append({entry.path, problem});
            } else {
                entry.check = std::make_shared<ScriptFileCheck>(entry.path, reading);
            }
            if (options.progress)
                options.progress(++done, total);
        }
    };
    std::vector<std::thread> workers;
    for (int t = 1; t < qMax(1, options.threads); ++t)
        workers.emplace_back(work);
    work();
    for (std::thread &worker : workers)
        worker.join();
    if (!options.stop || !options.stop->load()) { // a stopped reading is let go at once
        link(from);
        countCommandWords();
    }
}

void ScriptCallIndex::countCommandWords()
{
    m_commandWords.clear();
    for (const Entry &entry : std::as_const(m_entries))
        if (entry.check)
            for (const QByteArray &word : entry.check->commands().unknownWords())
                ++m_commandWords[entry.scriptFolder][word];
}

void ScriptCallIndex::release(int threads)
{
    std::atomic<int> next{0};
    Entry *const entries = m_entries.data();
    const int count = int(m_entries.size());
    const auto work = [&] {
        for (int i = next++; i < count; i = next++)
            entries[i].check.reset();
    };
    std::vector<std::thread> workers;
    for (int t = 1; t < qMax(1, threads); ++t)
        workers.emplace_back(work);
    work();
    for (std::thread &worker : workers)
        worker.join();
}

const ScriptFolderFiles *ScriptCallIndex::folderFiles(const QString &root) const
{
    QMutexLocker locked(&m_cacheLock);
    std::shared_ptr<ScriptFolderFiles> &files = m_folders[root];
    if (!files)
        files = std::make_shared<ScriptFolderFiles>(root);
    return files.get();
}

int ScriptCallIndex::entryOf(const QString &path) const
{
    QMutexLocker locked(&m_cacheLock);
    auto identity = m_identities.constFind(path);
    if (identity == m_identities.cend())
        identity = m_identities.insert(path, ScriptTexts::identity(path));
    return m_byIdentity.value(identity.value(), -1);
}

void ScriptCallIndex::link(int from)
{
    for (int i = from; i < m_entries.size(); ++i) {
        const Entry &caller = m_entries.at(i);
        if (!caller.check || caller.scriptFolder.isEmpty())
            continue;
        const ScriptFolderFiles *files = folderFiles(caller.scriptFolder);
        for (const ScriptCall &call : caller.check->calls()) {
            const int called = entryOf(files->resolve(call.path));
            if (called < 0)
                continue;
            Entry &entry = m_entries[called];
            if (!entry.callers.contains(i))
                entry.callers.append(i);
            entry.usedLabels.insert(LabelIndex::fold(ScriptLabelTable::calledLabel(call)));
        }
    }
    // A called file's references that its own labels do not answer go back to its callers.
    for (int i = 0; i < m_entries.size(); ++i) {
        const Entry &called = m_entries.at(i);
        if (!called.check)
            continue;
        for (const ScriptReference &reference : called.check->unresolved()) {
            for (int c : called.callers) {
                Entry &caller = m_entries[c];
                const ScriptLabelTable::Target target = caller.check->labels().resolve(reference);
                if (target.kind != ScriptLabelTable::Target::Section)
                    continue;
                const QString name = LabelIndex::fold(QStringView(reference.tail).left(target.nameLength));
                caller.usedLabels.insert(name);
                if (reference.input)
                    caller.usedLabels.insert(QLatin1Char('@') + name);
            }
        }
    }
}

const ScriptFileCheck *ScriptCallIndex::check(const QString &path) const
{
    const int i = entryOf(path);
    return i < 0 ? nullptr : m_entries.at(i).check.get();
}

ScriptCheckContext ScriptCallIndex::context(const QString &path, QSet<QString> *usedLabels) const
{
    ScriptCheckContext context;
    context.callersKnown = true;
    const int self = entryOf(path);
    const QString root = self >= 0 ? m_entries.at(self).scriptFolder : ScriptFolder::of(path);
    context.hasScriptFolder = !root.isEmpty();
    if (context.hasScriptFolder) {
        const ScriptFolderFiles *files = folderFiles(root);
        context.resolveCall = [this, files](const QString &callPath, const ScriptLabelTable **labels) {
            const QString file = files->resolve(callPath);
            const int i = file.isEmpty() ? -1 : entryOf(file);
            *labels = i >= 0 && m_entries.at(i).check ? &m_entries.at(i).check->labels() : nullptr;
            return file;
        };
    }
    const auto words = m_commandWords.constFind(root);
    if (words != m_commandWords.cend()) {
        const QHash<QByteArray, int> *counts = &words.value();
        const CommandCheck *own = self >= 0 && m_entries.at(self).check ? &m_entries.at(self).check->commands() : nullptr;
        context.otherFilesUsing = [counts, own](const QByteArray &word) {
            return counts->value(word) - (own && own->uses(word) ? 1 : 0);
        };
    }
    if (self >= 0) {
        for (int caller : m_entries.at(self).callers)
            if (caller != self)
                context.callers.append(&m_entries.at(caller).check->labels());
        if (usedLabels)
            *usedLabels = m_entries.at(self).usedLabels;
    } else if (usedLabels) {
        usedLabels->clear();
    }
    context.usedLabels = usedLabels;
    return context;
}
