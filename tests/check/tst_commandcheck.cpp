/** @file tst_commandcheck.cpp
 *  The check of command lines: each rule as a table of the forms real scripts write (a known
 *  command, a server's own word that other files use, a misspelling, "#break" in an action block,
 *  a condition among actions, an argument count out of range, letter case, "!" and prefixes), and
 *  the snippet library's own examples, which must pass without a word. */
#include "check/CommandCheck.h"
#include "script/CommandTable.h"
#include "platform/Cp936Codec.h"
#include "check/ScriptFileCheck.h"
#include "script/ScriptReader.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Formats each finding as "line: severity: message" with the line counted from 1, because
// ScriptFinding::line counts from 0; the expected tables are written in this form.
QStringList describe(const ScriptFindings &findings)
{
    QStringList out;
    for (const ScriptFinding &f : findings)
        out << QStringLiteral("%1: %2: %3").arg(f.line + 1).arg(ScriptFinding::severityText(f.severity), f.message);
    return out;
}

// Joins the lines with CRLF and encodes them as UTF-8, so readScript and checkScriptText get bytes
// the way a script file on disk would give them.
QByteArray text(const QStringList &lines) { return lines.join(QLatin1String("\r\n")).toUtf8(); }

} // namespace

class tst_CommandCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rules_data();
    void rules();
    void findingPlaces();
    void closestCommand_data();
    void closestCommand();
    void snippetExamplesPass();

private:
    // An empty temporary folder that initTestCase points both XDG_CONFIG_HOME and HOME at; it
    // lives as long as the test object, so the redirection holds for every test.
    QTemporaryDir m_config;
};

void tst_CommandCheck::initTestCase()
{
    // No person's table: the carried one alone.
    QVERIFY(m_config.isValid());
    // Both variables are set before CommandTable is first asked, so a per-user table looked up
    // under either lands in the empty folder; an empty userFileProblems() shows no such file was
    // read or failed.
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    qputenv("HOME", m_config.path().toUtf8());
    QVERIFY(CommandTable::userFileProblems().isEmpty());
}

