/** @file tst_navigatewidgets.cpp
 *  The outline pane, label jumps, command help, the find-in-files dialog and results pane and the
 *  recent files, driven through real widgets and a real editing component. */
#include "navigate/CommandHelp.h"
#include "script/CommandTable.h"
#include "platform/Cp936Codec.h"
#include "navigate/FindInFilesDialog.h"
#include "platform/FileName.h"
#include "navigate/FindResultsPane.h"
#include "navigate/LabelJumper.h"
#include "navigate/LabelOutline.h"
#include "navigate/LabelOutlinePane.h"
#include "navigate/ProblemsPane.h"
#include "navigate/RecentFiles.h"
#include "navigate/ScriptCompletion.h"
#include "navigate/ScriptDocument.h"
#include "script/ScriptReader.h"
#include "TestFiles.h"
#include "prompt/UserPrompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <Qsci/qsciscintillabase.h>

using Sc = QsciScintillaBase;

namespace {

// Lines from zero: @_Startup on 0 jumps to @main on 4. The #SAY line offers three choices, and
// @lost has no label. An indented Chinese label followed by a ";" comment sits on 8, and @exit is
// on 12.
const char *const Script =
    "[@_Startup]\r\n#ACT\r\nGOTO [@main]\r\n\r\n[@main]\r\n#SAY\r\n"
    "你好 <领取奖励/@领取奖励> <离开/@exit> <迷路/@lost>\r\n\r\n"
    "  [@领取奖励] ;奖励\r\n#ACT\r\nGIVE 金创药 1\r\n\r\n[@exit]\r\n";

// SCI_SETTEXT reads up to a NUL, so the bytes must be UTF-8 to match the code page each test sets,
// and they must not hold a NUL.
void setText(Sc *sci, const QByteArray &utf8) { sci->SendScintilla(Sc::SCI_SETTEXT, utf8.constData()); }

// In UTF-8 mode the editor holds the same bytes as utf8Text, so a byte offset there is an editor
// position and the editor itself goes unused. A needle that is missing gives offset - 1. With
// "[@main]" and offset 3, the position falls inside the name, past "[@m".
long positionOf(Sc *sci, const QByteArray &utf8Text, const QByteArray &needle, int offset = 0)
{
    Q_UNUSED(sci)
    return long(utf8Text.indexOf(needle) + offset);
}

// Scintilla counts lines from zero, so the line numbers compared against this are zero-based.
long caretLine(Sc *sci)
{
    return sci->SendScintilla(Sc::SCI_LINEFROMPOSITION,
                              static_cast<unsigned long>(sci->SendScintilla(Sc::SCI_GETCURRENTPOS)));
}

/// Answers every message box with OK and records it.
class RecordingPrompt : public UserPrompt
{
public:
    // Installed for the whole program in initTestCase, so every message box a widget raises is
    // recorded and answered at once instead of waiting for a click.
    QMessageBox::StandardButton message(const QString &text, const QString &, QMessageBox::StandardButtons,
                                        QMessageBox::Icon) override
    {
        messages << text;
        return QMessageBox::Ok;
    }
    // File dialogs answer with no name, as a cancel would.
    QString openFileName(const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QStringList messages;
};

} // namespace

// Each test builds its own editor and widgets. The only state shared between tests is the
// temporary home folder and the recording prompt.
class tst_NavigateWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void outlineListsAndFollowsEdits();
    void outlineClickAndFilter();
    void outlineSectionsAndKeys();
    void jumpsAndBack();
    void jumpInALargeDocumentReadsItFirst();
    void commandHelpTips();
    void commandHelpFromTheTable();
    void argumentTipWhileTyping();
    void completionOpensWhereTheReadingSeesAReference_data();
    void completionOpensWhereTheReadingSeesAReference();
    void findDialogKeyboard();
    void resultsPaneOpensHits();
    void folderCheckShowsNamesInGbkBytes();
    void aLongSummaryDoesNotWidenTheWindow();
    void recentFiles();

private:
    // HOME and the configuration folder are pointed here, so anything written under them goes to a
    // folder removed with the test object.
    QTemporaryDir m_home;
    RecordingPrompt m_prompt;
};

