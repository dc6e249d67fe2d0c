/** @file tst_commandtable.cpp
 *  The command table: the carried file read without a problem (no name twice, every row well
 *  formed), the rows that are refused and why, what an entry shows, the person's file adding and
 *  replacing commands, and the command lines a reading takes from a text. */
#include "script/CommandTable.h"
#include "platform/Cp936Codec.h"
#include "script/Cp936ScriptReading.h"
#include "script/ScriptReader.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Tests the command table read from text, the carried table merged with the person's file, what
// one entry shows and accepts, and the command lines that reading a script collects; initTestCase
// must have written the person's file before any test calls CommandTable::carried().
class tst_CommandTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void carriedFileIsWellFormed();
    void carriedTableWithPersonsFile();
    void refusedRows_data();
    void refusedRows();
    void entryTexts_data();
    void entryTexts();
    void commandLines_data();
    void commandLines();
    void commandLinesFromCp936Bytes();

private:
    // Stands in for both the config folder and HOME; it lives as long as the test object, so the
    // person's file is still there when carriedTableWithPersonsFile reads it.
    QTemporaryDir m_config;
};

void tst_CommandTable::initTestCase()
{
    // The person's file, before anything reads the carried table.
    QVERIFY(m_config.isValid());
    // HOME is set as well because test mode puts QStandardPaths' writable locations under HOME;
    // the check below shows that the user file path lands inside the temporary folder either way.
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    qputenv("HOME", m_config.path().toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    const QString user = CommandTable::userFilePath();
    QVERIFY2(user.startsWith(m_config.path()), qPrintable(user));
    QVERIFY(QDir().mkpath(QFileInfo(user).absolutePath()));
    QFile file(user);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // In code page 936, as a person's editor on Windows writes it.
    file.write(
        Cp936::encode(QStringLiteral("; 本服务器自己的命令\r\n"
                                     "SENDCUSTMSG|动作|2-|类型:数字 内容:文字|发送自定义信息\r\n"
                                     "give|动作|3|物品名:名称 数量:数字 绑定:数字|给予物品（本服务器可以绑定）\r\n"
                                     "BADROW|动作\r\n")));
}

void tst_CommandTable::carriedFileIsWellFormed()
{
    QFile file(QStringLiteral(RESOURCES_DIR "/commands.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Bytes that are not valid UTF-8 decode to replacement characters, so re-encoding them would
    // differ from the bytes read.
    QVERIFY2(QString::fromUtf8(bytes).toUtf8() == bytes, "the table is UTF-8");
    CommandTable table;
    QVector<CommandTable::Problem> problems;
    table.read(QString::fromUtf8(bytes), &problems);
    QStringList told;
    // Every problem is joined into the failure message, so one run shows all the bad rows with
    // their line numbers.
    for (const CommandTable::Problem &p : problems)
        told << QStringLiteral("%1: %2").arg(p.line).arg(p.reason);
    QVERIFY2(told.isEmpty(), qPrintable(told.join(QLatin1Char('\n'))));
    // A lower bound that catches a table cut short without tying the test to an exact count.
    QVERIFY2(table.size() >= 300, qPrintable(QString::number(table.size())));
    // What the program carries is this file.
    QFile carried(QStringLiteral(":/script/commands.txt"));
    QVERIFY(carried.open(QIODevice::ReadOnly));
    QCOMPARE(carried.readAll(), bytes);
    // The directives are no commands: a "#break" is told by the table knowing BREAK only.
    for (const char *directive : {"IF", "OR", "ACT", "SAY", "ELSEACT", "ELSESAY", "CALL", "INCLUDE"})
        QVERIFY2(!table.find(QString::fromLatin1(directive)), directive);
}

void tst_CommandTable::carriedTableWithPersonsFile()
{
    const CommandTable &table = CommandTable::carried();
    // Lookup ignores letter case: "sendcustmsg" finds the row written SENDCUSTMSG, and "GIVE"
    // finds the person's lowercase give row.
    const CommandEntry *added = table.find(u"sendcustmsg");
    QVERIFY(added);
    QCOMPARE(added->help, QStringLiteral("发送自定义信息"));
    const CommandEntry *replaced = table.find(u"GIVE");
    QVERIFY(replaced);
    // 3 is the count from the person's row, which shows that it replaced the carried GIVE entry
    // rather than being added next to it.
    QCOMPARE(replaced->maxArguments, 3);
    QVERIFY(table.find(u"CHECKLEVEL")); // the rest stays
    QVERIFY(!table.find(u"BADROW"));
    const QStringList problems = CommandTable::userFileProblems();
    QCOMPARE(problems.size(), 1);
    QVERIFY2(problems.first().startsWith(CommandTable::userFilePath() + QStringLiteral(":4: ")),
             qPrintable(problems.first()));
}

void tst_CommandTable::refusedRows_data()
{
    // clang-format off
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("reason");
    // Each row breaks one rule, for example "GIVE|动作|2" has 3 fields where 5 are needed, and "3-1"
    // gives a range whose end is below its start.
    QTest::newRow("too few fields") << "GIVE|动作|2" << "应有 5 项";
    QTest::newRow("name not ASCII") << "给予|动作|2||给予物品" << "命令名";
    QTest::newRow("name with a blank") << "GIVE ITEM|动作|2||给予物品" << "命令名";
    QTest::newRow("kind") << "GIVE|命令|2||给予物品" << "类别";
    QTest::newRow("count") << "GIVE|动作|两个||给予物品" << "参数个数";
    QTest::newRow("count backwards") << "GIVE|动作|3-1||给予物品" << "参数个数";
    QTest::newRow("argument type") << "GIVE|动作|2|物品名:物品 数量|给予物品" << "参数 物品名:物品";
    QTest::newRow("more arguments than the count") << "GIVE|动作|1|物品名 数量|给予物品" << "参数比参数个数多";
    QTest::newRow("no help") << "GIVE|动作|2|物品名 数量| " << "缺少说明";
    // clang-format on
}

void tst_CommandTable::refusedRows()
{
    QFETCH(QString, row);
    QFETCH(QString, reason);
    CommandTable table;
    QVector<CommandTable::Problem> problems;
    table.read(QStringLiteral("; 注释\n\n") + row + QStringLiteral("\nTAKE|动作|1-2|物品名 数量|收取物品\n"), &problems);
    QCOMPARE(problems.size(), 1);
    QCOMPARE(problems.first().line, 3);
    QVERIFY2(problems.first().reason.contains(reason), qPrintable(problems.first().reason));
    QCOMPARE(table.names(), QStringList{QStringLiteral("TAKE")}); // the good row is kept
}

void tst_CommandTable::entryTexts_data()
{
    // clang-format off
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QList<int>>("accepted");
    QTest::addColumn<QList<int>>("refused");
    // Count forms: "2" fixed, "1-2" a range whose optional arguments are shown in brackets, "2-"
    // at least; a last argument of type 文字 or 标签 takes the rest of the line, so a fixed 1 becomes
    // at least 1.
    QTest::newRow("fixed") << "GIVE|动作|2|物品名:名称 数量:数字|给予物品" << "GIVE 物品名 数量 — 给予物品" << "2 个"
                           << QList<int>{2} << QList<int>{0, 1, 3};
    QTest::newRow("optional") << "give|动作|1-2|物品名 数量|给予物品" << "GIVE 物品名 [数量] — 给予物品" << "1 到 2 个"
                              << QList<int>{1, 2} << QList<int>{0, 3};
    QTest::newRow("at least") << "SENDMSG|动作|2-|类型:数字 内容|发送信息" << "SENDMSG 类型 内容 — 发送信息"
                              << "至少 2 个" << QList<int>{2, 9} << QList<int>{1};
    QTest::newRow("text takes the rest") << "SYSMSG|动作|1|内容:文字|系统信息" << "SYSMSG 内容 — 系统信息" << "至少 1 个"
                                         << QList<int>{1, 5} << QList<int>{0};
    QTest::newRow("label takes the rest") << "GOTO|动作|1|过程:标签|跳转" << "GOTO 过程 — 跳转" << "至少 1 个"
                                          << QList<int>{1, 2} << QList<int>{0};
    QTest::newRow("none") << "BREAK|动作|0||中断" << "BREAK — 中断" << "0 个" << QList<int>{0} << QList<int>{1};
    // An empty count means not stated: the summary still lists 项目 and any argument count is
    // accepted, so the refused list is empty.
    QTest::newRow("not stated") << "CHECKUNIT|条件||项目|扩展" << "CHECKUNIT 项目 — 扩展" << QString()
                                << QList<int>{0, 1, 7} << QList<int>{};
    // clang-format on
}

void tst_CommandTable::entryTexts()
{
    QFETCH(QString, row);
    QFETCH(QString, summary);
    QFETCH(QString, count);
    QFETCH(QList<int>, accepted);
    QFETCH(QList<int>, refused);
    CommandTable table;
    table.read(row);
    QCOMPARE(table.size(), 1);
    const CommandEntry &entry = table.entries().first();
    QCOMPARE(entry.summary(), summary);
    // The count text is checked only when a count was stated, since the not-stated row expects no
    // text.
    if (entry.countStated())
        QCOMPARE(entry.countText(), count);
    for (int n : accepted)
        QVERIFY2(entry.accepts(n), qPrintable(QString::number(n)));
    for (int n : refused)
        QVERIFY2(!entry.accepts(n), qPrintable(QString::number(n)));
    // Each argument's place in the summary, for the call tip's highlight.
    for (int i = 0; i < entry.arguments.size(); ++i) {
        int start = 0, end = 0;
        QVERIFY(entry.argumentSpan(i, &start, &end));
        QVERIFY2(summary.mid(start, end - start).contains(entry.arguments.at(i).name),
                 qPrintable(summary.mid(start, end - start)));
    }
    int start = 0, end = 0;
    QVERIFY(!entry.argumentSpan(int(entry.arguments.size()), &start, &end));
}

void tst_CommandTable::commandLines_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("lines");
    // Each expected line is the 1-based line, column, word length, uppercase word and argument
    // count, plus A when inside an action section and # when written as a directive.
    QTest::addColumn<QStringList>("expected"); // "line:column:length word arguments [A] [#]"
    const auto row = [](const char *name, const QStringList &lines, const QStringList &expected) {
        QTest::newRow(name) << lines << expected;
    };
    row("conditions and actions", {"[@main]", "#IF", "checklevel 10", "#ACT", "  GIVE 金创药 1", "goto @进入 地藏王殿"},
        {"3:0:10 CHECKLEVEL 1", "5:2:4 GIVE 2 A", "6:0:4 GOTO 2 A"});
    row("or and elseact", {"[@a]", "#OR", "CHECKJOB warrior", "#ELSEACT", "BREAK"}, {"3:0:8 CHECKJOB 1", "5:0:5 BREAK 0 A"});
    // The length includes "!" and the "X." prefix, for example "!CHECKLEVEL" is 11, while the
    // stored word is the bare command name.
    row("negation and prefix are part of the word", {"[@a]", "#IF", "!CHECKLEVEL 10", "X.CHECKITEM 木剑 1", "!X.ISADMIN"},
        {"3:0:11 CHECKLEVEL 1", "4:0:11 CHECKITEM 2", "5:0:10 ISADMIN 0"});
    // Text after ";" is a comment: "SENDMSG 5 a;b" counts 2 arguments and "CLOSE;关" has a length
    // of 5.
    row("a comment after the arguments", {"[@a]", "#ACT", "GIVE 金创药 1 ;给药", "CLOSE;关", "SENDMSG 5 a;b"},
        {"3:0:4 GIVE 2 A", "4:0:5 CLOSE 0 A", "5:0:7 SENDMSG 2 A"});
    // After "#say", neither the second "#break" nor the "#say" line itself is listed, so
    // directive-like commands count only inside an action section.
    row("directive-like lines", {"[@a]", "#ACT", "#break", "#INCLUDE [x.txt]", "#say", "#break"}, {"3:0:6 BREAK 0 A #", "4:0:8 INCLUDE 0 A #"});
    // None of these lines count: they come before any label, directly after a label with no
    // section, under #SAY, are comments, are unknown words, or have no space after the word.
    row("not command lines", {"GIVE 1", "[@a]", "GIVE 2", "#SAY", "GIVE 3", "#ACT", "金创药 1", "GIVE金创药 1", "<$USERNAME>", "; GIVE", "[@b]", "GIVE 4"},
        {});
    // clang-format on
}

void tst_CommandTable::commandLines()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);
    const ScriptReading reading = readScript(lines.join(QLatin1String("\r\n")).toUtf8());
    QStringList got;
    // ScriptCommand lines are 0-based, hence the +1 to match the expected strings.
    for (const ScriptCommand &c : reading.commands.lines)
        got << QStringLiteral("%1:%2:%3 %4 %5%6%7")
                   .arg(c.line + 1)
                   .arg(c.column)
                   .arg(c.length)
                   .arg(QString::fromLatin1(reading.commands.words().at(c.word)))
                   .arg(c.arguments)
                   .arg(c.inAction() ? QStringLiteral(" A") : QString(),
                        c.isDirective() ? QStringLiteral(" #") : QString());
    QCOMPARE(got, expected);
}

