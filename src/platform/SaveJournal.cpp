/** @file SaveJournal.cpp
 *  Save journals: a short header of "key value" lines, "end", then the old bytes and the new. */
#include "SaveJournal.h"

#include "DurableFile.h"
#include "FileName.h"
#include "ProcessIdentity.h"
#include "RegularFile.h"
#include "StateFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray Magic = "ZorEditor save journal 1\n";
const QByteArray Suffix = ".journal";
const QByteArray PartSuffix = ".part";
const QByteArray UnreadableSuffix = ".unreadable";

QString journalFolder() { return StateSubfolder(QStringLiteral("journal")); }

QByteArray header(const SaveJournal &j)
{
    QByteArray h = Magic;
    const auto line = [&h](const char *key, const QByteArray &value) { h += key + QByteArray(" ") + value + '\n'; };
    line("kind", j.kind == SaveJournal::Kind::InPlace ? "in-place" : "replace");
    line("process", j.process);
    line("file", j.file.toHex());
    line("temp", j.temp.toHex());
    line("device", QByteArray::number(j.device));
    line("inode", QByteArray::number(j.inode));
    line("size", QByteArray::number(j.size));
    line("mtime", QByteArray::number(j.mtimeNs));
    line("old", j.oldKnown ? QByteArray::number(j.oldBytes.size()) : QByteArray("-"));
    line("new", QByteArray::number(j.newBytes.size()));
    h += "end\n";
    return h;
}

bool parse(const QByteArray &bytes, SaveJournal &j)
{
    if (!bytes.startsWith(Magic))
        return false;
    const qsizetype end = bytes.indexOf("\nend\n");
    if (end < 0)
        return false;
    qint64 oldSize = -1, newSize = -1;
    for (const QByteArray &line : bytes.mid(Magic.size(), end - Magic.size()).split('\n')) {
        const qsizetype space = line.indexOf(' ');
        const QByteArray key = line.left(space), value = space < 0 ? QByteArray() : line.mid(space + 1);
        if (key == "kind")
            j.kind = value == "replace" ? SaveJournal::Kind::Replace : SaveJournal::Kind::InPlace;
        else if (key == "process")
            j.process = value;
        else if (key == "file")
            j.file = QByteArray::fromHex(value);
        else if (key == "temp")
            j.temp = QByteArray::fromHex(value);
        else if (key == "device")
            j.device = value.toULongLong();
        else if (key == "inode")
            j.inode = value.toULongLong();
        else if (key == "size")
            j.size = value.toLongLong();
        else if (key == "mtime")
            j.mtimeNs = value.toLongLong();
        else if (key == "old")
            oldSize = value == "-" ? -1 : value.toLongLong();
        else if (key == "new")
            newSize = value.toLongLong();
    }
    j.oldKnown = oldSize >= 0;
    const qsizetype body = end + 5;
    if (j.file.isEmpty() || newSize < 0 || body + qMax<qint64>(oldSize, 0) + newSize != bytes.size())
        return false;
    if (j.oldKnown)
        j.oldBytes = bytes.mid(body, oldSize);
    j.newBytes = bytes.mid(body + qMax<qint64>(oldSize, 0), newSize);
    return true;
}

} // namespace

bool SaveJournal::write()
{
    const QString folder = journalFolder();
    if (folder.isEmpty()) {
        errno = EACCES;
        return false;
    }
    const QString done = folder + QLatin1Char('/') + QString::number(QCoreApplication::applicationPid())
        + QLatin1Char('-') + QString::number(QRandomGenerator::global()->generate64(), 36) + QLatin1String(Suffix);
    int error = 0;
    if (!WriteFileDurably(done, {header(*this), oldKnown ? oldBytes : QByteArray(), newBytes}, true, true, &error)) {
        errno = error;
        return false;
    }
    path = done;
    return true;
}

void SaveJournal::remove()
{
    if (!path.isEmpty())
        ::unlink(FileNameBytes(path).constData());
    path.clear();
}