void tst_NavigateWidgets::initTestCase()
{
    QVERIFY(m_home.isValid());
    // The environment and test mode are set before any widget asks for a standard path, so no
    // later lookup sees the real home.
    qputenv("HOME", m_home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (m_home.path() + "/config").toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    // Every dialog message from here on goes to m_prompt, which findDialogKeyboard inspects.
    UserPrompt::install(&m_prompt);
}

void tst_NavigateWidgets::outlineListsAndFollowsEdits()
{
    Sc sci;
    sci.SendScintilla(Sc::SCI_SETCODEPAGE, Sc::SC_CP_UTF8);
    setText(&sci, Script);
    sci.show();
    LabelOutline outline;
    QSignalSpy changed(&outline, &LabelOutline::labelsChanged);
    outline.setEditor(&sci);
    // The outline reads the editor between events, so the test waits for it to become current
    // rather than checking at once.
    QTRY_VERIFY(outline.isCurrent());
    // Sections come in document order with zero-based lines, matching the layout of Script.
    const QVector<ScriptSection> expected = {{"@_Startup", 0}, {"@main", 4}, {"@领取奖励", 8, 2}, {"@exit", 12}};
    QCOMPARE(outline.sections(), expected);

    // Typing a new label line: the list follows after the pause.
    sci.SendScintilla(Sc::SCI_GOTOPOS, 0UL);
    sci.setFocus();
    // "\r" arrives as Enter. The new label line pushes every later label down by one, which moves
    // @exit from 12 to 13.
    QTest::keyClicks(&sci, "[@new]\r");
    QTRY_VERIFY_WITH_TIMEOUT(outline.isCurrent() && outline.sections().size() == 5, 5000);
    QCOMPARE(outline.sections().first(), (ScriptSection{"@new", 0}));
    QCOMPARE(outline.sections().last(), (ScriptSection{"@exit", 13}));

    // A document larger than one slice is read in several.
    QByteArray big;
    for (int i = 0; i < 60000; ++i)
        big += "[@label" + QByteArray::number(i) + "]\r\n#SAY\r\n你好，勇士\r\n";
    // The document must span at least three slices, so that reading it takes more than one pass
    // between events.
    QVERIFY(big.size() > 2 * LabelOutline::SliceBytes);
    setText(&sci, big);
    QTRY_VERIFY_WITH_TIMEOUT(outline.isCurrent() && outline.sections().size() == 60000, 10000);
    QCOMPARE(outline.sections().last(), (ScriptSection{"@label59999", 3 * 59999}));

    // Not wanted: edits leave it stale until wanted again.
    outline.setWanted(false);
    setText(&sci, "[@only]\n");
    // Waiting longer than the pause gives a read time to run if one were scheduled. The outline
    // stays stale because it is not wanted.
    QTest::qWait(LabelOutline::PauseMs + 200);
    QVERIFY(!outline.isCurrent());
    outline.setWanted(true);
    QTRY_VERIFY(outline.isCurrent());
    QCOMPARE(outline.sections(), (QVector<ScriptSection>{{"@only", 0}}));

    // A command that asks for a current reading gets one while the outline is not wanted, and the
    // outline stays as unwanted as it was: later edits leave it stale.
    outline.setWanted(false);
    setText(&sci, "[@asked]\n");
    // The outline notices a change only when the component reports it, so becoming stale also
    // needs a wait.
    QTRY_VERIFY(!outline.isCurrent()); // the change is seen when the component next updates
    // A reading is forced even though the outline is unwanted.
    outline.readInSlices();
    QTRY_VERIFY(outline.isCurrent());
    QCOMPARE(outline.sections(), (QVector<ScriptSection>{{"@asked", 0}}));
    setText(&sci, "[@later]\n");
    // The forced read did not turn wanting back on: the next edit again leaves the outline stale.
    QTest::qWait(LabelOutline::PauseMs + 200);
    QVERIFY(!outline.isCurrent());
}

void tst_NavigateWidgets::outlineClickAndFilter()
{
    Sc sci;
    sci.SendScintilla(Sc::SCI_SETCODEPAGE, Sc::SC_CP_UTF8);
    QByteArray text;
    for (int i = 0; i < 300; ++i)
        text += (i == 250 ? QByteArray("[@领取奖励]") : QByteArray("; line ") + QByteArray::number(i)) + "\r\n";
    setText(&sci, text);
    // The view is much shorter than 300 lines, so the jump has to scroll.
    sci.resize(400, 300);
    sci.show();
    ScriptDocument document(&sci);
    LabelOutlinePane pane;
    pane.show();
    pane.setReading(document.reading());
    // The pane shows the reading the document's jumps and completion use: one per document.
    QCOMPARE(pane.outline(), document.reading());
    QTRY_COMPARE(pane.list()->model()->rowCount(), 1);
    QCOMPARE(pane.list()->model()->index(0, 0).data().toString(), QStringLiteral("[@领取奖励]"));
    QCOMPARE(pane.list()->model()->index(0, 1).data().toString(), QStringLiteral("251"));

    QSignalSpy chosen(&pane, &LabelOutlinePane::labelChosen);
    const QRect cell = pane.list()->visualRect(pane.list()->model()->index(0, 0));
    QTest::mouseClick(pane.list()->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(caretLine(&sci), 250L);
    QCOMPARE(sci.SendScintilla(Sc::SCI_GETCURRENTPOS), sci.SendScintilla(Sc::SCI_POSITIONFROMLINE, 250UL));
    // The line sits in the upper third of the view.
    const long first = sci.SendScintilla(Sc::SCI_GETFIRSTVISIBLELINE);
    const long onScreen = sci.SendScintilla(Sc::SCI_LINESONSCREEN);
    // The first visible line may sit at most a third of a screen above the target, plus one for
    // rounding.
    QVERIFY2(250 - first >= 0 && 250 - first <= onScreen / 3 + 1, qPrintable(QString::number(first)));

    // The selection stays on its label through a new list and through the filter; a list read
    // again unchanged leaves the rows alone.
    QSignalSpy resets(pane.list()->model(), &QAbstractItemModel::modelReset);
    // Typing "x" changes no label or line number, so the list read again matches the old one and
    // the model is not reset. The short wait gives a queued reset time to appear.
    sci.SendScintilla(Sc::SCI_INSERTTEXT, 0UL, "x");
    QTRY_VERIFY(pane.outline()->isCurrent());
    QTest::qWait(50);
    QCOMPARE(resets.size(), 0);
    // A new label above moves the old one to row 1: there is exactly one reset, and the current
    // index follows its label.
    sci.SendScintilla(Sc::SCI_INSERTTEXT, 0UL, "[@新]\r\n");
    QTRY_COMPARE(pane.list()->model()->rowCount(), 2);
    QCOMPARE(resets.size(), 1);
    QCOMPARE(pane.list()->currentIndex().row(), 1);
    QCOMPARE(pane.list()->currentIndex().data(), QVariant(QStringLiteral("[@领取奖励]")));

    // The filter matches row text. The selected label still matches and stays selected; adding "X"
    // leaves no match.
    pane.filterBox()->setText(QStringLiteral("奖励"));
    QCOMPARE(pane.list()->model()->rowCount(), 1);
    QCOMPARE(pane.list()->currentIndex().data(), QVariant(QStringLiteral("[@领取奖励]")));
    QTest::keyClicks(pane.filterBox(), "X");
    QCOMPARE(pane.list()->model()->rowCount(), 0);
}

void tst_NavigateWidgets::outlineSectionsAndKeys()
{
    Sc sci;
    sci.SendScintilla(Sc::SCI_SETCODEPAGE, Sc::SC_CP_UTF8);
    // Zero-based lines: the header on 0, [@main] on 1, [goods] on 4, [~Initialize] on 6 and [@buy]
    // on 7. The "<买/@buy>" choice on 3 is a reference, not a row, which gives six rows.
    setText(&sci,
            "(@sell @repair)\r\n[@main]\r\n#SAY\r\n<买/@buy>\r\n[goods]\r\n木剑 100 1\r\n[~Initialize]\r\n[@buy]\r\n"
            "[QUESTS]\r\n");
    sci.resize(400, 300);
    sci.show();
    ScriptDocument document(&sci);
    LabelOutlinePane pane;
    pane.show();
    pane.setReading(document.reading());
    QAbstractItemModel *model = pane.list()->model();
    QTRY_COMPARE(model->rowCount(), 6);
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r)
        rows << model->index(r, 0).data().toString()
                + (model->index(r, 0).data(Qt::FontRole).value<QFont>().italic() ? "/i" : "");
    // Sections that are not labels, and a merchant's header, are listed in their place, in a
    // style of their own.
    QCOMPARE(rows,
             (QStringList{"(@sell @repair)/i", "[@main]", "[goods]/i", "[~Initialize]/i", "[@buy]", "[QUESTS]/i"}));

    // Down in the filter box goes into the list; Enter there jumps to the entry.
    QSignalSpy chosen(&pane, &LabelOutlinePane::labelChosen);
    // The key presses below need real focus, so the pane must be the active window first.
    pane.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&pane));
    pane.filterBox()->setFocus();
    // Only "[@buy]" contains "bu", so one row is left.
    QTest::keyClicks(pane.filterBox(), "bu");
    QCOMPARE(model->rowCount(), 1);
    QTest::keyClick(pane.filterBox(), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(pane.list()));
    QCOMPARE(pane.list()->currentIndex().data().toString(), QStringLiteral("[@buy]"));
    QTest::keyClick(pane.list(), Qt::Key_Return);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(caretLine(&sci), 7L);
    // Enter in the filter box jumps to the first entry it left.
    pane.filterBox()->clear();
    QTest::keyClicks(pane.filterBox(), "good");
    QTest::keyClick(pane.filterBox(), Qt::Key_Return);
    QCOMPARE(chosen.size(), 2);
    QCOMPARE(caretLine(&sci), 4L);
}

