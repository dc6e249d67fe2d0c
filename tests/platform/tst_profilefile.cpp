/** @file tst_profilefile.cpp
 *  Tests of reading and writing profile files: lookup rules, byte cuts in code page 936, and
 *  writes that change one line and keep every other byte. */
#include "platform/ProfileFile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "TestFiles.h"

#include <sys/stat.h>

namespace {

// "中文测试汉字" in code page 936.
const QByteArray Zhong = QByteArrayLiteral("\xD6\xD0");
// A second two-byte character in code page 936. Pairs of Zhong and Wen build the long values that
// the cutting rows need, 2 bytes per character.
const QByteArray Wen = QByteArrayLiteral("\xCE\xC4");

// Builds expected text from UTF-8 literals. Values read back through the code page 936 conversion
// are compared against this text.
QString zh(const char *utf8) { return QString::fromUtf8(utf8); }

// True only if the file opened and every byte went in. WriteOnly truncates, so a second call
// replaces the whole content.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An unreadable or missing file gives an empty array, which a comparison against expected bytes
// then reports.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A count of zero or less gives an empty array.
QByteArray repeated(const QByteArray &piece, int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += piece;
    return out;
}

} // namespace

// Each test function and each data row works in its own temporary folder, so no row sees another
// row's files.
class tst_ProfileFile : public QObject
{
    Q_OBJECT

private slots:
    // Switches QStandardPaths to its test locations for the whole run, before any test touches
    // them.
    void initTestCase();
    // Runs before every row. Replacing m_dir destroys the previous QTemporaryDir, and with it the
    // folder and everything the last row wrote.
    void init();

    void read_data();
    void read();
    void aParsedFileIsNotReadAgain();
    void readMissingOrUnreadableFile();
    void readMalformedFile_data();
    void readMalformedFile();

    void write_data();
    void write();
    void writeCreatesFile();
    void writeSameValueLeavesFileAlone();
    void writeReadsBack_data();
    void writeReadsBack();
    void writeRefusesWhatWouldNotReadBack_data();
    void writeRefusesWhatWouldNotReadBack();
    void writeFailsWithoutHarm();
    void failedWriteKeepsOldFile();
    void writeIntoMalformedFile_data();
    void writeIntoMalformedFile();

private:
    // Defaults to test.ini inside the current row's folder. Other names give extra files beside it
    // in the same folder.
    QString path(const QString &name = QStringLiteral("test.ini")) const { return m_dir->filePath(name); }
    // Owned here and recreated by init, so it is valid during every test function.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_ProfileFile::initTestCase() { QStandardPaths::setTestModeEnabled(true); }

void tst_ProfileFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_ProfileFile::read_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("expected");

