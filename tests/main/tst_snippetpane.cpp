/** @file tst_snippetpane.cpp
 *  Tests of the snippet pane: filling the tree from a snippet file, clicks on its nodes, the
 *  carried library as shipped, and the layout when the pane gets too short. */
#include "main/SnippetPane.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {

const QString Fixture = QStringLiteral(TEST_DATA_DIR "/main/snippets.QLV");
// Put into the box before each click, so finding it there afterwards shows the click left the box
// alone.
const QString OldBox = QStringLiteral("旧说明");

// Each node's key sits under KeyRole in column 0: "A|" and the index for a category, "B|" with the
// text and description for a snippet, as the rows below expect.
QString keyOf(const QTreeWidgetItem *item) { return item->data(0, SnippetPane::KeyRole).toString(); }

QStringList childNames(const QTreeWidgetItem *category)
{
    QStringList names;
    for (int i = 0; i < category->childCount(); ++i)
        names << category->child(i)->text(0);
    return names;
}

QTreeWidgetItem *childNamed(const QTreeWidgetItem *category, const QString &name)
{
    for (int i = 0; i < category->childCount(); ++i) {
        if (category->child(i)->text(0) == name)
            return category->child(i);
    }
    return nullptr;
}

// The item is scrolled into view first, so the centre of its rectangle lies inside the viewport.
void clickItem(QTreeWidget *tree, QTreeWidgetItem *item)
{
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

// A pane as the side panel shows it: on screen, with room for the tree.
struct ShownPane {
    SnippetPane pane;
    ShownPane()
    {
        // 217 px wide, the width the pane gets inside the side panel, and tall enough that the
        // fixture's rows leave empty space below them.
        pane.resize(217, 600);
        pane.show();
    }
};

} // namespace

class tst_SnippetPane : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void fillCategories_data();
    void fillCategories();
    void fillSnippetKeys_data();
    void fillSnippetKeys();
    void fillWithoutLibrary_data();
    void fillWithoutLibrary();

    void click_data();
    void click();
    void clickBesideNodesDoesNothing();

    void carriedCategories_data();
    void carriedCategories();
    void carriedClicks_data();
    void carriedClicks();

    void shortPaneKeepsTreeSize();

private:
    // Holds the copies of the carried library and the files written by fillWithoutLibrary; removed
    // when the test object is destroyed.
    QTemporaryDir m_dir;

    /// A fresh copy of the carried snippet library in the test's folder; "" when it cannot be made.
    QString carriedLibrary()
    {
        const QString path = m_dir.filePath(QStringLiteral("SCRIPTS.QLV"));
        // QFile::copy fails when the target already exists, so the previous row's copy is removed
        // first.
        QFile::remove(path);
        // Callers check for the empty result with QVERIFY before filling the tree.
        return QFile::copy(QStringLiteral(":/carried/SCRIPTS.QLV"), path) ? path : QString();
    }
};

void tst_SnippetPane::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    // Without the fixture every fill test would fail with a less direct message, so it is checked
    // once here.
    QVERIFY(QFileInfo(Fixture).isFile());
}

void tst_SnippetPane::fillCategories_data()
{
    // clang-format off
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("expanded");
    QTest::addColumn<QStringList>("snippets");

    // Var5 is missing in the first category, so Var6 is never read; names keep "/n" as it is.
    QTest::newRow("first, expanded") << 0 << "段落" << true
                                     << QStringList{"多行", "分隔线", "名/n字", "只有名字", "甲"};
    QTest::newRow("second") << 1 << "命令" << false << QStringList{"乙"};
    QTest::newRow("without rows") << 2 << "空类" << false << QStringList();
    // clang-format on
}

