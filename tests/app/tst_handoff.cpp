/** @file tst_handoff.cpp
 *  Two real processes of the program: a later start hands its command line to the running one and
 *  ends, a killed instance leaves the next start working, and another user's process is not heard.
 *  Every process runs offscreen on a temporary home, data, config and runtime folder, with the
 *  association already set so that no start-up question waits for an answer. */
#include "platform/FreedesktopTxtAssociation.h"
#include "startup/TxtAssociation.h"

#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <unistd.h>

namespace {

const QString Executable = QStringLiteral(ZOR_EXECUTABLE);
constexpr int Nobody = 65534;

/// One run of the program with its log of the instance channel.
class Instance
{
public:
    Instance(const QProcessEnvironment &environment, const QString &folder, const QStringList &arguments,
             bool asNobody = false)
    {
        m_process.setProcessEnvironment(environment);
        m_process.setWorkingDirectory(folder);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        if (asNobody)
            m_process.start("setpriv",
                            QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", Executable} + arguments);
        else
            m_process.start(Executable, arguments);
    }
    ~Instance()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    QString log()
    {
        m_log += QString::fromUtf8(m_process.readAll());
        return m_log;
    }
    bool waitForLog(const QString &text, int timeoutMs = 20000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!log().contains(text)) {
            if (deadline.hasExpired())
                return false;
            m_process.waitForReadyRead(100);
        }
        return true;
    }
    /// The last "documents:" line of the log.
    QString documents()
    {
        const QStringList lines = log().split('\n');
        for (auto it = lines.crbegin(); it != lines.crend(); ++it)
            if (it->contains("documents:"))
                return it->mid(it->indexOf("documents:"));
        return QString();
    }
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
    QString m_log;
};

} // namespace

