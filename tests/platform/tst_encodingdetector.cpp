/** @file tst_encodingdetector.cpp
 *  Which files count as UTF-8 or UTF-16 rather than code page 936, whole and in pieces. */
#include "platform/Cp936Codec.h"
#include "platform/EncodingDetector.h"

#include <QTest>

Q_DECLARE_METATYPE(FileEncoding)
Q_DECLARE_METATYPE(FolderLeaning)

namespace {

/// The answer for bytes fed whole, and fed in pieces of every small size (which split the marks,
/// the sequences and the pairs of both readings at every place): all must agree.
void compareInPieces(const QByteArray &bytes, FolderLeaning leaning, FileEncoding expected)
{
    QCOMPARE(detectFileEncoding(bytes, leaning), expected);
    for (int piece = 1; piece <= 5; ++piece) {
        FileEncodingDetector detector;
        for (qsizetype at = 0; at < bytes.size(); at += piece)
            detector.feed(QByteArrayView(bytes).sliced(at, qMin<qsizetype>(piece, bytes.size() - at)));
        QCOMPARE(detector.result(leaning), expected);
    }
}

} // namespace

class TestEncodingDetector : public QObject
{
    Q_OBJECT

private slots:
    void detects_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<FileEncoding>("expected");
        const QByteArray chineseUtf8 = QString::fromUtf8("[@main]\r\n#SAY\r\n你好, 勇士\r\n").toUtf8();
        const QByteArray chineseGbk = Cp936::encode(QString::fromUtf8("[@main]\r\n#SAY\r\n你好, 勇士\r\n"));
        QTest::newRow("empty") << QByteArray() << FileEncoding::Cp936;
        QTest::newRow("ascii") << QByteArray("[@main]\r\n#ACT\r\ngoto @x\r\n") << FileEncoding::Cp936;
        QTest::newRow("utf-8") << chineseUtf8 << FileEncoding::Utf8;
        // "é" as code page 936 is 茅, a common character: the bytes read as well both ways.
        QTest::newRow("utf-8 two bytes only") << QByteArray("caf\xc3\xa9") << FileEncoding::Cp936;
        QTest::newRow("utf-8 four bytes") << QByteArray("x\xf0\x9f\x98\x80") << FileEncoding::Utf8;
        QTest::newRow("utf-8 with bom") << "\xef\xbb\xbf" + chineseUtf8 << FileEncoding::Utf8Bom;
        QTest::newRow("bom alone") << QByteArray("\xef\xbb\xbf") << FileEncoding::Utf8Bom;
        QTest::newRow("bom then gbk") << "\xef\xbb\xbf" + chineseGbk << FileEncoding::Cp936;
        QTest::newRow("gbk script") << chineseGbk << FileEncoding::Cp936;
        // "山" is C9 BD in code page 936, a valid UTF-8 sequence ("ɽ"),
        // so a file that starts with it is valid UTF-8 only up to its next Chinese character.
        QTest::newRow("gbk valid utf-8 in part")
            << Cp936::encode(QString::fromUtf8("山 [@main]\r\n#SAY\r\n你好\r\n")) << FileEncoding::Cp936;
        QTest::newRow("utf-8 then one gbk character") << chineseUtf8 + Cp936::encode(QString::fromUtf8("你"))
                                                     << FileEncoding::Cp936;
        QTest::newRow("truncated at end") << QByteArray("ab\xe4\xbd") << FileEncoding::Cp936;
        QTest::newRow("overlong") << QByteArray("a\xc0\xafz") << FileEncoding::Cp936;
        QTest::newRow("overlong three bytes") << QByteArray("a\xe0\x80\xafz") << FileEncoding::Cp936;
        QTest::newRow("encoded surrogate") << QByteArray("a\xed\xa0\x80z") << FileEncoding::Cp936;
        QTest::newRow("past U+10FFFF") << QByteArray("a\xf4\x90\x80\x80") << FileEncoding::Cp936;
        QTest::newRow("short utf-8") << QByteArray("\xd0\x96") << FileEncoding::Utf8; // Ж; an extension code in GBK
        QTest::newRow("short invalid") << QByteArray("\xc4\xe3") << FileEncoding::Cp936;
        const QString text = QString::fromUtf8("[@main]\r\n你好😀");
        QByteArray le("\xff\xfe"), be("\xfe\xff");
        for (const QChar c : text) {
            le += char(c.unicode() & 0xFF);
            le += char(c.unicode() >> 8);
            be += char(c.unicode() >> 8);
            be += char(c.unicode() & 0xFF);
        }
        QTest::newRow("utf-16 le") << le << FileEncoding::Utf16LE;
        QTest::newRow("utf-16 be") << be << FileEncoding::Utf16BE;
        QTest::newRow("utf-16 odd length") << le + 'x' << FileEncoding::Cp936;
        QTest::newRow("utf-16 lone high surrogate at end") << le + QByteArray("\x3d\xd8", 2) << FileEncoding::Cp936;
        QTest::newRow("utf-16 lone low surrogate") << QByteArray("\xff\xfe\x00\xdc\x41\x00", 6) << FileEncoding::Cp936;
        // clang-format on
    }

    void detects()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(FileEncoding, expected);
        compareInPieces(bytes, FolderLeaning::Unknown, expected);
    }

    // Short scripts whose bytes are valid UTF-8 either way: written in code page 936 from the
    // common characters whose codes are also two-byte UTF-8, and written in UTF-8. Only where the
    // UTF-8 reading is clearly the better one is it taken; the folder's other scripts move the line.
    void shortScriptsThatReadBothWays_data()
    {
        // clang-format off
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("writtenInCp936");
        QTest::addColumn<FolderLeaning>("folder");
        QTest::addColumn<FileEncoding>("expected");
        const auto both = [](const char *name, const char *script, FileEncoding asUtf8) {
            const QString text = QString::fromUtf8(script);
            for (const FolderLeaning folder : {FolderLeaning::Unknown, FolderLeaning::Cp936, FolderLeaning::Utf8}) {
                const char *in = folder == FolderLeaning::Cp936 ? "gbk folder" : folder == FolderLeaning::Utf8 ? "utf-8 folder" : "alone";
                QTest::addRow("%s, gbk, %s", name, in) << text << true << folder << FileEncoding::Cp936;
                QTest::addRow("%s, utf-8, %s", name, in) << text << false << folder << asUtf8;
            }
        };
        // Reads in UTF-8 as "Сдлл" and "<Щ/@main>": Cyrillic of one script, against common Chinese.
        both("thanks", "[@main]\r\n#SAY\r\n小写谢谢\r\n<些/@main>\r\n", FileEncoding::Utf8);
        both("potion", "[@main]\r\n#IF\r\ncheckitem 药水 1\r\n#ACT\r\ntake 药水 1\r\n#SAY\r\n谢谢! 药水一瓶.\r\n"
                       "<学习/@学习>\r\n", FileEncoding::Utf8);
        // One character: "С" in UTF-8; 小 in code page 936.
        both("one character", "[@main]\r\n#SAY\r\n小\r\n", FileEncoding::Utf8);
        // Phonetic, modifier and Greek letters mixed in UTF-8.
        both("many scripts", "[@学习]\r\n#SAY\r\n时实说谁头为位\r\n", FileEncoding::Utf8);
        both("chinese labels", "[@main]\r\n#SAY\r\n<前去/@前去> <学习/@学习>\r\n[@前去]\r\n#ACT\r\nmapmove 3 330 330\r\n",
             FileEncoding::Utf8);

        const auto utf8Only = [](const char *name, const char *script, FileEncoding alone, FileEncoding inGbkFolder,
                                 FileEncoding inUtf8Folder) {
            const QString text = QString::fromUtf8(script);
            QTest::addRow("%s, alone", name) << text << false << FolderLeaning::Unknown << alone;
            QTest::addRow("%s, gbk folder", name) << text << false << FolderLeaning::Cp936 << inGbkFolder;
            QTest::addRow("%s, utf-8 folder", name) << text << false << FolderLeaning::Utf8 << inUtf8Folder;
        };
        const FileEncoding Utf8 = FileEncoding::Utf8, Cp936 = FileEncoding::Cp936;
        utf8Only("welcome", "[@main]\r\n#SAY\r\n勇士, 欢迎来到比奇城.\r\n<离开/@exit>\r\n", Utf8, Utf8, Utf8);
        utf8Only("stars", "[@main]\r\n#SAY\r\n★ 活动 ★\r\n", Utf8, Utf8, Utf8);
        utf8Only("one chinese character", "[@main]\r\n#SAY\r\n好\r\n", Utf8, Utf8, Utf8);
        // Cyrillic of one script whose code page 936 reading mixes in extension codes.
        utf8Only("a russian word", "[@main]\r\n#SAY\r\nМосква\r\n", Utf8, Cp936, Utf8);
        utf8Only("a short russian word", "[@main]\r\n#SAY\r\nмир\r\n", Cp936, Cp936, Utf8);
        // The very bytes of the first script above: typed in UTF-8, they still read better as Chinese.
        utf8Only("cyrillic that is common chinese", "[@main]\r\n#SAY\r\nСдлл\r\n<Щ/@main>\r\n", Cp936, Cp936, Cp936);
        utf8Only("an accented letter", "[@main]\r\n#SAY\r\ncafé\r\n", Cp936, Cp936, Cp936);
        // clang-format on
    }

    void shortScriptsThatReadBothWays()
    {
        QFETCH(QString, script);
        QFETCH(bool, writtenInCp936);
        QFETCH(FolderLeaning, folder);
        QFETCH(FileEncoding, expected);
        const QByteArray bytes = writtenInCp936 ? Cp936::encode(script) : script.toUtf8();
        QVERIFY2(QByteArrayView(bytes).isValidUtf8(), "the fixture must read both ways");
        compareInPieces(bytes, folder, expected);
    }

    // The question shows one line both ways: the first that reads differently.
    void twoReadingsOfALine()
    {
        const QByteArray bytes = QString::fromUtf8("[@main]\r\n#SAY\r\n小写谢谢\r\n").toUtf8();
        const TwoReadings readings = ::twoReadingsOfALine(bytes, FileEncoding::Utf8);
        QCOMPARE(readings.other, QStringLiteral("小写谢谢"));
        QCOMPARE(readings.cp936, Cp936::decode(QString::fromUtf8("小写谢谢").toUtf8()));
        QByteArray le("\xff\xfe");
        for (const QChar c : QString::fromUtf8("[@a]\r\n"))
            le += QByteArray(reinterpret_cast<const char *>(&c), 2);
        const TwoReadings utf16 = ::twoReadingsOfALine(le, FileEncoding::Utf16LE);
        QCOMPARE(utf16.other, QStringLiteral("[@a]"));
        QCOMPARE(utf16.cp936, QStringLiteral("[·@·a·]")); // its zero bytes as dots
        QCOMPARE(::twoReadingsOfALine(QByteArray(200, 'x') + "\xc3\xa9", FileEncoding::Utf8).other.size(), 61);
    }

    void decodesWithoutTheMark()
    {
        const QString text = QString::fromUtf8("你好\r\n");
        QCOMPARE(decodeFileText("\xef\xbb\xbf" + text.toUtf8(), FileEncoding::Utf8Bom), text);
        QCOMPARE(decodeFileText(text.toUtf8(), FileEncoding::Utf8), text);
        QByteArray le("\xff\xfe");
        le.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        QCOMPARE(decodeFileText(le, FileEncoding::Utf16LE), text);
    }
};

QTEST_GUILESS_MAIN(TestEncodingDetector)
#include "tst_encodingdetector.moc"
