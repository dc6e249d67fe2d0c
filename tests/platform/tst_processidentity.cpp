/** @file tst_processidentity.cpp
 *  Which process wrote a file of ours: a child of this test is running while it runs, and gone
 *  once it is killed, even while it is still a zombie that nobody has collected (a new start of
 *  the program comes within a second or so of a kill, before the dead process is collected). */
#include "platform/ProcessIdentity.h"

#include <QFile>
#include <QTest>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

const char ChildArgument[] = "--print-identity-and-wait";

/// The child: says who it is, then waits until its input ends.
int runChild()
{
    const QByteArray identity = CurrentProcessIdentity() + '\n';
    if (::write(STDOUT_FILENO, identity.constData(), size_t(identity.size())) != identity.size())
        return 1;
    char byte;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return 0;
}

/// A child of this test started without Qt's process handling, so that nothing collects it when
/// it dies until the test does.
struct Child {
    pid_t pid = -1;
    int input = -1;
    QByteArray identity;

    bool start()
    {
        int toChild[2], fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, toChild[1]);
        posix_spawn_file_actions_addclose(&actions, fromChild[0]);
        const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
        char *argv[] = {const_cast<char *>(program.constData()), const_cast<char *>(ChildArgument), nullptr};
        const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        input = toChild[1];
        if (spawned != 0)
            return false;
        char c;
        while (::read(fromChild[0], &c, 1) == 1 && c != '\n')
            identity += c;
        ::close(fromChild[0]);
        return !identity.isEmpty();
    }

    ~Child()
    {
        if (input >= 0)
            ::close(input);
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

} // namespace

class tst_ProcessIdentity : public QObject
{
    Q_OBJECT

private slots:
    void identitiesThatNameNoRunningProcess_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("identity");
        const QList<QByteArray> own = CurrentProcessIdentity().split(' ');
        QCOMPARE(own.size(), 3);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("malformed") << QByteArray("12 x");
        QTest::newRow("another boot") << QByteArray(own.at(0) + ' ' + own.at(1) + " an-earlier-boot");
        QTest::newRow("a reused number") << QByteArray(own.at(0) + " 1 " + own.at(2));
        // clang-format on
    }

    void identitiesThatNameNoRunningProcess()
    {
        QFETCH(QByteArray, identity);
        QVERIFY(!ProcessIsRunning(identity));
        QVERIFY(ProcessIsRunning(CurrentProcessIdentity()));
    }

    void aKilledProcessIsGoneWhileStillAZombie()
    {
        Child child;
        QVERIFY(child.start());
        QVERIFY(ProcessIsRunning(child.identity));

        QCOMPARE(::kill(child.pid, SIGKILL), 0);
        // Waits for its death without collecting it: it stays a zombie.
        siginfo_t info{};
        QCOMPARE(::waitid(P_PID, id_t(child.pid), &info, WEXITED | WNOWAIT), 0);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(child.pid));
        QVERIFY(stat.open(QIODevice::ReadOnly));
        QVERIFY2(stat.readAll().contains(") Z "), "the child is not a zombie");
        QVERIFY(!ProcessIsRunning(child.identity));
    }
};

int main(int argc, char *argv[])
{
    if (argc == 2 && qstrcmp(argv[1], ChildArgument) == 0)
        return runChild();
    QCoreApplication app(argc, argv);
    tst_ProcessIdentity test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_processidentity.moc"