void tst_CommandCheck::rules_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("otherFiles"); // how many other files of the folder use each unknown word
    // When true, rules() sets context.usedLabels; only the rows that expect 提示 findings set it.
    QTest::addColumn<bool>("hints");
    QTest::addColumn<QStringList>("expected");
    // otherFiles and hints default to 0 and false, so most rows give only their lines and the
    // expected findings, and an empty expected list means the check must stay silent.
    const auto row = [](const char *name, const QStringList &lines, const QStringList &expected, int otherFiles = 0,
                        bool hints = false) { QTest::newRow(name) << lines << otherFiles << hints << expected; };
    // Quiet on what servers have.
    row("known commands", {"[@main]", "#IF", "CHECKLEVEL 30", "CHECKITEM 金创药 1", "#ACT", "GIVE 金创药 1",
                           "MAPMOVE 3 330 330", "GOTO @next", "#ELSEACT", "SENDMSG 5 你的等级不够，请 30 级以后再来", "BREAK"}, {});
    row("letter case", {"[@main]", "#if", "checklevel 30", "#Act", "Give 金创药 1", "mapMove 3"}, {});
    row("negation and prefix", {"[@main]", "#IF", "!CHECKLEVEL 30", "X.CHECKITEM 木剑 1", "!H.ISADMIN", "#ACT", "X.GIVE 木剑 1"}, {});
    row("a label with blanks, a text with blanks", {"[@main]", "#ACT", "goto @进入 地藏王殿", "SYSMSG 欢迎 来到 本服务器",
                                                     "delaygoto 10 @回 城"}, {});
    row("a comment after the arguments", {"[@main]", "#ACT", "GIVE 金创药 1 ;给一瓶药", "CLOSE ;关闭"}, {});
    row("a command both kinds", {"[@main]", "#IF", "HLSCRIPTCMD CHECKPOINT 100", "#ACT", "HLSCRIPTCMD SETPOINT + 100"}, {});
    row("directives in any letter case", {"[@main]", "#iF", "checklevel 1", "#Or", "checkjob warrior", "#aCt", "#ElseAct",
                                          "#elsesay", "#Say", "#INCLUDE [公用.txt]", "#Call [\\a.txt] @a"}, {});
    // Commands are judged only inside #IF or #ACT blocks: a line before any section, one after a
    // bare label, #SAY dialogue and a #break after #SAY give nothing here.
    row("not in a condition or action block", {"GIVEE 1", "[@main]", "MSENDMSG 1 a", "#SAY", "CHECKLEVEL 3 是文字",
                                               "#break", "[@next]", "MSENDMSG 1 a"}, {});
    // Neither GIV nor the four-letter MOVE is offered a suggestion; the closestCommand rows show a
    // four-letter word one letter off gets no match.
    row("a short word is no slip", {"[@main]", "#ACT", "GIV 金创药 1", "MOVE P1 1"}, {});
    row("a word close to nothing", {"[@main]", "#ACT", "FROBNICATE 1 2"}, {});
    // A new section line closes the #ACT block, so GIVEE under [@next] is outside any block and is
    // not judged.
    row("a section ends the block", {"[@main]", "#ACT", "[@next]", "GIVEE 金创药 1"}, {});
    // A misspelt command.
    row("misspelt: a letter too many", {"[@main]", "#ACT", "MSENDMSG 5 你好"}, {"3: 警告: 未知命令 MSENDMSG（是否为 SENDMSG？）"});
    row("misspelt: letters swapped", {"[@main]", "#IF", "CHEKCLEVEL 30"}, {"3: 警告: 未知命令 CHEKCLEVEL（是否为 CHECKLEVEL？）"});
    row("misspelt: two letters off", {"[@main]", "#IF", "CHECKITME 金创药 1", "CHKITEM 金创药 1"},
        {"3: 警告: 未知命令 CHECKITME（是否为 CHECKITEM？）", "4: 警告: 未知命令 CHKITEM（是否为 CHECKITEM？）"});
    row("misspelt in lower case, with !", {"[@main]", "#IF", "!checklevle 30"}, {"3: 警告: 未知命令 CHECKLEVLE（是否为 CHECKLEVEL？）"});
    row("misspelt, each line", {"[@main]", "#ACT", "GIVEE 金创药 1", "GIVEE 木剑 1"},
        {"3: 警告: 未知命令 GIVEE（是否为 GIVE？）", "4: 警告: 未知命令 GIVEE（是否为 GIVE？）"});
    // With one other file using MSENDMSG it is still taken for a slip; from two other files on it
    // counts as the server's own word and the warning goes.
    row("used in one other file", {"[@main]", "#ACT", "MSENDMSG 5 你好"}, {"3: 警告: 未知命令 MSENDMSG（是否为 SENDMSG？）"}, 1);
    row("a server's own word, used in two other files", {"[@main]", "#ACT", "MSENDMSG 5 你好"}, {}, 2);
    // A line written as a directive.
    row("#break in an action block", {"[@main]", "#ACT", "GIVE 金创药 1", "#break"}, {"4: 警告: #break 不是指令，是否为 BREAK？"});
    row("#BREAK after #ELSEACT", {"[@main]", "#IF", "#ELSEACT", "  #BREAK"}, {"4: 警告: #BREAK 不是指令，是否为 BREAK？"});
    row("#close in a condition block", {"[@main]", "#IF", "#close"}, {"3: 警告: #close 不是指令，是否为 CLOSE？"});
    // "#frobnicate" matches no known command, so there is nothing to suggest and nothing is said.
    row("an unknown directive that is no command", {"[@main]", "#ACT", "#frobnicate"}, {});
    // A misplaced command.
    row("a condition among actions", {"[@main]", "#ACT", "CHECKITEM 金创药 1", "!checklevel 3"},
        {"3: 警告: 条件命令 CHECKITEM 写在了动作段中", "4: 警告: 条件命令 CHECKLEVEL 写在了动作段中"});
    row("an action among conditions", {"[@main]", "#IF", "give 金创药 1", "#OR", "TAKE 金币 100"},
        {"3: 警告: 动作命令 GIVE 写在了条件段中", "5: 警告: 动作命令 TAKE 写在了条件段中"});
    // An argument count out of range.
    row("an item name with a blank", {"[@main]", "#ACT", "GIVE 金创药 小量 1"}, {"3: 警告: GIVE 应有 1 到 2 个参数，这里有 3 个"});
    row("too few", {"[@main]", "#IF", "CHECKLEVEL", "#ACT", "MAPMOVE", "SENDMSG 5"},
        {"3: 警告: CHECKLEVEL 应有 1 个参数，这里有 0 个", "5: 警告: MAPMOVE 应有 1 到 3 个参数，这里有 0 个",
         "6: 警告: SENDMSG 应有至少 2 个参数，这里有 1 个"});
    row("one too many for a fixed count", {"[@main]", "#ACT", "MOV P1 1 2"}, {"3: 警告: MOV 应有 2 个参数，这里有 3 个"});
    // Hints: the unknown words close to nothing, once per file, unless the folder uses them.
    row("hints", {"[@main]", "#ACT", "FROBNICATE 1 2", "FROBNICATE 3", "WIBBLE", "GIVEE 金创药 1"},
        {"3: 提示: 未知命令 FROBNICATE", "5: 提示: 未知命令 WIBBLE", "6: 警告: 未知命令 GIVEE（是否为 GIVE？）"}, 0, true);
    // With the word used in two other files the hint is dropped, as the warning is in the row
    // above.
    row("no hint for the folder's own words", {"[@main]", "#ACT", "FROBNICATE 1 2"}, {}, 2, true);
    // clang-format on
}

