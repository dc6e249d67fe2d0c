/** @file tst_dialoguestops.cpp
 *  Where a choice leads as the player walks the dialogue: labels found letter case aside, with
 *  arguments, through "#CALL" into another file of the script folder, or not at all; and the
 *  dialogue blocks of a section with their captions. */
#include "DialogueStops.h"
#include "ScriptFileText.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const char *NpcScript = "[@main]\r\n"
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

private:
    QTemporaryDir m_dir;
    QString m_npc;
};

void tst_DialogueStops::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_npc = m_dir.filePath("Envir/QuestDiary/npc.txt");
    writeGbk(m_npc, QString::fromUtf8(NpcScript));
    writeGbk(m_dir.filePath("Envir/QuestDiary/sub/more.txt"), QString::fromUtf8(CalledScript));
}

void tst_DialogueStops::follows_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("server");
    QTest::newRow("letter case aside") << "Buy" << "@buy" << "npc.txt" << 13 << false;
    QTest::newRow("with arguments") << "buy2(1)" << "@buy2" << "npc.txt" << 17 << false;
    QTest::newRow("through #CALL into another file") << "called" << "@Called" << "more.txt" << 0 << false;
    QTest::newRow("not there") << "nowhere" << "@nowhere" << "npc.txt" << -1 << false;
    QTest::newRow("not there, arguments left out") << "nowhere(1,2)" << "@nowhere" << "npc.txt" << -1 << false;
    QTest::newRow("the server's own, defined here") << "EXIT" << "@exit" << "npc.txt" << 23 << false;
    QTest::newRow("the server's own") << "Close" << "@Close" << "npc.txt" << -1 << true;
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
        QCOMPARE(stop.blocks.first().text, QString::fromUtf8("#SAY\n另一个文件。"));
    }
}

void tst_DialogueStops::blocksOfASection()
{
    const QVector<SayBlock> blocks = SayBlocksOf(QByteArray(NpcScript), 1, 13);
    QCOMPARE(blocks.size(), 2);
    QCOMPARE(blocks.at(0).caption, QStringLiteral("条件成立"));
    QCOMPARE(blocks.at(0).line, 3);
    QCOMPARE(blocks.at(0).text, QString::fromUtf8("#SAY\n欢迎。\\\n<买/@Buy> <武器/@buy2(1)> <调用/@called> <没有/@nowhere>"));
    QCOMPARE(blocks.at(1).caption, QStringLiteral("条件不成立"));
    QCOMPARE(blocks.at(1).text, QString::fromUtf8("#ELSESAY\n你还不够强。\\\n; a comment inside the block\n<离开/@exit>"));

    // Two plain blocks of one section are told apart by number; a section without dialogue has none.
    const QVector<SayBlock> two = SayBlocksOf(QByteArray(NpcScript), 18, 23);
    QCOMPARE(two.size(), 2);
    QCOMPARE(two.at(0).caption, QStringLiteral("对话"));
    QCOMPARE(two.at(1).caption, QStringLiteral("对话 2"));
    QVERIFY(SayBlocksOf(QByteArray(NpcScript), 24, 27).isEmpty());
}

void tst_DialogueStops::startsAtTheSectionOfALine()
{
    QCOMPARE(DialogueWalker::stopAt(m_npc, QByteArray(NpcScript), 5).name, QStringLiteral("@main"));
    QCOMPARE(DialogueWalker::stopAt(m_npc, QByteArray(NpcScript), 15).name, QStringLiteral("@buy"));
    QVERIFY(!DialogueWalker::stopAt(QString(), QByteArray("#SAY\r\nx\r\n"), 1).found());
}

QTEST_GUILESS_MAIN(tst_DialogueStops)
#include "tst_dialoguestops.moc"