void tst_NavigateWidgets::jumpsAndBack()
{
    Sc sci;
    sci.SendScintilla(Sc::SCI_SETCODEPAGE, Sc::SC_CP_UTF8);
    const QByteArray text(Script);
    setText(&sci, text);
    sci.resize(500, 300);
    sci.show();
    // Mouse points computed from positions need the view laid out and shown.
    QVERIFY(QTest::qWaitForWindowExposed(&sci));
    ScriptDocument document(&sci);
    LabelJumper *jumper = document.jumper();
    // Each call returns the same jumper, so the back history belongs to the document.
    QCOMPARE(document.jumper(), jumper);
    QSignalSpy notices(jumper, &LabelJumper::notice);

    // From a choice to its label (indented, Chinese name), and back.
    const long choice = positionOf(&sci, text, "@领取奖励>", 3);
    sci.SendScintilla(Sc::SCI_GOTOPOS, static_cast<unsigned long>(choice));
    QVERIFY(jumper->jumpFromCaret());
    QCOMPARE(caretLine(&sci), 8L);
    // From a bracketed argument.
    sci.SendScintilla(Sc::SCI_GOTOPOS, static_cast<unsigned long>(positionOf(&sci, text, "[@main]", 3)));
    QVERIFY(jumper->jumpFromCaret());
    QCOMPARE(caretLine(&sci), 4L);
    // The history holds the two positions jumped from. goBack returns them newest first, then
    // returns false once it is empty.
    QCOMPARE(jumper->historySize(), 2);
    QVERIFY(jumper->goBack());
    QCOMPARE(sci.SendScintilla(Sc::SCI_GETCURRENTPOS), positionOf(&sci, text, "[@main]", 3));
    QVERIFY(jumper->goBack());
    QCOMPARE(sci.SendScintilla(Sc::SCI_GETCURRENTPOS), choice);
    QVERIFY(!jumper->goBack());

    // A label that is not there: a notice, and nothing moves.
    const long lost = positionOf(&sci, text, "@lost", 2);
    sci.SendScintilla(Sc::SCI_GOTOPOS, static_cast<unsigned long>(lost));
    QVERIFY(!jumper->jumpFromCaret());
    QCOMPARE(notices.size(), 1);
    // The notice names the missing label, and the caret stays where it was.
    QCOMPARE(notices.at(0).at(0).toString(), QStringLiteral("未找到标签 @lost"));
    QCOMPARE(sci.SendScintilla(Sc::SCI_GETCURRENTPOS), lost);

    // Ctrl+click on "@exit" jumps; the label line "[@exit]" is not mistaken for the choice.
    const long exitRef = positionOf(&sci, text, "@exit>", 2);
    const QPoint at(int(sci.SendScintilla(Sc::SCI_POINTXFROMPOSITION, 0UL, exitRef)),
                    int(sci.SendScintilla(Sc::SCI_POINTYFROMPOSITION, 0UL, exitRef)) + 4);
    QTest::mouseClick(sci.viewport(), Qt::LeftButton, Qt::ControlModifier, at);
    QCOMPARE(caretLine(&sci), 12L);
}

