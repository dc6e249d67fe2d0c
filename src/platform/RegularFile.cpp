/** @file RegularFile.cpp
 *  Regular files only, by exact name bytes, with checked writes that keep a file's identity. */
#include "RegularFile.h"

#include "FileName.h"
#include "ProcessIdentity.h"
#include "SaveJournal.h"
#include "StateFolder.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

std::function<void(SaveStep, const QByteArray &)> &saveStepHook()
{
    static std::function<void(SaveStep, const QByteArray &)> hook;
    return hook;
}

void reachedStep(SaveStep step, const QByteArray &file)
{
    // A copy: the hook may end itself.
    if (const auto hook = saveStepHook())
        hook(step, file);
}

FileProblem problemOf(int error, bool writing)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: return FileProblem::Missing;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: return FileProblem::NoPermission;
    case ENOSPC:
    case EDQUOT: return FileProblem::DiskFull;
    case EFBIG: return FileProblem::TooLarge;
    case EISDIR:
    case ENXIO:
    case ENODEV: return FileProblem::NotRegular;
    case ENOMEM: return FileProblem::OutOfMemory;
    default: return writing ? FileProblem::WriteFailed : FileProblem::ReadFailed;
    }
}

/// Files of procfs and sysfs look regular, but their size reads 0 and their content is made up at
/// each read: opened, they would show empty; saved, they would write into the kernel.
bool onKernelFileSystem(int fd)
{
    constexpr decltype(statfs::f_type) ProcMagic = 0x9fa0;
    constexpr decltype(statfs::f_type) SysfsMagic = 0x62656572;
    struct statfs fs;
    return ::fstatfs(fd, &fs) == 0 && (fs.f_type == ProcMagic || fs.f_type == SysfsMagic);
}

/// Opens without waiting for a FIFO's other end; the descriptor blocks again once it is known to
/// be a regular file. Sets problem and answers -1 when it is not one.
int openRegular(const QByteArray &name, int flags, FileProblem &problem, bool writing, struct stat *st)
{
    const int fd = ::open(name.constData(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        problem = problemOf(errno, writing);
        return -1;
    }
    if (::fstat(fd, st) != 0) {
        problem = problemOf(errno, writing);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st->st_mode)) {
        problem = FileProblem::NotRegular;
        ::close(fd);
        return -1;
    }
    if (onKernelFileSystem(fd)) {
        problem = FileProblem::KernelFile;
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    problem = FileProblem::None;
    return fd;
}

/// Writes all bytes at offset; a short count without an error is a full disk.
bool writeAllAt(int fd, const QByteArray &bytes, off_t offset, int &error)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::pwrite(fd, data, size_t(left), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            return false;
        }
        data += n;
        left -= n;
        offset += n;
    }
    return true;
}

