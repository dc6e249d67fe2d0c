/** @file FileStamp.h
 *  What the file system says about a file at one moment (which file it is, its size and its
 *  modification time), to tell two names of one file apart from two files, and to notice that a
 *  file changed on disk since a document read or wrote it. */
#pragma once

#include <QString>

#include <cstdint>

struct FileStamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0; ///< modification time in nanoseconds since the epoch

    /// The file path names now, following symbolic links; names reach the system by their bytes.
    static FileStamp of(const QString &path);
    /// The file open as fd, whatever name it has now.
    static FileStamp ofOpenFile(int fd);

    /// The same file: one device and inode (two names, a symbolic link, a hard link).
    bool sameFile(const FileStamp &other) const
    {
        return exists && other.exists && device == other.device && inode == other.inode;
    }
    /// Nothing of what is recorded differs.
    bool operator==(const FileStamp &other) const
    {
        return exists == other.exists && device == other.device && inode == other.inode && size == other.size
            && modifiedNs == other.modifiedNs;
    }
    bool operator!=(const FileStamp &other) const { return !(*this == other); }
};

/// Whether the two names name one file now (their own text being equal counts too).
bool SameFile(const QString &a, const QString &b);