void tst_NavigateWidgets::jumpInALargeDocumentReadsItFirst()
{
    // Larger than a jump reads at once: it is read in slices between events, then the jump follows.
    Sc sci;
    sci.SendScintilla(Sc::SCI_SETCODEPAGE, Sc::SC_CP_UTF8);
    QByteArray text = "<去/@终点>\r\n";
    // The first line's choice points at a label that is added only after the text has grown past
    // ReadAtOnceBytes, so the target is at the far end.
    while (text.size() <= LabelOutline::ReadAtOnceBytes)
        text += "[@label" + QByteArray::number(text.size()) + "]\r\n#SAY\r\n你好，勇士，这里是一段很长的对话\r\n";
    text += "[@终点]\r\n";
    setText(&sci, text);
    sci.resize(500, 300);
    sci.show();
    ScriptDocument document(&sci);
    LabelJumper *jumper = document.jumper();
    // In "<去/@终点>" the "<" is byte 0, "去" bytes 1 to 3 and "/" byte 4, so position 5 is the "@".
    sci.SendScintilla(Sc::SCI_GOTOPOS, 5UL);
    QVERIFY(jumper->jumpFromCaret());
    // The jump is accepted at once but deferred, so the caret has not moved yet.
    QCOMPARE(caretLine(&sci), 0L); // not yet: the reading runs between events
    // The text ends in "\r\n", so the editor's last line is empty and the label sits on the line
    // before it.
    const long last = sci.SendScintilla(Sc::SCI_GETLINECOUNT) - 2;
    QTRY_COMPARE_WITH_TIMEOUT(caretLine(&sci), last, 10000);
    QVERIFY(jumper->goBack());
    QCOMPARE(sci.SendScintilla(Sc::SCI_GETCURRENTPOS), 5L);
}

