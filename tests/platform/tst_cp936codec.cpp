/** @file tst_cp936codec.cpp
 *  The code page 936 codec keeps every byte sequence, whole and in pieces. */
#include "platform/Cp936Codec.h"

#include <QRandomGenerator>
#include <QTest>

class TestCp936Codec : public QObject
{
    Q_OBJECT

private:
    static QByteArray roundTrip(const QByteArray &bytes) { return Cp936::encode(Cp936::decode(bytes)); }

    // Feeds the decoder slices of at most piece bytes; qMin shortens the last slice. Because the
    // decoder keeps state between calls, a pair split across two slices must still decode as one
    // character, and finish writes out whatever is still held at the end.
    static QByteArray decodeInPieces(const QByteArray &bytes, int piece)
    {
        Cp936::Decoder decoder;
        QByteArray utf8;
        for (int at = 0; at < bytes.size(); at += piece)
            decoder.decode(bytes.constData() + at, qMin(piece, int(bytes.size()) - at), utf8);
        decoder.finish(utf8);
        return utf8;
    }

    // Does the same for the encoder on UTF-8 input, so slices can also cut a multi-byte UTF-8
    // sequence in the middle.
    static QByteArray encodeInPieces(const QByteArray &utf8, int piece)
    {
        Cp936::Encoder encoder;
        QByteArray out;
        for (int at = 0; at < utf8.size(); at += piece)
            encoder.encode(utf8.constData() + at, qMin(piece, int(utf8.size()) - at), out);
        encoder.finish(out);
        return out;
    }

private slots:
    void everyOneAndTwoByteSequenceRoundTrips()
    {
        for (int b = 0; b < 256; ++b) {
            const QByteArray one(1, char(b));
            QCOMPARE(roundTrip(one), one);
        }
        // Leads 0x81 to 0xFE, each with all 256 trail bytes, including ones that are not valid
        // trails: 126 × 256 = 32256 pairs.
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0; trail < 256; ++trail) {
                const QByteArray two = QByteArray(1, char(lead)) + char(trail);
                // Uses QFAIL instead of QCOMPARE so the failure message names the failing pair in
                // hex.
                if (roundTrip(two) != two)
                    QFAIL(qPrintable(QString("%1 %2 did not come back").arg(lead, 2, 16).arg(trail, 2, 16)));
            }
        }
    }

    void decodesKnownCodes_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // The expected number of bytes the decoder could not read as a character and wrote as an
        // escape.
        QTest::addColumn<int>("escapes");
        QTest::newRow("ascii and line ends") << QByteArray("a\r\nb\nc\r") << QString("a\r\nb\nc\r") << 0;
        QTest::newRow("chinese") << QByteArray("\xc4\xe3\xba\xc3") << QString::fromUtf8("你好") << 0;
        QTest::newRow("euro sign") << QByteArray("\x80") << QString(QChar(0x20AC)) << 0;
        QTest::newRow("zero byte kept") << QByteArray("a\0b", 3) << QString(QLatin1String("a\0b", 3)) << 0;
        // A lead followed by a byte that cannot be a trail is escaped alone, and the digit after
        // it still decodes as itself.
        QTest::newRow("lead then ascii digit") << QByteArray("\xc4" "1") << QString(QChar(0xF7C4)) + "1" << 1;
        QTest::newRow("lone lead at end") << QByteArray("x\xc4") << "x" + QString(QChar(0xF7C4)) << 1;
        QTest::newRow("lead then 0x7f") << QByteArray("\xc4\x7f") << QString(QChar(0xF7C4)) + QChar(0x7F) << 1;
        // 0xFF also decodes to a private-use character but is not counted as an escape, and the
        // pair after it decodes normally.
        QTest::newRow("0xff alone") << QByteArray("\xff\xc4\xe3") << QString(QChar(0xF8F5)) + QString::fromUtf8("你") << 0;
        // clang-format on
    }

    void decodesKnownCodes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(int, escapes);
        QCOMPARE(Cp936::decode(bytes), text);
        QCOMPARE(Cp936::encode(text), bytes);
        // The loader marks escaped bytes only when the decoder says it wrote any, in any pieces.
        for (int piece = 1; piece <= bytes.size(); ++piece) {
            Cp936::Decoder decoder;
            QByteArray utf8;
            for (int at = 0; at < bytes.size(); at += piece)
                decoder.decode(bytes.constData() + at, qMin(piece, int(bytes.size()) - at), utf8);
            decoder.finish(utf8);
            QCOMPARE(decoder.escapes(), qint64(escapes));
        }
    }

    void piecesSplittingCharactersGiveTheWholeResult()
    {
        // Random bytes hold valid pairs, lone leads and every odd case; small pieces split them all.
        QRandomGenerator random(936);
        QByteArray bytes(20000, Qt::Uninitialized);
        for (char &c : bytes)
            c = char(random.bounded(256));
        // Ends on a valid pair, so the input finishes with a known character rather than random
        // bytes.
        bytes += "\xc4\xe3\xba\xc3";
        const QByteArray utf8 = Cp936::decode(bytes).toUtf8();
        // Sizes 1, 2, 3 and 7 cut pairs and UTF-8 sequences at every offset, while 4096 leaves a
        // short last piece.
        for (int piece : {1, 2, 3, 7, 4096}) {
            QCOMPARE(decodeInPieces(bytes, piece), utf8);
            QCOMPARE(encodeInPieces(utf8, piece), bytes);
        }
    }

    void sizeHintFitsChineseText()
    {
        // Loading reserves this much room: exact for Chinese text with ASCII between.
        const QByteArray chinese = Cp936::encode(QString::fromUtf8("[@main]\r\n#SAY\r\n你好，<$USERNAME>！·\r\n"));
        QCOMPARE(Cp936::decodedSizeHint(chinese.constData(), chinese.size()),
                 Cp936::decode(chinese).toUtf8().size() + 1); // "·" takes two UTF-8 bytes, not three
    }

    void charactersWithoutACodeAreReported_data()
    {
        // clang-format off
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("holds");
        QTest::newRow("chinese") << QString::fromUtf8("脚本") << QByteArray("\xbd\xc5\xb1\xbe") << true;
        // The emoji is one character but two UTF-16 units, and it still becomes a single '?'.
        QTest::newRow("emoji") << QString::fromUtf8("a😀b") << QByteArray("a?b") << false;
        QTest::newRow("korean") << QString::fromUtf8("한") << QByteArray("?") << false;
        // clang-format on
    }

    void charactersWithoutACodeAreReported()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, holds);
        // ok starts as the opposite of the expected answer, so the check proves encode sets it in
        // both cases.
        bool ok = !holds;
        QCOMPARE(Cp936::encode(text, &ok), bytes);
        QCOMPARE(ok, holds);
        QCOMPARE(Cp936::canEncode(text), holds);
        const QByteArray utf8 = text.toUtf8();
        // The UTF-8 count must agree with canEncode: zero exactly when every character has a code.
        QCOMPARE(Cp936::countUnencodable(utf8.constData(), utf8.size()) == 0, holds);
    }
};

QTEST_GUILESS_MAIN(TestCp936Codec)
#include "tst_cp936codec.moc"
