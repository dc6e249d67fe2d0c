/** @file tst_savejournal.cpp
 *  Saves that survive a kill: a real process saving a file is killed between the steps of its
 *  save (strace injects the signal at a system call), and the next start's recovery leaves the
 *  whole old or the whole new file, removes only our own leftover, and asks where the file changed. */
#include "FileName.h"
#include "InterruptedSaves.h"
#include "ProcessIdentity.h"
#include "RegularFile.h"
#include "SaveJournal.h"
#include "StateFolder.h"
#include "TestFiles.h"
#include "../main/ScriptedPrompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using TestFiles::readAll;

namespace {

/// Saves content through a child process that strace kills at the given system call.
bool saveAndKill(const QString &file, const QByteArray &content, const QString &inject, QString *error)
{
    // The content goes through a side file because the child reads it from the path given as its
    // last argument. The side file is removed once the child has ended, whatever the outcome.
    const QString contentFile = file + QStringLiteral(".content");
    if (!TestFiles::writeAll(contentFile, content))
        return false;
    QProcess child;
    // strace runs this same test executable in its --save mode, which is handled at the top of
    // main, and sends SIGKILL at the system call named by the inject rule. With "when=N" the kill
    // comes at the Nth such call. The trace goes to /dev/null, so only the child's stderr is kept.
    child.start(QStringLiteral("strace"), {"-o", "/dev/null", "-e", "inject=" + inject,
                                           QCoreApplication::applicationFilePath(), "--save", file, contentFile});
    // Waits at most 30 seconds. A child still running by then leaves finished false, so the save
    // counts as not killed.
    const bool finished = child.waitForFinished(30000);
    QFile::remove(contentFile);
    // strace reports the signal that ended its child as its own death by it, or as status 128+9.
    const bool killed = finished && (child.exitStatus() == QProcess::CrashExit || child.exitCode() == 128 + 9);
    // On failure the message gets the child's stderr and exit code, so QVERIFY2 can show why no
    // kill happened. Callers that pass null skip this.
    if (!killed && error)
        *error = QString::fromLocal8Bit(child.readAllStandardError()) + " exit " + QString::number(child.exitCode());
    return killed;
}

// Lists the entries in the state folder's journal subfolder. Tests use its size to see whether a
// save left a journal or recovery removed it.
QStringList journalFiles()
{
    return QDir(StateFolder() + QStringLiteral("/journal")).entryList(QDir::Files);
}

} // namespace

// Every test works under a private state folder made in a temporary directory, so journals from
// real use never mix in.
class TestSaveJournal : public QObject
{
    Q_OBJECT