QList<SaveJournal> UnfinishedSaveJournals(QStringList *setAside)
{
    QList<SaveJournal> journals;
    const QString folder = journalFolder();
    if (folder.isEmpty())
        return journals;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const QString full = dir.filePath(name);
        // A part is only ever the journal of a process that had not finished writing it; its pid
        // is its name's first field.
        if (name.endsWith(QLatin1String(PartSuffix))) {
            const qint64 pid = name.section(QLatin1Char('-'), 0, 0).toLongLong();
            if (ProcessNumberIsGone(pid))
                ::unlink(FileNameBytes(full).constData());
            continue;
        }
        if (!name.endsWith(QLatin1String(Suffix)))
            continue;
        QFile file(full);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        struct stat st;
        if (::fstat(file.handle(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        SaveJournal j;
        // The start is read first: a damaged file would cost its whole size in memory.
        if (file.read(Magic.size()) != Magic || !file.seek(0) || !parse(file.readAll(), j)) {
            // Kept for the person under a name that is not read again: told about once.
            const qint64 pid = name.section(QLatin1Char('-'), 0, 0).toLongLong();
            const bool writerGone = pid <= 0 || ProcessNumberIsGone(pid);
            file.close();
            if (writerGone && QFile::rename(full, full + QLatin1String(UnreadableSuffix)) && setAside)
                *setAside << name + QLatin1String(UnreadableSuffix);
            continue;
        }
        if (ProcessIsRunning(j.process))
            continue;
        j.path = full;
        j.journalChangedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
        journals << j;
    }
    return journals;
}

bool IsTemporaryNameOf(const QByteArray &temp, const QByteArray &file)
{
    // The random part is a 64-bit number in base 36: at most 13 digits and small letters.
    constexpr qsizetype Suffix = 4; // ".tmp"
    if (!file.startsWith('/') || !temp.startsWith(file + '.') || !temp.endsWith(".tmp"))
        return false;
    const QByteArray random = temp.mid(file.size() + 1, temp.size() - file.size() - 1 - Suffix);
    return !random.isEmpty() && random.size() <= 13 && std::all_of(random.cbegin(), random.cend(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
    });
}

InterruptedWrite ClassifyInterruptedWrite(const QByteArray &now, const QByteArray &oldBytes, const QByteArray &newBytes)
{
    if (now == newBytes)
        return InterruptedWrite::Complete;
    if (now == oldBytes)
        return InterruptedWrite::Untouched;
    // The write reserves room (zeros past the old end), writes the new content from the start,
    // then cuts the file to its new size: a cut-off write is new bytes up to some point, then what
    // was there before.
    const qsizetype n = now.size(), oldSize = oldBytes.size(), newSize = newBytes.size();
    if (n != oldSize && n != qMax(oldSize, newSize))
        return InterruptedWrite::Changed;
    qsizetype k = 0;
    const qsizetype common = qMin(n, newSize);
    while (k < common && now.at(k) == newBytes.at(k))
        ++k;
    for (qsizetype i = k; i < n; ++i)
        if (now.at(i) != (i < oldSize ? oldBytes.at(i) : '\0'))
            return InterruptedWrite::Changed;
    return InterruptedWrite::Partial;
}

namespace {

qint64 nanoseconds(const struct timespec &t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; }

/// File systems that keep times in steps of up to two seconds (FAT) may show a change a little
/// before the moment it was made.
constexpr qint64 TimeStepNs = 2000000000;

} // namespace

void RemoveSaveLeftover(const SaveJournal &j)
{
    // Only a file a save of j.file would have made beside it, of this user, with no other name.
    struct stat st;
    if (IsTemporaryNameOf(j.temp, j.file) && ::lstat(j.temp.constData(), &st) == 0 && S_ISREG(st.st_mode)
        && st.st_uid == ::geteuid() && st.st_nlink == 1)
        ::unlink(j.temp.constData());
}

InterruptedWrite JudgeInterruptedWrite(const SaveJournal &j)
{
    struct stat st;
    if (::stat(j.file.constData(), &st) != 0 || quint64(st.st_dev) != j.device || quint64(st.st_ino) != j.inode
        || !S_ISREG(st.st_mode))
        return InterruptedWrite::Changed; // gone, or another file in its place
    // What the interrupted write can have left: the file as it was, or changed after the journal
    // was made, at one of the sizes the write passes through (the old, the room reserved, the new).
    const qint64 size = st.st_size, newSize = j.newBytes.size();
    const bool asBefore = size == j.size && nanoseconds(st.st_mtim) == j.mtimeNs;
    const bool changedSinceJournal = nanoseconds(st.st_ctim) >= j.journalChangedNs - TimeStepNs;
    const bool sizeOfTheWrite = size == j.size || size == qMax(j.size, newSize) || size == newSize;
    const bool leftByTheWrite = changedSinceJournal && sizeOfTheWrite
        && (nanoseconds(st.st_mtim) >= j.journalChangedNs - TimeStepNs || nanoseconds(st.st_mtim) == j.mtimeNs);
    if (!j.oldKnown) {
        // A file this user may write but not read: told by its size and times alone.
        if (asBefore && !changedSinceJournal)
            return InterruptedWrite::Untouched;
        return leftByTheWrite ? InterruptedWrite::Partial : InterruptedWrite::Changed;
    }
    QByteArray now;
    if (ReadRegularFile(FileNameFromBytes(j.file), now) != FileProblem::None)
        return InterruptedWrite::Changed;
    const InterruptedWrite found = ClassifyInterruptedWrite(now, j.oldBytes, j.newBytes);
    // Bytes that look cut off are written over only where the write itself can have cut them.
    if (found == InterruptedWrite::Partial && !leftByTheWrite)
        return InterruptedWrite::Changed;
    return found;
}