void tst_NavigateWidgets::commandHelpTips()
{
    CommandHelp help;
    // Rows are looked up by their first word: case is ignored, and a leading "#" is dropped, so
    // "SAY" finds "#SAY". The earlier of two "Give" rows wins. "<$USERNAME>" gives no command
    // word, and an empty description reads back as empty.
    help.addRow("Give", "给予玩家指定物品 参数:物品名 数量");
    help.addRow("GOTO @过程", "跳转到指定过程");
    help.addRow("#SAY", "对话段");
    help.addRow("Give", "second row of the same word");
    help.addRow("<$USERNAME>", "not a command word");
    help.addRow("CHECKLEVEL", "");
    QCOMPARE(help.describe("GIVE"), QStringLiteral("给予玩家指定物品 参数:物品名 数量"));
    QCOMPARE(help.describe("goto"), QStringLiteral("跳转到指定过程"));
    QCOMPARE(help.describe("SAY"), QStringLiteral("对话段"));
    QCOMPARE(help.describe("USERNAME"), QString());
    QCOMPARE(help.describe("CHECKLEVEL"), QString());

    Sc sci;
    sci.SendScintilla(Sc::SCI_SETCODEPAGE, Sc::SC_CP_UTF8);
    const QByteArray text = "#ACT\r\ngive 金创药 1\r\n";
    setText(&sci, text);
    sci.show();
    help.attach(&sci);
    // Attaching sets the editor's dwell time, so hovering raises the dwell notifications emitted
    // by hand here.
    QCOMPARE(sci.SendScintilla(Sc::SCI_GETMOUSEDWELLTIME), long(CommandHelp::DwellMs));
    // A dwell on "ive" inside "give" shows the tip, and the dwell end hides it. A dwell on the
    // item name "金" shows nothing.
    emit sci.SCN_DWELLSTART(int(text.indexOf("ive")), 10, 10);
    QVERIFY(sci.SendScintilla(Sc::SCI_CALLTIPACTIVE));
    emit sci.SCN_DWELLEND(0, 0, 0);
    QVERIFY(!sci.SendScintilla(Sc::SCI_CALLTIPACTIVE));
    emit sci.SCN_DWELLSTART(int(text.indexOf("金")), 10, 10); // not a command
    QVERIFY(!sci.SendScintilla(Sc::SCI_CALLTIPACTIVE));
}

void tst_NavigateWidgets::commandHelpFromTheTable()
{
    // The table's commands show their arguments and kind; the snippet rows fill in the rest.
    CommandHelp help(&CommandTable::carried());
    help.addRow("#SAY", "对话段");
    help.addRow("Give", "给予玩家指定物品 参数:物品名 数量");
    QCOMPARE(help.describe("give"),
             QStringLiteral("GIVE 物品名 [数量] — 给予玩家指定物品或金币\n动作命令，1 到 2 个参数"));
    QCOMPARE(help.describe("CheckLevel"),
             QStringLiteral("CHECKLEVEL 等级 — 检查人物等级是否达到指定值\n条件命令，1 个参数"));
    QCOMPARE(help.listLine("GIVE"), QStringLiteral("物品名 [数量] — 给予玩家指定物品或金币（动作）"));
    QCOMPARE(help.describe("SAY"), QStringLiteral("对话段"));
    const QStringList commands = help.commands();
    QVERIFY(commands.contains(QStringLiteral("SAY")));
    QCOMPARE(commands.count(QStringLiteral("GIVE")), 1);
}