    QTemporaryDir m_state;

private slots:
    void initTestCase()
    {
        QVERIFY(m_state.isValid());
        // XDG_STATE_HOME must point at the temporary folder before any StateFolder call, so every
        // later lookup lands there. Tests that change it set it back to this path.
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
        // Without strace the killing tests cannot run, so the whole case is skipped instead of
        // failing.
        if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty())
            QSKIP("strace is not installed (scripts/deps.sh installs it)");
    }

    void theStateFolderIsPrivate()
    {
        const QString folder = StateFolder();
        // The state folder is expected at a fixed subfolder directly under XDG_STATE_HOME.
        QCOMPARE(folder, m_state.path() + QStringLiteral("/ZorEditor"));
        // Asking for the journal subfolder must yield a non-empty path.
        QVERIFY(!StateSubfolder(QStringLiteral("journal")).isEmpty());
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &st), 0);
        // Only the permission bits are compared, and they must be exactly 0700: a folder with 0755
        // would fail here.
        QCOMPARE(st.st_mode & 0777, mode_t(0700));
    }

    // Each row is what the file might hold when a write of the 14-byte new content over the
    // 10-byte old one was cut off.
    void aCutOffWriteIsToldFromAChangedFile_data()
    {
        QTest::addColumn<QByteArray>("now");
        QTest::addColumn<int>("expected");
        // old "0123456789", new "abcdefghijklmn": room is reserved with zeros first.
        QTest::newRow("untouched") << QByteArray("0123456789") << int(InterruptedWrite::Untouched);
        // The file grew from 10 to 14 bytes with zeros while bytes 0 to 9 are still the old ones,
        // so the write had begun.
        QTest::newRow("room reserved, nothing written") << QByteArray("0123456789\0\0\0\0", 14) << int(InterruptedWrite::Partial);
        // Bytes 0 to 4 are new, 5 to 9 old and 10 to 13 the reserved zeros: each byte fits the
        // old, the new or the reserved room.
        QTest::newRow("half written") << QByteArray("abcde56789\0\0\0\0", 14) << int(InterruptedWrite::Partial);
        QTest::newRow("complete") << QByteArray("abcdefghijklmn") << int(InterruptedWrite::Complete);
        // Byte 13 is 'X', which is neither the reserved zero nor the new 'n', so something other
        // than this write touched the file.
        QTest::newRow("another byte changed") << QByteArray("abcde56789\0\0\0X", 14) << int(InterruptedWrite::Changed);
        // At 15 bytes the file is longer than both the old and the new content, so it cannot be a
        // stage of this write.
        QTest::newRow("appended to") << QByteArray("0123456789 more") << int(InterruptedWrite::Changed);
        QTest::newRow("emptied") << QByteArray() << int(InterruptedWrite::Changed);
    }

    void aCutOffWriteIsToldFromAChangedFile()
    {
        QFETCH(QByteArray, now);
        QFETCH(int, expected);
        // The arguments are the current bytes, then the old, then the new. The result is cast to
        // int to match the int column.
        QCOMPARE(int(ClassifyInterruptedWrite(now, "0123456789", "abcdefghijklmn")), expected);
        // A shorter new content is cut to size last: before that, its bytes lie over the old ones.
        QCOMPARE(ClassifyInterruptedWrite("ab23456789", "0123456789", "ab"), InterruptedWrite::Partial);
    }

    // Each row gives the system call where strace kills the saving child, and whether the save
    // goes in place. It also gives the new content, what the file must hold after recovery and how
    // many messages recovery shows.
    void aKilledSaveLeavesTheWholeOldOrNewFile_data()
    {
        QTest::addColumn<QString>("inject");
        QTest::addColumn<bool>("inPlace");
        QTest::addColumn<QByteArray>("newContent");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("messages");
        // The old content is longer than `shorter`, so an in-place save of `shorter` must cut the
        // file down. `longer` is `shorter` plus 200 bytes, more than the old content, so the file
        // must first grow.
        const QByteArray oldContent = "[@main]\r\n#SAY\r\nthe old text of the file, longer than the new\r\n";
        const QByteArray shorter = "[@main]\r\n#SAY\r\nnew\r\n";
        const QByteArray longer = shorter + QByteArray(200, 'x');
        // Killed at the first write of the shorter content: recovery leaves the old file and shows
        // nothing.
        QTest::newRow("in place, at the first write") << "pwrite64:signal=KILL" << true << shorter << oldContent << 0;
        // With the longer content, recovery ends with the whole new file and one message.
        QTest::newRow("in place, room reserved, at the first write") << "pwrite64:signal=KILL" << true << longer << longer << 1;
        // Killed at the cut, after the new bytes were written: recovery finishes to the new
        // content and shows one message.
        QTest::newRow("in place, written, before the cut") << "ftruncate:signal=KILL" << true << shorter << shorter << 1;
        // Killed while removing the journal, after the save finished: the file is new and no
        // message is shown.
        QTest::newRow("in place, done, as the journal goes") << "unlink:signal=KILL" << true << shorter << shorter << 0;
        // In a replacing save killed at the second rename call, the file still holds the old
        // content.
        QTest::newRow("replace, before the rename") << "rename:signal=KILL:when=2" << false << shorter << oldContent << 0;
        // In a replacing save killed at the fourth fsync call, the file already holds the new
        // content.
        QTest::newRow("replace, after the rename") << "fsync:signal=KILL:when=4" << false << shorter << shorter << 0;
    }

    void aKilledSaveLeavesTheWholeOldOrNewFile()
    {
        QFETCH(QString, inject);
        QFETCH(bool, inPlace);
        QFETCH(QByteArray, newContent);
        QFETCH(QByteArray, expected);
        QFETCH(int, messages);
        // Must equal oldContent in the _data function, since the expected column of several rows
        // is that value.
        const QByteArray oldContent = "[@main]\r\n#SAY\r\nthe old text of the file, longer than the new\r\n";
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("npc.txt"));
        QVERIFY(TestFiles::writeAll(file, oldContent));
        if (inPlace) // a second name keeps the file from being replaced
            QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(dir.filePath("other")).constData()), 0);
        // Looks like a leftover of ours, but no journal names it: it stays.
        const QString stranger = dir.filePath(QStringLiteral("npc.txt.zz.tmp"));
        QVERIFY(TestFiles::writeAll(stranger, "someone else's"));

        QString error;
        // The child must have died by the signal. Otherwise the message carries its stderr and
        // exit code.
        QVERIFY2(saveAndKill(file, newContent, inject, &error), qPrintable(error));
        // The killed save leaves exactly one journal.
        QCOMPARE(journalFiles().size(), 1);

        // ScriptedPrompt records each message recovery would show, so `shown` counts them.
        ScriptedPrompt prompt;
        // Recovery returns journals whose file should be opened for the user. In these rows there
        // are none.
        QVERIFY(RecoverInterruptedSaves().isEmpty());
        QCOMPARE(prompt.shown.size(), messages);
        QCOMPARE(readAll(file), expected);
        QVERIFY(journalFiles().isEmpty());
        // The folder holds npc.txt and the stranger, plus the "other" link for in-place rows. Any
        // extra entry would be a temporary file the save left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), inPlace ? 3 : 2);
        QCOMPARE(readAll(stranger), QByteArray("someone else's"));
    }

    void aFileChangedSinceIsAskedAboutAndBothAreKept()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("npc.txt"));
        QVERIFY(TestFiles::writeAll(file, "the old text, longer than the new"));
        // The second hard link makes the save go in place, as in the previous test.
        QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(dir.filePath("other")).constData()), 0);
        // Killed before the cut: the new bytes lie over the old ones and the file keeps its old
        // length.
        QVERIFY(saveAndKill(file, "new text", QStringLiteral("ftruncate:signal=KILL"), nullptr));
        // Another program rewrites the file, so it no longer fits any stage of the cut-off write.
        QVERIFY(TestFiles::writeAll(file, "changed by another program"));

        ScriptedPrompt prompt;
        // Answering No keeps the journal, so the question comes again at the next recovery.
        prompt.answers = {QMessageBox::No}; // kept for the next start
        QVERIFY(RecoverInterruptedSaves().isEmpty());
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(journalFiles().size(), 1);

        // Answering Yes hands the journal back for opening instead of touching the file.
        prompt.answers = {QMessageBox::Yes};
        QList<SaveJournal> toOpen = RecoverInterruptedSaves();
        QCOMPARE(toOpen.size(), 1);
        // The journal carries the bytes the killed save meant to write, and its file name in bytes
        // maps back to the same path.
        QCOMPARE(toOpen.first().newBytes, QByteArray("new text"));
        QCOMPARE(FileNameFromBytes(toOpen.first().file), file);
        // The other program's content stays as it is.
        QCOMPARE(readAll(file), QByteArray("changed by another program"));
        // Removing the journal falls to the caller once it has been handed back.
        toOpen.first().remove();
        QVERIFY(journalFiles().isEmpty());
    }

    // A journal stamped with the running process's identity is not listed as unfinished. Only one
    // with a different identity is.
    void aJournalOfARunningProcessIsLeftAlone()
    {
        SaveJournal j;
        j.process = CurrentProcessIdentity();
        j.file = "/nonexistent/npc.txt";
        j.newBytes = "new";
        QVERIFY(j.write());
        QVERIFY(UnfinishedSaveJournals().isEmpty());
        j.process = "1 0 another-boot";
        // The first journal is removed before writing again, so the count below sees only the
        // journal with the other identity.
        j.remove();
        QVERIFY(j.write());
        QCOMPARE(UnfinishedSaveJournals().size(), 1);
        // Removed so later tests start with an empty journal folder.
        j.remove();
    }

    // An in-place save whose journal cannot be written must fail and leave the file as it was.
    void anInPlaceSaveWithoutItsJournalLeavesTheFileAlone()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("npc.txt"));
        QVERIFY(TestFiles::writeAll(file, "old"));
        QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(dir.filePath("other")).constData()), 0);
        QVERIFY(TestFiles::writeAll(dir.filePath("blocker"), ""));
        // XDG_STATE_HOME now names a regular file, so no state folder can be made beneath it.
        qputenv("XDG_STATE_HOME", QFile::encodeName(dir.filePath("blocker"))); // a file where a folder must be
        const FileWriteResult result = WriteRegularFile(file, "new");
        // Restored before the checks, so a failing QVERIFY does not leave later tests with the
        // broken path.
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
        QVERIFY(!result.ok());
        QVERIFY(result.journalFailed);
        // The message must contain the term for the save journal, so the user learns what failed.
        QVERIFY(DescribeWriteResult(result).contains(QStringLiteral("保存日志")));
        QCOMPARE(readAll(file), QByteArray("old"));
    }

    void aNameTooLongForATemporaryFileStillSaves_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::newRow("new file") << false;
        QTest::newRow("existing file") << true;
    }

    void aNameTooLongForATemporaryFileStillSaves()
    {
        QFETCH(bool, exists);
        QTemporaryDir dir;
        // 250 characters plus any suffix for a temporary name would pass the common 255-byte limit
        // for one name.
        const QString file = dir.filePath(QString(250, QLatin1Char('n')));
        if (exists)
            QVERIFY(TestFiles::writeAll(file, "old content that is longer"));
        const FileWriteResult result = WriteRegularFile(file, "new");
        QCOMPARE(result.problem, FileProblem::None);
        QCOMPARE(readAll(file), QByteArray("new"));
        // Only the target remains, so no temporary file is left over.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
        QVERIFY(journalFiles().isEmpty());
    }
};

// main serves both as the test runner and as the child that strace kills.
int main(int argc, char *argv[])
{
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
