/** @file tst_typingaids.cpp
 *  The typing aids, driven by key presses in a real editor with Chinese text in its lines: the
 *  indentation of a new line, bracket highlighting, call tips, the auto-completion list, and the
 *  line and character readers they stand on. "|" in a text marks the caret. */
#include "editor/ApiList.h"
#include "platform/Cp936Codec.h"
#include "EditorHost.h"
#include "TestFiles.h"
#include "editor/clsScintilla.h"

#include <Qsci/qsciscintillabase.h>

#include <QImage>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using Sc = QsciScintillaBase;

namespace {

/// A shown document window's editor with call tips, the new line's indentation and CRLF lines.
struct Editor : EditorHost {
    // Each test builds its own Editor. The lambda turns on call tips, the new line's indentation
    // and CRLF line ends on the editor.
    Editor()
        : EditorHost({QSize(500, 200), true, [](clsScintilla &sci) {
                          sci.ShowCallTips(true);
                          sci.AutoIndent(true);
                          sci.SendEditor(Sc::SCI_SETEOLMODE, Sc::SC_EOL_CRLF);
                      }})
    {}

    /// Sets the text; the caret goes where "|" stands.
    void setText(const QString &withCaret)
    {
        // Expects exactly one "|". The caret is a byte offset, so it is the UTF-8 size of the text
        // before the bar: for "    你|" that is 4 + 3 = 7.
        const int bar = int(withCaret.indexOf(u'|'));
        QString text = withCaret;
        text.remove(bar, 1);
        sci.Text(text);
        const long caret = long(text.left(bar).toUtf8().size());
        sci.SetSel(caret, caret);
    }

    /// The text with "|" at the caret.
    QString textWithCaret()
    {
        // GetCurPos is a byte offset, so the text is cut in UTF-8 bytes before being turned back
        // into characters.
        const QByteArray utf8 = sci.Text().toUtf8();
        const long caret = sci.GetCurPos();
        return QString::fromUtf8(utf8.left(caret)) + u'|' + QString::fromUtf8(utf8.mid(caret));
    }

