/** @file InstanceChannel.h
 *  The channel between instances of the program: a lock file decides which process is the first
 *  one, the first listens on a local socket named from the product title and the user, and a later
 *  start sends it one command. The socket lives in the user's own runtime folder and takes
 *  connections from the same user only. */
#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

class InstanceChannel : public QObject
{
    Q_OBJECT

public:
    enum class Role {
        First,      ///< this process holds the lock and listens
        Second,     ///< a live process holds the lock
        Unavailable ///< no lock or no socket could be had: the process runs on its own
    };

    /// The largest message a connection may carry, in bytes.
    static constexpr qsizetype MaxMessageBytes = 64 * 1024;
    /// How long a connection may take to deliver its message before it is dropped.
    static constexpr int ConnectionTimeoutMs = 5000;
    /// The most connections served at once; more are closed at once, so that a flood can never
    /// use up the process's file descriptors (the listening socket would close for good).
    static constexpr int MaxOpenConnections = 32;
    /// A lock file that names no process (empty, garbled) is left behind when no process holds its
    /// own lock; one made less than this long ago is looked at again after FreshLockPauseMs, as a
    /// copy that is just starting makes, locks and writes it in three steps. One whose lock cannot
    /// be asked (unreadable) counts as left behind only once it is this old.
    static constexpr int FreshLockSeconds = 5;
    static constexpr int FreshLockPauseMs = 100;

    explicit InstanceChannel(const QString &productTitle, QObject *parent = nullptr);
    ~InstanceChannel() override;
    InstanceChannel(const InstanceChannel &) = delete;
    InstanceChannel &operator=(const InstanceChannel &) = delete;

    /// Takes the lock and listens, or finds that another process holds it.
    Role Claim();
    Role role() const { return m_role; }

    /// Sends one command to the first instance and waits until it has taken it; false when no
    /// first instance answered within timeoutMs.
    bool Send(const QString &workingFolder, const QString &command, int timeoutMs) const;

    /// The socket's name (a full path on Unix) and the lock file's path; empty when the user has
    /// no private folder to put them in.
    QString ServerName() const { return m_serverName; }
    QString LockFilePath() const { return m_lockPath; }

    /// The folder for the socket and the lock on Unix: $XDG_RUNTIME_DIR, else a private folder of
    /// the user's own (mode 0700, made where missing); empty when no such folder can be had.
    static QString RuntimeFolder();

signals:
    /// A command from a later start, with the folder that start ran in.
    void Received(const QString &workingFolder, const QString &command);

private:
    bool listen();
    bool lockIsLeftBehind() const;
    void acceptConnections();
    void readMessage(QLocalSocket *socket);

    QString m_serverName;
    QString m_lockPath;
    Role m_role = Role::Unavailable;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    int m_openConnections = 0;
};
