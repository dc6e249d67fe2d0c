/** @file ScriptFolder.cpp
 *  Looking for the script folder and walking it by the names the file browser shows. */
#include "ScriptFolder.h"

#include "platform/Cp936Codec.h"
#include "platform/FileName.h"
#include "platform/FileStamp.h"
#include "platform/FolderListing.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

const QString FolderName = QStringLiteral("QuestDiary");

bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

/// The name's bytes read as code page 936: some GBK names happen to be valid UTF-8 as well, and
/// the browser shows those as other characters than the script writes.
QString cp936Name(const FolderEntry &entry) { return Cp936::decode(FileNameBytes(entry.name)); }

bool entryNamed(const FolderEntry &entry, const QString &part)
{
    return sameName(entry.displayName, part) || sameName(cp936Name(entry), part);
}

QString joined(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

/// Walks a tree depth first, each folder once by its device and inode (links and bind mounts that
/// lead back into the tree would otherwise make it endless), and never through a link to a folder
/// outside the tree: a call does not leave the script folder.
class TreeWalk
{
public:
    bool scriptsOnly = false;

    ScriptFolder::Walk run(const QString &root)
    {
        m_visited.clear();
        m_inside = CanonicalFileName(root);
        if (!m_inside.endsWith(QLatin1Char('/')))
            m_inside += QLatin1Char('/');
        m_walk = {};
        collect(root, QString(), QString(), 0);
        return std::move(m_walk);
    }

private:
    bool firstVisit(const QString &folder)
    {
        const FileStamp stamp = FileStamp::of(folder);
        if (!stamp.exists)
            return true; // gone meanwhile: listing it says so
        const QPair<quint64, quint64> key{stamp.device, stamp.inode};
        if (m_visited.contains(key))
            return false;
        m_visited.insert(key);
        return true;
    }

    bool leadsOutside(const QString &link) const
    {
        const QString target = CanonicalFileName(link);
        return target.isEmpty() || !(target + QLatin1Char('/')).startsWith(m_inside);
    }

    void collect(const QString &folder, const QString &callPrefix, const QString &gbkPrefix, int depth)
    {
        if (!firstVisit(folder))
            return;
        FileProblem problem;
        const QVector<FolderEntry> entries = ListFolder(folder, problem);
        if (problem != FileProblem::None)
            m_walk.unreadable.append({folder, problem});
        for (const FolderEntry &entry : entries) {
            if (m_walk.fileLimitReached)
                return;
            const bool wanted = entry.isFile && (!scriptsOnly || ScriptFolder::isScriptName(entry.name));
            if (!wanted && !entry.isDir)
                continue;
            const QString path = joined(folder, entry.name);
            if (entry.isLink && leadsOutside(path))
                continue;
            const QString callPath = callPrefix + QLatin1Char('\\') + entry.displayName;
            const QString gbkPath = gbkPrefix + QLatin1Char('\\') + cp936Name(entry);
            if (wanted) {
                if (m_walk.files.size() >= ScriptFolder::FileLimit) {
                    m_walk.fileLimitReached = true;
                    return;
                }
                m_walk.files.append({path, callPath, gbkPath});
            } else if (depth >= ScriptFolder::DepthLimit) {
                m_walk.depthLimitReached = true;
            } else {
                collect(path, callPath, gbkPath, depth + 1);
            }
        }
    }

    QString m_inside; ///< the tree's real name, ending in "/"
    QSet<QPair<quint64, quint64>> m_visited;
    ScriptFolder::Walk m_walk;
};

} // namespace

QString ScriptFolder::of(const QString &documentPath)
{
    if (documentPath.isEmpty())
        return {};
    QString folder = QFileInfo(documentPath).absolutePath();
    while (true) {
        if (sameName(QFileInfo(folder).fileName(), FolderName))
            return folder;
        QString child;
        ForEachFolderEntry(folder, true, [&child](const FolderEntry &entry) {
            if (entry.isDir && sameName(entry.displayName, FolderName))
                child = entry.name;
            return child.isEmpty();
        });
        if (!child.isEmpty())
            return joined(folder, child);
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder || folder == QDir::rootPath())
            return {};
        folder = parent;
    }
}

QStringList ScriptFolder::callPathParts(const QString &callPath)
{
    QString path = callPath.trimmed();
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

ScriptFolder::ScriptFolder(const QString &root) : m_root(root) {}

QString ScriptFolder::resolve(const QString &callPath) const
{
    const QStringList parts = callPathParts(callPath);
    if (m_root.isEmpty() || parts.isEmpty())
        return {};
    QString folder = m_root;
    for (int i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return {};
        const bool last = i == parts.size() - 1;
        QString exact;
        QString caseless;
        ForEachFolderEntry(folder, false, [&](const FolderEntry &entry) {
            if (last ? !entry.isFile : !entry.isDir)
                return true;
            if (entry.displayName == part || entry.name == part) {
                exact = entry.name;
                return false;
            }
            if (caseless.isEmpty() && entryNamed(entry, part))
                caseless = entry.name;
            return true;
        });
        const QString name = exact.isEmpty() ? caseless : exact;
        if (name.isEmpty())
            return {};
        folder = joined(folder, name);
    }
    // A link on the way may lead out of the folder, as the walks of the folder never go.
    const QString inside = CanonicalFileName(m_root) + QLatin1Char('/');
    return CanonicalFileName(folder).startsWith(inside) ? folder : QString();
}

QVector<ScriptFolder::File> ScriptFolder::files() const
{
    if (m_root.isEmpty())
        return {};
    return TreeWalk().run(m_root).files;
}

QVector<ScriptFolder::File> ScriptFolder::callerFiles() const
{
    if (m_root.isEmpty())
        return {};
    TreeWalk walk;
    walk.scriptsOnly = true; // only a script calls; a backup or a log beside them never does
    return walk.run(QFileInfo(m_root).absolutePath()).files;
}

ScriptFolder::Walk ScriptFolder::scriptsToCheck() const
{
    if (m_root.isEmpty())
        return {};
    TreeWalk walk;
    walk.scriptsOnly = true;
    return walk.run(m_root);
}

bool ScriptFolder::isScriptName(const QString &name)
{
    return name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive);
}

ScriptFolderFiles::ScriptFolderFiles(const QString &root) : m_files(ScriptFolder(root).files())
{
    // In reverse, so that of names equal but for letter case the first listed stays.
    for (qsizetype i = m_files.size() - 1; i >= 0; --i) {
        const ScriptFolder::File &file = m_files.at(i);
        m_byKey.insert(key(ScriptFolder::callPathParts(file.gbkCallPath)), file.path);
    }
    for (qsizetype i = m_files.size() - 1; i >= 0; --i) {
        const ScriptFolder::File &file = m_files.at(i);
        m_byKey.insert(key(ScriptFolder::callPathParts(file.callPath)), file.path);
    }
}

QString ScriptFolderFiles::key(const QStringList &parts) { return parts.join(QLatin1Char('\\')).toCaseFolded(); }

QString ScriptFolderFiles::resolve(const QString &callPath) const
{
    const QStringList parts = ScriptFolder::callPathParts(callPath);
    if (parts.contains(QLatin1String(".")) || parts.contains(QLatin1String("..")))
        return {};
    return m_byKey.value(key(parts));
}