    /// Types text into the component; "\n" is the Enter key.
    void type(const QString &keys)
    {
        // Enter is sent as the Return key, ASCII characters as ordinary key clicks, and anything
        // else as a key event that carries only the character's text.
        for (const QChar c : keys) {
            if (c == u'\n')
                QTest::keyClick(sci.SCI, Qt::Key_Return);
            else if (c.unicode() < 0x80)
                QTest::keyClicks(sci.SCI, QString(c));
            else // as a keyboard that types the character itself
                QTest::sendKeyEvent(QTest::Click, sci.SCI, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
};

/// Plain backgrounds everywhere but on highlighted brackets, so a pixel tells the state.
void showBracketStylesPlainly(Editor &e)
{
    // The caret line is hidden so its background cannot tint pixels. The component reads colours
    // as 0xBBGGRR, so matched brackets show red and unmatched ones blue, which marksShown relies
    // on.
    e.sci.SendEditor(Sc::SCI_SETCARETLINEVISIBLE, 0);
    e.sci.SendEditor(Sc::SCI_STYLESETBACK, Sc::STYLE_BRACELIGHT, 0x0000FF);
    e.sci.SendEditor(Sc::SCI_STYLESETBACK, Sc::STYLE_BRACEBAD, 0xFF0000);
}

/// Paints, which makes the component report UpdateUI, and waits for that report.
void waitForUpdateUI(Editor &e)
{
    // The spy is connected before the grab so that an UpdateUI sent during the paint is not
    // missed; QTRY_VERIFY then polls until it is seen.
    QSignalSpy ui(&e.sci, &clsScintilla::UpdateUI);
    e.sci.SCI->viewport()->grab();
    QTRY_VERIFY(ui.count() > 0);
}

/// One letter for each character from byte position from up to to, as the screen shows it:
/// m a matched bracket, b an unmatched one, . anything else.
QString marksShown(Editor &e, long from, long to)
{
    // One grab serves every character, so all letters describe the same painted state.
    const QImage image = e.sci.SCI->viewport()->grab().toImage();
    const int height = int(e.sci.SendEditor(Sc::SCI_TEXTHEIGHT, 0));
    QString seen;
    // Steps with SCI_POSITIONAFTER, so a three-byte Chinese character gives one letter, not three.
    for (long pos = from; pos < to; pos = e.sci.SendEditor(Sc::SCI_POSITIONAFTER, pos)) {
        const long next = e.sci.SendEditor(Sc::SCI_POSITIONAFTER, pos);
        // Screen coordinates of the character's top-left and of the next character's left edge
        // bound the box that is scanned.
        const int top = int(e.sci.SendEditor(Sc::SCI_POINTYFROMPOSITION, 0, pos));
        const int left = int(e.sci.SendEditor(Sc::SCI_POINTXFROMPOSITION, 0, pos));
        const int right = int(e.sci.SendEditor(Sc::SCI_POINTXFROMPOSITION, 0, next));
        QChar mark = u'.';
        // A pixel in from each side, so the neighbours' edges do not count.
        for (int y = top; y < top + height; ++y)
            for (int x = left + 1; x < right - 1; ++x) {
                const QColor c = image.pixelColor(x, y);
                // Whichever red or blue pixel comes last in the scan decides the letter; a box
                // with neither stays ".".
                if (c == Qt::red)
                    mark = u'm';
                else if (c == Qt::blue)
                    mark = u'b';
            }
        seen += mark;
    }
    return seen;
}

} // namespace

class TestTypingAids : public QObject
{
    Q_OBJECT

private slots:
    // Qt's test mode points standard paths at test locations, so nothing is read from or written
    // to the user's own settings.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The Enter key takes its indentation from the nearest non-empty line above. Empty lines are
    // passed over, an unindented line gives none, and the text after the caret keeps its place.
    // The eolMode column replaces the CRLF set by the constructor for the LF and CR rows.
    void enterGivesTheNewLineTheIndentationAbove_data()
    {
        // clang-format off
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("eolMode");
        const int crlf = Sc::SC_EOL_CRLF;
        QTest::newRow("last line of the document")
            << "    [@main]|" << "\n" << "    [@main]\r\n    |" << crlf;
        QTest::newRow("inside the document the line below keeps its indentation")
            << "  #IF|\r\n      #ACT" << "\n" << "  #IF\r\n  |\r\n      #ACT" << crlf;
        QTest::newRow("Chinese text and a tab")
            << "\t#SAY 你好|" << "\n" << "\t#SAY 你好\r\n\t|" << crlf;
        QTest::newRow("twice") << "    你|" << "\n\n" << "    你\r\n    \r\n    |" << crlf;
        QTest::newRow("below an unindented line nothing changes")
            << "#SAY 你好|" << "\n" << "#SAY 你好\r\n|" << crlf;
        QTest::newRow("empty lines between are skipped")
            << "    #ACT\r\n\r\n|" << "\n" << "    #ACT\r\n\r\n\r\n    |" << crlf;
        QTest::newRow("an unindented line ends the search")
            << "    #ACT\r\n你好\r\n|" << "\n" << "    #ACT\r\n你好\r\n\r\n|" << crlf;
        QTest::newRow("first line of an empty document") << "|" << "\n" << "\r\n|" << crlf;
        QTest::newRow("Enter inside a line leaves the rest where it is")
            << "    甲乙|丙丁" << "\n" << "    甲乙\r\n|丙丁" << crlf;
        QTest::newRow("typing on a line that holds text changes no indentation")
            << "        上一行\r\n 汉|" << "字" << "        上一行\r\n 汉字|" << crlf;
        QTest::newRow("LF document") << "  你好|" << "\n" << "  你好\n  |" << int(Sc::SC_EOL_LF);
        QTest::newRow("CR document") << "  你好|" << "\n" << "  你好\r  |" << int(Sc::SC_EOL_CR);
        // clang-format on
    }

    void enterGivesTheNewLineTheIndentationAbove()
    {
        QFETCH(QString, before);
        QFETCH(QString, keys);
        QFETCH(QString, after);
        QFETCH(int, eolMode);
        Editor e;
        // Set before the text, so the new line uses this mode's line end.
        e.sci.SendEditor(Sc::SCI_SETEOLMODE, eolMode);
        e.setText(before);
        e.type(keys);
        QCOMPARE(e.textWithCaret(), after);
        // No selection may be left behind: the caret is a single point after the indentation.
        QCOMPARE(e.sci.GetSelStart(), e.sci.GetSelEnd());
    }

    // The CharAdded handler must already see the indentation in place, so anything that reacts to
    // the typed Enter reads the indented line.
    void theEventSeesTheIndentedLine()
    {
        Editor e;
        e.setText("    你|");
        QString seen;
        connect(&e.sci, &clsScintilla::CharAdded, this, [&e, &seen] { seen = e.textWithCaret(); });
        e.type("\n");
        QCOMPARE(seen, QStringLiteral("    你\r\n    |"));
    }

    void withoutAutoIndentANewLineStaysEmpty()
    {
        Editor e;
        // Turned off after construction, so the indentation set up by the constructor must be
        // undone at run time.
        e.sci.AutoIndent(false);
        e.setText("    你好|");
        e.type("\n");
        QCOMPARE(e.textWithCaret(), QStringLiteral("    你好\r\n|"));
    }

    // For example, "(汉字)|" has four characters: the caret follows ")", which matches "(", so the
    // marks are "m..m".
    void theBracketAtOrBeforeTheCaretIsHighlighted_data()
    {
        // clang-format off
        QTest::addColumn<QString>("text");
        // One letter per character: m matched bracket, b unmatched bracket, . plain.
        QTest::addColumn<QString>("marks");
        QTest::newRow("caret after a closing bracket") << "(汉字)|" << "m..m";
        QTest::newRow("caret before an unmatched bracket") << "|(汉字" << "b..";
        QTest::newRow("caret away from brackets removes the highlight") << "(汉)字|字" << ".....";
        QTest::newRow("angle brackets") << "<汉>|" << "m.m";
        QTest::newRow("square brackets around Chinese") << "甲[乙丙]|" << ".m..m";
        QTest::newRow("the bracket at the caret wins") << "(a)|(b)" << "...m.m";
        QTest::newRow("an unmatched closing bracket before the caret") << "汉)|" << ".b";
        // clang-format on
    }

    // The second position must clear or move the highlight the first one made. The row "(汉)字|字"
    // expects "....." because nothing may remain at position 0.
    void theBracketAtOrBeforeTheCaretIsHighlighted()
    {
        QFETCH(QString, text);
        QFETCH(QString, marks);
        Editor e;
        showBracketStylesPlainly(e);
        // First the caret at the start (which highlights a bracket there), then where the row says.
        e.setText(QString(text).remove(u'|').prepend(u'|'));
        waitForUpdateUI(e);
        e.setText(text);
        waitForUpdateUI(e);
        QCOMPARE(marksShown(e, 0, e.sci.GetLen()), marks);
    }

    void aMatchBeyondReachLeavesTheBracketUnmarked_data()
    {
        // clang-format off
        // "~" stands for bracket-free lines a little longer than the search's reach.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("mark"); // of the bracket beside the caret
        QTest::newRow("match beyond reach") << "|(~)" << ".";
        QTest::newRow("no match at all, beyond reach") << "|(~" << ".";
        QTest::newRow("closing bracket, match beyond reach") << "(~)|" << ".";
        QTest::newRow("match within reach, the end beyond it") << "|(字)~" << "m";
        QTest::newRow("no match before the end, within reach") << "~(|字" << "b";
        // clang-format on
    }

    // Each filler line is 30 bytes, so the filler has BraceSearchLimit / 30 + 10 lines and runs at
    // least 270 bytes past the limit.
    void aMatchBeyondReachLeavesTheBracketUnmarked()
    {
        QFETCH(QString, text);
        QFETCH(QString, mark);
        const QString line = QStringLiteral("    #SAY 你好, <$USERNAME>\r\n");
        const QString filler = line.repeated(int(clsScintilla::BraceSearchLimit / line.toUtf8().size()) + 10);
        Editor e;
        showBracketStylesPlainly(e);
        e.setText(text.replace(u'~', filler));
        waitForUpdateUI(e);
        const long caret = e.sci.GetCurPos();
        // The bracket at the caret is checked if there is one, otherwise the character before it.
        // For "(~)|" that is the ")" at caret - 1.
        const long bracket = e.sci.GetCharAt(caret) == "(" || e.sci.GetCharAt(caret) == ")" ? caret : caret - 1;
        QCOMPARE(marksShown(e, bracket, bracket + 1), mark);
    }

    // The length counts bytes back from the caret on its own line. A space, a bracket, a line
    // start or Chinese text ends the word, and a digit just before the caret gives 0.
    void typedWordLength_data()
    {
        // clang-format off
        QTest::addColumn<QString>("text");
        QTest::addColumn<long>("length");
        QTest::newRow("start of the line") << "abc|" << 3L;
        QTest::newRow("after a bracket") << "(abc|" << 3L;
        QTest::newRow("after a space") << " abc|" << 3L;
        QTest::newRow("right after a space") << "abc |" << 0L;
        QTest::newRow("after Chinese text") << "汉字abc|" << 3L;
        QTest::newRow("a digit is no identifier character") << "ab1|" << 0L;
        QTest::newRow("only the caret's line counts") << "ab\r\ncd|" << 2L;
        QTest::newRow("start of a line after a word") << "ab\r\n|" << 0L;
        // clang-format on
    }

    void typedWordLength()
    {
        QFETCH(QString, text);
        QFETCH(long, length);
        Editor e;
        e.setText(text);
        QCOMPARE(e.sci.GetTypedWordLength(), length);
    }

    void theAutoCompletionListReplacesTheTypedStart_data()
    {
        // clang-format off
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("completed");
        QTest::newRow("same case") << false << "#ACT 给 GI" << "#ACT 给 GIVE|";
        QTest::newRow("ignoring case") << true << "#ACT 给 gi" << "#ACT 给 GIVE|";
        // clang-format on
    }

    // The setting must reach the component itself, as SCI_AUTOCGETIGNORECASE shows.
    void theAutoCompletionListReplacesTheTypedStart()
    {
        QFETCH(bool, ignoreCase);
        QFETCH(QString, typed);
        QFETCH(QString, completed);
        Editor e;
        e.sci.IgnoreAutoCCase(ignoreCase);
        QCOMPARE(e.sci.SendEditor(Sc::SCI_AUTOCGETIGNORECASE) != 0, ignoreCase);
        e.setText("|");
        e.type(typed);
        // The list is space-separated. Enter takes its first entry, GIVE, which replaces the typed
        // "GI" or "gi" with the list's own spelling.
        e.sci.ShowAutoComplete("GIVE TAKE");
        QVERIFY(e.sci.SendEditor(Sc::SCI_AUTOCACTIVE));
        QTest::keyClick(e.sci.SCI, Qt::Key_Return);
        QCOMPARE(e.textWithCaret(), completed);
    }

    void linesAndCharactersComeBackAsTheyRead()
    {
        Editor e;
        // The bytes are 汉 at 0 to 2, "a" at 3, CR and LF at 4 and 5, a four-byte character at 6 to
        // 9 and a three-byte sequence at 10 to 12, 13 bytes in all.
        e.sci.Text(QString::fromUtf8("汉a\r\n😀\xef\x9e\x80"));
        QCOMPARE(e.sci.GetLine(0), QString::fromUtf8("汉a\r\n"));
        QCOMPARE(e.sci.GetLine(1), QString::fromUtf8("😀\xef\x9e\x80"));
        QCOMPARE(clsScintilla::Byte2Str("\xe6\xb1\x89"), QStringLiteral("汉"));
        const QList<QPair<long, QString>> chars = {
            {0, QStringLiteral("汉")},
            {1, QStringLiteral("汉")},
            {2, QStringLiteral("汉")},
            {3, QStringLiteral("a")},
            {4, QStringLiteral("\r")},
            {5, QStringLiteral("\n")},
            {6, QString::fromUtf8("😀")},
            {8, QString::fromUtf8("😀")},
            {10, QString::fromUtf8("\xef\x9e\x80")},
            {13, QString()},
            {-1, QString()},
        };
        // Any byte inside a character gives back the whole character. The end position 13 and the
        // negative position -1 give an empty string.
        for (const auto &[pos, expected] : chars)
            QCOMPARE(e.sci.GetCharAt(pos), expected);
    }

    // Entries are counted without empty lines, so MAP is entry 2. Names match in any case. The
    // rows also fix when a longer name ends the search, when a later single-parameter match
    // replaces an earlier one, and when a multi-parameter match ends it.
    void apiEntryForAName_data()
    {
        // clang-format off
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("entry");
        const QString list = QStringLiteral("GIVE(物品, 数量)\r\nTAKE(物品, 数量)\r\n\r\nMAP(地图)\r\n");
        QTest::newRow("first entry") << list << "GIVE" << 0;
        QTest::newRow("any case") << list << "take" << 1;
        QTest::newRow("after an empty line") << list << "MAP" << 2;
        QTest::newRow("no entry") << list << "MOVE" << -1;
        QTest::newRow("inside a longer name ends the search")
            << "GIVEITEM(a, b)\nGIVE(a, b)" << "GIVE" << -1;
        QTest::newRow("after a longer name's start ends the search")
            << "MYGIVE(a, b)\nGIVE(a, b)" << "GIVE" << -1;
        QTest::newRow("a later single-parameter match replaces an earlier one")
            << "CHECK(a)\nCHECK(b)\nOTHER(a, b)" << "CHECK" << 1;
        QTest::newRow("a match with several parameters ends the search")
            << "CHECK(a, b)\nCHECK(a, b, c)" << "CHECK" << 0;
        QTest::newRow("a name among the parameters counts") << "TAKE(GIVE, b)" << "GIVE" << 0;
        // clang-format on
    }

    void apiEntryForAName()
    {
        QFETCH(QString, list);
        QFETCH(QString, word);
        QFETCH(int, entry);
        ApiList api;
        api.setText(list);
        QCOMPARE(api.findEntry(word), entry);
    }

    void theTipHighlightsTheParameterBeingTyped_data()
    {
        // clang-format off
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("commas");
        QTest::addColumn<QString>("highlighted");
        QTest::newRow("first parameter") << "GIVE(物品, 数量)" << 0 << "物品";
        QTest::newRow("second parameter") << "GIVE(物品, 数量)" << 1 << " 数量";
        QTest::newRow("more commas than parameters") << "GIVE(物品, 数量)" << 5 << " 数量";
        QTest::newRow("third of three") << "函数(甲,乙乙,丙) 说明" << 2 << "丙";
        QTest::newRow("text before the name") << "void GIVE(a, b)" << 0 << "a";
        QTest::newRow("no parameters") << "RESET()" << 0 << "";
        QTest::newRow("no brackets") << "RESET" << 0 << "";
        // clang-format on
    }

    // The span is a pair of byte offsets into the tip's UTF-8. For "GIVE(物品, 数量)", parameter 0
    // runs from 5 to 11. From the second parameter on, the span includes the space after the
    // comma. Extra commas stay on the last parameter, and an entry without parameters or brackets
    // gives an empty span.
    void theTipHighlightsTheParameterBeingTyped()
    {
        QFETCH(QString, entry);
        QFETCH(int, commas);
        QFETCH(QString, highlighted);
        ApiList api;
        api.setText(entry);
        QCOMPARE(api.tip(0), entry);
        const QPair<int, int> span = api.parameterSpan(0, commas);
        QCOMPARE(QString::fromUtf8(api.tip(0).toUtf8().mid(span.first, span.second - span.first)), highlighted);
    }

    // A tip must open after a listed name and "(", stay open through a comma, and close at ")". It
    // must not open after a digit, after Chinese text, after a name that has no entry, or at a
    // second "(".
    void callTipsOpenAndCloseWhileTyping_data()
    {
        // clang-format off
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("active");
        QTest::newRow("name and bracket") << "#ACT 给 GIVE(" << true;
        QTest::newRow("a parameter and a comma") << "GIVE(金币," << true;
        QTest::newRow("closing bracket") << "GIVE(金币, 1)" << false;
        QTest::newRow("another opening bracket") << "give(金(" << false;
        QTest::newRow("a digit before the bracket") << "GIVE2(" << false;
        QTest::newRow("a bracket after Chinese text") << "给(" << false;
        QTest::newRow("a name with no entry") << "MOVE(" << false;
        QTest::newRow("on the next line") << "GIVE(a)\nMAP(" << true;
        // clang-format on
    }

    void callTipsOpenAndCloseWhileTyping()
    {
        QFETCH(QString, keys);
        QFETCH(bool, active);
        QTemporaryDir dir;
        const QString list = dir.filePath("api.txt");
        // The list is written in CP936, so LoadAPIFile must decode that encoding to find "GIVE"
        // and "MAP".
        QVERIFY(TestFiles::writeAll(list, Cp936::encode(QStringLiteral("GIVE(物品, 数量)\r\nMAP(地图)\r\n"))));
        Editor e;
        QCOMPARE(e.sci.LoadAPIFile(list), clsScintilla::LoadResult::Loaded);
        e.setText("|");
        e.type(keys);
        QCOMPARE(e.sci.CallTipActive() != 0, active);
    }

    // Three stages share one editor. A missing file reports NoFile with an error text, turning
    // tips off keeps them shut even with a loaded list, and a directory path reports ReadFailed.
    void withoutAListOrWithTipsOffNoTipOpens()
    {
        QTemporaryDir dir;
        Editor e;
        QCOMPARE(e.sci.LoadAPIFile(dir.filePath("missing.txt")), clsScintilla::LoadResult::NoFile);
        QVERIFY(!e.sci.LastError().isEmpty());
        e.setText("|");
        e.type("GIVE(");
        QVERIFY(!e.sci.CallTipActive());

        const QString list = dir.filePath("api.txt");
        QVERIFY(TestFiles::writeAll(list, "GIVE(a, b)\r\n"));
        QCOMPARE(e.sci.LoadAPIFile(list), clsScintilla::LoadResult::Loaded);
        e.sci.ShowCallTips(false);
        e.type("\nGIVE(");
        QVERIFY(!e.sci.CallTipActive());

        // A failed load empties the list that was there.
        e.sci.ShowCallTips(true);
        // The list loaded above must be gone after this failed load, or GIVE would open a tip
        // again.
        QCOMPARE(e.sci.LoadAPIFile(dir.path()), clsScintilla::LoadResult::ReadFailed);
        e.type("\nGIVE(");
        QVERIFY(!e.sci.CallTipActive());
    }
};

QTEST_MAIN(TestTypingAids)
#include "tst_typingaids.moc"
