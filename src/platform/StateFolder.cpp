/** @file StateFolder.cpp
 *  The private state folder, resolved by hand from the XDG variables. */
#include "StateFolder.h"

#include "FileName.h"

#include <QDir>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/// Makes path (and missing parents) with mode 0700; an existing folder counts only when it is a
/// real folder of this user, and is then narrowed to 0700.
bool privateFolder(const QByteArray &path, bool narrow)
{
    struct stat st;
    if (::lstat(path.constData(), &st) != 0) {
        if (errno != ENOENT)
            return false;
        const qsizetype slash = path.lastIndexOf('/');
        if (slash > 0 && !privateFolder(path.left(slash), false))
            return false;
        if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        if (::lstat(path.constData(), &st) != 0)
            return false;
    }
    if (!narrow)
        return S_ISDIR(st.st_mode) || (S_ISLNK(st.st_mode) && QDir(QString::fromLocal8Bit(path)).exists());
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    return (st.st_mode & 077) == 0 || ::chmod(path.constData(), 0700) == 0;
}

} // namespace

QString StateFolder()
{
    QByteArray base = qgetenv("XDG_STATE_HOME");
    // The variable counts only as an absolute path, as the XDG rules say.
    if (!base.startsWith('/')) {
        const QByteArray home = qgetenv("HOME");
        if (!home.startsWith('/'))
            return QString();
        base = home + "/.local/state";
    }
    while (base.size() > 1 && base.endsWith('/'))
        base.chop(1);
    const QByteArray folder = base + "/ZorEditor";
    return privateFolder(folder, true) ? FileNameFromBytes(folder) : QString();
}

QString StateSubfolder(const QString &name)
{
    const QString base = StateFolder();
    if (base.isEmpty())
        return QString();
    const QString folder = base + QLatin1Char('/') + name;
    return privateFolder(FileNameBytes(folder), true) ? folder : QString();
}