void tst_SnippetPane::fillCategories()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(bool, expanded);
    QFETCH(QStringList, snippets);

    SnippetPane pane;
    pane.FillTree(Fixture);
    // SCRIPT3 is missing, so SCRIPT4 never shows.
    QCOMPARE(pane.TreeView1->topLevelItemCount(), 3);
    const QTreeWidgetItem *category = pane.TreeView1->topLevelItem(index);
    QCOMPARE(category->text(0), name);
    // The category's key is "A|" followed by its index, so it is unique even when two names are
    // the same.
    QCOMPARE(keyOf(category), QStringLiteral("A|%1").arg(index));
    // Categories are bold and their snippets are not, which the loop below checks node by node.
    QVERIFY(category->font(0).bold());
    QCOMPARE(category->isExpanded(), expanded);
    QCOMPARE(childNames(category), snippets);
    for (int i = 0; i < category->childCount(); ++i)
        QVERIFY(!category->child(i)->font(0).bold());
}

void tst_SnippetPane::fillSnippetKeys_data()
{
    // clang-format off
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("key");

    QTest::newRow("line breaks in text and description")
        << 0 << 0 << "B|[@main]\r\n{\r\n}\r\n|第一行\r\n第二行";
    QTest::newRow("empty description") << 0 << 1 << "B|;;注释|";
    // Without a description field the key still ends in "|", the same as with an empty one.
    QTest::newRow("no description field") << 0 << 2 << "B|只有文本|";
    QTest::newRow("name only") << 0 << 3 << "B||";
    QTest::newRow("fourth field unused") << 0 << 4 << "B|GOTO @a|跳转";
    // Rows with the same text and description are kept as separate nodes with the same key.
    QTest::newRow("same key as an earlier row") << 1 << 0 << "B|GOTO @a|跳转";
    // clang-format on
}

void tst_SnippetPane::fillSnippetKeys()
{
    QFETCH(int, category);
    QFETCH(int, row);
    QFETCH(QString, key);

    SnippetPane pane;
    pane.FillTree(Fixture);
    QCOMPARE(keyOf(pane.TreeView1->topLevelItem(category)->child(row)), key);
}

void tst_SnippetPane::fillWithoutLibrary_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("content"); // null: no file at all

    // A null array means no file is written; QByteArray("") is not null, so the second row writes
    // an empty file.
    QTest::newRow("missing file") << QByteArray();
    QTest::newRow("empty file") << QByteArray("");
    QTest::newRow("no categories") << QByteArray("[SCRIPTS]\r\nSCRIPT1=x\r\n[SCRIPT0]\r\nVar0=a|b|c\r\n");
    // clang-format on
}

