/** @file ScriptCallIndex.h
 *  Script files read once for what they tell about each other: which file a #CALL line names,
 *  who calls a file, which of its labels calls bring in. The folder check builds one over the
 *  files it checks and their script folders' callers; an open document's check asks one built
 *  over its script folder's callers off the interface thread. Reading is for one thread (it runs
 *  its own); once read, an index may be asked from any thread. */
#pragma once

#include "platform/RegularFile.h"
#include "ScriptFileCheck.h"
#include "script/ScriptFolder.h"

#include <QHash>
#include <QRecursiveMutex>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class ScriptCallIndex : public LabelNeighbourhood
{
public:
    struct Options {
        int threads = 2;
        const std::atomic<bool> *stop = nullptr;
        /// Called from the reading threads after each file: files done, files in all.
        std::function<void(int done, int total)> progress;
    };

    /// Reads the files not read yet, each with its own script folder; then links every call,
    /// unless it was stopped.
    void read(const QStringList &paths, const Options &options);

    /// The check of a file read here, or nullptr.
    const ScriptFileCheck *check(const QString &path) const;
    /// What a file's check learns from the files read here. The file need not be read here (an
    /// open document is read from its editor). usedLabels is filled for hints when wanted.
    ScriptCheckContext context(const QString &path, QSet<QString> *usedLabels = nullptr) const;

    /// The paths of the files read here that call the file at path.
    QStringList callerPaths(const QString &path) const;
    LabelFile calledFile(const LabelFile &from, const ScriptCall &call) const override;
    QVector<LabelFile> callersOf(const LabelFile &file) const override;

    /// Lets go of every file's check, on this many threads: a large folder's take a while to free.
    void release(int threads);

    /// Files that could not be read, with their problem.
    const QVector<QPair<QString, FileProblem>> &unreadable() const { return m_unreadable; }

    /// The script files of a script folder's callers (the files of the folder that holds it).
    static QStringList callerScripts(const QString &scriptFolder);
    /// Whether a file name is a script's: ".txt" in any letter case.
    static bool isScriptName(const QString &name);

private:
    struct Entry {
        QString path;
        QString identity;
        QString scriptFolder;
        std::shared_ptr<ScriptFileCheck> check;
        QVector<int> callers;
        QSet<QString> usedLabels; ///< folded: called in by other files, or referred back to by called files
        LabelFile file() const
        {
            return check ? check->labelFile(identity) : LabelFile{path, identity, nullptr, nullptr};
        }
    };
    const ScriptFolderFiles *folderFiles(const QString &root) const;
    QString scriptFolderOf(const QString &path) const;
    int entryOf(const QString &path) const;
    void link(int from);
    void countCommandWords();

    QVector<Entry> m_entries;
    QHash<QString, int> m_byIdentity;
    mutable QHash<QString, QString> m_scriptFolderOfDir; ///< under m_cacheLock once read
    // Caches filled while asking; documents' checks ask from several threads.
    mutable QRecursiveMutex m_cacheLock;
    mutable QHash<QString, std::shared_ptr<ScriptFolderFiles>> m_folders;
    mutable QHash<QString, QString> m_identities;
    QVector<QPair<QString, FileProblem>> m_unreadable;
    /// For each script folder, the files using each command word the table does not know.
    QHash<QString, QHash<QByteArray, int>> m_commandWords;
};
