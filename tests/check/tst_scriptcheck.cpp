/** @file tst_scriptcheck.cpp
 *  The script check: each finding, and each form real scripts write that must not be reported,
 *  as a table of texts; the folder check over a fixture tree with its callers and called files. */
#include "BlockFixture.h"
#include "platform/Cp936Codec.h"
#include "platform/FileName.h"
#include "check/ScriptFileCheck.h"
#include "check/ScriptFolderCheck.h"
#include "script/ScriptReader.h"

#include <atomic>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The fixture tree for the folder checks, under the test data folder given at build time.
const QString Fixtures = QStringLiteral(TEST_DATA_DIR "/check");

/// "line: 错误: message" per finding, lines from 1.
QStringList describe(const ScriptFindings &findings, const QString &stripPath = QString())
{
    QStringList out;
    for (const ScriptFinding &f : findings) {
        QString path = f.path;
        // With stripPath the path is made relative to it and put first, "path:line: severity:
        // message"; without it the path is left out, as in the single-text tables.
        if (!stripPath.isEmpty())
            path = QDir(stripPath).relativeFilePath(path);
        out << (stripPath.isEmpty()
                    ? QStringLiteral("%1: %2: %3").arg(f.line + 1).arg(ScriptFinding::severityText(f.severity), f.message)
                    : QStringLiteral("%1:%2: %3: %4")
                          .arg(path)
                          .arg(f.line + 1)
                          .arg(ScriptFinding::severityText(f.severity), f.message));
    }
    return out;
}

// Joins with CRLF as script files are written and gives UTF-8 bytes for readScript and
// checkScriptText.
QByteArray text(const QStringList &lines) { return lines.join(QLatin1String("\r\n")).toUtf8(); }

/// One called file and its callers, as a script folder's index would tell them.
class Neighbours : public LabelNeighbourhood
{
public:
    // Returned for every call whatever it names, so each row's one called file answers all #CALL
    // lines.
    LabelFile called;
    // Returned as the callers of any file asked about.
    QVector<LabelFile> callers;
    LabelFile calledFile(const LabelFile &, const ScriptCall &) const override { return called; }
    QVector<LabelFile> callersOf(const LabelFile &) const override { return callers; }
};

} // namespace

class tst_ScriptCheck : public QObject
{
    Q_OBJECT

private slots:
    void findings_data();
    void findings();
    void findingPlaces();
    void callersAnswerReferences_data();
    void callersAnswerReferences();
    void folderCheck_data();
    void folderCheck();
    void blockFixtureFaults();
    void unreadableInputs();
    void longLabelCalledFromAnotherFile();
    void aStopWhileReadingEndsAtOnce();
};

