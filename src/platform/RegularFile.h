/** @file RegularFile.h
 *  Every file the program reads or writes goes through here: only regular files are opened (a FIFO
 *  would hang a reader, a device would feed it without end, and a save onto either must not put a
 *  regular file in its place), names reach the file system by their exact bytes, and every failure
 *  comes back with its real cause. */
#pragma once

#include "FileStamp.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>

class QFile;

enum class FileProblem {
    None,
    Missing,    ///< no such file (or its folder is missing)
    NotRegular, ///< a folder, FIFO, socket or device
    KernelFile, ///< a file of /proc or /sys: the kernel makes it up as it is read, its size reads 0
    NoPermission,
    DiskFull,
    TooLarge,    ///< beyond the largest file this process may write
    OutOfMemory, ///< too large to hold in memory
    NameLost,    ///< the name lost bytes before it reached us: it names another file
    ReadFailed,
    WriteFailed,
};

enum class FileKind { Missing, Regular, Folder, Other };

/// What is at path, following links.
FileKind KindOfFile(const QString &path);

/// Opens path for reading into file if it is a regular file. Never blocks on a FIFO.
FileProblem OpenRegularFile(const QString &path, QFile &file);
/// The whole content of a regular file.
FileProblem ReadRegularFile(const QString &path, QByteArray &bytes);
/// The same into the room bytes already has, for a reader of many files in turn: fresh memory
/// for every file costs the system more than reading it.
FileProblem ReadRegularFileInto(const QString &path, QByteArray &bytes);
/// The same from a file OpenRegularFile opened, from its current position.
FileProblem ReadRegularFileInto(QFile &file, QByteArray &bytes);

/// How a reader of very large files reads one: a piece at a time, so that it can stop within a
/// file and show how far it got.
struct FileReading {
    qint64 largest = -1;                     ///< a larger file is not read: TooLarge (-1: any size)
    qsizetype piece = qsizetype(8) << 20;    ///< bytes read at a time
    const std::atomic<bool> *stop = nullptr; ///< looked at before each piece
    /// After each piece that leaves more to read: bytes read so far of the file's size.
    std::function<void(qint64 read, qint64 size)> onPiece;
};
/// ReadRegularFileInto in pieces. A stopped read answers None with the bytes read so far: the
/// reader asked for the stop and knows it. A file that shrank meanwhile is read as it now is.
FileProblem ReadRegularFileInto(const QString &path, QByteArray &bytes, const FileReading &how);

struct FileWriteResult {
    FileProblem problem = FileProblem::None;
    /// Rewritten in place, the write failed and the old bytes could not be put back either.
    bool damaged = false;
    /// The save journal could not be written, so the file was left alone.
    bool journalFailed = false;
    /// Why, and the journal's folder, as they were at that moment.
    QString journalProblem;
    QString journalFolder;
    /// The file as this write left it, taken from the file written before it took the name (a
    /// write by another program right after ours is not taken for ours); not existing when the
    /// file was not written, or a failed write could not put its old bytes back.
    FileStamp written;
    bool ok() const { return problem == FileProblem::None; }
};

/// Writes bytes as the whole file at path. A complete new file replaces the old one in one step
/// where that keeps the file what it was: the folder and the file are writable, and the file is a
/// regular file with one link, owned by the user who saves, without extended attributes (ACLs), whose group can
/// be kept. Otherwise the file is rewritten in place, checked at every step, and on a failure its
/// old bytes are written back; its old bytes and the new content are journalled first (see
/// SaveJournal.h), so a kill at any moment leaves the whole old or the whole new file
/// recoverable. A file that is not regular is never written.
FileWriteResult WriteRegularFile(const QString &path, const QByteArray &bytes);
/// Whether the user may write the file at path (a name in any bytes, see FileName.h).
bool MayWriteFile(const QString &path);

/// Where a save stands, for a test that acts as another program between two steps.
enum class SaveStep {
    Replaced,  ///< a replacing save renamed its new file into place, synced the folder, removed its journal
    Rewritten, ///< an in-place save wrote the new content and removed its journal
};
/// Called at each step of every save from now on; an empty hook ends it. For tests only.
void SetSaveStepHook(std::function<void(SaveStep, const QByteArray &file)> hook);

/// The cause in the user's language, for a read (writing false) or a write.
QString DescribeFileProblem(FileProblem problem, bool writing);
/// What a failed write did, in the user's language.
QString DescribeWriteResult(const FileWriteResult &result);
