/** @file InstanceChannel.cpp
 *  Lock file, local socket and the message format: a 32-bit big-endian length, then that many
 *  bytes: the sender's working folder, a NUL, the command, both as the file-name bytes they stand
 *  for (a name that is not UTF-8 arrives as it was given). One message per connection; the
 *  receiver answers one Ack byte and closes. */
#include "InstanceChannel.h"

#include "FileName.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#ifdef _WIN32
#include <QProcessEnvironment>
#else
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

constexpr char Ack = 0x06;
constexpr qsizetype HeaderBytes = 4;

QString currentUser()
{
#ifdef _WIN32
    return qEnvironmentVariable("USERNAME");
#else
    return QString::number(geteuid());
#endif
}

/// "zoreditor-<hash of the title>-<user>": readable in a listing, and another product title
/// (another build) never meets this one.
QString baseName(const QString &productTitle)
{
    const QByteArray hash = QCryptographicHash::hash(productTitle.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("zoreditor-%1-%2").arg(QString::fromLatin1(hash.left(16)), currentUser());
}

/// Whether the process at the other end runs as this user. The runtime folder and the socket's
/// mode already keep others out; this also stops a privileged process of someone else.
bool peerIsSameUser(QLocalSocket *socket)
{
#if defined(_WIN32)
    Q_UNUSED(socket);
    return true; // the pipe's access list admits this user only (UserAccessOption)
#elif defined(SO_PEERCRED)
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == geteuid();
#else
    uid_t uid = 0;
    gid_t gid = 0;
    if (getpeereid(int(socket->socketDescriptor()), &uid, &gid) != 0)
        return false;
    return uid == geteuid();
#endif
}

#ifndef _WIN32

/// Whether path is a folder of this user's that nobody else may enter: not a link, owned by the
/// user, no rights for group or others.
bool isPrivateFolder(const QByteArray &path)
{
    struct stat st {};
    return !path.isEmpty() && path.startsWith('/') && ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode)
        && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

/// path made (mode 0700) where it is missing, and checked to be private.
bool makePrivateFolder(const QByteArray &path)
{
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return isPrivateFolder(path);
}

/// The executable's file name of process pid, "" when it cannot be read (gone, or another user's).
QByteArray executableName(const QByteArray &pid)
{
    char target[4096];
    const ssize_t n = ::readlink(("/proc/" + pid + "/exe").constData(), target, sizeof target - 1);
    if (n <= 0)
        return QByteArray();
    QByteArray path(target, n);
    // A program replaced on disk while it runs (an update, a rebuild) still is the same program.
    if (path.endsWith(" (deleted)"))
        path.chop(10);
    return path.mid(path.lastIndexOf('/') + 1);
}

enum class NativeLock { Held, Free, Unknown };

/// Whether some process holds the lock file's own lock, as the lock's maker does from just after
/// making it for as long as it runs (flock, per open file, so this process's own tries count too).
NativeLock nativeLockOf(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return NativeLock::Unknown;
    NativeLock lock = NativeLock::Free;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
        lock = errno == EWOULDBLOCK ? NativeLock::Held : NativeLock::Unknown;
    ::close(fd); // lets go of the lock taken to ask
    return lock;
}

#endif

} // namespace

QString InstanceChannel::RuntimeFolder()
{
#ifdef _WIN32
    return QDir::tempPath();
#else
    // A socket's path must fit sockaddr_un, with room for "/", the socket's own name and a NUL.
    const qsizetype Longest = qsizetype(sizeof(sockaddr_un::sun_path)) - 2 - baseName(QString()).size();
    const auto fits = [Longest](const QByteArray &folder) { return folder.size() <= Longest; };
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (isPrivateFolder(runtime) && fits(runtime))
        return QFile::decodeName(runtime);
    // Without one (a session started by su or cron, a container), a private folder of the user's
    // own: under the cache folder, else under /tmp made and checked like the runtime folder.
    QByteArray cache = qgetenv("XDG_CACHE_HOME");
    if (!cache.startsWith('/'))
        cache = QFile::encodeName(QDir::homePath()) + "/.cache";
    const QByteArray own = cache + "/zoreditor-runtime";
    if (fits(own) && QDir().mkpath(QFile::decodeName(cache)) && makePrivateFolder(own))
        return QFile::decodeName(own);
    const QByteArray temporary = "/tmp/zoreditor-runtime-" + QByteArray::number(geteuid());
    if (makePrivateFolder(temporary))
        return QFile::decodeName(temporary);
    return QString();
#endif
}