void tst_ScriptCheck::findings_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("expected");
    // expected defaults to empty, so the rows of forms that must not be reported give only their
    // lines.
    const auto row = [](const char *name, const QStringList &lines, const QStringList &expected = {}) {
        QTest::newRow(name) << lines << expected;
    };
    // Each finding.
    row("choice to a missing label", {"[@main]", "#SAY", "<任务/@quest1_2>"}, {"3: 错误: 未定义的标签 @quest1_2"});
    row("goto a missing label", {"[@main]", "#ACT", "goto @nowhere"}, {"3: 错误: 未定义的标签 @nowhere"});
    row("missing input label", {"[@main]", "#SAY", "<输入/@@口令>"}, {"3: 错误: 未定义的标签 @@口令"});
    // The "(基本剑术,0)" arguments are not part of the name: the finding names @存仓 alone.
    row("missing label with arguments", {"[@main]", "#ACT", "goto @存仓(基本剑术,0)"}, {"3: 错误: 未定义的标签 @存仓"});
    // Labels compare without letter case, and each copy of a doubled label is reported with the
    // line of another.
    row("label twice, letter case aside", {"[@main]", "[@Main]"},
        {"1: 警告: 标签 @main 重复定义（另见第 2 行）", "2: 警告: 标签 @Main 重复定义（另见第 1 行）"});
    // With three copies the first points to the second and each later one points to the first.
    row("label three times", {"[@a]", "[@A]", "[@a]"},
        {"1: 警告: 标签 @a 重复定义（另见第 2 行）", "2: 警告: 标签 @A 重复定义（另见第 1 行）", "3: 警告: 标签 @a 重复定义（另见第 1 行）"});
    row("elseact without if", {"[@main]", "#ACT", "#ELSEACT"}, {"3: 警告: #ELSEACT 之前本段没有 #IF"});
    row("elsesay whose if is in another section", {"[@a]", "#IF", "#ELSESAY", "[@b]", "#elsesay"},
        {"5: 警告: #ELSESAY 之前本段没有 #IF"});
    row("choice left open", {"[@main]", "#IF", "#SAY", "<去/@main", "#ELSESAY", "<$USERNAME 你好"},
        {"4: 警告: 标记 < 没有闭合（本行缺少 >）", "6: 警告: 标记 < 没有闭合（本行缺少 >）"});
    row("dialogue starting with a colour is no called file's brace",
        {"[@main]", "#SAY", "{FCOLOR=251}勇士{FCOLOR=255}，<去/@nowhere>", "}FCOLOR 写错了 <a/@main"},
        {"3: 错误: 未定义的标签 @nowhere", "4: 警告: 标记 < 没有闭合（本行缺少 >）"});
    // #CALL defines only the label it names, so @入口 is known and @别的 is not.
    row("a call brings in one label only", {"#CALL [\\a.txt] @入口", "[@main]", "#ACT", "goto @入口", "goto @别的"},
        {"5: 错误: 未定义的标签 @别的"});
    // Forms that must not be reported.
    row("letter case", {"[@QUEST1_1_1]", "[@main]", "#ACT", "goto @quest1_1_1", "GOTO @Main"});
    row("label with blanks", {"[@进入 地藏王殿]", "#SAY", "<进/@进入 地藏王殿>", "#ACT", "goto @进入 地藏王殿"});
    row("parentheses and a shorter namesake", {"[@钢盔甲]", "[@钢盔甲(男)]", "#SAY", "<男/@钢盔甲(男)> <甲/@钢盔甲>"});
    row("arguments", {"[@存仓]", "[@viewPrize]", "#SAY", "<存/@存仓(基本剑术,0)> <奖/@viewPrize&2>"});
    // An input reference "@@年龄" is answered by "[@年龄]" as well as by "[@@年龄]".
    row("input labels in both forms", {"[@@名字]", "[@年龄]", "#SAY", "<名/@@名字> <岁/@@年龄>"});
    // The server's own labels need no definition, in any letter case (@exit, @Exit).
    row("server's own labels", {"[@main]", "#SAY",
        "<离开/@exit> <关/@close> <买/@buy> <卖/@sell> <修/@repair> <特修/@s_repair> <存/@storage>",
        "<取/@getback> <药/@makedrug> <价/@prices> <升/@upgradenow> <回/@getbackupgnow> <关/@Exit>"});
    row("called label is defined here", {"#call [\\\\子\\\\被调用.txt] @入口", "[@main]", "#ACT", "goto @入口"});
    row("at signs in text", {"[@main]", "#SAY", "写信给 gm@example.com 或找 @GM <关/@close>", "#ACT", "sendmsg 5 admin@qq.com"});
    row("comments", {"[@main]", "; goto @nowhere", "  ;<去/@nowhere"});
    // Sections that are not "[@" labels are not labels at all, so "[goods]" twice is no duplicate.
    row("other sections", {"[goods]", "木剑 100 1", "[~Initialize]", "[~@repair]", "[QUESTS]", "[Q421]", "[goods]"});
    row("lower-case directives and braces", {"{", "[@main]", "#if", "checklevel 1", "#or", "checkjob warrior", "#act",
        "goto @main", "#elseact", "break", "#say", "<回/@main>", "#elsesay", "<关/@exit>", "#include [a.txt]", "#break", "}"});
    // #OR alone opens a condition, so the #ELSEACT after it has its #IF.
    row("or opens a condition", {"[@main]", "#OR", "checklevel 1", "#ELSEACT"});
    row("unknown commands and markup", {"[@main]", "#SAY", "<color=red>红</color> {FCOLOR/10} <$STR(N1)>", "#ACT", "frobnicate 1 2"});
    // A block in braces may refer to its callers' labels; with no context given, that is not
    // reported.
    row("a called file without callers", {"{", "[@入口]", "#SAY", "<回/@调用者的标签>", "}"});
    row("markup closed later on the line", {"[@main]", "#SAY", "a < b <去/@main>"});
    // A reference keeps 256 characters of its name: longer labels are found by those.
    const QString longName = QString(100, QLatin1Char('L')) + QString(200, QChar(0x957F)); // "长"
    // 300 characters in all; the last reference is in lower case and still matches.
    row("labels longer than 256 characters",
        {"[@" + longName + "]", "[@@" + longName + "]", "#SAY", "<去/@" + longName + "> <输入/@@" + longName + ">",
         "#ACT", "goto @" + longName.toLower()});
    // The missing label is named by its first 256 characters.
    row("a missing label longer than 256 characters", {"[@main]", "#ACT", "goto @" + longName + "X"},
        {"3: 错误: 未定义的标签 @" + longName.left(256)});
    // Called blocks: each block's labels are its own.
    row("the same label in two blocks", {"[@一]", "{", "[@下一步]", "}", "[@二]", "{", "[@下一步]", "[@下一步]", "}", "[@下一步]"},
        {"7: 警告: 标签 @下一步 重复定义（另见第 8 行）", "8: 警告: 标签 @下一步 重复定义（另见第 7 行）"});
    // The [@a] in the block does not count against the two outside, which report each other.
    row("twice outside blocks, once in a block", {"[@a]", "[@b]", "{", "[@a]", "}", "[@A]"},
        {"1: 警告: 标签 @a 重复定义（另见第 6 行）", "6: 警告: 标签 @A 重复定义（另见第 1 行）"});
    // Another block's label is not the block's own: the callers it is unknown to may define it.
    row("another block's label", {"[@一]", "{", "<去/@下一步>", "[@下一步]", "}", "[@二]", "{", "#ACT", "goto @下一步", "}"});
    row("a label of a block from outside blocks", {"[@main]", "#ACT", "goto @QUEST1", "[@quest1]", "{", "#ACT", "goto @main", "}"});
    row("an NPC's own fault beside a block", {"[@main]", "#ACT", "goto @nowhere", "[@q]", "{", "#ACT", "goto @main", "}"},
        {"3: 错误: 未定义的标签 @nowhere"});
    // What real scripts write that names no label.
    row("a merchant's header", {"(@buy @sell @repair @s_repair @storage @getback)", "(@@sendmsg @@offlinemsg)", "[@main]",
        "#SAY", "<买/@buy>"});
    // Dialogue lines are checked without a #SAY: the <…/@nowhere> element is reported, the "@拒绝私聊"
    // text is not.
    row("dialogue without #SAY", {"[@main]", "欢迎 <买/@buy> <去/@nowhere>", "@拒绝私聊   拒绝所有信息", "#ACT", "goto @main"},
        {"2: 错误: 未定义的标签 @nowhere"});
    row("a help text of chat commands", {"[@帮助]", "#SAY", "@拒绝私聊   拒绝所有信息", "@@sendmsg 留言", "<回/@帮助>"});
    row("a message with a bracketed name", {"[@main]", "#ACT", "SENDMSG 7 请输入[@后台管理]!", "sysmsg 找 @GM"});
    // An element may run over lines and close on a later line.
    row("an element over lines", {"[@main]", "#SAY", "<MText:第一行", "第二行/@main>", "<去/@main>"});
    // When the next line opens another "<" before the first is closed, the first is reported as
    // left open.
    row("an element left open over lines", {"[@main]", "#SAY", "<MText:第一行", "<去/@main>"},
        {"3: 警告: 标记 < 没有闭合（本行缺少 >）"});
    // clang-format on
}

