/** @file StateFolder.cpp
 *  The private state folder, resolved by hand from the XDG variables. */
#include "StateFolder.h"

#include "FileName.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Finds, makes and checks the program's private state folder and its named subfolders, and turns a
// refusal into a message for the user. folderPath builds the base path; verdictFor runs
// privateFolder on the base first and on the subfolder only once the base passed. StateFolder and
// StateSubfolder give a path only when the verdict is None, while StateFolderPath builds the same
// path without touching the file system. Every call checks the file system again, since nothing is
// kept between calls.
enum class Refusal { None, NoHome, CannotMake, Link, NotFolder, OtherOwner, NotPrivate };

struct Verdict {
    Refusal refusal = Refusal::None;
    int error = 0; ///< errno, for CannotMake
};

/// Makes path (and missing parents) with mode 0700; an existing folder counts only when it is a
/// real folder of this user, and is then narrowed to 0700.
Verdict privateFolder(const QByteArray &path, bool narrow)
{
    struct stat st;
    // lstat, not stat, so a symbolic link in the final place is seen as a link and refused below
    // instead of followed.
    if (::lstat(path.constData(), &st) != 0) {
        if (errno != ENOENT)
            return {Refusal::CannotMake, errno};
        const qsizetype slash = path.lastIndexOf('/');
        if (slash > 0) {
            // Missing parents are made first, innermost last, with narrow false. For a missing
            // state folder under ~/.local, the recursion makes state with 0700, then ZorEditor.
            const Verdict parent = privateFolder(path.left(slash), false);
            if (parent.refusal != Refusal::None)
                return parent;
        }
        // EEXIST is let through because another process may make the folder between the lstat and
        // the mkdir; the lstat after it judges whatever is there.
        if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
            return {Refusal::CannotMake, errno};
        if (::lstat(path.constData(), &st) != 0)
            return {Refusal::CannotMake, errno};
    }
    if (!narrow) {
        // A parent may be a link to a folder. Only the final folder must be a real folder of this
        // user.
        if (S_ISDIR(st.st_mode) || (S_ISLNK(st.st_mode) && QDir(QString::fromLocal8Bit(path)).exists()))
            return {};
        return {Refusal::CannotMake, ENOTDIR};
    }
    if (S_ISLNK(st.st_mode))
        return {Refusal::Link, 0};
    if (!S_ISDIR(st.st_mode))
        return {Refusal::NotFolder, 0};
    if (st.st_uid != ::geteuid())
        return {Refusal::OtherOwner, 0};
    // chmod is called only when some group or other bit is set, and a failure keeps its errno for
    // the message.
    if ((st.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
        return {Refusal::NotPrivate, errno};
    return {};
}

QByteArray folderPath()
{
    QByteArray base = qgetenv("XDG_STATE_HOME");
    // The variable counts only as an absolute path, as the XDG rules say.
    if (!base.startsWith('/')) {
        const QByteArray home = qgetenv("HOME");
        if (!home.startsWith('/'))
            return QByteArray();
        base = home + "/.local/state";
    }
    while (base.size() > 1 && base.endsWith('/'))
        base.chop(1);
    return base + "/ZorEditor";
}

Verdict verdictFor(const QString &name)
{
    const QByteArray base = folderPath();
    if (base.isEmpty())
        return {Refusal::NoHome, 0};
    const Verdict verdict = privateFolder(base, true);
    if (verdict.refusal != Refusal::None || name.isEmpty())
        return verdict;
    // The subfolder name is turned into its exact bytes, so the folder checked is the one
    // StateFolderPath names.
    return privateFolder(base + '/' + FileNameBytes(name), true);
}

} // namespace

QString StateFolder()
{
    return verdictFor(QString()).refusal == Refusal::None ? FileNameFromBytes(folderPath()) : QString();
}

QString StateSubfolder(const QString &name)
{
    return verdictFor(name).refusal == Refusal::None ? StateFolderPath(name) : QString();
}

QString StateFolderPath(const QString &name)
{
    const QByteArray base = folderPath();
    if (base.isEmpty())
        return QString();
    const QString folder = FileNameFromBytes(base);
    return name.isEmpty() ? folder : folder + QLatin1Char('/') + name;
}

QString StateFolderProblem(const QString &name)
{
    const Verdict verdict = verdictFor(name);
    switch (verdict.refusal) {
    case Refusal::None: return QString();
    case Refusal::NoHome: return QStringLiteral("没有设置主文件夹 (HOME), 不知道该把它放在哪里.");
    case Refusal::Link: return QStringLiteral("它是一个符号链接, 不是本用户自己的文件夹.");
    case Refusal::NotFolder: return QStringLiteral("同名的是一个文件, 不是文件夹.");
    case Refusal::OtherOwner: return QStringLiteral("它属于其他用户.");
    case Refusal::NotPrivate:
    case Refusal::CannotMake: break;
    }
    // NotPrivate and CannotMake are told by their errno. ENOTDIR also comes from privateFolder
    // itself, for a parent that is not a folder.
    switch (verdict.error) {
    case ENOSPC:
    case EDQUOT: return QStringLiteral("磁盘空间不足, 无法创建它.");
    case EACCES:
    case EPERM:
    case EROFS: return QStringLiteral("没有创建或使用它的权限.");
    case ENOTDIR: return QStringLiteral("它所在的路径中有一项不是文件夹.");
    default: return QStringLiteral("无法创建它 (%1).").arg(QString::fromLocal8Bit(std::strerror(verdict.error)));
    }
}
