/** @file RecoveryStore.cpp
 *  Recovery copies: "key value" lines, "end", then the text. */
#include "RecoveryStore.h"

#include "platform/DurableFile.h"
#include "platform/FileName.h"
#include "platform/ProcessIdentity.h"
#include "platform/StateFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace RecoveryStore {
namespace {

const QByteArray Magic = "ZorEditor recovery copy 1\n";
const QString Suffix = QStringLiteral(".recovery");
const QString PartSuffix = QStringLiteral(".part");
const QString UnreadableSuffix = QStringLiteral(".unreadable");

QByteArray header(const RecoveryRecord &r)
{
    QByteArray h = Magic;
    const auto line = [&h](const char *key, const QByteArray &value) { h += key + QByteArray(" ") + value + '\n'; };
    line("process", r.process);
    line("file", FileNameBytes(r.file).toHex());
    line("caption", r.caption.toUtf8().toHex());
    line("stamped", r.disk.exists ? "1" : "0");
    line("device", QByteArray::number(quint64(r.disk.device)));
    line("inode", QByteArray::number(quint64(r.disk.inode)));
    line("size", QByteArray::number(qint64(r.disk.size)));
    line("mtime", QByteArray::number(qint64(r.disk.modifiedNs)));
    line("caret", QByteArray::number(r.caret));
    line("first-line", QByteArray::number(r.firstVisibleLine));
    line("time", r.time.toUTC().toString(Qt::ISODateWithMs).toLatin1());
    QByteArray marks;
    for (const qint64 p : r.fileBytes)
        marks += (marks.isEmpty() ? "" : ",") + QByteArray::number(p);
    line("file-bytes", marks);
    line("length", QByteArray::number(r.textLength));
    h += "end\n";
    return h;
}

/// The editing component holds less than 2 GB of text; a header is a few lines and the places of
/// undecodable bytes, at most a number for every byte of the text.
constexpr qint64 LargestText = (qint64(1) << 31) - 1;
constexpr qint64 LargestRecord = 16 * LargestText;

/// Reads the record of a copy; *bodyAt receives where its text starts. A file that no document
/// could have made is not read: damaged, it would cost its whole size in memory at every start.
bool readRecord(const QString &path, RecoveryRecord &r, qint64 *bodyAt)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > LargestRecord || file.read(Magic.size()) != Magic)
        return false;
    bool ended = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().chopped(1);
        if (line == "end") {
            ended = true;
            break;
        }
        const qsizetype space = line.indexOf(' ');
        const QByteArray key = line.left(space), value = space < 0 ? QByteArray() : line.mid(space + 1);
        if (key == "process")
            r.process = value;
        else if (key == "file")
            r.file = FileNameFromBytes(QByteArray::fromHex(value));
        else if (key == "caption")
            r.caption = QString::fromUtf8(QByteArray::fromHex(value));
        else if (key == "stamped")
            r.disk.exists = value == "1";
        else if (key == "device")
            r.disk.device = value.toULongLong();
        else if (key == "inode")
            r.disk.inode = value.toULongLong();
        else if (key == "size")
            r.disk.size = value.toLongLong();
        else if (key == "mtime")
            r.disk.modifiedNs = value.toLongLong();
        else if (key == "caret")
            r.caret = value.toLongLong();
        else if (key == "first-line")
            r.firstVisibleLine = value.toLongLong();
        else if (key == "time")
            r.time = QDateTime::fromString(QString::fromLatin1(value), Qt::ISODateWithMs);
        else if (key == "file-bytes") {
            for (const QByteArray &p : value.split(','))
                if (!p.isEmpty())
                    r.fileBytes << p.toLongLong();
        } else if (key == "length")
            r.textLength = value.toLongLong();
    }
    if (!ended || r.textLength > LargestText || file.size() - file.pos() != r.textLength)
        return false;
    if (bodyAt)
        *bodyAt = file.pos();
    return true;
}

} // namespace

QString folder() { return StateSubfolder(QStringLiteral("recovery")); }

QString folderPath() { return StateFolderPath(QStringLiteral("recovery")); }

QString problem()
{
    const QString why = StateFolderProblem(QStringLiteral("recovery"));
    if (!why.isEmpty())
        return why;
    if (DiskIsFull(folder()))
        return describeWriteError(ENOSPC);
    return QString();
}

QString describeWriteError(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT: return QStringLiteral("磁盘空间不足.");
    case EACCES:
    case EPERM:
    case EROFS: return QStringLiteral("没有在其中写入的权限.");
    default: return QStringLiteral("写入时出错 (%1).").arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

QString keyFor(const QString &documentTag)
{
    // The random part tells this run from an earlier process that had the same number.
    static const QString run = QString::number(QRandomGenerator::global()->generate64(), 36);
    return QStringLiteral("%1-%2-%3").arg(QCoreApplication::applicationPid()).arg(run, documentTag);
}

bool write(const RecoveryRecord &record, const QByteArray &utf8, int *error)
{
    int ignored = 0;
    int &failure = error ? *error : ignored;
    failure = 0;
    const QString dir = folder();
    if (dir.isEmpty()) {
        failure = EACCES;
        return false;
    }
    RecoveryRecord r = record;
    r.textLength = utf8.size();
    // Written over the document's last copy in one step.
    return WriteFileDurably(dir + QLatin1Char('/') + r.key + Suffix, {header(r), utf8}, false, false, &failure);
}

void remove(const QString &key)
{
    const QString dir = folder();
    if (!dir.isEmpty() && !key.isEmpty())
        RemoveDurableFile(dir + QLatin1Char('/') + key + Suffix);
}

QList<RecoveryRecord> orphaned(QStringList *setAside)
{
    QList<RecoveryRecord> records;
    const QString dir = folder();
    if (dir.isEmpty())
        return records;
    const QDir d(dir);
    for (const QString &name : d.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (name.endsWith(PartSuffix)) {
            // An unfinished write of a process that is gone is nobody's.
            const qint64 pid = name.section(QLatin1Char('-'), 0, 0).toLongLong();
            if (ProcessNumberIsGone(pid))
                QFile::remove(d.filePath(name));
            continue;
        }
        if (!name.endsWith(Suffix))
            continue;
        RecoveryRecord r;
        if (!readRecord(d.filePath(name), r, nullptr)) {
            // Damaged, cut short or of another format: kept for the person under a name that is
            // not read again, so that it is told about once instead of passed over at every start.
            const qint64 pid = name.section(QLatin1Char('-'), 0, 0).toLongLong();
            const bool writerGone = pid <= 0 || ProcessNumberIsGone(pid);
            if (writerGone && QFile::rename(d.filePath(name), d.filePath(name + UnreadableSuffix)) && setAside)
                *setAside << name + UnreadableSuffix;
            continue;
        }
        if (ProcessIsRunning(r.process))
            continue;
        r.key = name.chopped(Suffix.size());
        records << r;
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const RecoveryRecord &a, const RecoveryRecord &b) { return a.time < b.time; });
    return records;
}

bool readText(const RecoveryRecord &record, QByteArray &utf8)
{
    const QString path = folder() + QLatin1Char('/') + record.key + Suffix;
    RecoveryRecord r;
    qint64 bodyAt = 0;
    if (!readRecord(path, r, &bodyAt))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(bodyAt))
        return false;
    utf8 = file.readAll();
    return utf8.size() == r.textLength;
}

} // namespace RecoveryStore