void tst_ScriptCheck::findings()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);
    QCOMPARE(describe(checkScriptText(QStringLiteral("t.txt"), text(lines))), expected);
}

void tst_ScriptCheck::findingPlaces()
{
    // The squiggle covers the name: "@@口令" after "<输入/", the "#ELSEACT" word, a doubled label's name.
    const ScriptFindings findings =
        checkScriptText(QStringLiteral("t.txt"), text({"[@main]", "#SAY", "<输入/@@口令>", "[@Main]", "  #ELSEACT"}));
    // Four findings in order: [@main] doubled, @@口令 undefined, [@Main] doubled, #ELSEACT without
    // #IF.
    QCOMPARE(findings.size(), 4);
    QCOMPARE(findings.at(0).column, 1);
    QCOMPARE(findings.at(0).length, 5); // "@main"
    // relatedLine counts from 0: 3 is the line of [@Main].
    QCOMPARE(findings.at(0).relatedLine, 3);
    // Columns and lengths count UTF-8 bytes: "<输入/" is 1 + 6 + 1 = 8 bytes, and "@@口令" is 2 + 6 =
    // 8.
    QCOMPARE(findings.at(1).column, int(QByteArray("<输入/").size()));
    QCOMPARE(findings.at(1).length, int(QByteArray("@@口令").size()));
    // Two blanks put "#ELSEACT" at column 2; its length is its eight letters.
    QCOMPARE(findings.at(3).column, 2);
    QCOMPARE(findings.at(3).length, 8);
}