    // CRLF lines as a typical profile file has them. Empty= is present but has an empty value,
    // which must read as an empty string, like a missing key.
    const QByteArray basic = "[data]\r\nLanguage=5\r\nLangName=ZOR\r\nEmpty=\r\n";
    QTest::newRow("plain") << basic << "data" << "LangName" << 1024 << "ZOR";
    QTest::newRow("missing section") << basic << "other" << "LangName" << 1024 << "";
    QTest::newRow("missing key") << basic << "data" << "Filter" << 1024 << "";
    QTest::newRow("empty value") << basic << "data" << "Empty" << 1024 << "";
    // A line without '=' is no key, even when its text equals the key asked for.
    QTest::newRow("key without equals") << QByteArray("[data]\r\nLangName\r\n") << "data" << "LangName" << 1024 << "";
    QTest::newRow("key of another section")
        << QByteArray("[a]\r\nk=1\r\n[b]\r\nj=2\r\n") << "b" << "k" << 1024 << "";
    QTest::newRow("key before any section") << QByteArray("k=1\r\n[a]\r\n") << "a" << "k" << 1024 << "";
    QTest::newRow("section case") << basic << "DATA" << "LangName" << 1024 << "ZOR";
    // Matching ignores case. The file's lowercase style[32] answers a caller asking for Style[32].
    QTest::newRow("key case") << QByteArray("[data]\r\nstyle[32]=1\r\n") << "data" << "Style[32]" << 1024 << "1";
    QTest::newRow("blanks around names and value")
        << QByteArray("  [ data ]  \r\n\t LangName \t=  Z O R \t\r\n") << "data" << "LangName" << 1024 << "Z O R";
    QTest::newRow("blanks in the caller's names") << basic << " data " << " LangName\t" << 1024 << "ZOR";
    // Blanks outside the quotes go first, then one enclosing pair of quotes is removed. The blanks
    // inside the pair stay.
    QTest::newRow("enclosing quotes") << QByteArray("[a]\r\nk= \" x y \" \r\n") << "a" << "k" << 1024 << " x y ";
    QTest::newRow("one pair of quotes only") << QByteArray("[a]\r\nk=\"\"x\"\"\r\n") << "a" << "k" << 1024 << "\"x\"";
    QTest::newRow("lone quote kept") << QByteArray("[a]\r\nk=\"x\r\n") << "a" << "k" << 1024 << "\"x";
    QTest::newRow("inner quotes kept") << QByteArray("[a]\r\nk=x\"y\"\r\n") << "a" << "k" << 1024 << "x\"y\"";
    QTest::newRow("empty quotes") << QByteArray("[a]\r\nk=\"\"\r\n") << "a" << "k" << 1024 << "";
    QTest::newRow("equals in value") << QByteArray("[a]\r\nk=x=y\r\n") << "a" << "k" << 1024 << "x=y";
    // Both headers match "a" regardless of case. Only the first one is searched, so k reads 1 and
    // never 2.
    QTest::newRow("first section wins") << QByteArray("[a]\r\nk=1\r\n[A]\r\nk=2\r\nj=3\r\n") << "a" << "k" << 1024 << "1";
    // j exists only under the second header of the same name. The search stops with the first
    // section, so the answer is empty.
    QTest::newRow("second section of the name is not searched")
        << QByteArray("[a]\r\nk=1\r\n[A]\r\nj=3\r\n") << "a" << "j" << 1024 << "";
    QTest::newRow("first key wins") << QByteArray("[a]\r\nk=1\r\nK=2\r\n") << "a" << "k" << 1024 << "1";
    QTest::newRow("comment is no key") << QByteArray("[a]\r\n;k=1\r\n") << "a" << ";k" << 1024 << "";
    QTest::newRow("text after section header") << QByteArray("[a] ; note\r\nk=1\r\n") << "a" << "k" << 1024 << "1";
    QTest::newRow("LF line ends") << QByteArray("[a]\nk=1\nj=2\n") << "a" << "j" << 1024 << "2";
    QTest::newRow("CR line ends") << QByteArray("[a]\rk=1\rj=2\r") << "a" << "j" << 1024 << "2";
    QTest::newRow("no final line end") << QByteArray("[a]\r\nk=1") << "a" << "k" << 1024 << "1";
    // The explicit length 14 keeps the bytes after the NUL in the array: 5 for the header line, 4
    // for "k=ab", 1 NUL, 2 for "cd" and 2 for CRLF.
    QTest::newRow("value ends at NUL") << QByteArray("[a]\r\nk=ab\0cd\r\n", 14) << "a" << "k" << 1024 << "ab";
    QTest::newRow("chinese names and value")
        << QByteArray("[" + Zhong + "]\r\n" + Wen + "=" + Zhong + Wen + "\r\n") << zh("中") << zh("文") << 1024 << zh("中文");
    // 0x5D (']') is the trail byte of this character: the header ends at the real bracket, not
    // inside the character in the note after it.
    QTest::newRow("trail byte ] after section header")
        << QByteArray("[\xB0\x5D] ;\xB0\x5D\r\nk=1\r\n") << QString(QChar(0x7669)) << "k" << 1024 << "1";

    const QByteArray ascii120 = repeated("0123456789", 12);
    // The size counts a terminating byte, as a C buffer does. With 100, 99 of the 120 bytes come
    // back.
    QTest::newRow("ascii cut to size - 1 bytes")
        << QByteArray("[a]\r\nk=" + ascii120 + "\r\n") << "a" << "k" << 100 << QString::fromLatin1(ascii120.left(99));
    QTest::newRow("ascii just fits") << QByteArray("[a]\r\nk=abc\r\n") << "a" << "k" << 4 << "abc";
    // Size 2 leaves room for one byte plus the terminator. Size 1 leaves room for none.
    QTest::newRow("size 2 keeps one byte") << QByteArray("[a]\r\nk=abc\r\n") << "a" << "k" << 2 << "a";
    QTest::newRow("size 1") << QByteArray("[a]\r\nk=abc\r\n") << "a" << "k" << 1 << "";
    QTest::newRow("size 0") << QByteArray("[a]\r\nk=abc\r\n") << "a" << "k" << 0 << "";
    // A negative size reads like size 0 and gives an empty string.
    QTest::newRow("negative size") << QByteArray("[a]\r\nk=abc\r\n") << "a" << "k" << -5 << "";
    // The cut applies to the unquoted value. Size 4 keeps the 3 bytes "abc", not the opening quote
    // and two letters.
    QTest::newRow("cut after unquoting") << QByteArray("[a]\r\nk=\"abcdef\"\r\n") << "a" << "k" << 4 << "abc";