void tst_NavigateWidgets::argumentTipWhileTyping()
{
    CommandHelp help(&CommandTable::carried());
    Sc sci;
    sci.SendScintilla(Sc::SCI_SETCODEPAGE, Sc::SC_CP_UTF8);
    setText(&sci, "[@main]\r\n#ACT\r\n");
    sci.SendScintilla(Sc::SCI_DOCUMENTEND);
    sci.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sci));
    ScriptDocument document(&sci);
    ScriptCompletion *completion = document.completion();
    completion->setCommandHelp(&help);
    // Each character goes in as a key event carrying its text, so the editor sees characters added
    // one by one, as from a keyboard.
    const auto type = [&sci](const QString &text) {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, &sci, c == u' ' ? Qt::Key_Space : Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
    };
    const auto tipShows = [&sci] { return sci.SendScintilla(Sc::SCI_CALLTIPACTIVE) != 0; };
    type(QStringLiteral("GIVE"));
    QVERIFY(!tipShows());
    // Typing the command word opens the list of commands; Escape closes it before the space is
    // typed.
    QTest::keyClick(&sci, Qt::Key_Escape); // the list of commands
    // The space after the command opens the tip at argument 0. It stays 0 through the first
    // argument and becomes 1 after " 1".
    type(QStringLiteral(" "));
    QVERIFY(tipShows());
    QCOMPARE(completion->tipArgument(), 0);
    type(QStringLiteral("金创药"));
    QCOMPARE(completion->tipArgument(), 0);
    type(QStringLiteral(" 1"));
    QCOMPARE(completion->tipArgument(), 1);
    QVERIFY(tipShows());
    // A new line has no command: the tip goes.
    QTest::keyClick(&sci, Qt::Key_Return);
    QVERIFY(!tipShows());
    // "!" and a prefix stand before the command; a text argument takes the rest of the line.
    type(QStringLiteral("!X.SENDMSG 5 你好 勇士"));
    QVERIFY(tipShows());
    QCOMPARE(completion->tipArgument(), 1);
    QTest::keyClick(&sci, Qt::Key_Return);
    // A word that is no known command gets no tip.
    type(QStringLiteral("frobnicate 1"));
    QVERIFY(!tipShows());
}

void tst_NavigateWidgets::completionOpensWhereTheReadingSeesAReference_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("before"); // the lines above the one typed
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("list");
    const QByteArray say = "[@main]\r\n#SAY\r\n";
    const QByteArray act = "[@main]\r\n#ACT\r\n";
    // A label after "/" in a choice opens the list. A bare "@" in dialogue, GOTO written as
    // dialogue, a message's text, an "@" inside a word, three "@", a finished name, a name
    // followed by a blank and a #CALL label do not.
    QTest::newRow("a choice") << say << "<去/@ma" << true;
    QTest::newRow("an input label's choice") << say << "<输入/@@ma" << true;
    QTest::newRow("dialogue's own @") << say << "写信给 @ma" << false;
    QTest::newRow("GOTO in dialogue is words") << say << "goto @ma" << false;
    QTest::newRow("dialogue after a label, a choice") << QByteArray("[@main]\r\n") << "你好 <去/@ma" << true;
    QTest::newRow("dialogue after a label, words") << QByteArray("[@main]\r\n") << "你好 @ma" << false;
    QTest::newRow("GOTO") << act << "goto @ma" << true;
    QTest::newRow("GOTO on the directive's line") << QByteArray("[@main]\r\n") << "#ACT goto @ma" << true;
    QTest::newRow("DELAYGOTO") << act << "delaygoto 5 @ma" << true;
    QTest::newRow("another command's argument") << QByteArray("[@main]\r\n#IF\r\n") << "checkitem @ma" << true;
    QTest::newRow("a message's text") << act << "sendmsg 7 @ma" << false;
    QTest::newRow("an @ inside a word") << act << "a@ma" << false;
    QTest::newRow("three @") << act << "goto @@@ma" << false;
    QTest::newRow("the name ended") << say << "<去/@main>x" << false;
    QTest::newRow("a blank after the name") << act << "goto @main x" << false;
    QTest::newRow("a #CALL's label") << QByteArray("[@main]\r\n") << "#CALL [a.txt] @ma" << false;
    // clang-format on
}

