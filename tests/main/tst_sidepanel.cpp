/** @file tst_sidepanel.cpp
 *  Tests of the side panel: its two panes, their layout when a pane is chosen, and what a double
 *  click on a file of the browser does. */
#include "main/SidePanel.h"
#include "main/SnippetPane.h"
#include "prompt/UserPrompt.h"
#include "controls/ucFolderView.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolBox>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Answers every message box with OK and keeps what it showed.
class RecordingPrompt : public UserPrompt
{
public:
    struct Shown {
        QString text;
        QString title;
        QMessageBox::Icon icon;
    };

    RecordingPrompt() { UserPrompt::install(this); }
    ~RecordingPrompt() override { UserPrompt::install(nullptr); }
    RecordingPrompt(const RecordingPrompt &) = delete;
    RecordingPrompt &operator=(const RecordingPrompt &) = delete;

    QMessageBox::StandardButton message(const QString &text, const QString &title, QMessageBox::StandardButtons,
                                        QMessageBox::Icon icon) override
    {
        shown.append({text, title, icon});
        return QMessageBox::Ok;
    }
    QString openFileName(const QString &, const QString &) override { return QString(); }
    QString saveFileName(const QString &, const QString &, const QString &) override { return QString(); }

    QList<Shown> shown;
};

// The panel as the main window shows it.
struct ShownPanel {
    SidePanel panel;
    // Only the height is set, to 600, so the panel keeps the width it chose for itself; showing it
    // applies the layout, and the geometry checks below depend on that.
    ShownPanel()
    {
        panel.resize(panel.width(), 600);
        panel.show();
    }
};

// Clicks the toolbox's own tab button found by its caption, so a pane is chosen the way a person
// chooses it. QFAIL here returns from this helper only; the failure is still recorded, but the
// calling test goes on to its next check.
void choosePane(QToolBox *toolBox, const QString &caption)
{
    for (QAbstractButton *button : toolBox->findChildren<QAbstractButton *>()) {
        if (button->text() == caption) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no pane button %1").arg(caption)));
}

// Searches direct children only, by the text of column 0, and returns the first match; callers
// check the result with QVERIFY before using it.
QTreeWidgetItem *childNamed(QTreeWidgetItem *parent, const QString &name)
{
    for (int i = 0; i < parent->childCount(); ++i) {
        if (parent->child(i)->text(0) == name)
            return parent->child(i);
    }
    return nullptr;
}

} // namespace

class tst_SidePanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void panes_data();
    void panes();
    void choosingPaneLaysItOut();
    void descriptionAreaIsGreyOnWhiteWithARule();

    void actionForPath_data();
    void actionForPath();
    void doubleClick_data();
    void doubleClick();
    void longNamesShowWhole();

private:
    // Stands in for the home folder during the whole run; the folder and the files made in
    // initTestCase are deleted when the test object is destroyed.
    QTemporaryDir m_home;
};