class tst_HandOff : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_root;
    QProcessEnvironment m_env;

    QString path(const QString &relative) const { return m_root->filePath(relative); }

    /// Folders for one user of the program, the association set in them.
    QProcessEnvironment environmentIn(const QString &base)
    {
        for (const char *folder : {"home", "config", "data", "run", "files"})
            QDir().mkpath(base + '/' + folder);
        QFile::setPermissions(base + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        FreedesktopTxtAssociation(base + "/config", base + "/data", {})
            .WriteCommand(FormTxtOpenCommand(QFileInfo(Executable).absolutePath(), QFileInfo(Executable).fileName(),
                                             CommandStyle::Posix));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", base + "/home");
        env.insert("XDG_CONFIG_HOME", base + "/config");
        env.insert("XDG_DATA_HOME", base + "/data");
        env.insert("XDG_RUNTIME_DIR", base + "/run");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QT_LOGGING_RULES", "zor.instance.debug=true");
        return env;
    }

    QString script(const QString &name)
    {
        const QString file = path("files/" + name);
        QFile f(file);
        if (!f.exists() && f.open(QIODevice::WriteOnly))
            f.write("[@main]\r\n#SAY\r\n\xc4\xe3\xba\xc3\r\n");
        return file;
    }

    /// A later start that must hand over and end.
    void handOver(const QStringList &arguments, const QString &folder)
    {
        Instance later(m_env, folder, arguments);
        QVERIFY2(later.process().waitForFinished(30000), qPrintable(later.log()));
        QCOMPARE(later.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(later.process().exitCode(), 0);
        QVERIFY2(later.log().contains("handed over"), qPrintable(later.log()));
    }

private slots:
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        m_env = environmentIn(m_root->path());
    }

    void laterStartsHandOver()
    {
        Instance first(m_env, path("files"), {});
        QVERIFY2(first.waitForLog("first instance"), qPrintable(first.log()));

        const QString spaced = script("NPC 脚本.txt");
        handOver({spaced}, path("files"));
        QVERIFY2(first.waitForLog("documents: " + spaced + " active: " + spaced), qPrintable(first.log()));

        // A relative path from another folder, the same file: its window is activated, no second one.
        const QString other = script("other.txt");
        handOver({other}, path("files"));
        QVERIFY2(first.waitForLog("active: " + other), qPrintable(first.log()));
        handOver({"NPC", "脚本.txt"}, path("files"));
        QVERIFY2(first.waitForLog("documents: " + spaced + " | " + other + " active: " + spaced),
                 qPrintable(first.log()));

        // Without arguments the later start still ends; the running one opens nothing.
        handOver({}, path("home"));
        QVERIFY(first.waitForLog("received \"\""));
        QVERIFY(first.documents().endsWith("active: " + spaced));
        QCOMPARE(first.process().state(), QProcess::Running);
    }

    // Two names of one file, on the command line and in hand-overs from other folders, open one window;
    // the same big file handed over while it still loads is not opened a second time.
    void namesOfOneFileOpenOneWindow()
    {
        const QString npc = script("npc.txt");
        Instance first(m_env, path("files"), {"./npc.txt"});
        QVERIFY2(first.waitForLog("first instance"), qPrintable(first.log()));
        handOver({"../files/npc.txt"}, path("home"));
        QVERIFY2(first.waitForLog("documents: " + npc + " active: " + npc), qPrintable(first.log()));
        QVERIFY(QFile::link(npc, path("home/link.txt")));
        handOver({"link.txt"}, path("home"));
        handOver({npc}, path("home"));
        QVERIFY2(first.waitForLog("received \"" + npc + "\""), qPrintable(first.log()));
        QCOMPARE(first.documents(), "documents: " + npc + " active: " + npc);

        QFile big(path("files/big.txt"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        for (int i = 0; i < 400000; ++i)
            big.write("#SAY \xc4\xe3\xba\xc3 0123456789 abcdefghij 0123456789 0123456789\r\n");
        big.close();
        handOver({"big.txt"}, path("files"));
        handOver({"./big.txt"}, path("files"));
        QVERIFY2(first.waitForLog("received \"./big.txt\""), qPrintable(first.log()));
        QTRY_VERIFY_WITH_TIMEOUT(first.log().count("documents:") >= 5, 30000);
        QCOMPARE(first.documents(), "documents: " + npc + " | " + big.fileName() + " active: " + big.fileName());
    }

    void killedInstanceLeavesNextStartWorking()
    {
        QString socket;
        {
            Instance crashed(m_env, path("files"), {});
            QVERIFY2(crashed.waitForLog("first instance"), qPrintable(crashed.log()));
            socket = QRegularExpression("listening on \"([^\"]+)\"").match(crashed.log()).captured(1);
            crashed.process().kill();
            QVERIFY(crashed.process().waitForFinished(5000));
        }
        QVERIFY2(QFileInfo::exists(socket), qPrintable(socket)); // left behind by the killed process

        Instance next(m_env, path("files"), {});
        QVERIFY2(next.waitForLog("first instance"), qPrintable(next.log()));
        const QString file = script("after crash.txt");
        handOver({file}, path("files"));
        QVERIFY2(next.waitForLog("documents: " + file), qPrintable(next.log()));
    }

    // A lock file that a copy made and never wrote (or anything else left empty) names nobody and
    // nobody holds it: the next start becomes the first at once and later starts hand over to it,
    // instead of waiting for an answer that never comes and running beside it.
    void aFreshEmptyLockFileDoesNotHoldTheStart()
    {
        QString socket;
        {
            Instance crashed(m_env, path("files"), {});
            QVERIFY2(crashed.waitForLog("first instance"), qPrintable(crashed.log()));
            socket = QRegularExpression("listening on \"([^\"]+)\"").match(crashed.log()).captured(1);
            crashed.process().kill();
            QVERIFY(crashed.process().waitForFinished(5000));
        }
        QFile lock(socket + ".lock");
        QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lock.close();

        Instance first(m_env, path("files"), {});
        QVERIFY2(first.waitForLog("first instance"), qPrintable(first.log()));
        QVERIFY2(!first.log().contains("another instance runs"), qPrintable(first.log()));
        const QString file = script("after an empty lock.txt");
        handOver({file}, path("files"));
        QVERIFY2(first.waitForLog("documents: " + file), qPrintable(first.log()));
    }

    // The first instance runs as another user: root's process, which the socket's mode would let
    // in, is still not heard; the same user's later start is.
    void anotherUsersMessageIsNotHeard()
    {
        if (geteuid() != 0)
            QSKIP("needs root to start the first instance as another user");
        if (QStandardPaths::findExecutable("setpriv").isEmpty())
            QSKIP("needs setpriv");
        const QString base = path("nobody");
        QVERIFY(QDir().mkpath(base));
        m_env = environmentIn(base);
        QVERIFY(QProcess::execute("chown", {"-R", QString("%1:%1").arg(Nobody), base}) == 0);
        QVERIFY(QProcess::execute("chmod", {"o+x", m_root->path()}) == 0);

        Instance first(m_env, base + "/files", {}, true);
        QVERIFY2(first.waitForLog("first instance"), qPrintable(first.log()));
        const QString socket = QRegularExpression("listening on \"([^\"]+)\"").match(first.log()).captured(1);

        QLocalSocket intruder;
        intruder.connectToServer(socket);
        QVERIFY(intruder.waitForConnected(5000));
        const QByteArray payload = QByteArray("/") + '\0' + "/etc/passwd";
        QByteArray message(4, '\0');
        qToBigEndian<quint32>(quint32(payload.size()), message.data());
        intruder.write(message + payload);
        intruder.waitForBytesWritten(2000);
        intruder.waitForReadyRead(1000);
        QCOMPARE(intruder.readAll(), QByteArray());

        Instance later(m_env, base + "/files", {"/etc/hostname"}, true);
        QVERIFY2(later.process().waitForFinished(30000), qPrintable(later.log()));
        QVERIFY2(later.log().contains("handed over"), qPrintable(later.log()));
        QVERIFY2(first.waitForLog("received \"/etc/hostname\""), qPrintable(first.log()));
        // The intruder's message came long before: had it been heard, it would be in the log by now.
        QCOMPARE(first.log().count("received"), 1);
        QVERIFY2(!first.log().contains("passwd"), qPrintable(first.log()));
    }
};

QTEST_GUILESS_MAIN(tst_HandOff)
#include "tst_handoff.moc"
