/** @file InstanceChannel.cpp
 *  Lock file, local socket and the message format: a 32-bit big-endian length, then that many
 *  bytes: the sender's working folder, a NUL, the command, both as the file-name bytes they stand
 *  for (a name that is not UTF-8 arrives as it was given). One message per connection; the
 *  receiver answers one Ack byte and closes. */
#include "InstanceChannel.h"

#include "FileName.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#ifdef _WIN32
#include <QProcessEnvironment>
#else
#include <sys/socket.h>
#include <sys/types.h>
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

} // namespace

InstanceChannel::InstanceChannel(const QString &productTitle, QObject *parent) : QObject(parent)
{
    const QString name = baseName(productTitle);
#ifdef _WIN32
    m_serverName = name; // a named pipe; its access list is set by listen()
    m_lockPath = QDir::tempPath() + QLatin1Char('/') + name + QStringLiteral(".lock");
#else
    // The runtime folder belongs to the user alone (mode 0700), so nobody else reaches the socket
    // or can plant a lock file in its place.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    m_serverName = folder + QLatin1Char('/') + name;
    m_lockPath = m_serverName + QStringLiteral(".lock");
#endif
}

InstanceChannel::~InstanceChannel() = default;

InstanceChannel::Role InstanceChannel::Claim()
{
    m_lock = std::make_unique<QLockFile>(m_lockPath);
    // The first instance may run for days: its lock goes stale only when its process is gone.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        m_role = m_lock->error() == QLockFile::LockFailedError ? Role::Second : Role::Unavailable;
        return m_role;
    }
    // Holding the lock, no live instance owns a socket of this name: one left behind by a
    // crashed instance would make listen() fail with "address in use".
    QLocalServer::removeServer(m_serverName);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_serverName)) {
        delete m_server;
        m_server = nullptr;
        m_role = Role::Unavailable;
        return m_role;
    }
    connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::acceptConnections);
    m_role = Role::First;
    return m_role;
}

void InstanceChannel::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!peerIsSameUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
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

    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The first instance may hold the lock a moment before it listens.
    for (;;) {
        socket.connectToServer(m_serverName);
        if (socket.waitForConnected(int(qMax<qint64>(deadline.remainingTime(), 0))))
            break;
        socket.abort();
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    if (socket.write(message) != message.size())
        return false;
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(int(qMax<qint64>(deadline.remainingTime(), 1))))
            return false;
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(int(qMax<qint64>(deadline.remainingTime(), 1))))
            return false;
    char answer = 0;
    return socket.read(&answer, 1) == 1 && answer == Ack;
}
