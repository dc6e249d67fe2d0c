/** @file ProcessIdentity.cpp
 *  Process identities read from /proc. */
#include "ProcessIdentity.h"

#include <QFile>
#include <QList>

#include <unistd.h>

namespace {

QByteArray readSmall(const QByteArray &path)
{
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.read(4096).trimmed() : QByteArray();
}

QByteArray bootId()
{
    static const QByteArray id = readSmall("/proc/sys/kernel/random/boot_id");
    return id.isEmpty() ? QByteArray("-") : id;
}

/// Field 22 of /proc/<pid>/stat, counted after the command name, which may hold spaces.
QByteArray startTimeOf(qint64 pid)
{
    const QByteArray stat = readSmall("/proc/" + QByteArray::number(pid) + "/stat");
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return QByteArray();
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    return fields.size() > 19 ? fields.at(19) : QByteArray();
}

} // namespace

QByteArray CurrentProcessIdentity()
{
    const qint64 pid = ::getpid();
    return QByteArray::number(pid) + ' ' + startTimeOf(pid) + ' ' + bootId();
}

bool ProcessIsRunning(const QByteArray &identity)
{
    const QList<QByteArray> parts = identity.split(' ');
    if (parts.size() != 3 || parts.at(2) != bootId())
        return false;
    bool ok = false;
    const qint64 pid = parts.at(0).toLongLong(&ok);
    if (!ok || pid <= 0)
        return false;
    const QByteArray start = startTimeOf(pid);
    return !start.isEmpty() && start == parts.at(1);
}