void tst_CommandCheck::rules()
{
    QFETCH(QStringList, lines);
    QFETCH(int, otherFiles);
    QFETCH(bool, hints);
    QFETCH(QStringList, expected);
    // The whole chain runs: text to bytes, readScript, then ScriptFileCheck, so the lines are read
    // as a real file would be.
    const ScriptFileCheck check(QStringLiteral("t.txt"), readScript(text(lines)));
    ScriptCheckContext context;
    // Without callersKnown no unknown word is reported at all, as findingPlaces shows with a
    // default context.
    context.callersKnown = true;
    // The labels the rows define or go to; they reach the context only on the hint rows.
    QSet<QString> usedLabels = {QStringLiteral("next"), QStringLiteral("main"), QStringLiteral("进入 地藏王殿"),
                                QStringLiteral("回 城")};
    if (hints)
        context.usedLabels = &usedLabels;
    // Every unknown word gets the same count, so one column covers every word in a row.
    context.otherFilesUsing = [otherFiles](const QByteArray &) { return otherFiles; };
    QStringList got = describe(check.findings(context));
    // Only what the command check says.
    got.removeIf([](const QString &line) { return line.contains(QStringLiteral("标签")); });
    QCOMPARE(got, expected);
}

void tst_CommandCheck::findingPlaces()
{
    // The squiggle covers the word as written, with its "!", prefix or "#".
    const ScriptFindings findings = checkScriptText(
        QStringLiteral("t.txt"), text({"[@main]", "#ACT", "  !X.CHECKLEVEL 3", "\t#break", "GIVEE 金创药 1"}));
    // Three findings in line order: the condition CHECKLEVEL among actions, "#break", and GIVEE.
    QCOMPARE(findings.size(), 3);
    // Columns count from 0: two blanks put "!X.CHECKLEVEL" at column 2, and its 13 characters are
    // the length.
    QCOMPARE(findings.at(0).column, 2);
    QCOMPARE(findings.at(0).length, int(qstrlen("!X.CHECKLEVEL")));
    // A tab puts "#break" at column 1, six characters long; GIVEE below is five.
    QCOMPARE(findings.at(1).column, 1);
    QCOMPARE(findings.at(1).length, 6);
    QCOMPARE(findings.at(2).length, 5);
    // Until the folder's files are known, an unknown word is not told: it may be the server's.
    const ScriptFileCheck check(QStringLiteral("t.txt"), readScript(text({"[@main]", "#ACT", "GIVEE 金创药 1"})));
    // A default context has callersKnown false, so the same GIVEE line that warns above gives
    // nothing.
    QVERIFY(check.findings(ScriptCheckContext()).isEmpty());
}

