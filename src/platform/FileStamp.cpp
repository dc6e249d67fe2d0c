/** @file FileStamp.cpp
 *  A file's identity and state, by stat of its name's bytes. */
#include "FileStamp.h"

#include "FileName.h"

#include <sys/stat.h>

namespace {

// Fills every field from one stat result and marks the stamp existing; the time joins seconds and
// nanoseconds, so 2 s and 5 ns give 2000000005.
FileStamp stampOf(const struct stat &st)
{
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = std::uint64_t(st.st_dev);
    stamp.inode = std::uint64_t(st.st_ino);
    stamp.size = std::int64_t(st.st_size);
    stamp.modifiedNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

} // namespace

FileStamp FileStamp::of(const QString &path)
{
    struct stat st;
    // An empty name or a failed stat, such as a missing file or a broken link, gives the default
    // stamp, whose exists is false.
    if (path.isEmpty() || ::stat(FileNameBytes(path).constData(), &st) != 0)
        return FileStamp();
    return stampOf(st);
}

FileStamp FileStamp::ofOpenFile(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 ? stampOf(st) : FileStamp();
}

bool SameFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    // Equal text answers true without a stat, even for a missing file; otherwise both names must
    // exist on one device and inode.
    return a == b || FileStamp::of(a).sameFile(FileStamp::of(b));
}
