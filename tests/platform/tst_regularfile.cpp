/** @file tst_regularfile.cpp
 *  Reading and writing only regular files, by exact name bytes: which saves replace the file and
 *  which rewrite it in place, what a failure leaves behind, and the cause each failure reports. */
#include "platform/FileName.h"
#include "platform/RegularFile.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using TestFiles::readAll;

namespace {

ino_t inodeOf(const QString &path)
{
    struct stat st;
    return ::stat(FileNameBytes(path).constData(), &st) == 0 ? st.st_ino : 0;
}

/// Entries of a folder by the file system's own listing (Qt's leaves out names it cannot decode).
int countEntries(const QString &folder)
{
    int n = 0;
    // The folder's own path is encoded with Qt. Only the names inside it may fail to decode.
    if (DIR *d = ::opendir(QFile::encodeName(folder).constData())) {
        while (const dirent *e = ::readdir(d))
            n += QByteArray(e->d_name) != "." && QByteArray(e->d_name) != "..";
        ::closedir(d);
    }
    return n;
}

/// Runs this test program as uid 65534 to write "new" to path; answers the problem it reported.
int writeAsNobody(const QString &path)
{
    // That user's own state folder, for the journal of an in-place save.
    QTemporaryDir state;
    // The child runs as 65534 and writes its journal in this folder, so that user must own it. -1
    // reports that the setup failed, not a file problem.
    if (::chown(QFile::encodeName(state.path()).constData(), 65534, 65534) != 0)
        return -1;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_STATE_HOME"), state.path());
    QProcess child;
    child.setProcessEnvironment(env);
    // setpriv sets the real and effective user and group to 65534 and drops all extra groups. It
    // then runs this program in its child mode (see main).
    child.start(QStringLiteral("setpriv"),
                {"--reuid=65534", "--regid=65534", "--clear-groups", QCoreApplication::applicationFilePath(),
                 "--write-as-child", path});
    // A child that takes over 30 s or crashes gives -1. Otherwise its exit code carries the
    // problem.
    if (!child.waitForFinished(30000) || child.exitStatus() != QProcess::NormalExit)
        return -1;
    return child.exitCode();
}

} // namespace