bool readAllFrom(int fd, qint64 size, QByteArray &bytes)
{
    bytes.resize(qsizetype(size));
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, bytes.data() + done, size_t(size - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

/// Whether fd holds exactly bytes.
bool holdsExactly(int fd, const QByteArray &bytes)
{
    struct stat st;
    QByteArray now;
    return ::fstat(fd, &st) == 0 && st.st_size == off_t(bytes.size()) && readAllFrom(fd, st.st_size, now) && now == bytes;
}

/// Checked writing of the whole content into fd: every write, the size, the flush to disk.
bool writeContent(int fd, const QByteArray &bytes, int &error)
{
    if (!writeAllAt(fd, bytes, 0, error))
        return false;
    if (::ftruncate(fd, off_t(bytes.size())) != 0 || ::fsync(fd) != 0) {
        error = errno;
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_size != off_t(bytes.size())) {
        error = ENOSPC;
        return false;
    }
    return true;
}

QByteArray folderOf(const QByteArray &name)
{
    const qsizetype slash = name.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : name.left(slash);
}

void syncFolderOf(const QByteArray &name)
{
    const int fd = ::open(folderOf(name).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd); // the rename itself reaches the disk
        ::close(fd);
    }
}

enum class ReplaceOutcome { Done, Failed, CannotKeepFile };

/// A complete new file beside the old one, renamed over it. old is null for a new file. The
/// temporary file's name is journalled before it is made, so that a killed save's leftover is
/// found and removed at the next start.
ReplaceOutcome writeByReplace(const QByteArray &target, const QByteArray &bytes, const struct stat *old,
                              FileWriteResult &result)
{
    FileProblem &problem = result.problem;
    QByteArray temp;
    SaveJournal journal;
    journal.kind = SaveJournal::Kind::Replace;
    journal.process = CurrentProcessIdentity();
    journal.file = target;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = target + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
        journal.remove();
        journal.temp = temp;
        // Without a journal the save still goes on: it is as safe, only a leftover would stay.
        (void)journal.write();
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int error = errno;
        journal.remove();
        problem = problemOf(error, true);
        // A name too long for a temporary file beside it is written in place instead.
        return old || error == ENAMETOOLONG ? ReplaceOutcome::CannotKeepFile : ReplaceOutcome::Failed;
    }
    if (old) {
        struct stat now;
        const bool keepsGroup =
            ::fstat(fd, &now) == 0 && (now.st_gid == old->st_gid || ::fchown(fd, uid_t(-1), old->st_gid) == 0);
        if (!keepsGroup || ::fchmod(fd, old->st_mode & 07777) != 0) {
            ::close(fd);
            ::unlink(temp.constData());
            journal.remove();
            return ReplaceOutcome::CannotKeepFile;
        }
    }
    int error = 0;
    bool ok = writeContent(fd, bytes, error);
    // What we wrote, before the name makes it reachable by another program.
    const FileStamp written = ok ? FileStamp::ofOpenFile(fd) : FileStamp();
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temp.constData(), target.constData()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temp.constData());
        journal.remove();
        problem = problemOf(error, true);
        return ReplaceOutcome::Failed;
    }
    syncFolderOf(target);
    journal.remove();
    problem = FileProblem::None;
    result.written = written;
    reachedStep(SaveStep::Replaced, target);
    return ReplaceOutcome::Done;
}

/// The same file rewritten, after its old bytes are read so that a failure can put them back, and
/// after they and the new content are journalled, so that a kill part way can be put right.
FileWriteResult writeInPlace(const QByteArray &name, const QByteArray &bytes, bool create)
{
    FileWriteResult result;
    struct stat st;
    bool readable = true;
    const int createFlag = create ? O_CREAT : 0;
    int fd = openRegular(name, O_RDWR | createFlag, result.problem, true, &st);
    if (fd < 0 && result.problem == FileProblem::NoPermission) {
        readable = false; // writable only: nothing to restore from, so room is reserved first
        fd = openRegular(name, O_WRONLY | createFlag, result.problem, true, &st);
    }
    if (fd < 0)
        return result;

    QByteArray old;
    if (readable && !readAllFrom(fd, st.st_size, old)) {
        ::close(fd);
        result.problem = FileProblem::ReadFailed;
        return result;
    }
    SaveJournal journal;
    journal.kind = SaveJournal::Kind::InPlace;
    journal.process = CurrentProcessIdentity();
    journal.file = name;
    journal.device = st.st_dev;
    journal.inode = st.st_ino;
    journal.size = st.st_size;
    journal.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    journal.oldKnown = readable;
    journal.oldBytes = old;
    journal.newBytes = bytes;
    if (!journal.write()) {
        // Unprotected, a kill part way would leave a garbled file: nothing is written.
        result.problem = problemOf(errno, true);
        result.journalFailed = true;
        // The journal's folder failed, not the file: its own cause and its real name.
        const QString folder = QStringLiteral("journal");
        result.journalFolder = StateFolderPath(folder);
        result.journalProblem = StateFolderProblem(folder);
        if (result.journalProblem.isEmpty())
            result.journalProblem = result.problem == FileProblem::DiskFull ? QStringLiteral("磁盘空间不足.")
                : result.problem == FileProblem::NoPermission ? QStringLiteral("没有在其中写入的权限.")
                                                              : QStringLiteral("写入时出错.");
        ::close(fd);
        return result;
    }
    journal.oldBytes.clear();
    journal.newBytes.clear();

    // Reserving the room first turns most full disks and size limits into a failure before any
    // old byte is overwritten (where the file system cannot reserve, the writes below still check).
    if (bytes.size() > st.st_size && ::fallocate(fd, 0, 0, off_t(bytes.size())) != 0) {
        const int error = errno;
        if (error == ENOSPC || error == EDQUOT || error == EFBIG) {
            (void)::ftruncate(fd, st.st_size);
            ::close(fd);
            journal.remove();
            result.problem = problemOf(error, true);
            return result;
        }
    }
    int error = 0;
    if (writeContent(fd, bytes, error)) {
        result.written = FileStamp::ofOpenFile(fd);
        if (::close(fd) != 0)
            result.problem = problemOf(errno, true);
        journal.remove();
        reachedStep(SaveStep::Rewritten, name);
        return result;
    }
    result.problem = problemOf(error, true);
    int ignored = 0;
    // Putting the old bytes back can fail where the failed write never reached (past a size limit
    // that the old file already exceeded): what the file holds then decides.
    result.damaged = !readable || (!writeContent(fd, old, ignored) && !holdsExactly(fd, old));
    if (!result.damaged)
        result.written = FileStamp::ofOpenFile(fd); // the old bytes again, at a new time
    ::close(fd);
    // A file left damaged keeps its journal: the next start offers what it holds.
    if (!result.damaged)
        journal.remove();
    return result;
}

} // namespace

