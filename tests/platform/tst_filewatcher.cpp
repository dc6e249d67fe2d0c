/** @file tst_filewatcher.cpp
 *  The file watcher by names' bytes: a file named in UTF-8, one named in GBK bytes and one in a
 *  folder named in GBK bytes are each reported when written, replaced by a rename or deleted, and
 *  leave the watch when their name no longer leads to the file watched. */
#include "platform/FileName.h"
#include "platform/FileWatcher.h"
#include "TestFiles.h"

#include <QSignalSpy>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool writeBytes(const QByteArray &name, const QByteArray &bytes)
{
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
    return ::close(fd) == 0 && written;
}

} // namespace

class tst_FileWatcher : public QObject
{
    Q_OBJECT

private slots:
    void reportsEveryName_data();
    void reportsEveryName();
};

void tst_FileWatcher::reportsEveryName_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("folder"); ///< below the temporary folder, made first when not empty
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("UTF-8") << QByteArray() << QByteArray("脚本.txt");
    QTest::newRow("GBK bytes") << QByteArray() << QByteArray("\xbd\xc5\xb1\xbe.txt"); // 脚本.txt
    QTest::newRow("in a GBK folder") << QByteArray("\xd0\xc2") << QByteArray("\xbd\xc5\xb1\xbe.txt"); // 新/
    // clang-format on
}

void tst_FileWatcher::reportsEveryName()
{
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, name);
    TestFiles::TemporaryFolder dir;
    QByteArray base = QFile::encodeName(dir.path());
    if (!folder.isEmpty()) {
        base += '/' + folder;
        QCOMPARE(::mkdir(base.constData(), 0700), 0);
    }
    const QByteArray bytes = base + '/' + name;
    const QString path = FileNameFromBytes(bytes);
    QVERIFY(writeBytes(bytes, "old"));

    FileWatcher watcher;
    QSignalSpy changed(&watcher, &FileWatcher::fileChanged);
    QVERIFY(watcher.addPath(path));
    QCOMPARE(watcher.files(), QStringList{path});

    // Written in place: reported, still watched.
    QVERIFY(writeBytes(bytes, "new"));
    QVERIFY(changed.wait(5000));
    QCOMPARE(changed.first().first().toString(), path);
    QCOMPARE(watcher.files(), QStringList{path});

    // Replaced by a rename: the file watched is gone from the name.
    changed.clear();
    QVERIFY(writeBytes(bytes + ".tmp", "theirs"));
    QCOMPARE(::rename((bytes + ".tmp").constData(), bytes.constData()), 0);
    QTRY_VERIFY(!changed.isEmpty() && watcher.files().isEmpty());
    QCOMPARE(changed.last().first().toString(), path);

    // Watched again, then deleted.
    QVERIFY(watcher.addPath(path));
    changed.clear();
    QCOMPARE(::unlink(bytes.constData()), 0);
    QTRY_VERIFY(!changed.isEmpty() && watcher.files().isEmpty());
    QCOMPARE(changed.last().first().toString(), path);
    QVERIFY(!watcher.addPath(path)); // nothing there to watch
}

QTEST_MAIN(tst_FileWatcher)
#include "tst_filewatcher.moc"
