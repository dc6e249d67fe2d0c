/** @file ScriptFolder.cpp
 *  Looking for the script folder and walking it by the names the file browser shows. */
#include "ScriptFolder.h"

#include "Cp936Codec.h"
#include "FileName.h"
#include "FolderListing.h"

#include <QDir>
#include <QFileInfo>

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

void collect(const QString &folder, const QString &callPrefix, const QString &gbkPrefix, int depth,
             QVector<ScriptFolder::File> &out)
{
    for (const FolderEntry &entry : ListFolder(folder)) {
        const QString path = joined(folder, entry.name);
        const QString callPath = callPrefix + QLatin1Char('\\') + entry.displayName;
        const QString gbkPath = gbkPrefix + QLatin1Char('\\') + cp936Name(entry);
        if (out.size() >= ScriptFolder::FileLimit)
            return;
        if (entry.isFile)
            out.append({path, callPath, gbkPath});
        else if (entry.isDir && depth < ScriptFolder::DepthLimit)
            collect(path, callPath, gbkPath, depth + 1, out);
    }
}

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
    return folder;
}

QVector<ScriptFolder::File> ScriptFolder::files() const
{
    QVector<File> out;
    if (!m_root.isEmpty())
        collect(m_root, QString(), QString(), 0, out);
    return out;
}

QVector<ScriptFolder::File> ScriptFolder::callerFiles() const
{
    QVector<File> out;
    if (!m_root.isEmpty())
        collect(QFileInfo(m_root).absolutePath(), QString(), QString(), 0, out);
    return out;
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
