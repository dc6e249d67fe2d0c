/** @file FolderListing.cpp
 *  Listing a folder by the bytes of its names. */
#include "FolderListing.h"

#include "FileName.h"

#include <QPair>

#include <algorithm>
#include <cerrno>

#ifdef _WIN32
#include <QDir>
#include <QFileInfo>
#else
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef _WIN32

// Lists hidden and system entries too; name and display name are the same text, taken from the
// toolkit.
bool ForEachFolderEntry(const QString &folder, bool foldersOnly, const std::function<bool(const FolderEntry &)> &visit)
{
    // A folder that cannot be read returns false before any visit.
    if (!QFileInfo(folder).isReadable())
        return false;
    const QDir::Filters filter =
        (foldersOnly ? QDir::Dirs : QDir::AllEntries) | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    // Filters for folders only and unsorted order, and leaves out "." and "..".
    for (const QFileInfo &info : QDir(folder).entryInfoList(filter, QDir::Unsorted)) {
        const FolderEntry entry{info.fileName(), info.fileName(),   info.isDir(),
                                info.isFile(),   info.isWritable(), info.isSymLink()};
        if (!visit(entry))
            break;
    }
    return true;
}

bool IsFolder(const QString &path) { return QFileInfo(path).isDir(); }

#else

bool ForEachFolderEntry(const QString &folder, bool foldersOnly, const std::function<bool(const FolderEntry &)> &visit)
{
    // The folder's own bytes go to opendir, so a name that is not UTF-8 is still found.
    QByteArray base = FileNameBytes(folder);
    DIR *dir = ::opendir(base.constData());
    if (!dir)
        return false;
    // A single '/' is added, so "/" stays "/" and "a/b" becomes "a/b/" before each entry name is
    // joined on.
    if (!base.endsWith('/'))
        base += '/';
    while (const dirent *d = ::readdir(dir)) {
        const QByteArray bytes(d->d_name);
        if (bytes == "." || bytes == "..")
            continue;
        // The entry's own type spares a question to the file system where it settles the matter.
        if (foldersOnly && d->d_type != DT_DIR && d->d_type != DT_LNK && d->d_type != DT_UNKNOWN)
            continue;
        const QByteArray full = base + bytes;
        struct stat st;
        // stat follows links, so a link to a folder counts as a folder; a broken link, or any
        // failing stat, counts as neither folder nor file.
        const bool known = ::stat(full.constData(), &st) == 0;
        FolderEntry entry;
        entry.isDir = known && S_ISDIR(st.st_mode);
        // Only entries typed as link or unknown reach here unchecked, and they stay only when stat
        // shows a folder.
        if (foldersOnly && !entry.isDir)
            continue;
        entry.name = FileNameFromBytes(bytes);
        entry.displayName = FileNameForDisplay(entry.name);
        entry.isFile = known && S_ISREG(st.st_mode);
        // Writability is asked of the target itself for each entry, not inferred from the mode
        // bits.
        entry.isWritable = ::access(full.constData(), W_OK) == 0;
        struct stat own;
        // lstat is asked only when readdir gave no type; a DT_LNK type settles it without a call.
        entry.isLink = d->d_type == DT_LNK
            || (d->d_type == DT_UNKNOWN && ::lstat(full.constData(), &own) == 0 && S_ISLNK(own.st_mode));
        // Stopping early still closes the folder and reports it as read.
        if (!visit(entry))
            break;
    }
    ::closedir(dir);
    return true;
}

bool IsFolder(const QString &path)
{
    struct stat st;
    return ::stat(FileNameBytes(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

#endif

namespace {

// Maps the errno of a failed listing; any code not named here becomes ReadFailed.
FileProblem folderProblemOf(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: return FileProblem::Missing;
    case EACCES:
    case EPERM: return FileProblem::NoPermission;
    case ENOMEM: return FileProblem::OutOfMemory;
    default: return FileProblem::ReadFailed;
    }
}

/// The entries in name order whatever the letter case; read false (and error set) when the folder
/// could not be read.
QVector<FolderEntry> sortedEntries(const QString &folder, bool &read, int &error)
{
    QVector<FolderEntry> entries;
    // Cleared so the error taken after the listing does not come from an earlier call.
    errno = 0;
    read = ForEachFolderEntry(folder, false, [&entries](const FolderEntry &entry) {
        entries.append(entry);
        return true;
    });
    // Meaningful only when read is false; the caller looks at it only then.
    error = errno;
    // Each name lowered once.
    QVector<QPair<QString, int>> order;
    order.reserve(entries.size());
    // Each name is lowered once here rather than at every comparison.
    for (int i = 0; i < entries.size(); ++i)
        order.append({entries[i].name.toLower(), i});
    // Stable, so names differing only in letter case, such as "B.txt" and "b.txt", keep the file
    // system's order between them.
    std::stable_sort(order.begin(), order.end(),
                     [](const QPair<QString, int> &a, const QPair<QString, int> &b) { return a.first < b.first; });
    QVector<FolderEntry> sorted;
    sorted.reserve(entries.size());
    // Copies the entries by the indices in key order.
    for (const auto &key : order)
        sorted.append(entries[key.second]);
    return sorted;
}

} // namespace

// Drops read and error: an unreadable folder comes back as an empty list.
QVector<FolderEntry> ListFolder(const QString &folder)
{
    bool read = false;
    int error = 0;
    return sortedEntries(folder, read, error);
}

QVector<FolderEntry> ListFolder(const QString &folder, FileProblem &problem)
{
    // Set first so a successful listing reports None.
    problem = FileProblem::None;
    bool read = false;
    int error = 0;
    QVector<FolderEntry> entries = sortedEntries(folder, read, error);
    // The listing failed before any entry, so entries is empty and only the reason is added.
    if (!read) {
        problem = folderProblemOf(error);
        return entries;
    }
#ifndef _WIN32
    // Names listed without the right to look at the entries tell neither folders nor files.
    if (::access(FileNameBytes(folder).constData(), X_OK) != 0)
        problem = folderProblemOf(errno);
#endif
    return entries;
}