    // Sixty double-byte characters are 120 bytes: 99 bytes hold 49 of them, never half of one.
    const QByteArray chinese = repeated(Zhong + Wen, 30);
    QString zh49;
    for (int i = 0; i < 49; ++i)
        zh49 += (i % 2 == 0) ? zh("中") : zh("文");
    QTest::newRow("chinese cut to whole characters")
        << QByteArray("[a]\r\nk=" + chinese + "\r\n") << "a" << "k" << 100 << zh49;
    // One ASCII byte plus 49 two-byte characters is exactly 1 + 98 = 99 bytes, so the whole buffer
    // is used.
    QTest::newRow("chinese after one ascii byte fills all 99 bytes")
        << QByteArray("[a]\r\nk=x" + chinese + "\r\n") << "a" << "k" << 100 << (QStringLiteral("x") + zh49);
    // Two ASCII bytes leave 97 bytes. That holds 48 characters (96 bytes), and the last byte stays
    // unused rather than holding half a character.
    QTest::newRow("chinese cut before a character that does not fit")
        << QByteArray("[a]\r\nk=xy" + chinese + "\r\n") << "a" << "k" << 100 << (QStringLiteral("xy") + zh49.left(48));
    // Size 2 holds one byte, which is less than the single two-byte character, so nothing comes
    // back.
    QTest::newRow("size 2 holds no chinese character")
        << QByteArray("[a]\r\nk=" + Zhong + "\r\n") << "a" << "k" << 2 << "";
    // clang-format on
}

// Every row is checked twice: once by path, and once through a ProfileView parsed from the same
// file.
void tst_ProfileFile::read()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(int, size);
    QFETCH(QString, expected);

    QVERIFY(writeBytes(path(), content));
    // The size passes through qint16. Every size in the rows fits that range.
    const QString value = ReadProfileString(section, key, static_cast<qint16>(size), path());
    QCOMPARE(value, expected);
    // A file parsed once for many reads answers by the same rules.
    const ProfileView view(path());
    QCOMPARE(ReadProfileString(section, key, static_cast<qint16>(size), view), expected);
}

// A ProfileView keeps the bytes it parsed when it was built. The rewrite after it is seen only by
// the read by path. The view's lookup also ignores the case of "A" and "K".
void tst_ProfileFile::aParsedFileIsNotReadAgain()
{
    QVERIFY(writeBytes(path(), "[a]\r\nk=1\r\n"));
    const ProfileView view(path());
    QVERIFY(writeBytes(path(), "[a]\r\nk=2\r\n"));
    QCOMPARE(ReadProfileString("A", "K", 100, view), QStringLiteral("1"));
    QCOMPARE(ReadProfileString("a", "k", 100, path()), QStringLiteral("2"));
}

void tst_ProfileFile::readMissingOrUnreadableFile()
{
    // A missing file, an empty path and a folder all read as an empty string, with no separate
    // error.
    QCOMPARE(ReadProfileString("a", "k", 100, path("missing.ini")), QString());
    QCOMPARE(ReadProfileString("a", "k", 100, QString()), QString());
    QCOMPARE(ReadProfileString("a", "k", 100, m_dir->path()), QString()); // a folder
    // A FIFO or a device would hang or flood a reader: it reads as absent, at once.
    QCOMPARE(::mkfifo(QFile::encodeName(path("fifo.ini")).constData(), 0666), 0);
    QCOMPARE(ReadProfileString("a", "k", 100, path("fifo.ini")), QString());
    QCOMPARE(WriteProfileString("a", "k", "v", path("fifo.ini")), 0);
    // A symbolic link to a device that never ends must also read as absent, not be read without
    // end.
    QVERIFY(QFile::link("/dev/zero", path("zero.ini")));
    QCOMPARE(ReadProfileString("a", "k", 100, path("zero.ini")), QString());
    QVERIFY(!QFileInfo(path("fifo.ini")).isFile());
}