void tst_CommandTable::commandLinesFromCp936Bytes()
{
    // Read from the file's own bytes, the lines are the same as from its text.
    const QString text = QStringLiteral(
        "[@main]\r\n#IF\r\nCHECKITEM 強效金創藥 1\r\n#ACT\r\n  GIVE 金创药 1 ;给\r\n"
        "goto @进入 地藏王殿\r\n#break\r\nmsendmsg 5 你好\r\n#SAY\r\nGIVE 不是命令\r\n");
    const ScriptReading fromText = readScript(text.toUtf8());
    const ScriptReading fromBytes = readCp936Script(Cp936::encode(text));
    QCOMPARE(fromBytes.commands.lines.size(), 5);
    QCOMPARE(fromBytes.commands.lines.size(), fromText.commands.lines.size());
    for (int i = 0; i < fromText.commands.lines.size(); ++i) {
        const ScriptCommand &a = fromText.commands.lines.at(i), &b = fromBytes.commands.lines.at(i);
        QCOMPARE(b.line, a.line);
        QCOMPARE(b.column, a.column);
        QCOMPARE(b.length, a.length);
        QCOMPARE(b.arguments, a.arguments);
        QCOMPARE(b.flags, a.flags);
        QCOMPARE(fromBytes.commands.words().at(b.word), fromText.commands.words().at(a.word));
    }
}

// Runs the tests with a QCoreApplication, since nothing here needs a window.
QTEST_GUILESS_MAIN(tst_CommandTable)
#include "tst_commandtable.moc"
