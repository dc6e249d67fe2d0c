/** @file DurableFile.cpp
 *  Whole-or-nothing writes of our own files, by POSIX calls. */
#include "DurableFile.h"

#include "FileName.h"

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Loops because write can store fewer bytes than asked; each pass moves on by what was written,
// and EINTR is retried. A zero return is reported as ENOSPC, so that the caller always gets a
// nonzero errno.
bool writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// The folder is the text before the last slash: "/a" gives "/", and "a" with no slash gives ".".
// Failures to open or sync are ignored.
void syncFolderOf(const QByteArray &file)
{
    const qsizetype slash = file.lastIndexOf('/');
    const QByteArray folder = slash <= 0 ? QByteArray(slash == 0 ? "/" : ".") : file.left(slash);
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool WriteFileDurably(const QString &path, std::initializer_list<QByteArray> pieces, bool exclusive, bool syncFolder,
                      int *error)
{
    int ignored = 0;
    int &failure = error ? *error : ignored;
    failure = 0;
    const QByteArray done = FileNameBytes(path);
    const QByteArray part = done + ".part";
    // With exclusive, O_EXCL makes an existing part fail with EEXIST instead of being truncated.
    const int fd = ::open(part.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC), 0600);
    if (fd < 0) {
        failure = errno;
        return false;
    }
    bool ok = true;
    for (const QByteArray &piece : pieces)
        ok = ok && writeAll(fd, piece.constData(), piece.size());
    // Syncing before the rename means the data is on disk before the name points at it.
    ok = ok && ::fsync(fd) == 0;
    if (!ok)
        failure = errno ? errno : ENOSPC;
    // Close always runs to release the descriptor, even after a failure, and a failing close also
    // counts as failure.
    ok = ::close(fd) == 0 && ok;
    // failure keeps the first error. On any failure the part is unlinked, so it does not stay
    // behind.
    if (!ok || ::rename(part.constData(), done.constData()) != 0) {
        if (!failure)
            failure = errno;
        ::unlink(part.constData());
        return false;
    }
    if (syncFolder)
        syncFolderOf(done);
    return true;
}

void RemoveDurableFile(const QString &path) { ::unlink(FileNameBytes(path).constData()); }

// Signal 0 only checks whether the process exists. EPERM, from another user's process, yields
// false.
bool ProcessNumberIsGone(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH; }

bool DiskIsFull(const QString &folder)
{
    struct statvfs fs;
    // f_bavail counts the blocks left to unprivileged users.
    return ::statvfs(FileNameBytes(folder).constData(), &fs) == 0 && fs.f_bavail == 0;
}