InstanceChannel::InstanceChannel(const QString &productTitle, QObject *parent) : QObject(parent)
{
    const QString name = baseName(productTitle);
#ifdef _WIN32
    m_serverName = name; // a named pipe; its access list is set by listen()
    m_lockPath = QDir::tempPath() + QLatin1Char('/') + name + QStringLiteral(".lock");
#else
    // The runtime folder belongs to the user alone (mode 0700), so nobody else reaches the socket
    // or can plant a lock file in its place. Without one there is no channel: never a socket in
    // "/" or in a folder that others may write.
    const QString folder = RuntimeFolder();
    if (!folder.isEmpty()) {
        m_serverName = folder + QLatin1Char('/') + name;
        m_lockPath = m_serverName + QStringLiteral(".lock");
    }
#endif
}

InstanceChannel::~InstanceChannel() = default;

InstanceChannel::Role InstanceChannel::Claim()
{
    m_role = Role::Unavailable;
    if (m_lockPath.isEmpty())
        return m_role;
    m_lock = std::make_unique<QLockFile>(m_lockPath);
    // The first instance may run for days: its lock goes stale only when its process is gone.
    m_lock->setStaleLockTime(0);
    bool locked = m_lock->tryLock(0);
    // A lock that names no live copy of this program, or a link or a file that names nobody, would
    // otherwise keep every later start waiting for an instance that does not exist.
    if (!locked && m_lock->error() == QLockFile::LockFailedError && lockIsLeftBehind()) {
        ::unlink(QFile::encodeName(m_lockPath).constData());
        locked = m_lock->tryLock(0);
    }
    if (!locked) {
        m_role = m_lock->error() == QLockFile::LockFailedError ? Role::Second : Role::Unavailable;
        return m_role;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!listen()) {
        delete m_server;
        m_server = nullptr;
        return m_role;
    }
    connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::acceptConnections);
    // Qt closes a server whose accept() fails (no descriptor left, say) and deletes its socket;
    // holding the lock, this process listens again.
    auto *watch = new QTimer(this);
    connect(watch, &QTimer::timeout, this, [this] {
        if (m_server && !m_server->isListening())
            listen();
    });
    watch->start(1000);
    m_role = Role::First;
    return m_role;
}

bool InstanceChannel::listen()
{
    // Holding the lock, no live instance owns a socket of this name: one left behind by a
    // crashed instance would make listen() fail with "address in use".
    QLocalServer::removeServer(m_serverName);
    return m_server->listen(m_serverName);
}

bool InstanceChannel::lockIsLeftBehind() const
{
#ifdef _WIN32
    return false; // QLockFile's own check of the process stands
#else
    const QByteArray path = QFile::encodeName(m_lockPath);
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return true; // gone meanwhile: try again
    if (!S_ISREG(st.st_mode))
        return S_ISLNK(st.st_mode); // a link never is a lock of ours
    qint64 pid = 0;
    QString host, app;
    if (!m_lock->getLockInfo(&pid, &host, &app) || pid <= 0) {
        // No number yet: a copy that is starting makes the file, locks it and then writes its
        // number. Its lock tells it from a file that nobody holds; a file made a moment ago is
        // asked again after a pause, as its maker may not have locked it yet.
        switch (nativeLockOf(path)) {
        case NativeLock::Held: return false;
        case NativeLock::Free:
            if (std::time(nullptr) - st.st_mtime <= FreshLockSeconds) {
                QThread::msleep(FreshLockPauseMs);
                if (m_lock->getLockInfo(&pid, &host, &app) && pid > 0)
                    return false; // its maker wrote it meanwhile: a copy that runs
                return nativeLockOf(path) == NativeLock::Free;
            }
            return true;
        case NativeLock::Unknown: break;
        }
        return std::time(nullptr) - st.st_mtime > FreshLockSeconds;
    }
    if (pid == QCoreApplication::applicationPid())
        return false;
    const QByteArray pidText = QByteArray::number(pid);
    if (QFileInfo::exists(QStringLiteral("/proc/self/exe"))) {
        // Alive and running this program (under the name the lock gives, or ours: an installed
        // copy and a build may differ in letter case); a reused number belongs to some other one.
        const QString running = QFile::decodeName(executableName(pidText));
        if (running.isEmpty())
            return true;
        return running.compare(app, Qt::CaseInsensitive) != 0
            && running.compare(QFile::decodeName(executableName("self")), Qt::CaseInsensitive) != 0;
    }
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
#endif
}

