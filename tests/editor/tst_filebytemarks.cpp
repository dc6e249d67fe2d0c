/** @file tst_filebytemarks.cpp
 *  A private-range character is written back as a byte of the file only where it came from the
 *  file: through edits, undo and redo and the program's own copies; typed or pasted from elsewhere
 *  it is a character code page 936 cannot hold. */
#include "EditorHost.h"
#include "TestFiles.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTemporaryDir>
#include <QTest>

#include <Qsci/qsciscintillabase.h>

using Sc = QsciScintillaBase;

namespace {

/// Lead bytes without their pair do not decode: each 0x81 here.
const QByteArray FileBytes =
    "A\x81"
    "0\x81"
    "1\x81 C\r\n";

QString escape(unsigned char byte) { return QString(QChar(char16_t(0xF700 + byte))); }

} // namespace

class TestFileByteMarks : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString load(EditorHost &e)
    {
        const QString path = m_dir.filePath(QStringLiteral("npc.txt"));
        TestFiles::writeAll(path, FileBytes);
        e.sci.LoadFile(path);
        return path;
    }

    /// Saves without the question; answers the bytes written, or "<refused>".
    QByteArray saved(EditorHost &e)
    {
        const QString path = m_dir.filePath(QStringLiteral("out.txt"));
        if (e.sci.SaveToFile(path) != clsScintilla::SaveResult::Saved)
            return "<refused>";
        return TestFiles::readAll(path);
    }

private slots:
    void bytesOfTheFileComeBackAsTheyWere()
    {
        EditorHost e;
        load(e);
        QCOMPARE(e.sci.GetText(), "A" + escape(0x81) + "0" + escape(0x81) + "1" + escape(0x81) + " C\r\n");
        QCOMPARE(e.sci.FileBytePositions().size(), 3);
        QVERIFY(!e.sci.HasUnencodableText());
        QCOMPARE(saved(e), FileBytes);
    }

    void pastedPrivateRangeCharactersAreAskedAbout()
    {
        EditorHost e;
        load(e);
        QApplication::clipboard()->setText(QStringLiteral("A\uF7C4\uF7E3B"));
        e.sci.SendEditor(Sc::SCI_DOCUMENTEND);
        e.sci.Paste();
        QVERIFY(e.sci.HasUnencodableText());
        QCOMPARE(saved(e), QByteArray("<refused>"));
        const QString path = m_dir.filePath(QStringLiteral("replaced.txt"));
        QCOMPARE(e.sci.SaveToFile(path, clsScintilla::Unencodable::Replace), clsScintilla::SaveResult::Saved);
        QCOMPARE(TestFiles::readAll(path), FileBytes + "A??B");
    }

    void aCharacterTypedBetweenMarkedOnesIsNotMarked()
    {
        EditorHost e;
        load(e);
        // The two first escapes side by side make one run of marks, and a key typed inside it.
        e.sci.SendEditor(Sc::SCI_SETSEL, 4, 5);
        QTest::keyClick(e.sci.SCI, Qt::Key_Delete);
        e.sci.SendEditor(Sc::SCI_GOTOPOS, 4);
        QInputMethodEvent typed; // as an input method types it
        typed.setCommitString(escape(0xC4));
        QApplication::sendEvent(e.sci.SCI, &typed);
        QCOMPARE(e.sci.GetText().left(4), "A" + escape(0x81) + escape(0xC4) + escape(0x81));
        QCOMPARE(e.sci.FileBytePositions(), QVector<qint64>({1, 7, 11}));
        QVERIFY(e.sci.HasUnencodableText());
    }

    void undoAndRedoBringTheMarksBack_data()
    {
        // clang-format off
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("one marked character") << 1 << 4;
        QTest::newRow("marked and plain text") << 0 << 9;
        QTest::newRow("the whole text") << 0 << 16;
        // clang-format on
    }

    void undoAndRedoBringTheMarksBack()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        EditorHost e;
        load(e);
        e.sci.SendEditor(Sc::SCI_SETSEL, from, to);
        QTest::keyClick(e.sci.SCI, Qt::Key_Delete);
        e.sci.Undo();
        QCOMPARE(saved(e), FileBytes);
        e.sci.Redo();
        e.sci.Undo();
        QCOMPARE(saved(e), FileBytes);
        // Typing over it and undoing that brings them back too.
        e.sci.SendEditor(Sc::SCI_SETSEL, from, to);
        QTest::keyClicks(e.sci.SCI, "x");
        e.sci.Undo();
        QCOMPARE(saved(e), FileBytes);
    }

    void aCopyInsideTheProgramCarriesTheMarks()
    {
        EditorHost e;
        load(e);
        e.sci.SendEditor(Sc::SCI_SETSEL, 0, 9); // A, 0x81, 0, 0x81, 1
        e.sci.Copy();
        EditorHost other;
        other.sci.Paste();
        QCOMPARE(saved(other),
                 QByteArray("A\x81"
                            "0\x81"
                            "1"));
        // Cut and pasted at the end, then both undone.
        e.sci.SendEditor(Sc::SCI_SETSEL, 0, 9);
        e.sci.Cut();
        e.sci.SendEditor(Sc::SCI_DOCUMENTEND);
        e.sci.Paste();
        QCOMPARE(saved(e),
                 QByteArray("\x81 C\r\nA\x81"
                            "0\x81"
                            "1"));
        e.sci.Undo();
        e.sci.Undo();
        QCOMPARE(saved(e), FileBytes);
    }
};

QTEST_MAIN(TestFileByteMarks)
#include "tst_filebytemarks.moc"
