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

/// The fields of /proc/<pid>/stat after the command name, which may hold spaces: the state first.
QList<QByteArray> statFieldsOf(qint64 pid)
{
    const QByteArray stat = readSmall("/proc/" + QByteArray::number(pid) + "/stat");
    const qsizetype close = stat.lastIndexOf(')');
    return close < 0 ? QList<QByteArray>() : stat.mid(close + 2).split(' ');
}

/// Field 22 of /proc/<pid>/stat.
QByteArray startTimeOf(const QList<QByteArray> &fields) { return fields.size() > 19 ? fields.at(19) : QByteArray(); }

} // namespace

QByteArray CurrentProcessIdentity()
{
    const qint64 pid = ::getpid();
    return QByteArray::number(pid) + ' ' + startTimeOf(statFieldsOf(pid)) + ' ' + bootId();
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
    const QList<QByteArray> fields = statFieldsOf(pid);
    // A killed process stays a zombie until its parent collects it, a second or more after the
    // kill: it has died all the same, and what it left is nobody's.
    const QByteArray state = fields.value(0);
    if (state == "Z" || state == "X" || state == "x")
        return false;
    const QByteArray start = startTimeOf(fields);
    return !start.isEmpty() && start == parts.at(1);
}
