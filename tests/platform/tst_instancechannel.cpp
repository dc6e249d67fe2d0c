/** @file tst_instancechannel.cpp
 *  The channel between instances: who is first, a message from a later start, what a left-behind
 *  socket and lock do, and messages that are dropped without effect. */
#include "InstanceChannel.h"

#include "FileName.h"

#include <QLocalSocket>
#include <QLockFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString Title = QStringLiteral("ZorEditor 测试 V1.1");

/// Sends from another thread, as a second process would, while this thread serves.
bool sendFromThread(const QString &folder, const QString &command, int timeoutMs = 5000)
{
    bool sent = false;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        InstanceChannel later(Title);
        sent = later.Send(folder, command, timeoutMs);
    }));
    thread->start();
    while (!thread->wait(10))
        QCoreApplication::processEvents();
    return sent;
}

QByteArray frame(const QByteArray &payload, quint32 declaredLength)
{
    QByteArray bytes(4, '\0');
    qToBigEndian<quint32>(declaredLength, bytes.data());
    return bytes + payload;
}

QByteArray frame(const QByteArray &payload) { return frame(payload, quint32(payload.size())); }

/// Leaves behind what a crashed first instance leaves: its lock file and its socket file, from a
/// child process that ends without cleaning up.
void crashFirstInstance(const InstanceChannel &channel)
{
    const QByteArray socketPath = QFile::encodeName(channel.ServerName());
    const pid_t child = fork();
    if (child == 0) {
        QLockFile lock(channel.LockFilePath());
        lock.setStaleLockTime(0);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, socketPath.constData(), sizeof address.sun_path);
        const bool ok = lock.tryLock(0) && fd >= 0
                        && bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 && listen(fd, 1) == 0;
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace

class tst_InstanceChannel : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_runtime;

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        m_runtime = std::make_unique<QTemporaryDir>();
        QVERIFY(m_runtime->isValid());
        QFile::setPermissions(m_runtime->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
    }

    void nameFromTitleAndUser()
    {
        InstanceChannel a(Title);
        const QString name = QFileInfo(a.ServerName()).fileName();
        QCOMPARE(QFileInfo(a.ServerName()).absolutePath(), m_runtime->path());
        QVERIFY2(name.startsWith("zoreditor-") && name.endsWith('-' + QString::number(geteuid())), qPrintable(name));
        QVERIFY(name != QFileInfo(InstanceChannel("Another title").ServerName()).fileName());
        QCOMPARE(a.LockFilePath(), a.ServerName() + ".lock");
    }

    // The later start finds the first one and never takes away its socket.
    void laterStartHandsOver()
    {
        InstanceChannel first(Title);
        QCOMPARE(first.Claim(), InstanceChannel::Role::First);
        QVERIFY(QFileInfo(first.ServerName()).permissions() & QFileDevice::ReadOwner);
        QVERIFY(!(QFileInfo(first.ServerName()).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther)));

        InstanceChannel later(Title);
        QCOMPARE(later.Claim(), InstanceChannel::Role::Second);
        QSignalSpy received(&first, &InstanceChannel::Received);
        const QString command = QStringLiteral("\"/home/用户/NPC 脚本/商人.txt\"");
        QVERIFY(sendFromThread("/work/folder", command));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("/work/folder"));
        QCOMPARE(received.at(0).at(1).toString(), command);

        QVERIFY(sendFromThread(QString(), QString())); // an empty command line is delivered too
        QTRY_COMPARE(received.size(), 2);
        QCOMPARE(received.at(1).at(1).toString(), QString());

        // A name that is not UTF-8 (code page 936 bytes) arrives as the same bytes.
        const QString gbkName = FileNameFromBytes("/data/\xc9\xcc\xc8\xcb.txt");
        QVERIFY(sendFromThread("/", gbkName));
        QTRY_COMPARE(received.size(), 3);
        QCOMPARE(FileNameBytes(received.at(2).at(1).toString()), QByteArray("/data/\xc9\xcc\xc8\xcb.txt"));
    }

    void nobodyListening()
    {
        QVERIFY(!sendFromThread("/", "/a.txt", 300));
    }

    // Measured: after a crash the socket file stays and listen() on it fails; the lock of a dead
    // process is stale, so the next start becomes the first instance all the same.
    void crashedInstanceLeavesNextStartWorking()
    {
        InstanceChannel next(Title);
        crashFirstInstance(next);
        QVERIFY(QFileInfo::exists(next.ServerName()));
        QVERIFY(QFileInfo::exists(next.LockFilePath()));

        QCOMPARE(next.Claim(), InstanceChannel::Role::First);
        QSignalSpy received(&next, &InstanceChannel::Received);
        QVERIFY(sendFromThread("/", "/a.txt"));
        QTRY_COMPARE(received.size(), 1);
    }

    void badMessagesAreDropped_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = QByteArray("/work") + '\0' + "/a.txt";
        QTest::newRow("too long") << frame(QByteArray(InstanceChannel::MaxMessageBytes + 1, 'x'));
        QTest::newRow("length beyond limit, little data") << frame("abc", 0xFFFFFFF0u);
        QTest::newRow("two messages") << frame(good) + frame(good);
        QTest::newRow("bytes after the message") << frame(good) + "x";
        QTest::newRow("no folder separator") << frame("/a.txt");
        QTest::newRow("two separators") << frame(good + '\0' + "more");
        QTest::newRow("cut short") << frame(good, quint32(good.size() + 10));
        QTest::newRow("header only in part") << QByteArray("\0\0", 2);
    }
    void badMessagesAreDropped()
    {
        QFETCH(QByteArray, bytes);
        InstanceChannel first(Title);
        QCOMPARE(first.Claim(), InstanceChannel::Role::First);
        QSignalSpy received(&first, &InstanceChannel::Received);

        QLocalSocket client;
        client.connectToServer(first.ServerName());
        QVERIFY(client.waitForConnected(2000));
        client.write(bytes);
        client.flush();
        // The first instance drops the connection at once, or the client gives up.
        QTest::qWait(300);
        client.disconnectFromServer();
        QTest::qWait(100);
        QCOMPARE(received.size(), 0);
        QCOMPARE(client.readAll(), QByteArray());

        // The first instance goes on taking good messages.
        QVERIFY(sendFromThread("/", "/a.txt"));
        QTRY_COMPARE(received.size(), 1);
    }

    void silentConnectionIsClosed()
    {
        InstanceChannel first(Title);
        QCOMPARE(first.Claim(), InstanceChannel::Role::First);
        QLocalSocket client;
        client.connectToServer(first.ServerName());
        QVERIFY(client.waitForConnected(2000));
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), QLocalSocket::UnconnectedState,
                                  InstanceChannel::ConnectionTimeoutMs + 3000);
    }

    void tooLongToSend()
    {
        InstanceChannel first(Title);
        QCOMPARE(first.Claim(), InstanceChannel::Role::First);
        QVERIFY(!first.Send("/", QString(InstanceChannel::MaxMessageBytes, 'x'), 1000));
    }

    // Another user reaches neither the runtime folder nor the socket.
    void otherUserCannotConnect()
    {
        if (geteuid() != 0)
            QSKIP("needs root to run a client as another user");
        InstanceChannel first(Title);
        QCOMPARE(first.Claim(), InstanceChannel::Role::First);
        const QByteArray socketPath = QFile::encodeName(first.ServerName());
        const pid_t child = fork();
        if (child == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(2);
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            qstrncpy(address.sun_path, socketPath.constData(), sizeof address.sun_path);
            _exit(::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 ? 1 : 0);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }
};

QTEST_GUILESS_MAIN(tst_InstanceChannel)
#include "tst_instancechannel.moc"