void tst_ProfileFile::readMalformedFile_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("content");

    // 64 KiB of random bytes. The fixed seed 936 gives the same junk on every run, so a failing
    // row can be reproduced.
    QByteArray junk(64 * 1024, '\0');
    QRandomGenerator random(936);
    for (char &c : junk)
        c = static_cast<char>(random.bounded(256));
    QTest::newRow("binary junk") << junk;
    QTest::newRow("no sections") << QByteArray("k=1\r\nj=2\r\n");
    QTest::newRow("NUL bytes everywhere") << QByteArray("[a\0]\r\n\0k=1\0\r\n\0\0\0", 16);
    // 4 MiB in one line with no line end at all.
    QTest::newRow("very long line") << QByteArray(4 * 1024 * 1024, 'x');
    // A header that opens with '[' and is never closed, followed by a key line.
    QTest::newRow("very long section header") << QByteArray("[" + QByteArray(1024 * 1024, '[') + "\r\nk=1");
    // 100000 bare CRs, each one an empty line.
    QTest::newRow("only line ends") << QByteArray(100000, '\r');
    // The value ends on the first byte of a two-byte character, with nothing after it.
    QTest::newRow("lone lead byte at the end") << QByteArray("[a]\r\nk=\x81");
    // clang-format on
}

// Only the return matters here. The section asked for does not occur in any row, so the answer
// must be empty.
void tst_ProfileFile::readMalformedFile()
{
    QFETCH(QByteArray, content);
    QVERIFY(writeBytes(path(), content));
    // Nothing to find here; what matters is coming back at all.
    QCOMPARE(ReadProfileString("ZorTestSection", "k", 1024, path()), QString());
}

void tst_ProfileFile::write_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // A missing section is appended at the end of the file, with CRLF after both new lines.
    QTest::newRow("new section appended")
        << QByteArray("[a]\r\nk=1\r\n") << "b" << "j" << "2" << QByteArray("[a]\r\nk=1\r\n[b]\r\nj=2\r\n");
    // A last line without a line end first gets CRLF, so the header does not join it. Its LF line
    // ends stay as they were.
    QTest::newRow("new section after a last line without line end")
        << QByteArray("[a]\nk=1") << "b" << "j" << "2" << QByteArray("[a]\nk=1\r\n[b]\r\nj=2\r\n");
    QTest::newRow("new section into an empty file") << QByteArray("") << "b" << "j" << "2" << QByteArray("[b]\r\nj=2\r\n");
    // Only the key's line is rewritten. It keeps the file's spelling of the key, has no blanks
    // around '=', and ends in CRLF. The LF, bare CR and CRLF ends of all other lines stay byte for
    // byte.
    QTest::newRow("key replaced, file's spelling kept, other lines untouched")
        << QByteArray("; head\n[data]\r\n  style[32] = old \n\tLanguage=5\rtail\r\n")
        << "DATA" << "Style[32]" << "new"
        << QByteArray("; head\n[data]\r\nstyle[32]=new\r\n\tLanguage=5\rtail\r\n");
    // A replaced last line that had no line end now ends in CRLF.
    QTest::newRow("last line replaced gets a line end")
        << QByteArray("[a]\r\nk=1") << "a" << "k" << "2" << QByteArray("[a]\r\nk=2\r\n");
    QTest::newRow("key replaced in the first of two sections of the name")
        << QByteArray("[a]\r\nk=1\r\n[A]\r\nk=1\r\n") << "a" << "k" << "2" << QByteArray("[a]\r\nk=2\r\n[A]\r\nk=1\r\n");
    // A new key goes right after the section's last non-blank line, here the comment. The blank
    // lines before the next header stay after it.
    QTest::newRow("new key after the section's last non-blank line")
        << QByteArray("[a]\r\nk=1\r\n; note\n\r\n  \r\n[b]\r\nx=0\r\n") << "a" << "j" << "2"
        << QByteArray("[a]\r\nk=1\r\n; note\nj=2\r\n\r\n  \r\n[b]\r\nx=0\r\n");
    // In a section with no lines, the key goes directly after the header. The file's LF lines are
    // kept, and only the new line ends in CRLF.
    QTest::newRow("new key in an empty section")
        << QByteArray("[a]\n\n[b]\n") << "a" << "k" << "1" << QByteArray("[a]\nk=1\r\n\n[b]\n");
    QTest::newRow("new key in a last section without line end")
        << QByteArray("[a]\r\nk=1\r\n[b]") << "b" << "j" << "2" << QByteArray("[a]\r\nk=1\r\n[b]\r\nj=2\r\n");
    QTest::newRow("key of the same name elsewhere is not touched")
        << QByteArray("[a]\r\nk=1\r\n[b]\r\n") << "b" << "k" << "2" << QByteArray("[a]\r\nk=1\r\n[b]\r\nk=2\r\n");
    // Bytes that do not decode in code page 936 are copied through unchanged, around the one line
    // that changes.
    QTest::newRow("undecodable bytes around kept")
        << QByteArray("\xFF\x80\x81\r\n[a]\r\nk=1\r\nz=\xFE\r\n") << "a" << "k" << "2"
        << QByteArray("\xFF\x80\x81\r\n[a]\r\nk=2\r\nz=\xFE\r\n");
    QTest::newRow("chinese written in code page 936")
        << QByteArray("") << zh("中") << zh("文") << zh("中文")
        << QByteArray("[" + Zhong + "]\r\n" + Wen + "=" + Zhong + Wen + "\r\n");
    // Blanks around the caller's section and key are dropped. The value's blanks are written as
    // given, though reading trims them (see writeReadsBack).
    QTest::newRow("blanks of the caller's names dropped")
        << QByteArray("") << " a " << "\tk " << " v " << QByteArray("[a]\r\nk= v \r\n");
    QTest::newRow("empty value") << QByteArray("[a]\r\nk=1\r\n") << "a" << "k" << "" << QByteArray("[a]\r\nk=\r\n");
    // clang-format on
}