void tst_SnippetPane::fillWithoutLibrary()
{
    QFETCH(QByteArray, content);

    // The data tag goes into the name, so each row has its own file and the missing-file row's
    // path is never created.
    const QString path = m_dir.filePath(QStringLiteral("library-%1.QLV").arg(QTest::currentDataTag()));
    if (!content.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    SnippetPane pane;
    pane.FillTree(path);
    QCOMPARE(pane.TreeView1->topLevelItemCount(), 0);
}

void tst_SnippetPane::click_data()
{
    // clang-format off
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("row"); // -1: the category node itself
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QString>("insertText");
    QTest::addColumn<QString>("box");

    // Clicking a category emits nothing, keeps the box and does not toggle it open or shut.
    QTest::newRow("category") << 0 << -1 << false << QString() << OldBox;
    QTest::newRow("collapsed category") << 1 << -1 << false << QString() << OldBox;
    // The box's expected text has "\n" line breaks, while the emitted text keeps "\r\n".
    QTest::newRow("several lines") << 0 << 0 << true << "[@main]\r\n{\r\n}\r\n" << "第一行\n第二行";
    QTest::newRow("empty description empties the box") << 0 << 1 << true << ";;注释" << QString();
    // A snippet with only a name still emits, with empty text, and empties the box.
    QTest::newRow("name only") << 0 << 3 << true << QString() << QString();
    QTest::newRow("same key as an earlier row") << 1 << 0 << true << "GOTO @a" << "跳转";
    // clang-format on
}

void tst_SnippetPane::click()
{
    QFETCH(int, category);
    QFETCH(int, row);
    QFETCH(bool, chosen);
    QFETCH(QString, insertText);
    QFETCH(QString, box);

    ShownPane shown;
    SnippetPane &pane = shown.pane;
    pane.FillTree(Fixture);
    QTreeWidgetItem *categoryNode = pane.TreeView1->topLevelItem(category);
    // Recorded before anything is expanded, so a category click can be shown not to have toggled
    // it.
    const bool wasExpanded = categoryNode->isExpanded();
    QTreeWidgetItem *node = categoryNode;
    if (row >= 0) {
        // Children of a collapsed category have no visible rectangle, so it is opened before the
        // click.
        categoryNode->setExpanded(true);
        node = categoryNode->child(row);
    }
    // Set after FillTree, so any change to the box comes from the click.
    pane.Text1->setPlainText(OldBox);
    QSignalSpy spy(&pane, &SnippetPane::SnippetChosen);

    clickItem(pane.TreeView1, node);

    QCOMPARE(pane.TreeView1->currentItem(), node);
    QCOMPARE(pane.Text1->toPlainText(), box);
    QCOMPARE(spy.isEmpty(), !chosen);
    if (chosen)
        QCOMPARE(spy.takeFirst().at(0).toString(), insertText);
    else
        QCOMPARE(categoryNode->isExpanded(), wasExpanded);
}

// A click off the nodes (empty space, an expand arrow) leaves the snippet selected before it alone.
void tst_SnippetPane::clickBesideNodesDoesNothing()
{
    ShownPane shown;
    SnippetPane &pane = shown.pane;
    pane.FillTree(Fixture);
    QTreeWidget *tree = pane.TreeView1;
    QTreeWidgetItem *snippet = tree->topLevelItem(0)->child(0);
    QTreeWidgetItem *collapsed = tree->topLevelItem(1);
    // A snippet is chosen first, so the clicks below have a selection and a box to disturb; the
    // spy and OldBox come after, and this click is not counted.
    clickItem(tree, snippet);
    QSignalSpy spy(&pane, &SnippetPane::SnippetChosen);
    pane.Text1->setPlainText(OldBox);

    const QRect last = tree->visualItemRect(tree->topLevelItem(2));
    // Requires 20 px of empty viewport under the last category, so the next click lands beside
    // every node.
    QVERIFY(last.bottom() + 20 < tree->viewport()->height());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(last.center().x(), last.bottom() + 10));
    const QRect arrowRow = tree->visualItemRect(collapsed);
    // Half an indentation left of a top-level row falls on its expand arrow.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      QPoint(arrowRow.left() - tree->indentation() / 2, arrowRow.center().y()));

    // The category opening shows the second click hit the arrow, while no signal and the old box
    // show it chose no snippet.
    QVERIFY(collapsed->isExpanded());
    QVERIFY(spy.isEmpty());
    QCOMPARE(pane.Text1->toPlainText(), OldBox);
}

void tst_SnippetPane::carriedCategories_data()
{
    // clang-format off
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("firstRow");
    QTest::addColumn<QString>("lastRow");
    QTest::addColumn<bool>("expanded");

    // Each row checks a carried category's name, its number of snippets, the first and last
    // snippet names and whether it opens expanded; only the first does.
    QTest::newRow("SCRIPT0") << 0 << "脚本段落" << 11 << "添加[@过程名]{}" << "#ELSEACT" << true;
    QTest::newRow("SCRIPT1") << 1 << "通用脚本命令" << 87 << "GOTO @过程" << "SQL执行语句" << false;
    QTest::newRow("SCRIPT2") << 2 << "1.4C专用命令" << 42 << "<$KINGJF>" << "SetUnit ADDITEMAMULET" << false;
    QTest::newRow("SCRIPT3") << 3 << "HL专用命令" << 50 << "<$HLPOINT>" << "HLSCRIPTCMD ADDSKILL" << false;
    // clang-format on
}