void tst_SidePanel::initTestCase()
{
    // Test mode keeps the standard locations of the run apart from the real user's, so settings
    // written by the panel cannot reach them.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_home.isValid());
    // The browser lists the home folder; the test's own stands in for the user's.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    // The XDG folders are put inside the temporary home, so configuration and data the program
    // writes stay under it as well.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral(".config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(QStringLiteral(".local/share"))));
    // On Unix QDir::homePath reads HOME, so this confirms the override took effect before anything
    // lists the folder.
    QCOMPARE(QDir::homePath(), m_home.path());

    // These names are the rows of doubleClick_data; "sub/inside.txt" gives the folder row an entry
    // of its own.
    const QStringList files = {"npc.TXT", "readme", "a.xtxt", "pic.png", "Map.Zor", "sub/inside.txt"};
    // The folder is made first because opening a file for writing does not create missing folders.
    QVERIFY(QDir(m_home.path()).mkpath(QStringLiteral("sub")));
    for (const QString &name : files) {
        QFile file(m_home.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[@main]\r\n");
    }
}

void tst_SidePanel::panes_data()
{
    // clang-format off
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("embedded");

    // Each row gives a pane's index, caption, tool tip, icon resource and the object name of the
    // widget it holds.
    QTest::newRow("snippets") << 0 << "脚本命令快捷输入" << "脚本自动输入" << ":/icons/snippets.png" << "Picture4";
    QTest::newRow("browser") << 1 << "资源管理器" << "文件浏览" << ":/icons/browser.png" << "ePic";
    // clang-format on
}

void tst_SidePanel::panes()
{
    QFETCH(int, index);
    QFETCH(QString, caption);
    QFETCH(QString, toolTip);
    QFETCH(QString, icon);
    QFETCH(QString, embedded);

    SidePanel panel;
    QToolBox *toolBox = panel.PanelControl1;
    // The first pane is current on a panel that has just been built, before any click.
    QCOMPARE(toolBox->currentIndex(), 0);
    QCOMPARE(toolBox->itemText(index), caption);
    QCOMPARE(toolBox->itemToolTip(index), toolTip);
    // The resource is checked first: without it both sides of the next comparison would be null
    // images, and those compare equal.
    QVERIFY(!QPixmap(icon).isNull());
    QCOMPARE(toolBox->itemIcon(index).pixmap(16).toImage(), QIcon(icon).pixmap(16).toImage());
    QCOMPARE(toolBox->widget(index)->objectName(), embedded);
    QCOMPARE(panel.width(), 219);
    QCOMPARE(toolBox->widget(0), panel.snippets());
    // The browser pane is the folder view's parent widget, not the folder view itself.
    QCOMPARE(toolBox->widget(1), panel.folderView()->parentWidget());
}

// Choosing a pane sizes its contents: the folder tree's top and left edges outside the pane, the
// snippet tree leaving room for the description under it.
void tst_SidePanel::choosingPaneLaysItOut()
{
    ShownPanel shown;
    SidePanel &panel = shown.panel;
    QToolBox *toolBox = panel.PanelControl1;

    choosePane(toolBox, QStringLiteral("资源管理器"));
    QCOMPARE(toolBox->currentIndex(), 1);
    const QWidget *ePic = panel.folderView()->parentWidget();
    QVERIFY(ePic->isVisible());
    QVERIFY(ePic->height() > 200);
    // The view starts 2 px above and left of the pane and is 2 px larger, so its right and bottom
    // edges fall on the pane's last column and row: for a pane 219 wide, x runs from -2 to 218.
    QCOMPARE(panel.folderView()->geometry(), QRect(-2, -2, ePic->width() + 2, ePic->height() + 2));

    choosePane(toolBox, QStringLiteral("脚本命令快捷输入"));
    QCOMPARE(toolBox->currentIndex(), 0);
    const SnippetPane *snippets = panel.snippets();
    QVERIFY(snippets->isVisible());
    // The tree takes the full width and all but the bottom 89 px; for a pane 600 high it is 511 px
    // high.
    QCOMPARE(snippets->TreeView1->geometry(), QRect(0, 0, snippets->width(), snippets->height() - 89));
    // Adding up from the tree's height, the box ends after 3 px, the label's height, 6 px and a
    // box 69 px high.
    QCOMPARE(snippets->Text1->geometry().bottom() + 1, snippets->height() - 89 + 3 + snippets->Label1->height() + 6 + 69);
}

// Under the tree, as the panel draws it: white ground, the label in grey, a light grey rule.
void tst_SidePanel::descriptionAreaIsGreyOnWhiteWithARule()
{
    ShownPanel shown;
    const SnippetPane *snippets = shown.panel.snippets();
    // grab draws the panel with all of its children into one image, so the pixels are those the
    // panel puts on screen.
    const QImage image = shown.panel.grab().toImage();
    // Pane coordinates become image coordinates through this offset.
    const QPoint origin = snippets->mapTo(&shown.panel, QPoint(0, 0));
    // The mask drops the alpha byte, so a pixel compares as plain RGB.
    const auto colourAt = [&](int x, int y) { return image.pixelColor(origin + QPoint(x, y)).rgb() & 0xFFFFFF; };

    const QRect label = snippets->Label1->geometry();
    // Two pixels under the tree's last row, inside the description area.
    const int below = snippets->TreeView1->geometry().bottom() + 2;
    QCOMPARE(colourAt(1, below), 0xFFFFFFu);
    QCOMPARE(colourAt(label.right() + 1, label.top()), 0xFFFFFFu);
    // The rule runs from the label's right to the pane's right margin.
    QCOMPARE(colourAt(snippets->width() - 10, snippets->Line1->y()), 0xC0C0C0u);
    // Sampling the rule near both ends, just right of the label and near the pane's right edge,
    // shows it covers the whole span.
    QCOMPARE(colourAt(label.right() + 4, snippets->Line1->y()), 0xC0C0C0u);
    // Grey text: drawn, and nowhere darker than its grey.
    int darkest = 255;
    // Antialiased text has lighter fringe pixels, so the darkest pixel over the label's rectangle
    // stands for the text's own colour.
    for (int y = label.top(); y <= label.bottom(); ++y)
        for (int x = label.left(); x <= label.right(); ++x)
            darkest = qMin(darkest, qGray(image.pixel(origin + QPoint(x, y))));
    // The upper bound fails when no text was drawn and only white is found; the lower bound fails
    // on text darker than the expected grey. On failure the darkest value is printed in hex.
    QVERIFY2(darkest >= 0x78 && darkest < 0xC0, qPrintable(QString::number(darkest, 16)));
}

void tst_SidePanel::actionForPath_data()
{
    // clang-format off
    QTest::addColumn<QString>("path");
    QTest::addColumn<SidePanel::BrowserAction>("action");

    // Short aliases keep the rows below on one line each.
    const auto Open = SidePanel::BrowserAction::Open;
    const auto Refuse = SidePanel::BrowserAction::Refuse;
    const auto Nothing = SidePanel::BrowserAction::Nothing;
    // As the rows expect it, the decision follows the last three characters without regard to
    // case: "a.xtxt" opens, "readme" is refused, and a path ending in a slash is Nothing whatever
    // its name.
    QTest::newRow("upper-case ending") << "/srv/npc.TXT" << Open;
    QTest::newRow("no extension") << "/srv/readme" << Refuse; // ends in "dme"
    QTest::newRow("longer extension") << "/srv/a.xtxt" << Open;
    QTest::newRow("folder") << "/srv/x/" << Nothing;
    QTest::newRow("folder named like a script") << "/srv/npc.txt/" << Nothing;
    QTest::newRow("root") << "/" << Nothing;
    QTest::newRow("ini") << "/srv/Setup.ini" << Open;
    QTest::newRow("log") << "/srv/run.log" << Open;
    QTest::newRow("inf") << "/srv/d.INF" << Open;
    QTest::newRow("zor") << "/srv/Map.Zor" << Open;
    QTest::newRow("picture") << "/srv/pic.png" << Refuse;
    // A bare name with no folder part is still judged by its ending.
    QTest::newRow("short name") << "ini" << Open;
    // A path too short to have a three-character ending is refused, not ignored.
    QTest::newRow("shorter than three") << "/a" << Refuse;
    // clang-format on
}

void tst_SidePanel::actionForPath()
{
    QFETCH(QString, path);
    QFETCH(SidePanel::BrowserAction, action);

    // actionForPath is static, so these rows need no widget.
    QCOMPARE(SidePanel::actionForPath(path), action);
}

void tst_SidePanel::doubleClick_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("refused");

    // No row expects both outcomes; the folder row expects neither a signal nor a message.
    QTest::newRow("npc.TXT") << "npc.TXT" << true << false;
    QTest::newRow("readme") << "readme" << false << true;
    QTest::newRow("a.xtxt") << "a.xtxt" << true << false;
    QTest::newRow("Map.Zor") << "Map.Zor" << true << false;
    QTest::newRow("pic.png") << "pic.png" << false << true;
    QTest::newRow("folder") << "sub" << false << false;
    // clang-format on
}