class TestRegularFile : public QObject
{
    Q_OBJECT

private slots:
    void namesKeepTheirExactBytes_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << QByteArray("/tmp/a b.txt");
        QTest::newRow("utf-8 chinese") << QByteArray("/tmp/\xe8\x84\x9a\xe6\x9c\xac.txt");
        QTest::newRow("gbk chinese") << QByteArray("/tmp/\xbd\xc5\xb1\xbe.txt");
        QTest::newRow("gbk and utf-8 mixed") << QByteArray("/\xbd\xc5/\xe8\x84\x9a");
        QTest::newRow("lone 0x80, 0xff") << QByteArray("\x80x\xff");
        QTest::newRow("cut utf-8 sequence") << QByteArray("ab\xe8\x84");
        QTest::newRow("utf-8 of a surrogate") << QByteArray("\xed\xb2\x80");
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf");
        QTest::newRow("four-byte character") << QByteArray("\xf0\x90\x82\x80");
        // clang-format on
    }

    void namesKeepTheirExactBytes()
    {
        QFETCH(QByteArray, bytes);
        // Whatever the bytes, and whether or not they are valid UTF-8, the conversion back gives
        // exactly the bytes that went in.
        QCOMPARE(FileNameBytes(FileNameFromBytes(bytes)), bytes);
        // A valid name is the plain decoded text.
        if (QFile::encodeName(QFile::decodeName(bytes)) == bytes)
            QCOMPARE(FileNameFromBytes(bytes), QFile::decodeName(bytes));
    }

    void namesAreShownReadable_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("utf-8 as it is") << QByteArray("/tmp/\xe8\x84\x9a\xe6\x9c\xac.txt") << QStringLiteral("/tmp/脚本.txt");
        // "\xc5\xb1" inside the GBK name is also valid UTF-8 ("ű"): the whole part is read again.
        QTest::newRow("gbk part") << QByteArray("/tmp/\xbd\xc5\xb1\xbe.txt") << QStringLiteral("/tmp/脚本.txt");
        QTest::newRow("gbk and utf-8 parts") << QByteArray("/\xe8\x84\x9a/\xbd\xc5\xb1\xbe") << QStringLiteral("/脚/脚本");
        // A byte that is a character in neither decoding shows as U+FFFD, the replacement
        // character.
        QTest::newRow("no character either way") << QByteArray("/a\x81") << QStringLiteral("/a\uFFFD");
        // clang-format on
    }

    void namesAreShownReadable()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QCOMPARE(FileNameForDisplay(FileNameFromBytes(bytes)), shown);
    }

    void aFileWithAGbkNameIsReadAndWrittenUnderThatName()
    {
        QTemporaryDir dir;
        // The name is built as raw bytes, so it is not UTF-8 and Qt could not produce it from
        // text.
        const QByteArray name = QFile::encodeName(dir.path()) + "/\xbd\xc5\xb1\xbe.txt";
        const QString path = FileNameFromBytes(name);
        QVERIFY(WriteRegularFile(path, "one").ok());
        QVERIFY(WriteRegularFile(path, "two").ok());
        // A single entry after two writes means the second write left no temporary file and no
        // second name.
        QCOMPARE(countEntries(dir.path()), 1);
        // Checks the file is there under exactly those bytes.
        QVERIFY(::access(name.constData(), F_OK) == 0);
        QByteArray bytes;
        QCOMPARE(ReadRegularFile(path, bytes), FileProblem::None);
        QCOMPARE(bytes, QByteArray("two"));

        // The same name after a decoder dropped its bytes is refused, and nothing is created.
        const QString lost = QFile::decodeName(name);
        // Qt's decoding of the raw bytes cannot keep them, and FileNameLostBytes detects that.
        QVERIFY(FileNameLostBytes(lost));
        QCOMPARE(WriteRegularFile(lost, "three").problem, FileProblem::NameLost);
        QCOMPARE(countEntries(dir.path()), 1);
        ::unlink(name.constData()); // the temporary folder cannot remove a name it cannot decode
    }

    void whatIsNotARegularFileIsNeitherReadNorReplaced_data()
    {
        // clang-format off
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("link to a character device") << "device";
        QTest::newRow("folder") << "folder";
        // clang-format on
    }

    void whatIsNotARegularFileIsNeitherReadNorReplaced()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath("SCRIPTS.QLV");
        if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0666), 0);
        else if (kind == "device")
            QVERIFY(QFile::link("/dev/zero", path));
        else
            QVERIFY(QDir(dir.path()).mkdir("SCRIPTS.QLV"));
        // Mode and inode are taken before the calls, so that any replacement would show in the
        // comparison after them.
        struct stat before;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);

        QByteArray bytes;
        QCOMPARE(ReadRegularFile(path, bytes), FileProblem::NotRegular); // returns at once, no hang
        QCOMPARE(WriteRegularFile(path, "text").problem, FileProblem::NotRegular);
        struct stat after;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_ino, before.st_ino);
    }

    void aLargeFileIsReadAPieceAtATime_data()
    {
        // clang-format off
        // A file of 10 bytes read 4 at a time.
        QTest::addColumn<qint64>("largest");
        QTest::addColumn<int>("stopAfterPieces"); // -1: never stopped
        QTest::addColumn<FileProblem>("problem");
        QTest::addColumn<QList<qint64>>("told"); // bytes read when each piece was told
        QTest::addColumn<QByteArray>("read");
        // Four-byte pieces of a 10-byte file end at 4, 8 and 10. No report follows the last piece,
        // so only 4 and 8 are told.
        QTest::newRow("whole, told after each piece but the last") << qint64(-1) << -1 << FileProblem::None
                                                                   << QList<qint64>{4, 8} << QByteArray("0123456789");
        QTest::newRow("exactly the largest") << qint64(10) << -1 << FileProblem::None << QList<qint64>{4, 8}
                                             << QByteArray("0123456789");
        // The 10-byte file is over the largest of 9, so TooLarge comes before any piece is read or
        // told.
        QTest::newRow("one byte over the largest") << qint64(9) << -1 << FileProblem::TooLarge << QList<qint64>{}
                                                   << QByteArray();
        // Stopping is not a failure. The result is None with only the first piece read.
        QTest::newRow("stopped after a piece") << qint64(-1) << 1 << FileProblem::None << QList<qint64>{4}
                                               << QByteArray("0123");
        QTest::newRow("stopped before the first") << qint64(-1) << 0 << FileProblem::None << QList<qint64>{}
                                                  << QByteArray();
        // clang-format on
    }

    void aLargeFileIsReadAPieceAtATime()
    {
        QFETCH(qint64, largest);
        QFETCH(int, stopAfterPieces);
        QFETCH(FileProblem, problem);
        QFETCH(QList<qint64>, told);
        QFETCH(QByteArray, read);
        QTemporaryDir dir;
        const QString path = dir.filePath("big.txt");
        QVERIFY(TestFiles::writeAll(path, "0123456789"));

        // Row 0 starts already stopped, so not even the first piece is read.
        std::atomic<bool> stop{stopAfterPieces == 0};
        QList<qint64> progress;
        FileReading how;
        how.largest = largest;
        how.piece = 4;
        how.stop = &stop;
        // Every report must carry the full size of 10. When the number of reports reaches
        // stopAfterPieces, the next piece is not read.
        how.onPiece = [&](qint64 done, qint64 size) {
            QCOMPARE(size, qint64(10));
            progress << done;
            if (progress.size() == stopAfterPieces)
                stop = true;
        };
        // Starts with stale text. On success the result must equal the file exactly, so reading
        // replaces the array's content instead of appending to it.
        QByteArray bytes = "left from the last file";
        QCOMPARE(ReadRegularFileInto(path, bytes, how), problem);
        QCOMPARE(progress, told);
        if (problem == FileProblem::None)
            QCOMPARE(bytes, read);
    }

    void kernelFilesAreNeitherReadNorWritten_data()
    {
        // clang-format off
        QTest::addColumn<QString>("path");
        QTest::newRow("procfs") << "/proc/self/status";
        QTest::newRow("sysfs") << "/sys/kernel/mm/transparent_hugepage/enabled";
        // clang-format on
    }

    void kernelFilesAreNeitherReadNorWritten()
    {
        QFETCH(QString, path);
        // These paths exist only where procfs and sysfs are mounted. Without them the row is
        // skipped, not failed.
        if (!QFileInfo(path).isFile())
            QSKIP("not mounted here");
        QByteArray bytes;
        QCOMPARE(ReadRegularFile(path, bytes), FileProblem::KernelFile);
        QFile file;
        // Opening is refused too, not just reading.
        QCOMPARE(OpenRegularFile(path, file), FileProblem::KernelFile);
    }

    void aSaveReplacesOnlyWhereTheFileStaysWhatItWas_data()
    {
        // clang-format off
        QTest::addColumn<QString>("arrangement");
        QTest::addColumn<bool>("sameInode");
        // A plain file with one link is replaced by a new inode. A second hard link or an extended
        // attribute makes the save rewrite it in place, keeping the inode.
        QTest::newRow("own file, one link") << "plain" << false;
        QTest::newRow("second hard link") << "hardlink" << true;
        QTest::newRow("file with an extended attribute") << "xattr" << true;
        QTest::newRow("through a symbolic link") << "symlink" << false;
        // clang-format on
    }

    void aSaveReplacesOnlyWhereTheFileStaysWhatItWas()
    {
        QFETCH(QString, arrangement);
        QFETCH(bool, sameInode);
        QTemporaryDir dir;
        const QString file = dir.filePath("npc.txt");
        QVERIFY(TestFiles::writeAll(file, "old text"));
        // Owner read and write plus group read. The check after the save shows that a replaced
        // file gets these permissions back.
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        QString target = file;
        if (arrangement == "hardlink")
            QCOMPARE(
                ::link(QFile::encodeName(file).constData(), QFile::encodeName(dir.filePath("other.txt")).constData()), 0);
        if (arrangement == "xattr" && ::setxattr(QFile::encodeName(file).constData(), "user.zor", "1", 1, 0) != 0)
            QSKIP("the temporary folder's file system keeps no user attributes");
        if (arrangement == "symlink") {
            target = dir.filePath("link.txt");
            QVERIFY(QFile::link(file, target));
        }
        // The inode of the real file, behind the link in the symlink row.
        const ino_t before = inodeOf(file);

        QVERIFY(WriteRegularFile(target, "new text").ok());
        QCOMPARE(readAll(file), QByteArray("new text"));
        QCOMPARE(inodeOf(file) == before, sameInode);
        // Qt also reports the User flags, since this process owns the file.
        QCOMPARE(QFile::permissions(file) & 0x7777,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
                     | QFileDevice::ReadGroup);
        if (arrangement == "hardlink")
            QCOMPARE(readAll(dir.filePath("other.txt")), QByteArray("new text"));
        if (arrangement == "symlink")
            QVERIFY(QFileInfo(target).isSymLink());
        // Only the file itself, plus other.txt or link.txt in those rows, may remain. No temporary
        // file is left by any of them.
        QCOMPARE(countEntries(dir.path()), arrangement == "plain" || arrangement == "xattr" ? 1 : 2);
    }

    void aWriteTheDiskCannotHoldLeavesTheOldFile_data()
    {
        // clang-format off
        QTest::addColumn<bool>("inPlace");
        QTest::addColumn<QByteArray>("oldText");
        QTest::addColumn<int>("newSize");
        QTest::newRow("replaced file") << false << QByteArray("old text") << 1000;
        QTest::newRow("file rewritten in place") << true << QByteArray("old text") << 1000;
        // Its tail lies past the limit, where neither the failed write nor putting back reaches.
        QTest::newRow("file already past the limit, in place") << true << QByteArray(200, 'o') << 150;
        // clang-format on
    }

    void aWriteTheDiskCannotHoldLeavesTheOldFile()
    {
        QFETCH(bool, inPlace);
        QFETCH(QByteArray, oldText);
        QFETCH(int, newSize);
        QTemporaryDir dir;
        const QString file = dir.filePath("npc.txt");
        QVERIFY(TestFiles::writeAll(file, oldText));
        // The second name forces an in-place rewrite, as the hard-link row above shows.
        if (inPlace) // a second name keeps the file from being replaced
            QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(dir.filePath("y")).constData()), 0);
        FileWriteResult result;
        {
            // The limit holds only inside this block, so the read that follows is not limited.
            TestFiles::FileSizeLimit limit(64);
            result = WriteRegularFile(file, QByteArray(newSize, 'x'));
        }
        QCOMPARE(result.problem, FileProblem::TooLarge);
        // damaged false means the old content was intact, or was put back, when the save failed.
        QVERIFY(!result.damaged);
        QCOMPARE(readAll(file), oldText);
    }

    // As root every permission is granted, so these run as the unprivileged user 65534.
    void savesAsAnotherUser_data()
    {
        // clang-format off
        QTest::addColumn<QString>("arrangement");
        // An int rather than FileProblem, because the result comes back as the child's exit code.
        QTest::addColumn<int>("problem");
        QTest::addColumn<QByteArray>("content");
        // The file belongs to 65534, but the folder is not writable to it. The save must rewrite
        // the file in place.
        QTest::newRow("writable file, folder not writable") << "locked folder" << int(FileProblem::None) << QByteArray("new");
        // A file of root, mode 0666: it is written, and its owner stays root.
        QTest::newRow("file of another user, writable to all") << "foreign file" << int(FileProblem::None) << QByteArray("new");
        QTest::newRow("read-only file") << "read-only" << int(FileProblem::NoPermission) << QByteArray("old");
        // Even with the folder writable to 65534, the 0444 file is refused, not replaced by a new
        // file.
        QTest::newRow("read-only file, folder writable") << "read-only, open folder" << int(FileProblem::NoPermission) << QByteArray("old");
        // No file exists and 65534 cannot write the folder, so nothing may be created.
        QTest::newRow("new file in a folder not writable") << "no folder rights" << int(FileProblem::NoPermission) << QByteArray();
        // clang-format on
    }

    void savesAsAnotherUser()
    {
        QFETCH(QString, arrangement);
        QFETCH(int, problem);
        QFETCH(QByteArray, content);
        // Changing owners and switching users both need root.
        if (::geteuid() != 0)
            QSKIP("acting as another user needs root; as a normal user the folder rules cannot be arranged");
        QTemporaryDir dir;
        // Mode 0705: others may enter and list the folder but not create names in it.
        QVERIFY(QFile::setPermissions(dir.path(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadOther | QFileDevice::ExeOther));
        const QString file = dir.filePath("npc.txt");
        const QByteArray name = QFile::encodeName(file);
        if (arrangement != "no folder rights")
            QVERIFY(TestFiles::writeAll(file, "old"));
        if (arrangement == "locked folder")
            QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
        if (arrangement == "foreign file")
            QCOMPARE(::chmod(name.constData(), 0666), 0);
        if (arrangement.startsWith("read-only"))
            QCOMPARE(::chown(name.constData(), 65534, 65534) + ::chmod(name.constData(), 0444), 0);
        if (arrangement == "read-only, open folder")
            QCOMPARE(::chown(QFile::encodeName(dir.path()).constData(), 65534, 65534), 0);
        const ino_t before = inodeOf(file);

        QCOMPARE(writeAsNobody(file), problem);
        if (arrangement == "no folder rights") {
            QVERIFY(!QFileInfo::exists(file));
            return;
        }
        QCOMPARE(readAll(file), content);
        // The inode stays the same in every row, whether the file was written in place or left
        // alone.
        QCOMPARE(inodeOf(file), before);
        struct stat st;
        QCOMPARE(::stat(name.constData(), &st), 0);
        QCOMPARE(st.st_uid, arrangement == "foreign file" ? uid_t(0) : uid_t(65534));
    }

    void eachProblemHasItsOwnMessage()
    {
        QStringList seen;
        for (FileProblem p :
             {FileProblem::Missing, FileProblem::NotRegular, FileProblem::NoPermission, FileProblem::DiskFull,
              FileProblem::TooLarge, FileProblem::NameLost, FileProblem::KernelFile, FileProblem::WriteFailed}) {
            // Every problem must have a text that is not empty and differs from all texts before
            // it.
            const QString text = DescribeFileProblem(p, true);
            QVERIFY(!text.isEmpty() && !seen.contains(text));
            seen << text;
        }
        QVERIFY(!DescribeFileProblem(FileProblem::DiskFull, true).contains(QStringLiteral("权限")));
        // The second argument changes the text given for the same problem.
        QVERIFY(DescribeFileProblem(FileProblem::NoPermission, false).contains(QStringLiteral("读取")));
    }
};

int main(int argc, char *argv[])
{
    // Child mode, started by writeAsNobody. It writes "new" and returns the problem value, plus
    // 100 if the old file was damaged.
    if (argc == 3 && QByteArray(argv[1]) == "--write-as-child") {
        const FileWriteResult result = WriteRegularFile(QFile::decodeName(argv[2]), "new");
        return int(result.problem) + (result.damaged ? 100 : 0);
    }
    QCoreApplication app(argc, argv);
    TestRegularFile test;
    // Records this source file's folder for lookups of test data.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_regularfile.moc"
