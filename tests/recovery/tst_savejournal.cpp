/** @file tst_savejournal.cpp
 *  Saves that survive a kill: a real process saving a file is killed between the steps of its
 *  save (strace injects the signal at a system call), and the next start's recovery leaves the
 *  whole old or the whole new file, removes only our own leftover, and asks where the file changed. */
#include "platform/FileName.h"
#include "recovery/InterruptedSaves.h"
#include "platform/ProcessIdentity.h"
#include "platform/RegularFile.h"
#include "platform/SaveJournal.h"
#include "platform/StateFolder.h"
#include "TestFiles.h"
#include "../main/ScriptedPrompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using TestFiles::readAll;

namespace {

/// Saves content through a child process that strace kills at the given system call.
bool saveAndKill(const QString &file, const QByteArray &content, const QString &inject, QString *error)
{
    const QString contentFile = file + QStringLiteral(".content");
    if (!TestFiles::writeAll(contentFile, content))
        return false;
    QProcess child;
    child.start(QStringLiteral("strace"),
                {"-o", "/dev/null", "-e", "inject=" + inject, QCoreApplication::applicationFilePath(), "--save", file,
                 contentFile});
    const bool finished = child.waitForFinished(30000);
    QFile::remove(contentFile);
    // strace reports the signal that ended its child as its own death by it, or as status 128+9.
    const bool killed = finished && (child.exitStatus() == QProcess::CrashExit || child.exitCode() == 128 + 9);
    if (!killed && error)
        *error = QString::fromLocal8Bit(child.readAllStandardError()) + " exit " + QString::number(child.exitCode());
    return killed;
}

QStringList journalFiles() { return QDir(StateFolder() + QStringLiteral("/journal")).entryList(QDir::Files); }

/// Runs program arguments as the unprivileged user 65534 with its own state folder state.
QByteArray runAsNobody(const QString &state, const QStringList &arguments, int *exitCode = nullptr)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_STATE_HOME"), state);
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QStringLiteral("setpriv"), QStringList{"--reuid=65534", "--regid=65534", "--clear-groups"} + arguments);
    child.waitForFinished(30000);
    if (exitCode)
        *exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    return child.readAllStandardOutput() + child.readAllStandardError();
}

bool chownToNobody(const QString &path) { return ::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0; }

} // namespace

class TestSaveJournal : public QObject
{
    Q_OBJECT

