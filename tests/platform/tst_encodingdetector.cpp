/** @file tst_encodingdetector.cpp
 *  Which files count as UTF-8 or UTF-16 rather than code page 936, whole and in pieces. */
#include "Cp936Codec.h"
#include "EncodingDetector.h"

#include <QTest>

Q_DECLARE_METATYPE(FileEncoding)

class TestEncodingDetector : public QObject
{
    Q_OBJECT

private slots:
    void detects_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<FileEncoding>("expected");
        const QByteArray chineseUtf8 = QString::fromUtf8("[@main]\r\n#SAY\r\n你好, 勇士\r\n").toUtf8();
        const QByteArray chineseGbk = Cp936::encode(QString::fromUtf8("[@main]\r\n#SAY\r\n你好, 勇士\r\n"));
        QTest::newRow("empty") << QByteArray() << FileEncoding::Cp936;
        QTest::newRow("ascii") << QByteArray("[@main]\r\n#ACT\r\ngoto @x\r\n") << FileEncoding::Cp936;
        QTest::newRow("utf-8") << chineseUtf8 << FileEncoding::Utf8;
        QTest::newRow("utf-8 two bytes only") << QByteArray("caf\xc3\xa9") << FileEncoding::Utf8;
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
        QTest::newRow("short utf-8") << QByteArray("\xc3\xa9") << FileEncoding::Utf8;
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
    }

    void detects()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(FileEncoding, expected);
        QCOMPARE(detectFileEncoding(bytes), expected);
        // Pieces of every small size split the marks and the sequences at every place.
        for (int piece = 1; piece <= 5; ++piece) {
            FileEncodingDetector detector;
            for (qsizetype at = 0; at < bytes.size(); at += piece)
                detector.feed(QByteArrayView(bytes).sliced(at, qMin<qsizetype>(piece, bytes.size() - at)));
            QCOMPARE(detector.result(), expected);
        }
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