FileKind KindOfFile(const QString &path)
{
    struct stat st;
    if (::stat(FileNameBytes(path).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? FileKind::Missing : FileKind::Other;
    if (S_ISREG(st.st_mode))
        return FileKind::Regular;
    return S_ISDIR(st.st_mode) ? FileKind::Folder : FileKind::Other;
}

FileProblem OpenRegularFile(const QString &path, QFile &file)
{
    const QByteArray name = FileNameBytes(path);
    FileProblem problem = FileProblem::None;
    struct stat st;
    const int fd = openRegular(name, O_RDONLY, problem, false, &st);
    if (fd < 0)
        return problem == FileProblem::Missing && FileNameLostBytes(path) ? FileProblem::NameLost : problem;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return FileProblem::ReadFailed;
    }
    return FileProblem::None;
}

bool MayWriteFile(const QString &path) { return ::access(FileNameBytes(path).constData(), W_OK) == 0; }

FileProblem ReadRegularFile(const QString &path, QByteArray &bytes)
{
    QFile file;
    const FileProblem problem = OpenRegularFile(path, file);
    if (problem != FileProblem::None)
        return problem;
    try {
        bytes = file.readAll();
    } catch (const std::bad_alloc &) {
        return FileProblem::OutOfMemory;
    }
    return file.error() == QFileDevice::NoError ? FileProblem::None : FileProblem::ReadFailed;
}

FileProblem ReadRegularFileInto(const QString &path, QByteArray &bytes)
{
    QFile file;
    const FileProblem problem = OpenRegularFile(path, file);
    if (problem != FileProblem::None)
        return problem;
    return ReadRegularFileInto(file, bytes);
}

FileProblem ReadRegularFileInto(QFile &file, QByteArray &bytes)
{
    try {
        // One byte more than the size: the end shows without a second read, and a file that grew
        // meanwhile is read to its new end.
        bytes.resize(qsizetype(qMax<qint64>(file.size(), 0)) + 1);
        qsizetype got = 0;
        while (true) {
            if (got == bytes.size())
                bytes.resize(got + qMax<qsizetype>(got, 64 * 1024));
            const qint64 n = file.read(bytes.data() + got, bytes.size() - got);
            if (n < 0)
                return FileProblem::ReadFailed;
            if (n == 0)
                break;
            got += qsizetype(n);
        }
        bytes.resize(got);
    } catch (const std::bad_alloc &) {
        return FileProblem::OutOfMemory;
    }
    return FileProblem::None;
}

FileProblem ReadRegularFileInto(const QString &path, QByteArray &bytes, const FileReading &how)
{
    QFile file;
    const FileProblem problem = OpenRegularFile(path, file);
    if (problem != FileProblem::None)
        return problem;
    const qint64 size = file.size();
    if (how.largest >= 0 && size > how.largest)
        return FileProblem::TooLarge;
    const auto stopped = [&how] { return how.stop && how.stop->load(std::memory_order_relaxed); };
    try {
        bytes.resize(qsizetype(size));
        qsizetype got = 0;
        while (got < bytes.size() && !stopped()) {
            const qint64 n = file.read(bytes.data() + got, qMin(how.piece, bytes.size() - got));
            if (n < 0)
                return FileProblem::ReadFailed;
            if (n == 0)
                break;
            got += qsizetype(n);
            if (got < bytes.size() && how.onPiece)
                how.onPiece(got, size);
        }
        bytes.resize(got);
    } catch (const std::bad_alloc &) {
        return FileProblem::OutOfMemory;
    }
    return FileProblem::None;
}

FileWriteResult WriteRegularFile(const QString &path, const QByteArray &bytes)
{
    FileWriteResult result;
    const QByteArray name = FileNameBytes(path);
    struct stat st;
    if (::stat(name.constData(), &st) != 0) {
        const int error = errno;
        struct stat link;
        if (error == ENOENT && ::lstat(name.constData(), &link) == 0 && S_ISLNK(link.st_mode))
            return writeInPlace(name, bytes, true); // a dangling link: its target is created
        if (error == ENOENT && FileNameLostBytes(path)) {
            result.problem = FileProblem::NameLost;
            return result;
        }
        if (error != ENOENT) {
            result.problem = problemOf(error, true);
            return result;
        }
        if (writeByReplace(name, bytes, nullptr, result) == ReplaceOutcome::CannotKeepFile)
            return writeInPlace(name, bytes, true);
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        result.problem = FileProblem::NotRegular;
        return result;
    }
    // A link is followed: the file it leads to is the one written, and the link stays.
    QByteArray target = name;
    if (char *resolved = ::realpath(name.constData(), nullptr)) {
        target = resolved;
        std::free(resolved);
    }
    // A file the user may not write is not replaced either: its folder's rights would override its own.
    const bool replaceKeepsFile = ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) == 0
        && ::faccessat(AT_FDCWD, folderOf(target).constData(), W_OK | X_OK, AT_EACCESS) == 0 && st.st_nlink == 1
        && st.st_uid == ::geteuid() && ::listxattr(target.constData(), nullptr, 0) <= 0;
    if (replaceKeepsFile && writeByReplace(target, bytes, &st, result) != ReplaceOutcome::CannotKeepFile)
        return result;
    return writeInPlace(target, bytes, false);
}