// A nonzero result means success. The whole file is then compared byte for byte, so any change
// outside the expected one fails.
void tst_ProfileFile::write()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);

    QVERIFY(writeBytes(path(), before));
    QVERIFY(WriteProfileString(section, key, value, path()) != 0);
    QCOMPARE(readBytes(path()), after);
}

// The first write creates the file with its section. The second adds a key to that section rather
// than a second header.
void tst_ProfileFile::writeCreatesFile()
{
    const QString file = path("new.chl");
    QVERIFY(WriteProfileString("data", "LangName", "ZOR", file) != 0);
    QVERIFY(WriteProfileString("data", "Language", "5", file) != 0);
    QCOMPARE(readBytes(file), QByteArray("[data]\r\nLangName=ZOR\r\nLanguage=5\r\n"));
}

// Writing the value already there, found through a case-insensitive match, must leave both the
// bytes and the modification time alone.
void tst_ProfileFile::writeSameValueLeavesFileAlone()
{
    const QByteArray content("[a]\nk=1\n");
    QVERIFY(writeBytes(path(), content));
    // A fixed time far from now, so any rewrite of the file would show in the time read back.
    const QDateTime old = QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
    {
        QFile file(path());
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The QFile is closed at the end of this block, before the write under test opens the
        // file.
        QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    QVERIFY(WriteProfileString("A", "K", "1", path()) != 0);
    QCOMPARE(readBytes(path()), content);
    QCOMPARE(QFileInfo(path()).lastModified().toUTC(), old);
}

void tst_ProfileFile::writeReadsBack_data()
{
    // clang-format off
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("readBack");

    // The same value read back shows the text survived the code page 936 round trip.
    QTest::newRow("plain") << "SCRIPTS" << "SCRIPT0" << "对话" << "对话";
    QTest::newRow("chinese section and key") << zh("脚本") << zh("变量") << zh("测试汉字") << zh("测试汉字");
    QTest::newRow("brackets in the key") << "data" << "Keywords[7]" << "a b c" << "a b c";
    // The written quotes are one enclosing pair, so reading removes them.
    QTest::newRow("quotes removed on reading") << "a" << "k" << "\"x\"" << "x";
    QTest::newRow("blanks removed on reading") << "a" << "k" << "  x  " << "x";
    // A ']' inside the section name still lets the section be found again by name.
    QTest::newRow("section with a bracket inside") << "a]b" << "k" << "1" << "1";
    // clang-format on
}

void tst_ProfileFile::writeReadsBack()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, readBack);

    // A section already present must keep its key through the write of another section.
    QVERIFY(writeBytes(path(), "[other]\r\nk=0\r\n"));
    QVERIFY(WriteProfileString(section, key, value, path()) != 0);
    QCOMPARE(ReadProfileString(section, key, 1024, path()), readBack);
    QCOMPARE(ReadProfileString("other", "k", 1024, path()), QStringLiteral("0"));
}

