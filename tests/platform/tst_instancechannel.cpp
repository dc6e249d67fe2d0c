/** @file tst_instancechannel.cpp
 *  The channel between instances: who is first, a message from a later start, what a left-behind
 *  socket and lock do, and messages that are dropped without effect. */
#include "platform/InstanceChannel.h"

#include "platform/FileName.h"
#include "TestFiles.h"

#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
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

/// Whether some process holds the file's flock (as QLockFile's owner does).
bool lockHeld(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return held;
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
        QFile::setPermissions(m_runtime->path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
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

    void nobodyListening() { QVERIFY(!sendFromThread("/", "/a.txt", 300)); }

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
        // clang-format off
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("droppedAtOnce"); ///< else the message is unfinished: the client gives up
        const QByteArray good = QByteArray("/work") + '\0' + "/a.txt";
        QTest::newRow("too long") << frame(QByteArray(InstanceChannel::MaxMessageBytes + 1, 'x')) << true;
        QTest::newRow("length beyond limit, little data") << frame("abc", 0xFFFFFFF0u) << true;
        QTest::newRow("two messages") << frame(good) + frame(good) << true;
        QTest::newRow("bytes after the message") << frame(good) + "x" << true;
        QTest::newRow("no folder separator") << frame("/a.txt") << true;
        QTest::newRow("two separators") << frame(good + '\0' + "more") << true;
        QTest::newRow("cut short") << frame(good, quint32(good.size() + 10)) << false;
        QTest::newRow("header only in part") << QByteArray("\0\0", 2) << false;
        // clang-format on
    }
    void badMessagesAreDropped()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, droppedAtOnce);
        InstanceChannel first(Title);
        QCOMPARE(first.Claim(), InstanceChannel::Role::First);
        QSignalSpy received(&first, &InstanceChannel::Received);

        QLocalSocket client;
        client.connectToServer(first.ServerName());
        QVERIFY(client.waitForConnected(2000));
        client.write(bytes);
        client.flush();
        // The first instance drops the connection at once; an unfinished message waits for more
        // until the client gives up.
        if (!droppedAtOnce)
            client.disconnectFromServer();
        QTRY_COMPARE(client.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(received.size(), 0);
        QCOMPARE(client.readAll(), QByteArray());

        // The first instance goes on taking good messages; the one it takes is this one, not a
        // bad one taken late.
        QVERIFY(sendFromThread("/", "/a.txt"));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(1).toString(), QStringLiteral("/a.txt"));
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

    // A thousand connections at once, from a client that sends nothing: the first instance keeps
    // listening (its socket stays) and a later start still hands over. The first instance runs in
    // its own process with few file descriptors, as a long-running program may have left.
    void floodOfConnectionsKeepsTheChannel()
    {
        QProcess first;
        first.setProgram(QCoreApplication::applicationFilePath());
        first.setArguments({QStringLiteral("--serve")});
        first.setChildProcessModifier([] {
            const rlimit few{200, 200};
            ::setrlimit(RLIMIT_NOFILE, &few);
        });
        first.start();
        QVERIFY(first.waitForReadyRead(10000));
        QCOMPARE(first.readLine().trimmed(), QByteArray("First"));
        InstanceChannel later(Title);
        // Room in this process for the flood's sockets.
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = std::max<rlim_t>(limit.rlim_cur, std::min<rlim_t>(limit.rlim_max, 4096));
        ::setrlimit(RLIMIT_NOFILE, &limit);

        std::vector<int> flood;
        const QByteArray socketPath = QFile::encodeName(later.ServerName());
        for (int i = 0; i < 1000; ++i) {
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            QVERIFY(fd >= 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            qstrncpy(address.sun_path, socketPath.constData(), sizeof address.sun_path);
            ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address); // refused once the queue is full
            flood.push_back(fd);
            if (i % 50 == 0)
                QTest::qWait(10); // the first instance takes them meanwhile
        }
        QTest::qWait(1500);
        QVERIFY(QFileInfo::exists(later.ServerName()));
        QVERIFY(later.Send("/", "/after the flood.txt", 10000));
        QVERIFY(first.waitForReadyRead(5000));
        QCOMPARE(first.readLine().trimmed(), QByteArray("got /after the flood.txt"));
        for (const int fd : flood)
            ::close(fd);
        first.kill();
        first.waitForFinished();
    }

    void leftBehindLock_data()
    {
        // clang-format off
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("first");
        QTest::newRow("empty, old") << "empty" << 60 << true;
        QTest::newRow("empty, just written, held by nobody") << "empty" << 0 << true;
        QTest::newRow("empty, just written, held by a starting copy") << "empty, held" << 0 << false;
        QTest::newRow("garbled, old, held by a live copy") << "garbled, held" << 60 << false;
        QTest::newRow("garbled, old") << "garbled" << 60 << true;
        QTest::newRow("unreadable, old") << "unreadable" << 60 << true;
        QTest::newRow("link to nowhere") << "dangling link" << 0 << true;
        QTest::newRow("link to a file") << "link" << 0 << true;
        QTest::newRow("process that is gone") << "gone" << 0 << true;
        QTest::newRow("live process of another program") << "other program" << 0 << true;
        // clang-format on
    }

    // A lock that names no live copy of ours does not keep later starts from becoming the first.
    void leftBehindLock()
    {
        QFETCH(QString, kind);
        QFETCH(int, ageSeconds);
        QFETCH(bool, first);
        InstanceChannel channel(Title);
        const QString lock = channel.LockFilePath();
        const QString target = m_runtime->filePath(QStringLiteral("elsewhere"));
        QVERIFY(TestFiles::writeAll(target, "keep me"));
        QProcess other;
        if (kind.startsWith(QLatin1String("empty")) || kind.startsWith(QLatin1String("garbled"))
            || kind == QLatin1String("unreadable")) {
            QVERIFY(TestFiles::writeAll(lock, kind.startsWith(QLatin1String("garbled")) ? "\x01\x02 no number" : ""));
            if (kind == QLatin1String("unreadable"))
                QVERIFY(QFile::setPermissions(lock, {}));
            if (kind.endsWith(QLatin1String(", held"))) {
                // Another process holds the file's own lock, as a copy of ours does from just after making it.
                other.start(QStringLiteral("flock"),
                            {QStringLiteral("--exclusive"), lock, QStringLiteral("sleep"), QStringLiteral("30")});
                QVERIFY(other.waitForStarted());
                QTRY_VERIFY(lockHeld(lock));
            }
        } else if (kind == QLatin1String("dangling link")) {
            QVERIFY(QFile::link(m_runtime->filePath(QStringLiteral("missing")), lock));
        } else if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(target, lock));
        } else {
            qint64 pid = 999999;
            if (kind == QLatin1String("other program")) {
                other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
                QVERIFY(other.waitForStarted());
                pid = other.processId();
            }
            const QByteArray name = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8();
            QVERIFY(TestFiles::writeAll(
                lock, QByteArray::number(pid) + '\n' + name + '\n' + QSysInfo::machineHostName().toUtf8() + '\n'));
        }
        if (ageSeconds > 0) {
            const timespec times[2] = {{std::time(nullptr) - ageSeconds, 0}, {std::time(nullptr) - ageSeconds, 0}};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(lock).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
        }
        QCOMPARE(channel.Claim(), first ? InstanceChannel::Role::First : InstanceChannel::Role::Second);
        QCOMPARE(TestFiles::readAll(target), QByteArray("keep me"));
        if (first) {
            QSignalSpy received(&channel, &InstanceChannel::Received);
            QVERIFY(sendFromThread("/", "/a.txt"));
            QTRY_COMPARE(received.size(), 1);
        }
        other.kill();
        other.waitForFinished();
    }

    // Without XDG_RUNTIME_DIR the socket goes into a private folder of the user's own, never "/";
    // two real processes still find each other there.
    void withoutRuntimeFolder()
    {
        QTemporaryDir home;
        const QByteArray savedHome = qgetenv("HOME");
        qunsetenv("XDG_RUNTIME_DIR");
        qunsetenv("XDG_CACHE_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        const auto restore = qScopeGuard([&] { qputenv("HOME", savedHome); });

        InstanceChannel later(Title);
        const QString folder = QFileInfo(later.ServerName()).absolutePath();
        QCOMPARE(folder, home.path() + "/.cache/zoreditor-runtime");
        struct stat st {};
        QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0700u);
        QCOMPARE(st.st_uid, geteuid());

        QProcess first;
        first.setProgram(QCoreApplication::applicationFilePath());
        first.setArguments({QStringLiteral("--serve")});
        first.start();
        QVERIFY(first.waitForReadyRead(10000));
        QCOMPARE(first.readLine().trimmed(), QByteArray("First"));
        QCOMPARE(later.Claim(), InstanceChannel::Role::Second);
        QVERIFY(later.Send("/", "/b.txt", 5000));
        QVERIFY(first.waitForReadyRead(5000));
        QCOMPARE(first.readLine().trimmed(), QByteArray("got /b.txt"));
        first.kill();
        first.waitForFinished();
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

int main(int argc, char *argv[])
{
    // A first instance in a process of its own: says its role, then each command it receives.
    if (argc == 2 && QByteArray(argv[1]) == "--serve") {
        QCoreApplication app(argc, argv);
        InstanceChannel channel(Title);
        const InstanceChannel::Role role = channel.Claim();
        std::printf("%s\n",
                    role == InstanceChannel::Role::First        ? "First"
                        : role == InstanceChannel::Role::Second ? "Second"
                                                                : "Unavailable");
        std::fflush(stdout);
        QObject::connect(&channel, &InstanceChannel::Received, &app, [](const QString &, const QString &command) {
            std::printf("got %s\n", command.toUtf8().constData());
            std::fflush(stdout);
        });
        return app.exec();
    }
    QCoreApplication app(argc, argv);
    tst_InstanceChannel test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_instancechannel.moc"