void tst_CommandCheck::closestCommand_data()
{
    // clang-format off
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("inAction");
    QTest::addColumn<QString>("closest");
    QTest::newRow("one letter too many") << "MSENDMSG" << true << "SENDMSG";
    QTest::newRow("one letter missing") << "CHECKLEVL" << false << "CHECKLEVEL";
    QTest::newRow("swapped") << "MAPMVOE" << true << "MAPMOVE";
    // The rows fix how far a word may be from a command: two letters off is allowed for the
    // nine-letter CHECKITME in rules_data but not for the six-letter GAVEER, and one off is not
    // allowed for four letters.
    QTest::newRow("three off") << "CHKLVL" << false << "";
    QTest::newRow("six letters, two off") << "GAVEER" << true << "";
    QTest::newRow("four letters, one off") << "MOVE" << true << "";
    // CHECKITEMS is as close to more than one command; the one that comes first in the table's
    // order wins.
    QTest::newRow("a tie: the first in order") << "CHECKITEMS" << false << "CHECKITEM";
    // clang-format on
}

void tst_CommandCheck::closestCommand()
{
    QFETCH(QString, word);
    QFETCH(bool, inAction);
    QFETCH(QString, closest);
    // closest takes the word as Latin-1 bytes and searches the carried table; it returns null when
    // nothing is close enough.
    const CommandEntry *found = CommandCheck::closest(word.toLatin1(), inAction, CommandTable::carried());
    // A null result compares as an empty string, which is what the no-match rows expect.
    QCOMPARE(found ? found->name : QString(), closest);
}

void tst_CommandCheck::snippetExamplesPass()
{
    // Each example the snippet library inserts, in the block its command belongs to.
    QFile file(QStringLiteral(RESOURCES_DIR "/SCRIPTS.QLV"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The library file is CP936 text; lines may end in CRLF or LF.
    const QStringList rows = Cp936::decode(file.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")));
    const CommandTable &table = CommandTable::carried();
    // An identifier at the start of the text, followed by whitespace or the end; this is the
    // command word.
    static const QRegularExpression firstWord(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)(?:\\s|$)"));
    int checked = 0;
    for (const QString &row : rows) {
        // Only rows beginning "Var" hold examples; other rows are skipped.
        if (!row.startsWith(QLatin1String("Var")))
            continue;
        // The text after "=" is split on "|"; the second field is what the library inserts, and at
        // least three fields are required so a malformed row fails by name.
        const QStringList parts = row.mid(row.indexOf(QLatin1Char('=')) + 1).split(QLatin1Char('|'));
        QVERIFY2(parts.size() >= 3, qPrintable(row));
        QString insert = parts.at(1);
        // The library writes "/n" for a line break; it becomes CRLF so the example reads as
        // several lines.
        insert.replace(QLatin1String("/n"), QLatin1String("\r\n"));
        // An example without "#" carries no directive, so it is put under #IF or #ACT by its
        // command's kind; one with "#" brings its own blocks.
        if (!insert.contains(QLatin1Char('#'))) {
            const QRegularExpressionMatch match = firstWord.match(insert);
            if (!match.hasMatch())
                continue; // markup, a label, a comment
            const CommandEntry *entry = table.find(match.captured(1));
            // Every example's first word must be a command of the carried table, otherwise the row
            // fails.
            QVERIFY2(entry, qPrintable(row));
            insert = (entry->kind == CommandEntry::Condition ? QStringLiteral("#IF\r\n") : QStringLiteral("#ACT\r\n"))
                + insert;
        }
        // The "[@t]" label puts the example in a section, as the command check expects.
        const ScriptReading reading = readScript((QStringLiteral("[@t]\r\n") + insert).toUtf8());
        const CommandCheck check(QStringLiteral("t.txt"), reading.commands, table);
        ScriptFindings unknown;
        // Unknown words are gathered in their own list, apart from findings(), and both lists must
        // stay empty.
        check.appendUnknown(unknown, {}, true);
        QVERIFY2(check.findings().isEmpty(),
                 qPrintable(row + QLatin1Char(' ') + describe(check.findings()).join(QLatin1Char(' '))));
        QVERIFY2(unknown.isEmpty(), qPrintable(row + QLatin1Char(' ') + describe(unknown).join(QLatin1Char(' '))));
        checked += int(reading.commands.lines.size());
    }
    // More than 100 checked lines shows the library was really read and its rows parsed, not
    // skipped.
    QVERIFY2(checked > 100, qPrintable(QString::number(checked)));
}

QTEST_GUILESS_MAIN(tst_CommandCheck)
#include "tst_commandcheck.moc"
