/** @file tst_labelrenaming.cpp
 *  Renaming a label across a script folder without a window: the new name checked, the plan over
 *  open and closed files, the closed files written in their own encoding, all or none, and the
 *  report. */
#include "platform/Cp936Codec.h"
#include "script/LabelReferences.h"
#include "script/LabelRenaming.h"
#include "script/ScriptFolder.h"
#include "TestFiles.h"

#include <QDir>
#include <QTest>

namespace {

// A merchant that calls a block of the quest folder; the block's choice leads back to the
// merchant's "@main".
const char *const MerchantPath = "Envir/Market_Def/商人.txt";
const char *const MerchantText =
    "[@main]\r\n"
    "<问路/@问路> <领奖/@领奖励>\r\n"
    "#CALL [\\任务\\领奖.txt] @领奖励\r\n"
    "[@问路]\r\n"
    "#ACT\r\n"
    "goto @Main\r\n";
const char *const PrizePath = "Envir/QuestDiary/任务/领奖.txt";
const char *const PrizeText =
    "[@领奖励]\r\n"
    "{\r\n"
    "#ACT\r\n"
    "goto @领完\r\n"
    "[@领完]\r\n"
    "奖品已经发给你了。 <返回/@main>\r\n"
    "}\r\n";

QByteArray renamed(const char *text) { return QByteArray(text).replace("@main", "@首页").replace("@Main", "@首页"); }

} // namespace

class tst_LabelRenaming : public QObject
{
    Q_OBJECT

private slots:
    void newNames_data();
    void newNames();
    void renameAcrossFiles_data();
    void renameAcrossFiles();
};

void tst_LabelRenaming::newNames_data()
{
    // clang-format off
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("problem"); // part of the problem told; "" for none
    QTest::newRow("a new name") << "首页" << "";
    QTest::newRow("the same label in another letter case") << "MAIN" << "";
    QTest::newRow("not a label's name") << "a]b" << "不能含有";
    QTest::newRow("a character code page 936 cannot save") << "首页😀" << "GBK";
    QTest::newRow("another label of the file") << "问路" << "已存在";
    QTest::newRow("another label, letter case aside") << "Wen" << "已存在";
    // clang-format on
}

void tst_LabelRenaming::newNames()
{
    QFETCH(QString, newName);
    QFETCH(QString, problem);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("商人.txt"));
    // The label's file is read from the disk; the open text of another file does not count.
    QVERIFY(TestFiles::writeAll(path, Cp936::encode(QString::fromUtf8(MerchantText) + QStringLiteral("[@wen]\r\n"))));
    ScriptTexts texts;
    texts.addOpen(folder.filePath(QStringLiteral("别的.txt")), "[@首页]\n");
    const QString told = labelRenameProblem({path, 0, QStringLiteral("main"), newName}, texts);
    if (problem.isEmpty())
        QVERIFY2(told.isEmpty(), qPrintable(told));
    else
        QVERIFY2(told.contains(problem), qPrintable(told));
}

void tst_LabelRenaming::renameAcrossFiles_data()
{
    // clang-format off
    QTest::addColumn<bool>("utf8Files");
    QTest::addColumn<bool>("merchantOpen"); // open in an editor, with a line not saved yet
    QTest::addColumn<QString>("change");    // what happens between the search and the writing
    QTest::addColumn<QString>("report");    // part of the report
    QTest::newRow("closed files in code page 936") << false << false << "" << "共更改 3 处";
    QTest::newRow("closed files in UTF-8") << true << false << "" << "已保存的文件";
    QTest::newRow("the merchant open") << false << true << "" << "共更改 3 处";
    QTest::newRow("a file changed since the search") << false << false << "edited" << "在查找之后已被改动";
    QTest::newRow("a write that fails") << false << false << "unwritable" << "已写入的文件都已恢复原样";
    QTest::newRow("a write that fails, UTF-8") << true << false << "unwritable" << "没有更改任何文件";
    // clang-format on
}

void tst_LabelRenaming::renameAcrossFiles()
{
    QFETCH(bool, utf8Files);
    QFETCH(bool, merchantOpen);
    QFETCH(QString, change);
    QFETCH(QString, report);
    QTemporaryDir tree;
    const QString merchant = tree.filePath(QString::fromUtf8(MerchantPath));
    const QString prize = tree.filePath(QString::fromUtf8(PrizePath));
    QVERIFY(QDir().mkpath(QFileInfo(merchant).absolutePath()) && QDir().mkpath(QFileInfo(prize).absolutePath()));
    const auto bytesOf = [utf8Files](const QByteArray &utf8) {
        return utf8Files ? utf8 : Cp936::encode(QString::fromUtf8(utf8));
    };
    QVERIFY(TestFiles::writeAll(merchant, bytesOf(MerchantText)));
    QVERIFY(TestFiles::writeAll(prize, bytesOf(PrizeText)));
    ScriptTexts texts;
    const QByteArray unsaved = QByteArray(";未保存的一行\r\n") + MerchantText;
    if (merchantOpen)
        texts.addOpen(merchant, unsaved);

    LabelReferenceQuery query;
    query.path = merchant;
    query.label = QStringLiteral("main");
    query.line = merchantOpen ? 1 : 0;
    query.scriptFolder = ScriptFolder::of(merchant);
    const LabelReferenceResult found = findLabelReferences(query, texts);
    QVERIFY(found.found);
    if (change == QLatin1String("edited"))
        QVERIFY(TestFiles::writeAll(prize, bytesOf(QByteArray(PrizeText).replace("@main", "@别处"))));
    const QByteArray prizeBefore = TestFiles::readAll(prize);

    LabelRenameReport told;
    told.oldName = query.label;
    told.newName = QStringLiteral("首页");
    const LabelRenamePlan plan = planLabelRename(found, told.oldName, told.newName, texts);
    told.refusal = plan.problem;
    told.changes = plan.changes;
    if (plan.problem.isEmpty()) {
        QCOMPARE(plan.changedPaths(), QStringList({merchant, prize}));
        if (change == QLatin1String("unwritable")) {
            // Something else takes the second file's name: the first, written already, is put back.
            QVERIFY(QFile::remove(prize) && QDir().mkdir(prize));
        }
        told.writes = writeLabelRenameFiles(plan);
    }
    const QString text = told.text();
    QVERIFY2(text.contains(report), qPrintable(text));

    const bool done = change.isEmpty();
    QCOMPARE(told.warns(), !done);
    if (!done) {
        QCOMPARE(TestFiles::readAll(merchant), bytesOf(MerchantText));
        if (change == QLatin1String("edited"))
            QCOMPARE(TestFiles::readAll(prize), prizeBefore);
        else
            QCOMPARE(told.writes.failedPath, prize);
        return;
    }
    QCOMPARE(TestFiles::readAll(prize), bytesOf(renamed(PrizeText)));
    if (merchantOpen) {
        // The open document changes in its editor, not on the disk.
        QCOMPARE(told.writes.written, QStringList{prize});
        QCOMPARE(TestFiles::readAll(merchant), bytesOf(MerchantText));
        QByteArray edited = plan.files.first().utf8;
        applyTextEdits(edited, plan.files.first().edits);
        QCOMPARE(edited, renamed(unsaved));
    } else {
        QCOMPARE(told.writes.written, QStringList({merchant, prize}));
        QCOMPARE(TestFiles::readAll(merchant), bytesOf(renamed(MerchantText)));
    }
}

QTEST_GUILESS_MAIN(tst_LabelRenaming)
#include "tst_labelrenaming.moc"