void tst_ProfileFile::writeRefusesWhatWouldNotReadBack_data()
{
    // clang-format off
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    // Each row would change the lines of the file: this value would add a second [a] header and a
    // key after it.
    QTest::newRow("line break in value") << "a" << "k" << "1\r\n[a]\r\nk=evil";
    QTest::newRow("LF in value") << "a" << "k" << "1\nj=2";
    QTest::newRow("CR in key") << "a" << "k\rj" << "1";
    QTest::newRow("line break in section") << "a]\r\n[b" << "k" << "1";
    QTest::newRow("NUL in value") << "a" << "k" << QString(QStringLiteral("1") + QChar(0) + QStringLiteral("2"));
    // An '=' in the key would split the line at a different place when read.
    QTest::newRow("equals in key") << "a" << "k=j" << "1";
    QTest::newRow("key like a section header") << "a" << "[b]" << "1";
    QTest::newRow("key like a comment") << "a" << ";k" << "1";
    // clang-format on
}

void tst_ProfileFile::writeRefusesWhatWouldNotReadBack()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);

    const QByteArray content("[a]\r\nk=0\r\n");
    QVERIFY(writeBytes(path(), content));
    // Refused with 0, and the file keeps its old bytes exactly.
    QCOMPARE(WriteProfileString(section, key, value, path()), 0);
    QCOMPARE(readBytes(path()), content);
}

void tst_ProfileFile::writeFailsWithoutHarm()
{
    // A path whose parent is a regular file can never be created.
    QVERIFY(writeBytes(path("plain"), "x"));
    QCOMPARE(WriteProfileString("a", "k", "1", path("plain/test.ini")), 0);
    QCOMPARE(readBytes(path("plain")), QByteArray("x"));

    // A folder of the file's name is neither read nor replaced.
    QVERIFY(QDir(m_dir->path()).mkdir("folder.ini"));
    // The folder is neither read as a profile nor replaced by a file.
    QCOMPARE(WriteProfileString("a", "k", "1", path("folder.ini")), 0);
    QVERIFY(QFileInfo(path("folder.ini")).isDir());

    // A missing parent folder is not created.
    QCOMPARE(WriteProfileString("a", "k", "1", path("missing/test.ini")), 0);
    QVERIFY(!QFileInfo::exists(path("missing")));
}

void tst_ProfileFile::failedWriteKeepsOldFile()
{
    // The content is short enough to lie below the limit, so only the new larger content can fail.
    const QByteArray content("[a]\r\nk=0\r\n; the rest\r\n");
    QVERIFY(writeBytes(path(), content));
    qint32 result = -1;
    {
        // The limit holds only inside this block. It is lifted again before the reads that check
        // the result.
        const TestFiles::FileSizeLimit limit(4096);
        // 8192 bytes of value cannot fit under 4096, so the write must fail.
        result = WriteProfileString("a", "k", QString(8192, QLatin1Char('v')), path());
    }
    QCOMPARE(result, 0);
    QCOMPARE(readBytes(path()), content);
    // Hidden is included so that a temporary dot-file left by the failed write would also be
    // counted. Only test.ini may remain.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"test.ini"});
}

// Reuses the content rows of readMalformedFile_data, so both tests see the same malformed files.
void tst_ProfileFile::writeIntoMalformedFile_data()
{
    // clang-format off
    readMalformedFile_data();
    // clang-format on
}

void tst_ProfileFile::writeIntoMalformedFile()
{
    QFETCH(QByteArray, content);
    QVERIFY(writeBytes(path(), content));
    // Even after an unclosed header or binary junk, the new section must be written and found
    // again.
    QVERIFY(WriteProfileString("ZorTestSection", "k", "1", path()) != 0);
    QCOMPARE(ReadProfileString("ZorTestSection", "k", 1024, path()), QStringLiteral("1"));
    // Whatever was there is still there, in front of the new section.
    QVERIFY(readBytes(path()).startsWith(content));
}

QTEST_GUILESS_MAIN(tst_ProfileFile)
#include "tst_profilefile.moc"