void tst_ScriptCheck::callersAnswerReferences_data()
{
    // clang-format off
    QTest::addColumn<bool>("callersKnown");
    QTest::addColumn<bool>("wrapped");
    QTest::addColumn<QStringList>("callerLines");
    QTest::addColumn<QStringList>("expected");
    // The caller's line that calls into 被调用.txt at @入口.
    const QString call = QStringLiteral("#CALL [\\被调用.txt] @入口");
    QTest::newRow("caller defines it") << true << false << QStringList({"[@商人主页]", call}) << QStringList();
    QTest::newRow("no caller defines it") << true << false << QStringList({"[@别的]", call})
                                          << QStringList({"3: 错误: 未定义的标签 @商人主页"});
    QTest::newRow("wrapped, a caller found without it") << true << true << QStringList({"[@别的]", call})
                                                        << QStringList({"4: 错误: 未定义的标签 @商人主页"});
    // A block written to be called, with no caller found, is not reported.
    QTest::newRow("wrapped, no caller found") << true << true << QStringList() << QStringList();
    // The caller calls @别处, not @入口, so it says nothing about @入口's block.
    QTest::newRow("wrapped, a caller of another label") << true << true << QStringList({"[@别的]", "#CALL [\\被调用.txt] @别处"})
                                                        << QStringList();
    // Without braces the file is judged on its own when no caller is found.
    QTest::newRow("not wrapped, no caller found") << true << false << QStringList()
                                                  << QStringList({"3: 错误: 未定义的标签 @商人主页"});
    // Until callers are known, no undefined label is told.
    QTest::newRow("callers not known yet") << false << false << QStringList() << QStringList();
    // clang-format on
}

void tst_ScriptCheck::callersAnswerReferences()
{
    QFETCH(bool, callersKnown);
    QFETCH(bool, wrapped);
    QFETCH(QStringList, callerLines);
    QFETCH(QStringList, expected);
    // Written to be called: the label, "{" and its lines, "}".
    const QStringList lines = wrapped ? QStringList{"[@入口]", "{", "#SAY", "<回/@商人主页>", "}", "[@别处]", "{", "}"}
                                      : QStringList{"[@入口]", "#SAY", "<回/@商人主页>"};
    const ScriptFileCheck called(QStringLiteral("被调用.txt"), readScript(text(lines)));
    const ScriptFileCheck caller(QStringLiteral("商人.txt"), readScript(text(callerLines)));
    Neighbours around;
    around.called = called.labelFile(QStringLiteral("被调用"));
    // A caller is added only when the row gives its lines.
    if (!callerLines.isEmpty())
        around.callers << caller.labelFile(QStringLiteral("商人"));
    ScriptCheckContext context;
    context.callersKnown = callersKnown;
    context.neighbours = &around;
    context.identity = QStringLiteral("被调用");
    QCOMPARE(describe(called.findings(context)), expected);
}