void tst_SnippetPane::carriedCategories()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(int, rows);
    QFETCH(QString, firstRow);
    QFETCH(QString, lastRow);
    QFETCH(bool, expanded);

    // A fresh copy for every row, so no row sees a library changed by an earlier one.
    const QString path = carriedLibrary();
    QVERIFY(!path.isEmpty());
    SnippetPane pane;
    pane.FillTree(path);

    QCOMPARE(pane.TreeView1->topLevelItemCount(), 4);
    const QTreeWidgetItem *category = pane.TreeView1->topLevelItem(index);
    QCOMPARE(category->text(0), name);
    QCOMPARE(category->childCount(), rows);
    QCOMPARE(category->child(0)->text(0), firstRow);
    QCOMPARE(category->child(rows - 1)->text(0), lastRow);
    QCOMPARE(category->isExpanded(), expanded);
}

void tst_SnippetPane::carriedClicks_data()
{
    // clang-format off
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("insertText");
    QTest::addColumn<QString>("box");

    QTest::newRow("#IF SAY") << 0 << "#IF SAY" << "#IF\r\n\r\n\r\n\r\n#SAY\r\n\r\n" << "脚本段落输入";
    QTest::newRow("comment rule") << 0 << "添加脚本注释分隔线" << ";;Qelvar软件" << QString();
    QTest::newRow("procedure") << 0 << "添加[@过程名]{}" << "[@过程名]\r\n{\r\n\r\n\r\n\r\n}\r\n"
                               << "添加一个脚本过程";
    QTest::newRow("MUL") << 1 << "MUL" << "MOV P1  2\r\nMOV P2  2\r\nMUL P1 P2\r\nMOV N1 %P9"
                         << "让变量自动*指定数值到P9，相当于程序中的x=x*n 上述N1=4";
    QTest::newRow("colour") << 1 << "红色文字" << "{FCOLOR/1}红色{FCOLOR/12}" << "SAY下显示的字符颜色";
    QTest::newRow("variable") << 2 << "<$KINGJF>" << "目前您的积分为<$KINGJF>点" << "积分显示";
    // clang-format on
}

void tst_SnippetPane::carriedClicks()
{
    QFETCH(int, category);
    QFETCH(QString, name);
    QFETCH(QString, insertText);
    QFETCH(QString, box);

    const QString path = carriedLibrary();
    QVERIFY(!path.isEmpty());
    ShownPane shown;
    SnippetPane &pane = shown.pane;
    pane.FillTree(path);
    QTreeWidgetItem *categoryNode = pane.TreeView1->topLevelItem(category);
    // Expanded so the snippet has a visible rectangle for the click.
    categoryNode->setExpanded(true);
    QTreeWidgetItem *node = childNamed(categoryNode, name);
    QVERIFY(node);
    pane.Text1->setPlainText(OldBox);
    QSignalSpy spy(&pane, &SnippetPane::SnippetChosen);

    clickItem(pane.TreeView1, node);

    // Exactly one emission per click.
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), insertText);
    QCOMPARE(pane.Text1->toPlainText(), box);
}

// Too short for the tree: it keeps its last height, and the box still sits under the label.
void tst_SnippetPane::shortPaneKeepsTreeSize()
{
    QWidget host;
    host.resize(300, 500);
    // The host owns the pane and deletes it; the pane is not in a layout, so resize alone sets its
    // size.
    auto &pane = *new SnippetPane(&host);
    host.show();
    pane.resize(217, 400);
    const QRect tall = pane.TreeView1->geometry();
    // At 400 px high the tree is 400 - 89 = 311 px high.
    QCOMPARE(tall, QRect(0, 0, 217, 400 - 89));

    // 60 px is less than the 89 px kept under the tree, so height - 89 would be -29; the tree
    // keeps its 311 px instead.
    pane.resize(217, 60);
    QCOMPARE(pane.TreeView1->geometry(), tall);
    // The label sits 6 px under the tree, at 311 + 6 = 317.
    QCOMPARE(pane.Label1->y(), tall.bottom() + 1 + 6);
    QVERIFY(pane.Text1->y() > pane.Label1->geometry().bottom());
    QVERIFY(pane.Line1->y() > pane.Label1->y());
    // The rule lies within the label's height, level with it, not under it.
    QVERIFY(pane.Line1->y() < pane.Label1->geometry().bottom());
}

QTEST_MAIN(tst_SnippetPane)
#include "tst_snippetpane.moc"
