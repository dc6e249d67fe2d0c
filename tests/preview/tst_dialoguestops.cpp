/** @file tst_dialoguestops.cpp
 *  Where a choice leads as the player walks the dialogue: labels found letter case aside, with
 *  arguments, through "#CALL" into another file of the script folder, or not at all; and the
 *  dialogue blocks of a section with their captions. */
#include "BlockFixture.h"
#include "preview/DialogueStops.h"
#include "script/ScriptFileText.h"
#include "script/ScriptReader.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const char *NpcScript =
    "[@main]\r\n"
    "#IF\r\n"
    "checklevel 10\r\n"
    "#SAY\r\n"
    "欢迎。\\\r\n"
    "<买/@Buy> <武器/@buy2(1)> <调用/@called> <没有/@nowhere>\r\n"
    "#ACT\r\n"
    "give 金币 1\r\n"
    "#ELSESAY\r\n"
    "你还不够强。\\\r\n"
    "; a comment inside the block\r\n"
    "<离开/@exit>\r\n"
    "\r\n"
    "[@buy]\r\n"
    "#SAY\r\n"
    "想买什么？\r\n"
    "\r\n"
    "[@buy2]\r\n"
    "#SAY\r\n"
    "武器。\r\n"
    "#SAY\r\n"
    "还有一句。\r\n"
    "#CALL [\\\\Sub\\\\More.txt] @called\r\n"
    "[@exit]\r\n"
    "#ACT\r\n"
    "close\r\n";

const char *CalledScript = "[@Called]\r\n#SAY\r\n另一个文件。\r\n";

// Encodes text as GBK and creates the parent folders first. A failed open is recorded as a failure
// and returns from this helper only.
void writeGbk(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QStringEncoder gbk("GBK");
    file.write(gbk(text));
}

} // namespace

class tst_DialogueStops : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void follows_data();
    void follows();
    void blocksOfASection();
    void startsAtTheSectionOfALine();
    void walksWhereTheServerRoutes_data();
    void walksWhereTheServerRoutes();

private:
    QTemporaryDir m_dir;
    QString m_npc;
};

void tst_DialogueStops::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // npc.txt and sub/more.txt share Envir/QuestDiary, where the test expects the #CALL's relative
    // path to lead.
    m_npc = m_dir.filePath("Envir/QuestDiary/npc.txt");
    writeGbk(m_npc, QString::fromUtf8(NpcScript));
    writeGbk(m_dir.filePath("Envir/QuestDiary/sub/more.txt"), QString::fromUtf8(CalledScript));
}

void tst_DialogueStops::follows_data()
{
    // clang-format off
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("server");
    // Each row gives the choice's label, the section name reported, its file, its 0-based line (-1
    // when nothing matches) and whether the server answers the label itself. "EXIT" is found at 23
    // because the script defines it; "Close" is defined nowhere, so the server answers it.
    QTest::newRow("letter case aside") << "Buy" << "@buy" << "npc.txt" << 13 << false;
    QTest::newRow("with arguments") << "buy2(1)" << "@buy2" << "npc.txt" << 17 << false;
    QTest::newRow("through #CALL into another file") << "called" << "@Called" << "more.txt" << 0 << false;
    QTest::newRow("not there") << "nowhere" << "@nowhere" << "npc.txt" << -1 << false;
    QTest::newRow("not there, arguments left out") << "nowhere(1,2)" << "@nowhere" << "npc.txt" << -1 << false;
    QTest::newRow("the server's own, defined here") << "EXIT" << "@exit" << "npc.txt" << 23 << false;
    QTest::newRow("the server's own") << "Close" << "@Close" << "npc.txt" << -1 << true;
    // clang-format on
}

void tst_DialogueStops::follows()
{
    QFETCH(QString, label);
    QFETCH(QString, name);
    QFETCH(QString, file);
    QFETCH(int, line);
    QFETCH(bool, server);
    // The open document's text is what the walk reads; the called file comes from the disk.
    QStringList asked;
    // Only files loaded through this reader land in asked. So for the called row, asked holding
    // just more.txt shows that npc.txt is never reread.
    DialogueWalker walker([&asked](const QString &path, QByteArray &utf8) {
        asked << QFileInfo(path).fileName();
        return readScriptFile(path, utf8);
    });
    const DialogueStop stop = walker.follow(m_npc, QByteArray(NpcScript), label);
    QCOMPARE(stop.name, name);
    QCOMPARE(QFileInfo(stop.path).fileName(), file);
    QCOMPARE(stop.line, line);
    QCOMPARE(stop.found(), line >= 0);
    QCOMPARE(stop.serverAnswered, server);
    if (file == QLatin1String("more.txt")) {
        QCOMPARE(asked, QStringList{"more.txt"});
        QCOMPARE(stop.blocks.size(), 1);
        // The block's text keeps its #SAY header, with CRLF turned into \n.
        QCOMPARE(stop.blocks.first().text, QString::fromUtf8("#SAY\n另一个文件。"));
    }
}