void tst_ScriptCheck::folderCheck_data()
{
    // clang-format off
    QTest::addColumn<bool>("hints");
    QTest::addColumn<QStringList>("expected");
    const QStringList errorsAndWarnings = {
        "QuestDiary/坏的.txt:2: 警告: 标签 @main 重复定义（另见第 10 行）",
        "QuestDiary/坏的.txt:4: 错误: 未定义的标签 @quest1_2",
        "QuestDiary/坏的.txt:4: 错误: 未定义的标签 @@口令",
        "QuestDiary/坏的.txt:5: 警告: 标记 < 没有闭合（本行缺少 >）",
        "QuestDiary/坏的.txt:7: 错误: 未定义的标签 @不存在的标签",
        "QuestDiary/坏的.txt:8: 错误: 未找到文件 \\没有这个文件.txt",
        "QuestDiary/坏的.txt:9: 错误: \\子\\被调用.txt 中没有标签 @没有这个标签",
        "QuestDiary/坏的.txt:10: 警告: 标签 @Main 重复定义（另见第 2 行）",
        "QuestDiary/坏的.txt:11: 警告: #ELSEACT 之前本段没有 #IF",
        "QuestDiary/坏的.txt:18: 警告: #ELSESAY 之前本段没有 #IF",
        "QuestDiary/子/被调用.txt:4: 错误: 未定义的标签 @谁也没有",
    };
    QStringList withHints = errorsAndWarnings;
    // Not for @main, "_" labels, "@@" labels, labels called in (@入口) or referred back to from a
    // called file (@商人主页 of Market_def/商人.txt).
    withHints.insert(9, QStringLiteral("QuestDiary/坏的.txt:17: 提示: 没有用到的标签 @第三段"));
    withHints.insert(11, QStringLiteral("QuestDiary/坏的.txt:20: 提示: 没有用到的标签 @没人用"));
    withHints.append(QStringLiteral("QuestDiary/孤立/无人调用.txt:2: 提示: 没有用到的标签 @独立"));
    QTest::newRow("errors and warnings") << false << errorsAndWarnings;
    QTest::newRow("with hints") << true << withHints;
    // clang-format on
}

void tst_ScriptCheck::folderCheck()
{
    QFETCH(bool, hints);
    QFETCH(QStringList, expected);
    ScriptFolderCheckOptions options;
    options.hints = hints;
    const QString envir = Fixtures + QStringLiteral("/Envir");
    const ScriptFolderCheckResult result = checkScripts({envir}, options);
    // Five files of the fixture tree are read and checked, and none fails to be read.
    QCOMPARE(result.filesChecked, 5);
    QVERIFY(result.gaps.isEmpty());
    QCOMPARE(describe(result.findings, envir), expected);
    // The place a #CALL's missing label refers to is the called file.
    const auto call = std::find_if(result.findings.cbegin(), result.findings.cend(), [](const ScriptFinding &f) {
        return f.message.contains(QStringLiteral("没有这个标签"));
    });
    QVERIFY2(call != result.findings.cend() && call->relatedPath.endsWith(QStringLiteral("/子/被调用.txt")),
             "the called file");
}

void tst_ScriptCheck::unreadableInputs()
{
    ScriptFolderCheckOptions options;
    // The name as CP936 bytes turned into a file name; no such file exists.
    const QString gbkName = FileNameFromBytes(Cp936::encode(QStringLiteral("没有.txt"))); // as a Windows archive names it
    const ScriptFolderCheckResult result =
        checkScripts({Fixtures + QStringLiteral("/nothing.txt"), Fixtures + '/' + gbkName,
                      Fixtures + QStringLiteral("/Envir/QuestDiary/好的.txt")},
                     options);
    // Only 好的.txt is checked; the two missing inputs become gaps in the order given.
    QCOMPARE(result.filesChecked, 1);
    QCOMPARE(result.gaps.size(), 2);
    QCOMPARE(result.gaps.at(0).text(), QStringLiteral("无法读取 %1/nothing.txt: 文件不存在").arg(Fixtures));
    // The gap shows the name decoded back from CP936.
    QCOMPARE(result.gaps.at(1).text(), QStringLiteral("无法读取 %1/没有.txt: 文件不存在").arg(Fixtures)); // shown as read
    QVERIFY(result.findings.isEmpty());
}