void tst_NavigateWidgets::completionOpensWhereTheReadingSeesAReference()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, typed);
    QFETCH(bool, list);
    Sc sci;
    sci.SendScintilla(Sc::SCI_SETCODEPAGE, Sc::SC_CP_UTF8);
    setText(&sci, before);
    sci.SendScintilla(Sc::SCI_DOCUMENTEND);
    sci.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sci));
    ScriptDocument document(&sci);
    document.completion();
    // The characters are typed, not set, so completion reacts as it would to a user.
    for (const QChar c : typed)
        QTest::sendKeyEvent(QTest::Click, &sci, c == u' ' ? Qt::Key_Space : Qt::Key_unknown, QString(c), Qt::NoModifier);
    const bool shown = sci.SendScintilla(Sc::SCI_AUTOCACTIVE) != 0;
    QCOMPARE(shown, list);

    // The whole document's reading, one more character of a name typed: a reference whose name
    // runs to the caret.
    const QByteArray line = typed.toUtf8() + 'x';
    const ScriptReading reading = readScript(before + line);
    bool seen = false;
    // The reference must be on the last line, have no blank in its tail and end at the line's end.
    // For "goto @max", 9 bytes, a column of 5, one "@" and the tail "max" add up to 9. Both checks
    // must give the row's answer.
    for (const ScriptReference &r : reading.references)
        seen = seen
            || (r.line == reading.lineCount - 1 && !r.tail.contains(QLatin1Char(' '))
                && r.column + r.atCount() + r.tail.toUtf8().size() == line.size());
    QCOMPARE(seen, list);
}