void tst_DialogueStops::blocksOfASection()
{
    const QByteArray npc(NpcScript);
    const QVector<ScriptLineSpan> lines = scriptLinesOf(npc);
    const ScriptReading reading = readScript(npc);
    const QVector<SayBlock> blocks = SayBlocksOf(npc, lines, reading, 0);
    QCOMPARE(blocks.size(), 2);
    QCOMPARE(blocks.at(0).caption, QStringLiteral("条件成立"));
    QCOMPARE(blocks.at(0).line, 3);
    QCOMPARE(blocks.at(0).text,
             QString::fromUtf8("#SAY\n欢迎。\\\n<买/@Buy> <武器/@buy2(1)> <调用/@called> <没有/@nowhere>"));
    QCOMPARE(blocks.at(1).caption, QStringLiteral("条件不成立"));
    QCOMPARE(blocks.at(1).text,
             QString::fromUtf8("#ELSESAY\n你还不够强。\\\n; a comment inside the block\n<离开/@exit>"));

    // Two plain blocks of one section are told apart by number; a section without dialogue has none.
    const QVector<SayBlock> two = SayBlocksOf(npc, lines, reading, 2);
    // Section 2, [@buy2], has two plain #SAY blocks; only the number added to the caption tells
    // them apart.
    QCOMPARE(two.size(), 2);
    QCOMPARE(two.at(0).caption, QStringLiteral("对话"));
    QCOMPARE(two.at(1).caption, QStringLiteral("对话 2"));
    // Section 3, [@exit], holds only an #ACT, so it yields no blocks.
    QVERIFY(SayBlocksOf(npc, lines, reading, 3).isEmpty());
}

void tst_DialogueStops::startsAtTheSectionOfALine()
{
    // Dialogue written directly after a label is the section's dialogue, shown without a "#SAY".
    const QByteArray prize =
        BlockFixture::utf8Of(BlockFixture::envir() + QLatin1Char('/') + QString::fromUtf8(BlockFixture::Prize));
    const DialogueStop done = DialogueWalker::stopAt(QStringLiteral("领奖.txt"), prize, 6);
    QCOMPARE(done.name, QStringLiteral("@领完"));
    QCOMPARE(done.blocks.size(), 1);
    QCOMPARE(done.blocks.first().caption, QStringLiteral("对话"));
    QCOMPARE(done.blocks.first().text, QStringLiteral("奖品已经发给你了。 <返回/@main>"));
    QCOMPARE(DialogueWalker::stopAt(m_npc, QByteArray(NpcScript), 5).name, QStringLiteral("@main"));
    QCOMPARE(DialogueWalker::stopAt(m_npc, QByteArray(NpcScript), 15).name, QStringLiteral("@buy"));
    // Text with no label line belongs to no section, so nothing is found.
    QVERIFY(!DialogueWalker::stopAt(QString(), QByteArray("#SAY\r\nx\r\n"), 1).found());
}

void tst_DialogueStops::walksWhereTheServerRoutes_data()
{
    // clang-format off
    // From the merchant's "[@main]" of the block fixture, choice by choice.
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<QString>("stop"); // the path shown, where it is, and its dialogue's captions
    // Each row walks its choices from the merchant's stop. The expected text shows the route, with
    // each step after a choice marked （GOTO） or （#CALL） and steps joined by arrows. It then gives
    // the path relative to envir, the 1-based line and the captions joined by commas.
    QTest::newRow("the merchant's dialogue without #SAY") << QStringList() << "@main Market_Def/商人.txt:4 对话";
    QTest::newRow("into a called block") << QStringList{"任务一"} << "@任务一 QuestDiary/任务/任务.txt:2 对话";
    QTest::newRow("the block's own label, not another block's") << QStringList{"任务一", "下一步"}
                                                                << "@下一步 QuestDiary/任务/任务.txt:6 对话";
    QTest::newRow("back to the caller's label") << QStringList{"任务一", "main"} << "@main Market_Def/商人.txt:4 对话";
    QTest::newRow("an #ACT ending in GOTO into a block's second label") << QStringList{"问路"}
        << "@问路（GOTO） → @任务二的第二段 QuestDiary/任务/任务.txt:14 对话";
    QTest::newRow("a single #CALL, then a GOTO, to dialogue without #SAY") << QStringList{"领奖"}
        << "@领奖（#CALL） → @领奖励（GOTO） → @领完 QuestDiary/任务/领奖.txt:6 对话";
    QTest::newRow("from there back to the merchant") << QStringList{"领奖", "main"} << "@main Market_Def/商人.txt:4 对话";
    QTest::newRow("a block's GOTO to its caller's label") << QStringList{"问路", "下一步"}
                                                          << "@下一步（GOTO） → @main Market_Def/商人.txt:4 对话";
    // clang-format on
}

void tst_DialogueStops::walksWhereTheServerRoutes()
{
    QFETCH(QStringList, choices);
    QFETCH(QString, stop);
    const QString envir = BlockFixture::envir();
    const DialogueWalker walker([](const QString &path, QByteArray &utf8) { return readScriptFile(path, utf8); });
    const QString merchant = envir + QLatin1Char('/') + QString::fromUtf8(BlockFixture::Merchant);
    DialogueStop here = DialogueWalker::stopAt(merchant, BlockFixture::utf8Of(merchant), 4);
    for (const QString &choice : choices) {
        QByteArray utf8;
        // Each step rereads the current stop's file from disk, because a #CALL or GOTO may have
        // moved the stop into another file. follow then continues from the whole previous stop,
        // not just its path.
        QCOMPARE(readScriptFile(here.path, utf8), FileProblem::None);
        here = walker.follow(here, utf8, choice);
    }
    QStringList captions;
    for (const SayBlock &block : here.blocks)
        captions << block.caption;
    QCOMPARE(QStringLiteral("%1 %2:%3 %4")
                 .arg(here.shownName(), QDir(envir).relativeFilePath(here.path))
                 .arg(here.line + 1)
                 .arg(captions.join(QLatin1Char(','))),
             stop);
}

// Runs without a GUI application object; nothing in these tests draws.
QTEST_GUILESS_MAIN(tst_DialogueStops)
#include "tst_dialoguestops.moc"