void tst_ScriptCheck::longLabelCalledFromAnotherFile()
{
    // A caller's #CALL keeps 256 characters of the label's name; the hint must find the label by those.
    QTemporaryDir envir;
    QVERIFY(envir.isValid());
    // 300 characters, more than the 256 a #CALL keeps.
    const QString longName = QString(300, QChar(0x957F));
    QVERIFY(QDir(envir.path()).mkpath(QStringLiteral("QuestDiary"))
            && QDir(envir.path()).mkpath(QStringLiteral("Market_def")));
    const auto write = [&envir](const QString &name, const QStringList &lines) {
        QFile file(envir.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(text(lines)) > 0;
    };
    QVERIFY(write(QStringLiteral("QuestDiary/long.txt"), {"[@" + longName + "]", "#SAY", "你好"}));
    QVERIFY(write(QStringLiteral("Market_def/caller.txt"), {"[@main]", "#CALL [\\long.txt] @" + longName}));
    ScriptFolderCheckOptions options;
    options.hints = true;
    const ScriptFolderCheckResult result = checkScripts({envir.filePath(QStringLiteral("QuestDiary"))}, options);
    QVERIFY(result.gaps.isEmpty());
    // No "unused label" hint: the caller's cut-down name is enough to find the long label.
    QCOMPARE(describe(result.findings), QStringList());
}

// Findings need every caller read: a stop while files are read ends the check there, without
// going on to make the findings of the files read so far.
void tst_ScriptCheck::aStopWhileReadingEndsAtOnce()
{
    std::atomic<bool> stop{false};
    ScriptFolderCheckOptions options;
    // One thread makes the order of files read, and so the moment of the stop, repeatable.
    options.reading.threads = 1;
    options.reading.stop = &stop;
    // The stop is asked for once three files have been read.
    options.reading.progress = [&stop](int done, int) {
        if (done == 3)
            stop = true;
    };
    const ScriptFolderCheckResult result = checkScripts({Fixtures + QStringLiteral("/Envir")}, options);
    QVERIFY(result.stopped);
    // The files read before the stop give no findings: none is counted as checked.
    QCOMPARE(result.filesChecked, 0);
    QVERIFY(result.findings.isEmpty());
    QVERIFY(result.gaps.isEmpty());
}

void tst_ScriptCheck::blockFixtureFaults()
{
    // The folder check reports an undefined label exactly where the table of the fixture's
    // references says one is.
    const QString envir = BlockFixture::envir();
    // Default options, so there are no hints, only errors and warnings.
    const ScriptFolderCheckResult result = checkScripts({envir}, ScriptFolderCheckOptions());
    QVERIFY(result.gaps.isEmpty());
    QStringList undefined;
    // Each undefined label finding as "path:line:column", with the line counted from 1 to match
    // the table.
    for (const ScriptFinding &finding : result.findings)
        if (finding.message.startsWith(QStringLiteral("未定义的标签")))
            undefined << QStringLiteral("%1:%2:%3")
                             .arg(QDir(envir).relativeFilePath(finding.path))
                             .arg(finding.line + 1)
                             .arg(finding.column);
    QStringList faults;
    // Only the references the fixture table marks as faults; their column is found in the file's
    // UTF-8 text.
    for (const BlockFixture::Reference &reference : BlockFixture::references())
        if (reference.fault) {
            const QString file = QString::fromUtf8(reference.file);
            faults << QStringLiteral("%1:%2:%3")
                          .arg(file)
                          .arg(reference.line)
                          .arg(BlockFixture::columnOf(BlockFixture::utf8Of(envir + QLatin1Char('/') + file), reference));
        }
    // Compared as ordered lists, so the findings must come in the table's order as well as at its
    // places.
    QCOMPARE(undefined, faults);
}

QTEST_GUILESS_MAIN(tst_ScriptCheck)
#include "tst_scriptcheck.moc"