void tst_NavigateWidgets::findDialogKeyboard()
{
    QTemporaryDir folder;
    FindInFilesDialog dialog;
    FindInFilesQuery preset;
    preset.text = QStringLiteral("奖励");
    preset.folder = folder.path();
    dialog.setQuery(preset);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // The dialog opens with the search text box focused.
    QCOMPARE(QApplication::focusWidget(), dialog.textBox());

    // Tab runs through the boxes in reading order.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dialog.folderBox());
    // One focus stop lies between the folder box and the pattern box, hence two Tabs.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dialog.patternBox());

    // Alt+W ticks whole word; Enter finds.
    QTest::keyClick(dialog.patternBox(), Qt::Key_W, Qt::AltModifier);
    QTRY_VERIFY(dialog.query().options.wholeWord); // a mnemonic clicks with a short animation
    QTest::keyClick(dialog.patternBox(), Qt::Key_Return);
    // Enter accepted the dialog without a message; subfolders stays ticked, as in the default
    // query.
    QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(',')));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const FindInFilesQuery q = dialog.query();
    QCOMPARE(q.text, QStringLiteral("奖励"));
    QCOMPARE(q.folder, folder.path());
    QVERIFY(q.subfolders);

    // A folder that is not there is refused with a message; Esc cancels.
    m_prompt.messages.clear();
    dialog.folderBox()->setText(folder.path() + "/missing");
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // The result is cleared so that the Rejected checked below comes from Escape and not from the
    // earlier Accepted.
    dialog.setResult(0);
    QTest::keyClick(dialog.patternBox(), Qt::Key_Return);
    // A missing folder raises exactly one message and keeps the dialog open.
    QCOMPARE(m_prompt.messages.size(), 1);
    QVERIFY(dialog.isVisible());
    QTest::keyClick(dialog.patternBox(), Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void tst_NavigateWidgets::resultsPaneOpensHits()
{
    QTemporaryDir folder;
    QVERIFY(TestFiles::writeAll(folder.path() + "/a.txt", Cp936::encode("#SAY\r\n你好 领取奖励\r\n")));
    FindResultsPane pane;
    pane.resize(600, 300);
    pane.show();
    FindInFilesQuery query;
    query.text = QStringLiteral("奖励");
    query.folder = folder.path();
    QSignalSpy finished(pane.job(), &FindInFilesJob::finished);
    QVERIFY(pane.search(query));
    QVERIFY(finished.wait(10000));
    QCOMPARE(pane.tree()->topLevelItemCount(), 1);
    QTreeWidgetItem *hit = pane.tree()->topLevelItem(0)->child(0);
    QVERIFY(hit);
    // The row shows the line counted from one, while the signal below gives it counted from zero.
    QCOMPARE(hit->text(0), QStringLiteral("2: 你好 领取奖励"));
    QVERIFY(pane.summaryLabel()->text().contains(QStringLiteral("共 1 处")));

    QSignalSpy open(&pane, &FindResultsPane::openRequested);
    const QRect rect = pane.tree()->visualItemRect(hit);
    // A double click is a press, a release and a double-click press, as a mouse gives them.
    QTest::mouseClick(pane.tree()->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(pane.tree()->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(open.size(), 1);
    QCOMPARE(open.at(0).at(0).toString(), folder.path() + "/a.txt");
    // The line is zero-based, the column is 13 UTF-8 bytes (3 + 3 + 1 + 3 + 3) and the length is
    // 6, the two three-byte characters of "奖励".
    QCOMPARE(open.at(0).at(1).toInt(), 1);
    QCOMPARE(open.at(0).at(2).toInt(), 13); // "你好 领取" in UTF-8
    QCOMPARE(open.at(0).at(3).toInt(), 6);
}

void tst_NavigateWidgets::folderCheckShowsNamesInGbkBytes()
{
    // A folder "脚本" holding "新/怪物.txt", both named in code page 936 bytes as a Windows archive
    // leaves them.
    const QString folder = FileNameFromBytes("/srv/" + Cp936::encode(QStringLiteral("脚本")));
    const QString file = folder + '/' + FileNameFromBytes(Cp936::encode(QStringLiteral("新/怪物.txt")));
    ScriptFinding finding;
    finding.path = file;
    finding.message = QStringLiteral("未定义的标签 @buy");
    ProblemsPane pane;
    pane.showFolderStarted(folder);
    QCOMPARE(pane.summaryLabel()->text(), QStringLiteral("正在检查 /srv/脚本 ..."));
    // One finding in one file among the 2 files checked; the file is listed relative to the folder
    // with its finding count.
    pane.showFolder(folder, {finding}, {}, 2, false);
    QCOMPARE(pane.summaryLabel()->text(), QStringLiteral("/srv/脚本: 检查了 2 个文件，1 个问题"));
    QCOMPARE(pane.tree()->topLevelItemCount(), 1);
    QCOMPARE(pane.tree()->topLevelItem(0)->text(0), QStringLiteral("新/怪物.txt (1)"));
    QCOMPARE(pane.tree()->topLevelItem(0)->data(0, ProblemsPane::PathRole).toString(), file); // opened by its bytes
}

void tst_NavigateWidgets::aLongSummaryDoesNotWidenTheWindow()
{
    QTemporaryDir folder;
    QVERIFY(TestFiles::writeAll(folder.path() + "/a.txt", "text"));
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *pane = new FindResultsPane;
    layout->addWidget(pane);
    window.resize(500, 300);
    window.show();
    FindInFilesQuery query;
    // A query more than 400 characters long makes the summary far wider than the window.
    query.text = QString(400, QLatin1Char('x')) + QStringLiteral(" 领取 奖励 ").repeated(20);
    query.folder = folder.path();
    QSignalSpy finished(pane->job(), &FindInFilesJob::finished);
    QVERIFY(pane->search(query));
    QVERIFY(finished.wait(10000));
    QVERIFY(pane->summaryLabel()->text().contains(query.text));
    // The full summary is also the tooltip. The minimum size hint stays within 500, so the layout
    // does not grow the window.
    QCOMPARE(pane->summaryLabel()->toolTip(), pane->summaryLabel()->text());
    QVERIFY2(window.minimumSizeHint().width() <= 500, qPrintable(QString::number(window.minimumSizeHint().width())));
    QCOMPARE(window.width(), 500);
}

void tst_NavigateWidgets::recentFiles()
{
    for (int i = 0; i < 12; ++i)
        RecentFiles::add(QStringLiteral("/scripts/npc%1.txt").arg(i));
    // Adding an entry that is already listed moves it to the front rather than adding it twice.
    RecentFiles::add(QStringLiteral("/scripts/npc5.txt"));
    QStringList list = RecentFiles::list();
    // Twelve names were added, but the list stops at Capacity; the newest comes first and the
    // oldest, npc1 among them, fall off.
    QCOMPARE(list.size(), RecentFiles::Capacity);
    QCOMPARE(list.first(), QStringLiteral("/scripts/npc5.txt"));
    QCOMPARE(list.at(1), QStringLiteral("/scripts/npc11.txt"));
    QCOMPARE(list.count(QStringLiteral("/scripts/npc5.txt")), 1);
    QVERIFY(!list.contains(QStringLiteral("/scripts/npc1.txt")));
    // Removing drops the entry from the stored list.
    RecentFiles::remove(QStringLiteral("/scripts/npc5.txt"));
    QVERIFY(!RecentFiles::list().contains(QStringLiteral("/scripts/npc5.txt")));
}

QTEST_MAIN(tst_NavigateWidgets)
#include "tst_navigatewidgets.moc"