void tst_SidePanel::doubleClick()
{
    QFETCH(QString, name);
    QFETCH(bool, opened);
    QFETCH(bool, refused);

    // Made before the panel, the prompt is installed before any refusal can happen, and since
    // locals are destroyed in reverse order, the panel goes before the prompt uninstalls itself.
    RecordingPrompt prompt;
    ShownPanel shown;
    SidePanel &panel = shown.panel;
    choosePane(panel.PanelControl1, QStringLiteral("资源管理器"));
    ucFolderView *browser = panel.folderView();
    QVERIFY(browser->Initialize());
    // With the trailing slash it matches what path() returns, and home + name is then the full
    // path the signal carries.
    const QString home = m_home.path() + QLatin1Char('/');
    browser->path(home);
    QCOMPARE(browser->path(), home);
    auto *tree = browser->findChild<QTreeWidget *>();
    QVERIFY(tree);
    // After path(), the current item is the home folder's node; its children exist only once it is
    // expanded.
    QTreeWidgetItem *homeItem = tree->currentItem();
    tree->expandItem(homeItem);
    QTreeWidgetItem *item = childNamed(homeItem, name);
    QVERIFY(item);
    // Scrolling first makes sure that visualItemRect gives a rectangle inside the viewport, where
    // the clicks land.
    tree->scrollToItem(item);
    // The spy starts after the setup, so only the emissions caused by the clicks are counted.
    QSignalSpy spy(&panel, &SidePanel::OpenRequested);

    // What a person's double click on the name delivers: press, release, double click, release.
    const QRect rect = tree->visualItemRect(item);
    // Eight pixels in from the item's left edge lies inside the row whatever the name's length.
    const QPoint centre(rect.left() + 8, rect.center().y());
    // QTest::mouseDClick sends only the double-click event; the press and release before it select
    // the item as a real first click would.
    QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, centre);

    QCOMPARE(tree->currentItem(), item);
    QCOMPARE(spy.isEmpty(), !opened);
    if (opened)
        QCOMPARE(spy.takeFirst().at(0).toString(), home + name);
    // A message appears exactly when the row expects a refusal; only the first message is checked.
    QCOMPARE(prompt.shown.isEmpty(), !refused);
    if (refused) {
        QCOMPARE(prompt.shown.first().text, QStringLiteral("此种文档为二进制文件,不支持打开."));
        QCOMPARE(prompt.shown.first().title, QStringLiteral("提示"));
        QCOMPARE(prompt.shown.first().icon, QMessageBox::Warning);
    }
}

