/** @file tst_crc32.cpp
 *  Tests of the CRC-32 of byte arrays and of files (file bytes followed by one zero byte). */
#include "startup/Crc32.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

#include <zlib.h>

namespace {

// Reference CRC-32 from zlib. crc32(0L, Z_NULL, 0) yields the starting value, and the whole array
// is fed in one call, so every row is checked against an independent implementation as well as
// against its constant.
quint32 zlibCrc(const QByteArray &bytes)
{
    return static_cast<quint32>(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(bytes.constData()),
                                      static_cast<uInt>(bytes.size())));
}

} // namespace

class tst_Crc32 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void bytes_data();
    void bytes();
    void file_data();
    void file();
    void missingFile();
    void unreadableFile();
};

// Test mode points QStandardPaths at test-only locations, so nothing here touches the real user
// folders.
void tst_Crc32::initTestCase() { QStandardPaths::setTestModeEnabled(true); }

void tst_Crc32::bytes_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint32>("expected");

    // The CRC of no bytes is expected to be 0, the same value zlib gives for zero length.
    QTest::newRow("empty") << QByteArray() << 0u;
    QTest::newRow("check value") << QByteArray("123456789") << 0xCBF43926u;
    QTest::newRow("one zero byte") << QByteArray(1, '\0') << 0xD202EF8Du;
    QTest::newRow("all byte values") << [] {
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all.append(static_cast<char>(i));
        return all;
    }() << 0x29058C73u;
    // clang-format on
}

void tst_Crc32::bytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(quint32, expected);
    // Each row is compared twice, with the table constant and with zlib, so a mistyped constant
    // fails too.
    QCOMPARE(BytesCRC32(bytes), expected);
    QCOMPARE(BytesCRC32(bytes), zlibCrc(bytes));
}

void tst_Crc32::file_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("content");

    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("text") << QByteArray("123456789");
    QTest::newRow("ending in zero bytes") << QByteArray("ab\0\0", 4);
    QTest::newRow("larger than a read buffer") << QByteArray(300000, '\xA5');
    // clang-format on
}

void tst_Crc32::file()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("f.bin");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
    file.close();

    // A file's CRC must equal zlib's CRC of its bytes plus one appended '\0'. For "123456789" that
    // is the CRC of ten bytes, not nine, and for an empty file it is the CRC of one zero byte.
    QCOMPARE(FileCRC32(path), zlibCrc(content + '\0'));
    // The extra zero byte must change the result, so a FileCRC32 that hashed only the file bytes
    // fails here for every row, the empty file included.
    QVERIFY(FileCRC32(path) != BytesCRC32(content));
}

void tst_Crc32::missingFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A missing file, a path under a missing folder and an empty path all give 0 rather than an
    // exception.
    QCOMPARE(FileCRC32(dir.filePath("none")), 0u);
    QCOMPARE(FileCRC32(dir.filePath("none/deeper")), 0u);
    QCOMPARE(FileCRC32(QString()), 0u);
}

void tst_Crc32::unreadableFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A folder with a file's name exists but cannot be read as bytes. This is expected to throw
    // std::runtime_error, unlike the 0 returned for a path that does not exist.
    QVERIFY(QDir(dir.path()).mkdir("Update.exe"));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, FileCRC32(dir.filePath("Update.exe")));
}

QTEST_GUILESS_MAIN(tst_Crc32)
#include "tst_crc32.moc"