    QTemporaryDir m_state;

private slots:
    void initTestCase()
    {
        QVERIFY(m_state.isValid());
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
        if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty())
            QSKIP("strace is not installed (scripts/deps.sh installs it)");
    }

    void theStateFolderIsPrivate()
    {
        const QString folder = StateFolder();
        QCOMPARE(folder, m_state.path() + QStringLiteral("/ZorEditor"));
        QVERIFY(!StateSubfolder(QStringLiteral("journal")).isEmpty());
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0700));
    }

    void aCutOffWriteIsToldFromAChangedFile_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("now");
        QTest::addColumn<int>("expected");
        // old "0123456789", new "abcdefghijklmn": room is reserved with zeros first.
        QTest::newRow("untouched") << QByteArray("0123456789") << int(InterruptedWrite::Untouched);
        QTest::newRow("room reserved, nothing written") << QByteArray("0123456789\0\0\0\0", 14) << int(InterruptedWrite::Partial);
        QTest::newRow("half written") << QByteArray("abcde56789\0\0\0\0", 14) << int(InterruptedWrite::Partial);
        QTest::newRow("complete") << QByteArray("abcdefghijklmn") << int(InterruptedWrite::Complete);
        QTest::newRow("another byte changed") << QByteArray("abcde56789\0\0\0X", 14) << int(InterruptedWrite::Changed);
        QTest::newRow("appended to") << QByteArray("0123456789 more") << int(InterruptedWrite::Changed);
        QTest::newRow("emptied") << QByteArray() << int(InterruptedWrite::Changed);
        // clang-format on
    }

    void aCutOffWriteIsToldFromAChangedFile()
    {
        QFETCH(QByteArray, now);
        QFETCH(int, expected);
        QCOMPARE(int(ClassifyInterruptedWrite(now, "0123456789", "abcdefghijklmn")), expected);
        // A shorter new content is cut to size last: before that, its bytes lie over the old ones.
        QCOMPARE(ClassifyInterruptedWrite("ab23456789", "0123456789", "ab"), InterruptedWrite::Partial);
    }

    void aKilledSaveLeavesTheWholeOldOrNewFile_data()
    {
        // clang-format off
        QTest::addColumn<QString>("inject");
        QTest::addColumn<bool>("inPlace");
        QTest::addColumn<QByteArray>("newContent");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("messages");
        const QByteArray oldContent = "[@main]\r\n#SAY\r\nthe old text of the file, longer than the new\r\n";
        const QByteArray shorter = "[@main]\r\n#SAY\r\nnew\r\n";
        const QByteArray longer = shorter + QByteArray(200, 'x');
        QTest::newRow("in place, at the first write") << "pwrite64:signal=KILL" << true << shorter << oldContent << 0;
        QTest::newRow("in place, room reserved, at the first write") << "pwrite64:signal=KILL" << true << longer << longer << 1;
        QTest::newRow("in place, written, before the cut") << "ftruncate:signal=KILL" << true << shorter << shorter << 1;
        QTest::newRow("in place, done, as the journal goes") << "unlink:signal=KILL" << true << shorter << shorter << 0;
        QTest::newRow("replace, before the rename") << "rename:signal=KILL:when=2" << false << shorter << oldContent << 0;
        QTest::newRow("replace, after the rename") << "fsync:signal=KILL:when=4" << false << shorter << shorter << 0;
        // clang-format on
    }

    void aKilledSaveLeavesTheWholeOldOrNewFile()
    {
        QFETCH(QString, inject);
        QFETCH(bool, inPlace);
        QFETCH(QByteArray, newContent);
        QFETCH(QByteArray, expected);
        QFETCH(int, messages);
        const QByteArray oldContent = "[@main]\r\n#SAY\r\nthe old text of the file, longer than the new\r\n";
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("npc.txt"));
        QVERIFY(TestFiles::writeAll(file, oldContent));
        if (inPlace) // a second name keeps the file from being replaced
            QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(dir.filePath("other")).constData()),
                     0);
        // Looks like a leftover of ours, but no journal names it: it stays.
        const QString stranger = dir.filePath(QStringLiteral("npc.txt.zz.tmp"));
        QVERIFY(TestFiles::writeAll(stranger, "someone else's"));

        QString error;
        QVERIFY2(saveAndKill(file, newContent, inject, &error), qPrintable(error));
        QCOMPARE(journalFiles().size(), 1);

        ScriptedPrompt prompt;
        QVERIFY(RecoverInterruptedSaves().isEmpty());
        QCOMPARE(prompt.shown.size(), messages);
        QCOMPARE(readAll(file), expected);
        QVERIFY(journalFiles().isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), inPlace ? 3 : 2);
        QCOMPARE(readAll(stranger), QByteArray("someone else's"));
    }

    void aFileChangedSinceIsAskedAboutAndBothAreKept()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("npc.txt"));
        QVERIFY(TestFiles::writeAll(file, "the old text, longer than the new"));
        QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(dir.filePath("other")).constData()), 0);
        QVERIFY(saveAndKill(file, "new text", QStringLiteral("ftruncate:signal=KILL"), nullptr));
        QVERIFY(TestFiles::writeAll(file, "changed by another program"));

        ScriptedPrompt prompt;
        prompt.answers = {QMessageBox::No}; // kept for the next start
        QVERIFY(RecoverInterruptedSaves().isEmpty());
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(journalFiles().size(), 1);

        prompt.answers = {QMessageBox::Yes};
        QList<SaveJournal> toOpen = RecoverInterruptedSaves();
        QCOMPARE(toOpen.size(), 1);
        QCOMPARE(toOpen.first().newBytes, QByteArray("new text"));
        QCOMPARE(FileNameFromBytes(toOpen.first().file), file);
        QCOMPARE(readAll(file), QByteArray("changed by another program"));
        toOpen.first().remove();
        QVERIFY(journalFiles().isEmpty());
    }

    void aJournalOfARunningProcessIsLeftAlone()
    {
        SaveJournal j;
        j.process = CurrentProcessIdentity();
        j.file = "/nonexistent/npc.txt";
        j.newBytes = "new";
        QVERIFY(j.write());
        QVERIFY(UnfinishedSaveJournals().isEmpty());
        j.process = "1 0 another-boot";
        j.remove();
        QVERIFY(j.write());
        QCOMPARE(UnfinishedSaveJournals().size(), 1);
        j.remove();
    }

    void anInPlaceSaveWithoutItsJournalLeavesTheFileAlone()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("npc.txt"));
        QVERIFY(TestFiles::writeAll(file, "old"));
        QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(dir.filePath("other")).constData()), 0);
        QVERIFY(TestFiles::writeAll(dir.filePath("blocker"), ""));
        qputenv("XDG_STATE_HOME", QFile::encodeName(dir.filePath("blocker"))); // a file where a folder must be
        const FileWriteResult result = WriteRegularFile(file, "new");
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
        QVERIFY(!result.ok());
        QVERIFY(result.journalFailed);
        // The journal's folder by its real name and its own cause, not the file's permission.
        const QString said = DescribeWriteResult(result);
        QVERIFY(said.contains(QStringLiteral("保存日志")));
        QVERIFY2(said.contains(dir.filePath("blocker") + QStringLiteral("/ZorEditor/journal")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("不是文件夹")), qPrintable(said));
        QVERIFY(!said.contains(QStringLiteral("~/.local")) && !said.contains(QStringLiteral("此文件的权限")));
        QCOMPARE(readAll(file), QByteArray("old"));
    }

    // A file this user may write but not read (mode 0200, with a second name, so rewritten in
    // place), its save killed: the next start completes it where its size and times are what the
    // interrupted write left, and asks where another program changed it since. Run as the
    // unprivileged user 65534, since root may read any file.
    void aKilledSaveOfAWriteOnlyFileIsCompleted_data()
    {
        // clang-format off
        QTest::addColumn<QString>("inject");
        QTest::addColumn<QByteArray>("newContent");
        QTest::addColumn<bool>("changedSince");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QByteArray>("said");
        const QByteArray oldContent = "[@main]\r\n#SAY\r\nthe old text of the file, longer than the new\r\n";
        const QByteArray shorter = "[@main]\r\n#SAY\r\nnew\r\n";
        const QByteArray longer = shorter + QByteArray(200, 'x');
        QTest::newRow("room reserved, at the first write") << "pwrite64:signal=KILL" << longer << false << longer << QByteArray("shown=1 journals=0");
        QTest::newRow("written, before the cut") << "ftruncate:signal=KILL" << shorter << false << shorter << QByteArray("shown=1 journals=0");
        // Untold from a write begun: what was being saved is written.
        QTest::newRow("nothing written yet") << "pwrite64:signal=KILL" << shorter << false << shorter << QByteArray("shown=1 journals=0");
        QTest::newRow("changed by another program since") << "ftruncate:signal=KILL" << shorter << true
                                                          << QByteArray("another program's text") << QByteArray("shown=1 journals=1");
        // clang-format on
    }

    void aKilledSaveOfAWriteOnlyFileIsCompleted()
    {
        QFETCH(QString, inject);
        QFETCH(QByteArray, newContent);
        QFETCH(bool, changedSince);
        QFETCH(QByteArray, expected);
        QFETCH(QByteArray, said);
        if (::geteuid() != 0)
            QSKIP("acting as another user needs root");
        const QByteArray oldContent = "[@main]\r\n#SAY\r\nthe old text of the file, longer than the new\r\n";
        QTemporaryDir dir, state;
        QVERIFY(chownToNobody(dir.path()) && chownToNobody(state.path()));
        const QString file = dir.filePath(QStringLiteral("npc.txt"));
        QVERIFY(TestFiles::writeAll(file, oldContent));
        QVERIFY(TestFiles::writeAll(file + QStringLiteral(".content"), newContent));
        QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(dir.filePath("other")).constData()), 0);
        QVERIFY(chownToNobody(file));
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0200), 0);

        int exitCode = 0;
        const QByteArray out =
            runAsNobody(state.path(),
                        {"strace", "-o", "/dev/null", "-e", "inject=" + inject, QCoreApplication::applicationFilePath(),
                         "--save", file, file + QStringLiteral(".content")},
                        &exitCode);
        QVERIFY2(exitCode == 128 + 9 || exitCode == -1, out.constData());
        if (changedSince)
            QVERIFY(TestFiles::writeAll(file, "another program's text"));
        const QByteArray recovered = runAsNobody(state.path(), {QCoreApplication::applicationFilePath(), "--recover"});
        QVERIFY2(recovered.contains(said), recovered.constData());
        QCOMPARE(readAll(file), expected);
    }

    // A journal that names a temporary file we would not have made removes nothing.
    void aForgedJournalRemovesNoOtherFile_data()
    {
        // clang-format off
        QTest::addColumn<QString>("temp");
        QTest::addColumn<bool>("secondName");
        QTest::addColumn<bool>("removed");
        QTest::newRow("another file of the folder") << "victim.txt" << false << false;
        QTest::newRow("beside, not our name") << "npc.txt.bak" << false << false;
        QTest::newRow("beside, not our random part") << "npc.txt.ABC.tmp" << false << false;
        QTest::newRow("our name, with a second name") << "npc.txt.k3j2.tmp" << true << false;
        QTest::newRow("our own leftover") << "npc.txt.k3j2.tmp" << false << true;
        // clang-format on
    }

    void aForgedJournalRemovesNoOtherFile()
    {
        QFETCH(QString, temp);
        QFETCH(bool, secondName);
        QFETCH(bool, removed);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("npc.txt"));
        QVERIFY(TestFiles::writeAll(file, "the file"));
        QVERIFY(TestFiles::writeAll(dir.filePath(temp), "precious"));
        if (secondName)
            QCOMPARE(::link(QFile::encodeName(dir.filePath(temp)).constData(),
                            QFile::encodeName(dir.filePath("kept")).constData()),
                     0);
        SaveJournal j;
        j.kind = SaveJournal::Kind::Replace;
        j.process = "1 0 an-earlier-boot";
        j.file = QFile::encodeName(file);
        j.temp = QFile::encodeName(dir.filePath(temp));
        QVERIFY(j.write());
        ScriptedPrompt prompt;
        QVERIFY(RecoverInterruptedSaves().isEmpty());
        QVERIFY(journalFiles().isEmpty());
        QCOMPARE(QFileInfo::exists(dir.filePath(temp)), !removed);
        QCOMPARE(readAll(file), QByteArray("the file"));
    }

    // An in-place journal made after the file last changed cannot be of a write that changed it:
    // the bytes that look cut off are not written over, the person is asked.
    void aForgedInPlaceJournalOverwritesNothing()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("npc.txt"));
        QVERIFY(TestFiles::writeAll(file, "abcdefghij"));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
        // The journal is made later than the file's last change, as any forger's is: later than the
        // two seconds that coarse file systems are allowed.
        QTest::qWait(2100);
        SaveJournal j;
        j.process = "1 0 an-earlier-boot";
        j.file = QFile::encodeName(file);
        j.device = st.st_dev;
        j.inode = st.st_ino;
        j.size = st.st_size;
        j.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        j.oldKnown = true;
        j.oldBytes = "XYZdefghij"; // "abc" looks like the start of the new content written over it
        j.newBytes = "abc and whatever the forger wants";
        QVERIFY(j.write());
        ScriptedPrompt prompt;
        prompt.answers = {QMessageBox::No};
        QVERIFY(RecoverInterruptedSaves().isEmpty());
        QCOMPARE(prompt.shown.size(), 1);
        QVERIFY(prompt.shown.first().text.contains(QStringLiteral("改动")));
        QCOMPARE(readAll(file), QByteArray("abcdefghij"));
        j.remove();
    }

    void aNameTooLongForATemporaryFileStillSaves_data()
    {
        // clang-format off
        QTest::addColumn<bool>("exists");
        QTest::newRow("new file") << false;
        QTest::newRow("existing file") << true;
        // clang-format on
    }

    void aNameTooLongForATemporaryFileStillSaves()
    {
        QFETCH(bool, exists);
        QTemporaryDir dir;
        const QString file = dir.filePath(QString(250, QLatin1Char('n')));
        if (exists)
            QVERIFY(TestFiles::writeAll(file, "old content that is longer"));
        const FileWriteResult result = WriteRegularFile(file, "new");
        QCOMPARE(result.problem, FileProblem::None);
        QCOMPARE(readAll(file), QByteArray("new"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
        QVERIFY(journalFiles().isEmpty());
    }
};

int main(int argc, char *argv[])
{
    if (argc == 2 && QByteArray(argv[1]) == "--recover") {
        // The next start's recovery, as the user it runs as: what it said, what it left.
        ScriptedPrompt prompt;
        prompt.answers = {QMessageBox::No, QMessageBox::No};
        RecoverInterruptedSaves();
        std::printf("shown=%d journals=%d\n", int(prompt.shown.size()), int(journalFiles().size()));
        for (const ScriptedPrompt::Shown &s : prompt.shown)
            std::printf("%s\n", s.text.toUtf8().constData());
        return 0;
    }
    if (argc == 4 && QByteArray(argv[1]) == "--save") {
        QFile content(QFile::decodeName(argv[3]));
        if (!content.open(QIODevice::ReadOnly))
            return 2;
        return WriteRegularFile(QFile::decodeName(argv[2]), content.readAll()).ok() ? 0 : 1;
    }
    QCoreApplication app(argc, argv);
    TestSaveJournal test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_savejournal.moc"