void SetSaveStepHook(std::function<void(SaveStep, const QByteArray &file)> hook) { saveStepHook() = std::move(hook); }

QString DescribeFileProblem(FileProblem problem, bool writing)
{
    switch (problem) {
    case FileProblem::None: return QString();
    case FileProblem::Missing: return writing ? QStringLiteral("文件夹不存在.") : QStringLiteral("文件不存在.");
    case FileProblem::NotRegular:
        return writing ? QStringLiteral("这不是普通文件 (是文件夹、管道或设备), 不能写入.")
                       : QStringLiteral("这不是普通文件 (是文件夹、管道或设备), 不能读取.");
    case FileProblem::KernelFile:
        return writing ? QStringLiteral("这是系统内核的虚拟文件 (/proc 或 /sys), 不能写入.")
                       : QStringLiteral("这是系统内核的虚拟文件 (/proc 或 /sys), 不能打开.");
    case FileProblem::NoPermission:
        return writing ? QStringLiteral("没有写入此文件的权限.") : QStringLiteral("没有读取此文件的权限.");
    case FileProblem::DiskFull: return QStringLiteral("磁盘空间不足, 文件无法写完.");
    case FileProblem::TooLarge:
        return writing ? QStringLiteral("文件太大, 超出了允许写入的文件大小.") : QStringLiteral("文件太大, 无法打开.");
    case FileProblem::OutOfMemory: return QStringLiteral("文件太大, 内存不足, 无法打开.");
    case FileProblem::NameLost: return QStringLiteral("文件名中含有无法识别的字符, 无法按原名访问此文件.");
    case FileProblem::ReadFailed: return QStringLiteral("读取文件时出错.");
    case FileProblem::WriteFailed: return QStringLiteral("写入文件时出错.");
    }
    return QString();
}

QString DescribeWriteResult(const FileWriteResult &result)
{
    QString text = DescribeFileProblem(result.problem, true);
    if (result.journalFailed)
        text = QStringLiteral("无法写入保存日志: %1\r\n保存日志的文件夹: %2\r\n为免中断时损坏文件, 没有改动文件.")
                   .arg(result.journalProblem, FileNameForDisplay(result.journalFolder));
    if (result.damaged)
        text += QStringLiteral("\r\n原文件的内容未能恢复, 请另存为其他文件.");
    return text;
}