void InstanceChannel::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (m_openConnections >= MaxOpenConnections || !peerIsSameUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_openConnections;
        connect(socket, &QObject::destroyed, this, [this] { --m_openConnections; });
        // A connection that does not deliver its message in time is dropped.
        auto *timeout = new QTimer(socket);
        timeout->setSingleShot(true);
        connect(timeout, &QTimer::timeout, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        timeout->start(ConnectionTimeoutMs);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->bytesAvailable() > 0)
            readMessage(socket);
    }
}

void InstanceChannel::readMessage(QLocalSocket *socket)
{
    const auto drop = [socket] {
        socket->abort();
        socket->deleteLater();
    };
    if (socket->bytesAvailable() < HeaderBytes)
        return;
    const QByteArray header = socket->peek(HeaderBytes);
    const quint32 length = qFromBigEndian<quint32>(header.constData());
    if (length > quint32(MaxMessageBytes))
        return drop();
    const qsizetype total = HeaderBytes + qsizetype(length);
    if (socket->bytesAvailable() < total)
        return;
    if (socket->bytesAvailable() > total)
        return drop(); // one message per connection
    const QByteArray payload = socket->readAll().mid(HeaderBytes);

    const qsizetype nul = payload.indexOf('\0');
    if (nul < 0 || payload.indexOf('\0', nul + 1) >= 0)
        return drop();
    const QString folder = FileNameFromBytes(payload.left(nul));
    const QString command = FileNameFromBytes(payload.mid(nul + 1));

    // The receipt goes out before the command runs: a message box that the command may show
    // must not keep the sender waiting.
    socket->write(&Ack, 1);
    socket->flush();
    socket->disconnectFromServer();
    QTimer::singleShot(0, this, [this, folder, command] { emit Received(folder, command); });
}

bool InstanceChannel::Send(const QString &workingFolder, const QString &command, int timeoutMs) const
{
    const QByteArray payload = FileNameBytes(workingFolder) + '\0' + FileNameBytes(command);
    if (payload.size() > MaxMessageBytes || workingFolder.contains(QChar(0)) || command.contains(QChar(0)))
        return false;
    QByteArray message(HeaderBytes, '\0');
    qToBigEndian<quint32>(quint32(payload.size()), message.data());
    message += payload;

    if (m_serverName.isEmpty())
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    const auto remaining = [&deadline] { return int(qMax<qint64>(deadline.remainingTime(), 1)); };
    // Tried again until the deadline: the first instance may hold the lock a moment before it
    // listens, and a busy one closes a connection beyond its limit before reading it.
    for (;; QThread::msleep(50)) {
        if (deadline.hasExpired())
            return false;
        QLocalSocket socket;
        socket.connectToServer(m_serverName);
        if (!socket.waitForConnected(remaining()) || socket.write(message) != message.size())
            continue;
        bool open = true;
        while (open && socket.bytesToWrite() > 0)
            open = socket.waitForBytesWritten(remaining());
        while (open && socket.bytesAvailable() < 1)
            open = socket.waitForReadyRead(remaining());
        char answer = 0;
        if (socket.bytesAvailable() > 0)
            return socket.read(&answer, 1) == 1 && answer == Ack;
    }
}
