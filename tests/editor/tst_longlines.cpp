/** @file tst_longlines.cpp
 *  Lines too long for the component: the longest line found across read pieces, lines split at
 *  character boundaries across pieces, and a load that shows such a file as a read-only split
 *  view which is never saved, or whole when asked. */
#include "EditorHost.h"
#include "editor/LongLines.h"
#include "TestFiles.h"

#include <Qsci/qsciscintillabase.h>

#include <QTemporaryDir>
#include <QtTest>

using Sc = QsciScintillaBase;

class tst_LongLines : public QObject
{
    Q_OBJECT

private slots:
    void longestLineAcrossPieces_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("longest");
        QTest::newRow("no line end") << QByteArray("abcdef") << qint64(6);
        QTest::newRow("CR LF lines") << QByteArray("ab\r\ncdefg\r\nh") << qint64(5);
        QTest::newRow("a lone CR ends a line") << QByteArray("abc\rdefgh\n") << qint64(5);
        QTest::newRow("last line longest") << QByteArray("a\nbcdefgh") << qint64(7);
        QTest::newRow("empty") << QByteArray() << qint64(0);
        // clang-format on
    }

    void longestLineAcrossPieces()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, longest);
        for (int pieceSize = 1; pieceSize <= qMax(1, int(bytes.size())); ++pieceSize) {
            LongestLine line;
            for (int at = 0; at < bytes.size(); at += pieceSize)
                line.add(bytes.constData() + at, qMin<qint64>(pieceSize, bytes.size() - at));
            QCOMPARE(line.bytes(), longest);
        }
    }

    void longestLineFromAThreshold_data()
    {
        // clang-format off
        // Lines from the threshold on are measured exactly; a file without one stays below it.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("exactFrom");
        QTest::addColumn<qint64>("longest"); ///< -1: any length below exactFrom
        QTest::newRow("all short") << QByteArray("ab\r\ncd\r\nef\r\n") << qint64(3) << qint64(-1);
        QTest::newRow("one at the threshold") << QByteArray("ab\r\ncde\r\nf") << qint64(3) << qint64(3);
        QTest::newRow("long among short") << QByteArray("a\nbcdefgh\ni\r\nj") << qint64(3) << qint64(7);
        QTest::newRow("long last line") << QByteArray("ab\ncdefgh") << qint64(4) << qint64(6);
        QTest::newRow("lone CRs end lines") << QByteArray("abc\rdef\rgh") << qint64(4) << qint64(-1);
        QTest::newRow("two long lines") << QByteArray("abcde\nf\nghijklm\r\n") << qint64(2) << qint64(7);
        QTest::newRow("no line end") << QByteArray("abcdefghij") << qint64(4) << qint64(10);
        // clang-format on
    }

    void longestLineFromAThreshold()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, exactFrom);
        QFETCH(qint64, longest);
        for (int pieceSize = 1; pieceSize <= bytes.size(); ++pieceSize) {
            LongestLine line(exactFrom);
            for (int at = 0; at < bytes.size(); at += pieceSize)
                line.add(bytes.constData() + at, qMin<qint64>(pieceSize, bytes.size() - at));
            if (longest < 0)
                QVERIFY2(line.bytes() < exactFrom, qPrintable(QString::number(pieceSize)));
            else
                QCOMPARE(line.bytes(), longest);
        }
    }

    void splitsBetweenCharacters_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("utf8");
        QTest::addColumn<int>("pieceBytes");
        QTest::addColumn<QByteArray>("split");
        QTest::newRow("short lines stay") << QByteArray("ab\r\ncd\n") << 2 << QByteArray("ab\r\ncd\n");
        QTest::newRow("long line") << QByteArray("abcdefg") << 3 << QByteArray("abc\ndef\ng");
        QTest::newRow("at a line end no break") << QByteArray("abc\r\ndef") << 3 << QByteArray("abc\r\ndef");
        QTest::newRow("Chinese kept whole") << QByteArray("a你好b") << 2 << QByteArray("a你\n好\nb");
        QTest::newRow("four-byte character") << QByteArray("a\xf0\x9f\x98\x80" "bc") << 1
                                             << QByteArray("a\n\xf0\x9f\x98\x80\nb\nc");
        // clang-format on
    }

    void splitsBetweenCharacters()
    {
        QFETCH(QByteArray, utf8);
        QFETCH(int, pieceBytes);
        QFETCH(QByteArray, split);
        // Handed over in every piece size: a character or a line end may straddle two pieces.
        for (int pieceSize = 1; pieceSize <= utf8.size(); ++pieceSize) {
            LineSplitter splitter(pieceBytes);
            QByteArray out;
            for (int at = 0; at < utf8.size(); at += pieceSize)
                splitter.split(utf8.mid(at, pieceSize), out);
            QCOMPARE(out, split);
        }
    }

    void aFileWithALongLineIsASplitViewNeverSaved()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("one line.txt"));
        // "你好" in code page 936, then ASCII: one line past the limit, then a short one.
        QByteArray line;
        while (line.size() <= clsScintilla::LongLineLimit)
            line += "\xc4\xe3\xba\xc3 [@main] #SAY ";
        const QByteArray file = line + "\r\n#ACT\r\n";
        QVERIFY(TestFiles::writeAll(path, file));

        EditorHost editor;
        QCOMPARE(editor.sci.LoadFile(path), clsScintilla::LoadResult::Loaded);
        QVERIFY(editor.sci.IsSplitView());
        QCOMPARE(editor.sci.LongestLineBytes(), qint64(line.size()));
        QVERIFY(editor.sci.SendEditor(Sc::SCI_GETREADONLY) != 0);
        const long lines = editor.sci.SendEditor(Sc::SCI_GETLINECOUNT);
        QVERIFY(lines > line.size() / clsScintilla::LongLinePiece);
        for (long i = 0; i < lines; ++i)
            QVERIFY(editor.sci.SendEditor(Sc::SCI_LINELENGTH, i) <= clsScintilla::LongLinePiece + 3);
        // Nothing is lost: without the added breaks the text is the file's.
        QString text = editor.sci.GetText();
        QString expected = QString::fromUtf8(QByteArray(line).replace("\xc4\xe3\xba\xc3", "你好")) + "\r\n#ACT\r\n";
        QCOMPARE(text.count('\n') - 2, int(lines) - 3);
        QCOMPARE(text.remove(QRegularExpression("\n(?<!\r\n)")), expected.remove(QRegularExpression("\n(?<!\r\n)")));

        // Typing does nothing, and no save writes the view.
        editor.sci.SendEditor(Sc::SCI_REPLACESEL, 0, QStringLiteral("x"));
        QVERIFY(!editor.sci.GetText().contains('x'));
        QCOMPARE(editor.sci.SaveToFile(path), clsScintilla::SaveResult::WriteFailed);
        QVERIFY(!editor.sci.LastError().isEmpty());
        QCOMPARE(editor.sci.SaveToFile(dir.filePath(QStringLiteral("elsewhere.txt"))),
                 clsScintilla::SaveResult::WriteFailed);
        QCOMPARE(TestFiles::readAll(path), file);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("elsewhere.txt"))));

        // Asked for whole, the same file loads as it is and saves byte for byte.
        QCOMPARE(editor.sci.LoadFile(path, clsScintilla::LongLines::Keep), clsScintilla::LoadResult::Loaded);
        QVERIFY(!editor.sci.IsSplitView());
        QCOMPARE(editor.sci.SendEditor(Sc::SCI_GETREADONLY), 0L);
        QCOMPARE(editor.sci.SendEditor(Sc::SCI_GETLINECOUNT), 3L);
        QCOMPARE(editor.sci.SaveToFile(path), clsScintilla::SaveResult::Saved);
        QCOMPARE(TestFiles::readAll(path), file);

        // A file of ordinary lines loads editable after a split view.
        QVERIFY(TestFiles::writeAll(path, "[@main]\r\n#SAY\r\n"));
        QCOMPARE(editor.sci.LoadFile(path), clsScintilla::LoadResult::Loaded);
        QVERIFY(!editor.sci.IsSplitView());
        QCOMPARE(editor.sci.SendEditor(Sc::SCI_GETREADONLY), 0L);
    }
};

QTEST_MAIN(tst_LongLines)
#include "tst_longlines.moc"
