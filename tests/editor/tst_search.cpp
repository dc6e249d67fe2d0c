/** @file tst_search.cpp
 *  The editor wrapper's search, replace and go-to members: flags, ranges, wrap-around, the
 *  last-search state, the replace loops and their bounds, multi-byte text, lines and columns. */
#include "CharacterPositions.h"
#include "editor/clsScintilla.h"

#include <Qsci/qsciscintillabase.h>

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

using Sc = QsciScintillaBase;

namespace {

// The constructor sets code page 936 before creating and attaching the component. The helpers
// convert the tables' character indexes to and from the component's byte positions, since Chinese
// characters take two bytes in that code page.
struct Editor {
    QWidget host;
    clsScintilla sci;
    explicit Editor(const QString &text)
    {
        sci.CodePage = 936;
        sci.CreateScintilla(&host, false, nullptr);
        sci.Attach(&host);
        sci.SetText(text);
    }
    // Tables speak in characters.
    long pos(int index) { return CharacterPositions::bytePos(sci, index); }
    QPair<int, int> selection() { return CharacterPositions::selection(sci); }
    void select(int from, int to) { CharacterPositions::select(sci, from, to); }
};

// Search options of the tables, or-ed together.
constexpr int Reverse = 1, InRange = 2, Wrap = 4, Case = 8, WordStart = 16, Whole = 32, RegExp = 64;

// 甲0 a1 b2 c3 ' '4 乙5 a6 b7 c8 \n9 A10 B11 C12 ' '13 a14 b15 c16 d17
const QString Doc = QStringLiteral("甲abc 乙abc\nABC abcd");

} // namespace

class TestSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void findText_data()
    {
        // clang-format off
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("selFrom");
        QTest::addColumn<int>("selTo");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("expFrom");
        QTest::addColumn<int>("expTo");
        // Rows give the selection before the search and the selection expected after it; on a
        // failed search the expected selection equals the starting one, so nothing moves.
        QTest::newRow("forward from the start") << Doc << "abc" << 0 << 0 << 0 << true << 1 << 4;
        // The selection 1..4 is itself an occurrence, and the search starts after it, so 6..9 is
        // found.
        QTest::newRow("a selected occurrence is skipped") << Doc << "abc" << 0 << 1 << 4 << true << 6 << 9;
        QTest::newRow("backward finds the previous one") << Doc << "abc" << Reverse << 6 << 9 << true << 1 << 4;
        QTest::newRow("wrap after the last") << Doc << "abc" << Wrap << 14 << 17 << true << 1 << 4;
        QTest::newRow("no wrap after the last") << Doc << "abc" << 0 << 14 << 17 << false << 14 << 17;
        QTest::newRow("wrap backward from the start") << Doc << "abc" << (Reverse | Wrap) << 0 << 0 << true << 14 << 17;
        // The caret at 3 lies inside the occurrence 2..5. Searching forward finds nothing to the
        // end, then wraps to the start and finds that same occurrence.
        QTest::newRow("wrap finds one straddling the start") << QStringLiteral("xxabcxx") << "abc" << Wrap << 3 << 3
                                                             << true << 2 << 5;
        QTest::newRow("wrap finds nothing") << Doc << "xyz" << Wrap << 4 << 4 << false << 4 << 4;
        QTest::newRow("case ignored") << Doc << "ABC" << 0 << 0 << 0 << true << 1 << 4;
        QTest::newRow("case matched") << Doc << "ABC" << Case << 0 << 0 << true << 10 << 13;
        QTest::newRow("part of a word") << Doc << "abc" << 0 << 13 << 13 << true << 14 << 17;
        QTest::newRow("whole word refuses abcd") << Doc << "abc" << Whole << 13 << 13 << false << 13 << 13;
        QTest::newRow("word start refuses bc") << Doc << "bc" << WordStart << 0 << 0 << false << 0 << 0;
        QTest::newRow("inside a word without word start") << Doc << "bc" << 0 << 0 << 0 << true << 2 << 4;
        QTest::newRow("regular expression") << Doc << "a.c" << RegExp << 0 << 0 << true << 1 << 4;
        // A pattern the component rejects fails even with wrap on, and leaves the caret where it
        // was.
        QTest::newRow("pattern the component rejects") << Doc << "a[" << (RegExp | Wrap) << 2 << 2 << false << 2 << 2;
        QTest::newRow("pattern unclosed group") << Doc << "\\(ab" << (RegExp | Wrap) << 2 << 2 << false << 2 << 2;
        QTest::newRow("multi-byte text found whole") << Doc << "乙abc" << 0 << 0 << 0 << true << 5 << 9;
        // The range 5..18 covers 乙abc onward, so the first occurrence inside it is 6..9; in the
        // next row, 4..7 holds only part of an occurrence.
        QTest::newRow("within the selection") << Doc << "abc" << InRange << 5 << 18 << true << 6 << 9;
        QTest::newRow("nothing within the selection") << Doc << "abc" << InRange << 4 << 7 << false << 4 << 7;
        QTest::newRow("empty text") << Doc << "" << Wrap << 3 << 5 << false << 3 << 5;
        // clang-format on
    }

    void findText()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(int, options);
        QFETCH(int, selFrom);
        QFETCH(int, selTo);
        QFETCH(bool, found);
        QFETCH(int, expFrom);
        QFETCH(int, expTo);
        Editor e(text);
        e.select(selFrom, selTo);
        QCOMPARE(e.sci.FindText(find, options & Reverse, options & InRange, options & Wrap, options & Case,
                                options & WordStart, options & Whole, options & RegExp),
                 found);
        QCOMPARE(e.selection(), qMakePair(expFrom, expTo));
        // The caret ends at the end of an occurrence found.
        if (found)
            QCOMPARE(e.sci.GetCurPos(), e.pos(expTo));
    }

    // Before any search both repeats fail in place. "ABC" is then found with match case and no
    // wrap. The empty FindText keeps that search, so FindNext from 0 finds 10..13 again and then
    // stops there. The wrapping "abc" search goes forward from 14..17 to 1..4 and back to 14..17.
    // From there it goes back to 10..13, because case is no longer matched. The failed "xyz"
    // search replaces the remembered one, so the last FindNext fails instead of repeating "abc".
    void findNextAndPrevRepeatTheLastSearch()
    {
        Editor e(Doc);
        e.select(3, 3);
        QVERIFY(!e.sci.FindNext());
        QVERIFY(!e.sci.FindPrev());
        QCOMPARE(e.selection(), qMakePair(3, 3));

        QVERIFY(e.sci.FindText("ABC", false, false, false, true, false, false, false));
        QCOMPARE(e.selection(), qMakePair(10, 13));
        // An empty text leaves the remembered search alone; one that finds nothing replaces it.
        QVERIFY(!e.sci.FindText("", false, false, false, false, false, false, false));
        e.select(0, 0);
        QVERIFY(e.sci.FindNext());
        QCOMPARE(e.selection(), qMakePair(10, 13));
        QVERIFY(!e.sci.FindNext()); // match case and no wrap were remembered
        QCOMPARE(e.selection(), qMakePair(10, 13));

        QVERIFY(e.sci.FindText("abc", false, false, true, false, false, false, false));
        QCOMPARE(e.selection(), qMakePair(14, 17));
        QVERIFY(e.sci.FindNext());
        QCOMPARE(e.selection(), qMakePair(1, 4));
        QVERIFY(e.sci.FindPrev());
        QCOMPARE(e.selection(), qMakePair(14, 17));
        QVERIFY(e.sci.FindPrev());
        QCOMPARE(e.selection(), qMakePair(10, 13));

        QVERIFY(!e.sci.FindText("xyz", false, false, true, false, false, false, false));
        QVERIFY(!e.sci.FindNext());
        QCOMPARE(e.selection(), qMakePair(10, 13));
    }

    void replaceAll_data()
    {
        // clang-format off
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<int>("options");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("count");
        // The replacement contains the search text. Three replacements, not an endless loop, show
        // that searching resumes after each inserted text.
        QTest::newRow("a by aa") << "aaa" << "a" << "aa" << 0 << "aaaaaa" << 3;
        QTest::newRow("growing text to its very end") << "xa ya za" << "a" << "AAA" << Case << "xAAA yAAA zAAA" << 3;
        QTest::newRow("multi-byte both ways") << "甲乙甲乙" << "乙" << "丙丁" << 0 << "甲丙丁甲丙丁" << 2;
        QTest::newRow("shrinking to nothing") << "a甲a甲a" << "a" << "" << 0 << "甲甲" << 3;
        QTest::newRow("no occurrence") << "abc" << "x" << "y" << 0 << "abc" << 0;
        QTest::newRow("empty search") << "abc" << "" << "y" << 0 << "abc" << 0;
        QTest::newRow("case ignored") << "Abc abc" << "abc" << "x" << 0 << "x x" << 2;
        QTest::newRow("case matched") << "Abc abc" << "abc" << "x" << Case << "Abc x" << 1;
        QTest::newRow("whole word") << "abc abcd" << "abc" << "x" << Whole << "x abcd" << 1;
        // \1 and $1 come out literally in both places, so ReplaceAll does not expand group
        // references in the replacement.
        QTest::newRow("pattern, literal replacement") << "abc adc" << "a\\(.\\)c" << "\\1$1" << RegExp
                                                      << "\\1$1 \\1$1" << 2;
        // The component finds no empty match in the empty range at the very end.
        QTest::newRow("pattern matching empty text") << "ab" << "x*" << "-" << RegExp << "-a-b" << 2;
        QTest::newRow("empty match by empty text") << "ab" << "x*" << "" << RegExp << "ab" << 2;
        QTest::newRow("empty matches and real ones") << "axxb" << "x*" << "-" << RegExp << "-a--b" << 3;
        QTest::newRow("pattern the component rejects") << "a[b" << "a[" << "x" << RegExp << "a[b" << 0;
        QTest::newRow("search text is not a pattern") << "a.c abc" << "a.c" << "x" << 0 << "x abc" << 1;
        // clang-format on
    }

    void replaceAll()
    {
        QFETCH(QString, text);
        QFETCH(QString, search);
        QFETCH(QString, replacement);
        QFETCH(int, options);
        QFETCH(QString, expected);
        QFETCH(int, count);
        Editor e(text);
        // The modification event mask read before the call must be the same afterwards, so
        // ReplaceAll restores whatever mask it changes.
        const long mask = e.sci.SendEditor(Sc::SCI_GETMODEVENTMASK);
        QCOMPARE(e.sci.ReplaceAll(search, replacement, options & Case, false, options & Whole, options & RegExp), count);
        QCOMPARE(e.sci.Text(), expected);
        QCOMPARE(e.sci.SendEditor(Sc::SCI_GETMODEVENTMASK), mask);
    }

    // The selection 4..5 covers 乙. The first "abc" before it, 3 characters, becomes 4, so 乙 moves
    // to 5 and the selection ends at 6. A single Undo and a single Redo move the whole
    // replacement, and the OnModified and SavePointLeft signals still fire.
    void replaceAllIsOneUndoStepAndKeepsTheCaret()
    {
        Editor e(QStringLiteral("甲abc乙abc丙"));
        e.sci.SetSavePoint();
        e.sci.ClearUndoBuffer();
        e.select(4, 5); // 乙
        QSignalSpy modified(&e.sci, &clsScintilla::OnModified);
        QSignalSpy left(&e.sci, &clsScintilla::SavePointLeft);
        QCOMPARE(e.sci.ReplaceAll("abc", "查找替换", false, false, false, false), 2);
        QCOMPARE(e.sci.Text(), QStringLiteral("甲查找替换乙查找替换丙"));
        QCOMPARE(e.selection().second, 6); // still just after 乙
        QVERIFY(e.sci.Modified());
        QVERIFY(!modified.isEmpty());
        QVERIFY(!left.isEmpty());
        // The undo runs with the notices muted too, and still reports the change and the save point.
        const long mask = e.sci.SendEditor(Sc::SCI_GETMODEVENTMASK);
        modified.clear();
        QSignalSpy reached(&e.sci, &clsScintilla::SavePointReached);
        e.sci.Undo();
        QCOMPARE(e.sci.Text(), QStringLiteral("甲abc乙abc丙"));
        QVERIFY(!e.sci.Modified());
        QVERIFY(!modified.isEmpty());
        QVERIFY(!reached.isEmpty());
        QCOMPARE(e.sci.SendEditor(Sc::SCI_GETMODEVENTMASK), mask);
        e.sci.Redo();
        QCOMPARE(e.sci.Text(), QStringLiteral("甲查找替换乙查找替换丙"));
    }

    // The read-only flag must stop every deletion: the count is 0 and the text is unchanged.
    void replaceAllInAReadOnlyDocumentChangesNothing()
    {
        Editor e(QStringLiteral("abc abc"));
        e.sci.SetReadOnly(true);
        QCOMPARE(e.sci.ReplaceAll("abc", "", false, false, false, false), 0);
        QCOMPARE(e.sci.Text(), QStringLiteral("abc abc"));
    }

    void replaceText_data()
    {
        // clang-format off
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("all");
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("expected");
        // With "all" off, only one occurrence is replaced, counted from the caret. In the next row
        // the caret at 10 sits inside the last occurrence, so the search wraps to the first.
        QTest::newRow("one") << "abc abc abc" << "abc" << "x" << false << 0 << 0 << "x abc abc";
        QTest::newRow("one wraps") << "abc abc abc" << "abc" << "x" << false << 0 << 10 << "x abc abc";
        // Every occurrence is replaced, including those before the caret, and a replacement
        // containing the search text is not replaced again.
        QTest::newRow("all from the middle") << "abc abc abc" << "abc" << "甲" << true << 0 << 5 << "甲 甲 甲";
        QTest::newRow("all, replacement holds the text") << "aaa" << "a" << "aa" << true << 0 << 0 << "aaaaaa";
        QTest::newRow("all from the middle, replacement holds the text")
            << "ab ab ab" << "ab" << "abab" << true << 0 << 4 << "abab abab abab";
        QTest::newRow("all, deleting") << "a甲a甲a" << "a" << "" << true << 0 << 2 << "甲甲";
        // ReplaceText takes the search as plain text even with the pattern flag, so only the
        // literal "a.c" is replaced.
        QTest::newRow("pattern flag ignored") << "a.c abc" << "a.c" << "x" << true << RegExp << 0 << "x abc";
        QTest::newRow("none") << "abc" << "x" << "y" << true << 0 << 0 << "abc";
        // clang-format on
    }

    void replaceText()
    {
        QFETCH(QString, text);
        QFETCH(QString, search);
        QFETCH(QString, replacement);
        QFETCH(bool, all);
        QFETCH(int, options);
        QFETCH(int, caret);
        QFETCH(QString, expected);
        Editor e(text);
        e.select(caret, caret);
        // The false argument is word start, which no row of the table sets.
        e.sci.ReplaceText(search, replacement, all, options & Case, false, options & Whole, options & RegExp);
        QCOMPARE(e.sci.Text(), expected);
    }

    void gotoLineColumn_data()
    {
        // clang-format off
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("expected");
        // 第0 一1 行2 \n3 \t4 a5 b6 \n7 末8
        QTest::newRow("start of the document") << 0 << 0 << 0;
        QTest::newRow("column of a wide character") << 0 << 2 << 2;
        QTest::newRow("beyond the end of the line") << 0 << 99 << 3;
        QTest::newRow("start of a line") << 1 << 0 << 4;
        QTest::newRow("after a tab") << 1 << 8 << 5;
        QTest::newRow("inside a tab") << 1 << 3 << 4;
        QTest::newRow("last line") << 2 << 1 << 9;
        // Negative line and column both give the start of the document.
        QTest::newRow("before the first line") << -1 << -1 << 0;
        // clang-format on
    }

    void gotoLineColumn()
    {
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(int, expected);
        Editor e(QStringLiteral("第一行\n\tab\n末"));
        e.sci.SendEditor(Sc::SCI_SETTABWIDTH, 8);
        // The selection set beforehand must be replaced by a caret, showing that GotoLineColumn
        // collapses the selection.
        e.select(6, 7);
        e.sci.GotoLineColumn(line, column);
        QCOMPARE(e.selection(), qMakePair(expected, expected));
    }

    // Line numbers count from 0. A line past the end, 99 in a four-line document, stops on the
    // last line, 3.
    void gotoLine()
    {
        Editor e(QStringLiteral("一\n二\n三\n四"));
        e.sci.GotoLine(2);
        QCOMPARE(e.sci.GetCurLine(), 2L);
        QCOMPARE(e.sci.GetColumn(), 0L);
        e.sci.GotoLine(99);
        QCOMPARE(e.sci.GetCurLine(), 3L);
    }
};

QTEST_MAIN(TestSearch)
#include "tst_search.moc"