void tst_SidePanel::longNamesShowWhole()
{
    // The name is far wider than the 219 px panel and mixes ASCII with Chinese characters.
    const QString name = QStringLiteral("p01_selection_of_rewards_for_the_first_quest_giver_奖励.txt");
    // Opening for writing creates an empty file; the temporary QFile closes it at the end of the
    // statement.
    QVERIFY(QFile(m_home.filePath(name)).open(QIODevice::WriteOnly));
    ShownPanel shown;
    SidePanel &panel = shown.panel;
    choosePane(panel.PanelControl1, QStringLiteral("资源管理器"));
    ucFolderView *browser = panel.folderView();
    QVERIFY(browser->Initialize());
    browser->path(m_home.path() + QLatin1Char('/'));
    auto *tree = browser->findChild<QTreeWidget *>();
    QTreeWidgetItem *homeItem = tree->currentItem();
    tree->expandItem(homeItem);
    QTreeWidgetItem *item = childNamed(homeItem, name);
    QVERIFY(item);
    tree->scrollToItem(item);
    QCOMPARE(item->toolTip(0), name);
    // The name is drawn whole, and the tree scrolls sideways to it.
    QTRY_VERIFY(tree->visualItemRect(item).width() > tree->fontMetrics().horizontalAdvance(name));
    QVERIFY(tree->horizontalScrollBar()->maximum() > 0);
    // Removing the file keeps the home listing as initTestCase made it; this line is not reached
    // if a check above fails.
    QFile::remove(m_home.filePath(name));
}

QTEST_MAIN(tst_SidePanel)
#include "tst_sidepanel.moc"
