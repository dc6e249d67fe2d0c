/** @file tst_ucfolderview.cpp
 *  Tests of the folder tree control: attribute filter, lazy listing, path lookup, caret events and keys. */
#include "controls/ucFolderView.h"

#include "platform/FileName.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Records what the control tells its host; optionally refuses every move.
struct EventLog {
    // New paths offered by each ChangeBefore, in arrival order; the move tests expect exactly one
    // entry per move, and the rejected path writes expect exactly one as well.
    QStringList before;
    // What view.path() returned while ChangeBefore was running; caretMove expects the old path
    // here, so the signal must come before the current item changes.
    QStringList pathDuringBefore;
    // Old path carried by each ChangeAfter; it stays empty when the handler set cancel, because a
    // refused move raises no ChangeAfter.
    QStringList after;
    int doubleClicks = 0;
    // Copied into the cancel out-parameter on every ChangeBefore, so setting it refuses all moves
    // made after attach.
    bool refuse = false;

    // Records every signal from the moment of the call, so tests attach only after their setup
    // moves. The view is the context object, so the connections end when the view is destroyed.
    void attach(ucFolderView &view)
    {
        // A direct connection runs the slot inside the emit, so the write to cancel is in place
        // when the emit returns and the control reads it.
        QObject::connect(
            &view, &ucFolderView::ChangeBefore, &view,
            [this, &view](const QString &newPath, bool &cancel) {
                before.append(newPath);
                pathDuringBefore.append(view.path());
                cancel = refuse;
            },
            Qt::DirectConnection);
        QObject::connect(&view, &ucFolderView::ChangeAfter, &view,
                         [this](const QString &oldPath) { after.append(oldPath); });
        QObject::connect(&view, &ucFolderView::DblClick, &view, [this] { ++doubleClicks; });
    }
};

// Linear search of direct children by column 0 text, returning the first match or nullptr; it does
// not expand, so a lazily listed folder must be expanded before its entries can be found.
QTreeWidgetItem *childNamed(QTreeWidgetItem *parent, const QString &text)
{
    for (int i = 0; i < parent->childCount(); ++i) {
        if (parent->child(i)->text(0) == text)
            return parent->child(i);
    }
    return nullptr;
}

// What a person's double click delivers: press, release, double click, release.
void doubleClickAt(QWidget *widget, const QPoint &pos)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
}

// Walks the visible rows below upper with itemBelow, so it is true only if lower is shown later in
// the expanded tree; it is false when the two are the same item or lower sits in a collapsed
// branch.
bool isAbove(const QTreeWidget *tree, const QTreeWidgetItem *upper, const QTreeWidgetItem *lower)
{
    for (const QTreeWidgetItem *item = tree->itemBelow(upper); item; item = tree->itemBelow(item)) {
        if (item == lower)
            return true;
    }
    return false;
}

} // namespace

// Qt Test runs the private slots in order, calling init before and cleanup after each test
// function and each of its data rows; every *_data slot supplies the rows for the slot of the same
// name.
class tst_ucFolderView : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before any fixture exists: it points the home and XDG folders at temporary
    // folders and skips the whole run if the fixture cannot be reached.
    void initTestCase();
    // Builds a new fixture tree before every test row, so tests may delete or add entries freely.
    void init();
    // Restores write permission and deletes the fixture after every row.
    void cleanup();

    void attributeMapping_data();
    void attributeMapping();
    void exactValueFilter_data();
    void exactValueFilter();

    void initializeShowsComputerAndDrives();
    void secondInitializeChangesNothing();
    void writesBeforeInitializeAreIgnored_data();
    void writesBeforeInitializeAreIgnored();
    void borderStyleTakesOnlyZeroOrOne();

    void listing_data();
    void listing();
    void listingOrder();
    void namesThatAreNotUtf8KeepTheirBytes();
    void hiddenReadOnlyFolderIsListedAsEntry();
    void folderWithoutEntriesLosesButton_data();
    void folderWithoutEntriesLosesButton();

    void pathWrite_data();
    void pathWrite();
    void pathIsValid_data();
    void pathIsValid();

    void caretMove_data();
    void caretMove();
    void refusedMoveScrollsOldItemIntoView();
    void topItemRaisesNothing_data();
    void topItemRaisesNothing();
    void go_data();
    void go();
    void doubleClick_data();
    void doubleClick();
    void navigationKeysReachTheTree_data();
    void navigationKeysReachTheTree();
    void focusGoesToTheTree();

private:
    // Expands the "@" shorthand used in the data tables.
    QString at(const QString &path) const;
    // Returns nullptr when Initialize fails; callers check the result with QVERIFY before using
    // it.
    std::unique_ptr<ucFolderView> makeView() const;
    // Finds the inner tree as the first QTreeWidget child; it is null until Initialize creates it.
    static QTreeWidget *treeOf(const ucFolderView &view);
    // Needed by tests that click, scroll or measure item rectangles, since those need real
    // geometry.
    void showAndWait(ucFolderView &view) const;

    // Replaces the home folder for the whole run, so the home drive starts empty.
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QTemporaryDir> m_xdg;
    // The per-row folder tree; m_root caches its path.
    std::unique_ptr<QTemporaryDir> m_fixture;
    QString m_root;
};

void tst_ucFolderView::initTestCase()
{
    // Test mode keeps QStandardPaths away from the real user locations; the environment changes
    // below take care of the home folder.
    QStandardPaths::setTestModeEnabled(true);
    // The home folder is one of the drives; it must be ours, and empty.
    m_home = std::make_unique<QTemporaryDir>();
    m_xdg = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid() && m_xdg->isValid());
    // Must be set before anything asks Qt for the home path; the comparison at the end of the
    // block checks that Qt picked it up.
    qputenv("HOME", QFile::encodeName(m_home->path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_xdg->filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_xdg->filePath(QStringLiteral("data"))));
    QCOMPARE(QDir::homePath(), m_home->path());

    // The control reaches the fixture by walking from "/", and hidden folders are not listed on the way.
    const QStringList parts = QDir::tempPath().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // SkipEmptyParts drops the empty part before the leading "/", so only real folder names are
    // checked for a leading dot.
    for (const QString &part : parts) {
        if (part.startsWith(QLatin1Char('.')))
            QSKIP("the temporary folder lies under a hidden folder, which the tree does not list");
    }
}

void tst_ucFolderView::init()
{
    // A fresh QTemporaryDir per row; cleanup resets it, which removes the folder.
    m_fixture = std::make_unique<QTemporaryDir>();
    QVERIFY(m_fixture->isValid());
    m_root = m_fixture->path();
    QDir root(m_root);
    // mkpath also creates every parent. "gone/only" is removed by one test, "dotted" holds only
    // names with an inner dot plus a file, and "special" holds only a hidden folder that is made
    // read-only below.
    const QStringList folders = {
        QStringLiteral(".hiddenDir/inner"), QStringLiteral("Alpha/sub"), QStringLiteral("dotted/a.b"),
        QStringLiteral("dotted/c.d"),       QStringLiteral("empty"),     QStringLiteral("gone/only"),
        QStringLiteral("MixedCase/Inner"),  QStringLiteral("ro/inside"), QStringLiteral("special/.roHidden/inside")};
    for (const QString &folder : folders)
        QVERIFY(root.mkpath(folder));
    // The files are created empty; each QFile closes when it leaves scope.
    const QStringList files = {QStringLiteral(".hiddenFile"), QStringLiteral("file.txt"), QStringLiteral("dotted/plain")};
    for (const QString &file : files) {
        QFile f(root.filePath(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // Read and search permission without write, so the folders can still be listed but count as
    // read-only.
    const auto readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup;
    QVERIFY(QFile::setPermissions(root.filePath(QStringLiteral("ro")), readOnly));
    QVERIFY(QFile::setPermissions(root.filePath(QStringLiteral("special/.roHidden")), readOnly));
}

void tst_ucFolderView::cleanup()
{
    // Write permission has to come back first, otherwise QTemporaryDir cannot delete the entries
    // inside the read-only folders.
    const auto writable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    QFile::setPermissions(m_root + QStringLiteral("/ro"), writable);
    QFile::setPermissions(m_root + QStringLiteral("/special/.roHidden"), writable);
    m_fixture.reset();
}

// For example "@/Alpha" becomes m_root + "/Alpha", while "/" or "top" pass through unchanged.
QString tst_ucFolderView::at(const QString &path) const
{
    // "@" stands for the fixture folder in the tables.
    return path.startsWith(QLatin1Char('@')) ? m_root + path.mid(1) : path;
}

std::unique_ptr<ucFolderView> tst_ucFolderView::makeView() const
{
    auto view = std::make_unique<ucFolderView>();
    // A fixed size gives the click and scroll tests a known layout;
    // refusedMoveScrollsOldItemIntoView shrinks it further.
    view->resize(360, 480);
    if (!view->Initialize())
        return nullptr;
    return view;
}

QTreeWidget *tst_ucFolderView::treeOf(const ucFolderView &view) { return view.findChild<QTreeWidget *>(); }

void tst_ucFolderView::showAndWait(ucFolderView &view) const
{
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
}

// Inputs are the name and the three flags, followed by the expected value and the two predicate
// results. A leading dot marks a hidden entry, a dot elsewhere does not, and an entry that is
// neither folder nor file is special.
void tst_ucFolderView::attributeMapping_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isDir");
    QTest::addColumn<bool>("isFile");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<bool>("folder");

    QTest::newRow("folder") << "a" << true << false << true << 16 << true << true;
    QTest::newRow("read-only folder") << "a" << true << false << false << 17 << true << true;
    QTest::newRow("hidden folder") << ".a" << true << false << true << 18 << false << false;
    QTest::newRow("hidden read-only folder") << ".a" << true << false << false << 19 << true << false;
    QTest::newRow("file") << "a.txt" << false << true << true << 32 << true << false;
    QTest::newRow("read-only file") << "a.txt" << false << true << false << 33 << true << false;
    QTest::newRow("hidden file") << ".a" << false << true << true << 34 << true << false;
    QTest::newRow("hidden read-only file") << ".a" << false << true << false << 35 << true << false;
    QTest::newRow("special file") << "fifo" << false << false << true << 128 << true << false;
    QTest::newRow("read-only special file") << "fifo" << false << false << false << 1 << true << false;
    QTest::newRow("hidden special file") << ".fifo" << false << false << true << 2 << false << false;
    QTest::newRow("hidden read-only special file") << ".fifo" << false << false << false << 3 << true << false;
    QTest::newRow("dot inside the name is not hidden") << "a.b" << true << false << true << 16 << true << true;
    // clang-format on
}

void tst_ucFolderView::attributeMapping()
{
    QFETCH(QString, name);
    QFETCH(bool, isDir);
    QFETCH(bool, isFile);
    QFETCH(bool, writable);
    QFETCH(int, value);
    QFETCH(bool, listed);
    QFETCH(bool, folder);

    // The mapped value is fed to both predicates, so each row checks the whole chain from flags to
    // listing decision.
    const int mapped = ucFolderView::attributeValue(name, isDir, isFile, writable);
    QCOMPARE(mapped, value);
    QCOMPARE(ucFolderView::isListedAttribute(mapped), listed);
    QCOMPARE(ucFolderView::isFolderAttribute(mapped), folder);
}

void tst_ucFolderView::exactValueFilter_data()
{
    // clang-format off
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<bool>("folder");

    // Listing depends on the exact value and not on single flags: 6 and 34 are listed while 2 and
    // 18 are not, and 48 is listed but is not a folder although 16 is.
    for (int skipped : {2, 7, 18, 22, 38, 39})
        QTest::addRow("%d skipped", skipped) << skipped << false << false;
    QTest::newRow("16 directory") << 16 << true << true;
    QTest::newRow("17 read-only directory") << 17 << true << true;
    QTest::newRow("34 hidden archive") << 34 << true << false;
    QTest::newRow("48 directory and archive") << 48 << true << false;
    QTest::newRow("6 hidden system") << 6 << true << false;
    // clang-format on
}

void tst_ucFolderView::exactValueFilter()
{
    QFETCH(int, value);
    QFETCH(bool, listed);
    QFETCH(bool, folder);

    QCOMPARE(ucFolderView::isListedAttribute(value), listed);
    QCOMPARE(ucFolderView::isFolderAttribute(value), folder);
}

void tst_ucFolderView::initializeShowsComputerAndDrives()
{
    // Before Initialize there is no tree, the path is empty and PathIsRoot is false.
    ucFolderView view;
    EventLog log;
    log.attach(view);
    QVERIFY(!treeOf(view));
    QCOMPARE(view.path(), QString());
    QVERIFY(!view.PathIsRoot());

    // The first call succeeds and builds a single top item that is current and expanded.
    QVERIFY(view.Initialize());
    QTreeWidget *tree = treeOf(view);
    QVERIFY(tree);
    QCOMPARE(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *top = tree->topLevelItem(0);
    QCOMPARE(top->text(0), QStringLiteral("计算机"));
    QCOMPARE(tree->currentItem(), top);
    QVERIFY(top->isExpanded());
    QVERIFY(view.PathIsRoot());
    QCOMPARE(view.path(), QStringLiteral("/"));
    // Making the top item current during Initialize raises neither ChangeBefore nor ChangeAfter.
    QVERIFY(log.before.isEmpty() && log.after.isEmpty());

    QStringList drives;
    // Every drive is lazy: it shows an expand indicator but has no children yet. Selecting it
    // makes PathParentIsRoot true and path() give the drive's folder.
    for (int i = 0; i < top->childCount(); ++i) {
        QTreeWidgetItem *drive = top->child(i);
        QCOMPARE(drive->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
        QCOMPARE(drive->childCount(), 0);
        tree->setCurrentItem(drive);
        QVERIFY(view.PathParentIsRoot());
        drives.append(view.path());
    }
    // The first drive is "/", and the replaced home folder appears with a trailing slash.
    QCOMPARE(drives.value(0), QStringLiteral("/"));
    QVERIFY(drives.contains(m_home->path() + QLatin1Char('/')));
    // No drive path appears twice, since the set built from the list has the same size as the
    // list.
    QCOMPARE(QSet<QString>(drives.cbegin(), drives.cend()).size(), drives.size());
    for (const QString &drive : drives)
        QVERIFY2(drive.endsWith(QLatin1Char('/')) && QFileInfo(drive).isDir(), qPrintable(drive));
}

void tst_ucFolderView::secondInitializeChangesNothing()
{
    auto view = makeView();
    QVERIFY(view);
    QTreeWidget *tree = treeOf(*view);
    // A nested current path is set before the second call so the test can show that the call keeps
    // it.
    view->path(at(QStringLiteral("@/Alpha/sub")));
    const int drives = tree->topLevelItem(0)->childCount();
    EventLog log;
    log.attach(*view);

    // A second call returns false and leaves the tree, the drives, the current path (in its
    // normalised form with a trailing slash) and the event log untouched.
    QVERIFY(!view->Initialize());
    QCOMPARE(view->findChildren<QTreeWidget *>().size(), 1);
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->childCount(), drives);
    QCOMPARE(view->path(), at(QStringLiteral("@/Alpha/sub/")));
    QVERIFY(log.before.isEmpty() && log.after.isEmpty());
}

namespace {

/// Each property as the test writes it (a value other than its default) and reads it back.
struct PropertyAccess {
    const char *name;
    // Writes a value that differs from the property's default.
    void (*write)(ucFolderView &);
    // Reads the property back as a QVariant so that rows of different types can share one table.
    QVariant (*read)(const ucFolderView &);
};

// One writer and reader per property that writesBeforeInitializeAreIgnored covers, looked up by
// row name.
const PropertyAccess Properties[] = {
    {"BorderStyle", [](ucFolderView &v) { v.BorderStyle(0); },
     [](const ucFolderView &v) { return QVariant(v.BorderStyle()); }},
    {"Enabled", [](ucFolderView &v) { v.Enabled(false); }, [](const ucFolderView &v) { return QVariant(v.Enabled()); }},
    {"Font", [](ucFolderView &v) { v.Font(QFont(QStringLiteral("Courier"), 31, QFont::Bold)); },
     [](const ucFolderView &v) { return QVariant(v.Font()); }},
    {"HasButtons", [](ucFolderView &v) { v.HasButtons(false); },
     [](const ucFolderView &v) { return QVariant(v.HasButtons()); }},
    {"HasLines", [](ucFolderView &v) { v.HasLines(false); }, [](const ucFolderView &v) { return QVariant(v.HasLines()); }},
    {"HideSelection", [](ucFolderView &v) { v.HideSelection(true); },
     [](const ucFolderView &v) { return QVariant(v.HideSelection()); }},
    {"SingleExpand", [](ucFolderView &v) { v.SingleExpand(true); },
     [](const ucFolderView &v) { return QVariant(v.SingleExpand()); }},
    {"TrackSelect", [](ucFolderView &v) { v.TrackSelect(true); },
     [](const ucFolderView &v) { return QVariant(v.TrackSelect()); }},
    {"path", [](ucFolderView &v) { v.path(QDir::tempPath()); }, [](const ucFolderView &v) { return QVariant(v.path()); }},
};

// Linear lookup by name; an unknown name yields nullptr, which the test rejects with QVERIFY.
const PropertyAccess *propertyNamed(const QString &name)
{
    for (const PropertyAccess &p : Properties)
        if (name == QLatin1String(p.name))
            return &p;
    return nullptr;
}

} // namespace

// "before" is the value read right after the write on an uninitialised view, and "after" is the
// value read after Initialize. For example Enabled is written false but reads true both times, so
// the write was dropped rather than kept for later.
void tst_ucFolderView::writesBeforeInitializeAreIgnored_data()
{
    // clang-format off
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("before");
    QTest::addColumn<QVariant>("after");

    // Writing 0 reads 0 beforehand, yet the value is 1 after Initialize, so the stored 0 was not
    // applied when the tree was built.
    QTest::newRow("BorderStyle") << "BorderStyle" << QVariant(0) << QVariant(1);
    QTest::newRow("Enabled") << "Enabled" << QVariant(true) << QVariant(true);
    QTest::newRow("Font") << "Font" << QVariant(QApplication::font()) << QVariant(QApplication::font());
    QTest::newRow("HasButtons") << "HasButtons" << QVariant(true) << QVariant(true);
    QTest::newRow("HasLines") << "HasLines" << QVariant(true) << QVariant(true);
    QTest::newRow("HideSelection") << "HideSelection" << QVariant(false) << QVariant(false);
    QTest::newRow("SingleExpand") << "SingleExpand" << QVariant(false) << QVariant(false);
    QTest::newRow("TrackSelect") << "TrackSelect" << QVariant(false) << QVariant(false);
    // A path written before Initialize reads empty, then "/" once the top item exists.
    QTest::newRow("path") << "path" << QVariant(QString()) << QVariant(QStringLiteral("/"));
    // clang-format on
}

void tst_ucFolderView::writesBeforeInitializeAreIgnored()
{
    QFETCH(QString, property);
    QFETCH(QVariant, before);
    QFETCH(QVariant, after);

    const PropertyAccess *access = propertyNamed(property);
    QVERIFY(access);
    ucFolderView view;
    access->write(view);
    QCOMPARE(access->read(view), before);
    QVERIFY(view.Initialize());
    QCOMPARE(access->read(view), after);
    // A dropped Enabled(false) must not reach the tree either.
    QVERIFY(treeOf(view)->isEnabled());
}

void tst_ucFolderView::borderStyleTakesOnlyZeroOrOne()
{
    auto view = makeView();
    QVERIFY(view);
    // Out-of-range writes leave the value as it was: after 0, writing 2 or -1 still reads 0, and
    // after 1, writing 2 still reads 1.
    const struct {
        int write;
        int read;
    } steps[] = {{0, 0}, {2, 0}, {-1, 0}, {1, 1}, {2, 1}, {0, 0}};
    for (const auto &step : steps) {
        view->BorderStyle(step.write);
        QCOMPARE(view->BorderStyle(), step.read);
    }
}

// "button" says whether the entry shows an expand indicator. Alpha and ro show one; dotted, empty
// and special do not, although all of them are folders. The hidden folder is left out while the
// hidden file is listed.
void tst_ucFolderView::listing_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<bool>("button");

    QTest::newRow("hidden folder") << ".hiddenDir" << false << false << false;
    QTest::newRow("hidden file") << ".hiddenFile" << true << false << false;
    QTest::newRow("folder with a subfolder") << "Alpha" << true << true << true;
    QTest::newRow("only dotted subfolders") << "dotted" << true << true << false;
    QTest::newRow("empty folder") << "empty" << true << true << false;
    QTest::newRow("file") << "file.txt" << true << false << false;
    QTest::newRow("read-only folder") << "ro" << true << true << true;
    QTest::newRow("only a hidden subfolder") << "special" << true << true << false;
    // clang-format on
}

void tst_ucFolderView::listing()
{
    QFETCH(QString, name);
    QFETCH(bool, listed);
    QFETCH(bool, folder);
    QFETCH(bool, button);

    auto view = makeView();
    QVERIFY(view);
    QTreeWidget *tree = treeOf(*view);
    // Writing the path expands the fixture's ancestors and leaves the fixture item current.
    view->path(m_root);
    QTreeWidgetItem *fixture = tree->currentItem();
    QVERIFY(fixture);
    // Expanding triggers the lazy read of the fixture's entries.
    tree->expandItem(fixture);

    QTreeWidgetItem *entry = childNamed(fixture, name);
    QCOMPARE(entry != nullptr, listed);
    if (!listed)
        return;
    QCOMPARE(entry->childIndicatorPolicy(), button ? QTreeWidgetItem::ShowIndicator : QTreeWidgetItem::DontShowIndicator);
    tree->setCurrentItem(entry);
    // Folder paths end with "/" and file paths do not.
    QCOMPARE(view->path(), m_root + QLatin1Char('/') + name + (folder ? QStringLiteral("/") : QString()));
}

void tst_ucFolderView::listingOrder()
{
    auto view = makeView();
    QVERIFY(view);
    QTreeWidget *tree = treeOf(*view);
    view->path(m_root);
    QTreeWidgetItem *fixture = tree->currentItem();
    QVERIFY(fixture);
    tree->expandItem(fixture);
    // Read once: a second expansion lists nothing new.
    tree->collapseItem(fixture);
    tree->expandItem(fixture);

    QStringList names;
    for (int i = 0; i < fixture->childCount(); ++i)
        names.append(fixture->child(i)->text(0));
    // Names are in case-insensitive order with files and folders mixed, so MixedCase sits between
    // gone and ro and file.txt sits among the folders. The hidden folder is absent and nothing is
    // repeated after the second expansion.
    const QStringList expected =
        QStringLiteral(".hiddenFile Alpha dotted empty file.txt gone MixedCase ro special").split(QLatin1Char(' '));
    QCOMPARE(names, expected);
}

void tst_ucFolderView::namesThatAreNotUtf8KeepTheirBytes()
{
    // "脚本.txt" and "新" in code page 936, as a Windows archive leaves them; the folder holds a
    // folder of its own, so it gets an expand button.
    const QByteArray folder = QFile::encodeName(m_root) + "/gbk";
    const QByteArray fileBytes = folder + "/\xbd\xc5\xb1\xbe.txt";
    const QByteArray subBytes = folder + "/\xd0\xc2";
    // The byte paths go straight to mkdir and open, so the names reach the disk exactly as given,
    // without a QString in between.
    QVERIFY(::mkdir(folder.constData(), 0700) == 0);
    QVERIFY(::mkdir(subBytes.constData(), 0700) == 0);
    // The subfolder gets a folder of its own, which should give it an expand indicator.
    QVERIFY(::mkdir((subBytes + "/x").constData(), 0700) == 0);
    // The file is created empty and closed at once; only its name matters.
    const int fd = ::open(fileBytes.constData(), O_CREAT | O_WRONLY, 0600);
    QVERIFY(fd >= 0);
    ::close(fd);

    auto view = makeView();
    QVERIFY(view);
    QTreeWidget *tree = treeOf(*view);
    view->path(m_root + QStringLiteral("/gbk"));
    QTreeWidgetItem *gbk = tree->currentItem();
    QVERIFY(gbk);
    tree->expandItem(gbk);
    // Both undecodable entries are listed, the file before the folder in name order, and shown
    // with readable text.
    QCOMPARE(gbk->childCount(), 2);
    QCOMPARE(gbk->child(0)->text(0), QStringLiteral("脚本.txt"));
    QCOMPARE(gbk->child(1)->text(0), QStringLiteral("新"));
    QCOMPARE(gbk->child(1)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);

    // The path the tree gives names the very file, byte for byte.
    tree->setCurrentItem(gbk->child(0));
    // The bytes of the path the tree reports must equal the bytes given to open.
    QCOMPARE(FileNameBytes(view->path()), fileBytes);
    tree->setCurrentItem(gbk->child(1));
    // A folder path gains a trailing "/" here as well.
    QCOMPARE(FileNameBytes(view->path()), subBytes + "/");
    tree->expandItem(gbk->child(1));
    // Expanding the folder finds "x", so its listing reached the real folder on disk.
    QCOMPARE(gbk->child(1)->childCount(), 1);
}

void tst_ucFolderView::hiddenReadOnlyFolderIsListedAsEntry()
{
    const QString folder = m_root + QStringLiteral("/special/.roHidden");
    // Permission bits do not stop root from writing, and then the folder would not count as
    // read-only.
    if (QFileInfo(folder).isWritable())
        QSKIP("a folder without write permission is still writable here (running as root)");

    auto view = makeView();
    QVERIFY(view);
    QTreeWidget *tree = treeOf(*view);
    view->path(m_root + QStringLiteral("/special"));
    QTreeWidgetItem *special = tree->currentItem();
    QVERIFY(special);
    tree->expandItem(special);
    QTreeWidgetItem *hidden = childNamed(special, QStringLiteral(".roHidden"));
    QVERIFY(hidden);
    tree->setCurrentItem(hidden);
    // The path has no trailing "/", matching the attribute table, where a hidden read-only folder
    // is listed but is not a folder.
    QCOMPARE(view->path(), folder);

    // Stored without its "/", it still lists its own entries under their real paths.
    QCOMPARE(hidden->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    tree->expandItem(hidden);
    QTreeWidgetItem *inside = childNamed(hidden, QStringLiteral("inside"));
    QVERIFY(inside);
    tree->setCurrentItem(inside);
    QCOMPARE(view->path(), folder + QStringLiteral("/inside/"));
}

// An empty target means the home drive, which initTestCase left empty. The second row removes the
// only subfolder after the button is shown but before the folder is read.
void tst_ucFolderView::folderWithoutEntriesLosesButton_data()
{
    // clang-format off
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("removeFirst");

    QTest::newRow("empty home drive") << QString() << QString();
    QTest::newRow("subfolder gone before expansion") << "@/gone" << "@/gone/only";
    // clang-format on
}

void tst_ucFolderView::folderWithoutEntriesLosesButton()
{
    QFETCH(QString, target);
    QFETCH(QString, removeFirst);

    auto view = makeView();
    QVERIFY(view);
    QTreeWidget *tree = treeOf(*view);
    view->path(target.isEmpty() ? m_home->path() : at(target));
    QTreeWidgetItem *item = tree->currentItem();
    QVERIFY(item);
    // The indicator is shown before any listing, because the folder has not been read yet.
    QCOMPARE(item->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    if (!removeFirst.isEmpty())
        QVERIFY(QDir(at(removeFirst)).removeRecursively());

    // The Right key expands the current item, which starts the lazy read.
    QTest::keyClick(tree, Qt::Key_Right);
    QCOMPARE(item->childCount(), 0);
    // The read finds nothing, so the indicator is removed.
    QCOMPARE(item->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    // The read leaves no application override cursor behind, even when it finds nothing.
    QVERIFY(!QApplication::overrideCursor());
}

// "selected" is the path expected afterwards, empty when the write selects nothing. Matching
// ignores letter case and lands on the spelling on disk, adds a missing trailing slash, and
// rejects files, missing folders and hidden folders.
void tst_ucFolderView::pathWrite_data()
{
    // clang-format off
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("selected");

    QTest::newRow("folder with slash") << "@/Alpha/" << "@/Alpha/";
    QTest::newRow("folder without slash") << "@/Alpha" << "@/Alpha/";
    QTest::newRow("nested folder") << "@/Alpha/sub" << "@/Alpha/sub/";
    QTest::newRow("other letter case") << "@/mixedcase/INNER/" << "@/MixedCase/Inner/";
    QTest::newRow("whole path in capitals") << "UPPER:@/ALPHA" << "@/Alpha/";
    QTest::newRow("drive") << "/" << "/";
    QTest::newRow("file") << "@/file.txt" << QString();
    QTest::newRow("missing folder") << "@/nope" << QString();
    QTest::newRow("hidden folder") << "@/.hiddenDir" << QString();
    // clang-format on
}

void tst_ucFolderView::pathWrite()
{
    QFETCH(QString, value);
    QFETCH(QString, selected);
    // mid(6) strips "UPPER:", and the upper-casing happens after "@" is expanded, so the temporary
    // root is in capitals too.
    if (value.startsWith(QLatin1String("UPPER:")))
        value = at(value.mid(6)).toUpper();
    else
        value = at(value);

    auto view = makeView();
    QVERIFY(view);
    QTreeWidget *tree = treeOf(*view);
    EventLog log;
    log.attach(*view);
    view->path(value);

    // A rejected write leaves no current item and no selection, yet path() still reads "/".
    if (selected.isEmpty()) {
        QVERIFY(!tree->currentItem());
        QVERIFY(tree->selectedItems().isEmpty());
        QCOMPARE(view->path(), QStringLiteral("/"));
    } else {
        QTreeWidgetItem *item = tree->currentItem();
        QVERIFY(item);
        QCOMPARE(tree->selectedItems(), QList<QTreeWidgetItem *>{item});
        QCOMPARE(view->path(), at(selected));
        // The found item is selected but not expanded; its parent is expanded, so the item is
        // visible.
        QVERIFY(!item->isExpanded());
        QVERIFY(item->parent()->isExpanded());
    }
    // One move away from the computer item, announced before and after.
    QCOMPARE(log.before, QStringList{selected.isEmpty() ? QStringLiteral("/") : at(selected)});
    // The old path is "/" because makeView leaves the top item current.
    QCOMPARE(log.after, QStringList{QStringLiteral("/")});
}

// A name without a slash is accepted, and so is the start of a name in any case: "@/alp" matches
// Alpha. A file followed by "/" is rejected, and so is a name that no entry starts with.
void tst_ucFolderView::pathIsValid_data()
{
    // clang-format off
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("valid");

    QTest::newRow("folder") << "@/Alpha/" << true;
    QTest::newRow("empty folder") << "@/empty/" << true;
    QTest::newRow("name without slash") << "@/Alpha" << true;
    QTest::newRow("start of a name, other case") << "@/alp" << true;
    QTest::newRow("missing folder") << "@/nope/" << false;
    QTest::newRow("file as folder") << "@/file.txt/" << false;
    QTest::newRow("nothing starts so") << "@/zzz" << false;
    // clang-format on
}

void tst_ucFolderView::pathIsValid()
{
    QFETCH(QString, path);
    QFETCH(bool, valid);

    // An uninitialised view rejects every path, even an existing folder.
    ucFolderView uninitialised;
    QVERIFY(!uninitialised.PathIsValid(at(path)));
    auto view = makeView();
    QVERIFY(view);
    QCOMPARE(view->PathIsValid(at(path)), valid);
}

void tst_ucFolderView::caretMove_data()
{
    // clang-format off
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("refuse");

    // Each way of moving (click, key, path write) is crossed with allowed and refused, six rows in
    // all.
    for (const char *how : {"click", "key", "path"}) {
        QTest::addRow("%s, allowed", how) << QString::fromLatin1(how) << false;
        QTest::addRow("%s, refused", how) << QString::fromLatin1(how) << true;
    }
    // clang-format on
}

void tst_ucFolderView::caretMove()
{
    QFETCH(QString, how);
    QFETCH(bool, refuse);

    auto view = makeView();
    QVERIFY(view);
    showAndWait(*view);
    QTreeWidget *tree = treeOf(*view);
    const QString from = m_root + QStringLiteral("/Alpha/");
    const QString to = m_root + QStringLiteral("/dotted/");
    // Alpha stays collapsed after the write, and dotted follows it in listing order, so one Down
    // key press moves straight to dotted.
    view->path(from);
    QTreeWidgetItem *start = tree->currentItem();
    QVERIFY(start);
    QTreeWidgetItem *target = childNamed(start->parent(), QStringLiteral("dotted"));
    QVERIFY(target);

    EventLog log;
    log.refuse = refuse;
    // Attached after the setup moves, so only the move under test is recorded.
    log.attach(*view);
    if (how == QLatin1String("click")) {
        // Scrolls first so the centre of the target row lies inside the viewport when clicked.
        tree->scrollToItem(target);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(target).center());
    } else if (how == QLatin1String("key")) {
        QTest::keyClick(tree, Qt::Key_Down);
    } else {
        view->path(to);
    }

    // Every way raises one ChangeBefore with the new path while path() still gives the old one.
    QCOMPARE(log.before, QStringList{to});
    QCOMPARE(log.pathDuringBefore, QStringList{from});
    // A refused move leaves the current item and the selection on the start item and raises no
    // ChangeAfter.
    QTreeWidgetItem *now = refuse ? start : target;
    QCOMPARE(tree->currentItem(), now);
    QCOMPARE(tree->selectedItems(), QList<QTreeWidgetItem *>{now});
    QCOMPARE(view->path(), refuse ? from : to);
    QCOMPARE(log.after, refuse ? QStringList() : QStringList{from});
}

void tst_ucFolderView::refusedMoveScrollsOldItemIntoView()
{
    auto view = makeView();
    QVERIFY(view);
    // At 90 pixels tall the Alpha row is out of sight once the tree is scrolled to the top; the
    // next check confirms it.
    view->resize(360, 90);
    showAndWait(*view);
    QTreeWidget *tree = treeOf(*view);
    view->path(m_root + QStringLiteral("/Alpha"));
    QTreeWidgetItem *start = tree->currentItem();
    QVERIFY(start);
    tree->scrollToTop();
    QVERIFY(!tree->viewport()->rect().intersects(tree->visualItemRect(start)));

    EventLog log;
    log.refuse = true;
    log.attach(*view);
    // Writing "/" asks to move to the first drive, and the handler refuses.
    view->path(QStringLiteral("/"));
    QCOMPARE(log.before, QStringList{QStringLiteral("/")});
    QCOMPARE(tree->currentItem(), start);
    // In view from top to bottom; the column is as wide as the longest name, so only its start
    // need be in sight.
    const QRect shown = tree->viewport()->rect();
    const QRect item = tree->visualItemRect(start);
    // The whole height of the row must be visible, but only its left edge horizontally.
    QVERIFY(shown.top() <= item.top() && item.bottom() <= shown.bottom());
    QVERIFY(shown.contains(item.topLeft()));
}

void tst_ucFolderView::topItemRaisesNothing_data()
{
    // clang-format off
    QTest::addColumn<QString>("how");
    QTest::newRow("Home key") << "key";
    QTest::newRow("click") << "click";
    // clang-format on
}

void tst_ucFolderView::topItemRaisesNothing()
{
    QFETCH(QString, how);

    auto view = makeView();
    QVERIFY(view);
    showAndWait(*view);
    QTreeWidget *tree = treeOf(*view);
    view->path(m_root + QStringLiteral("/Alpha"));
    EventLog log;
    log.attach(*view);

    QTreeWidgetItem *top = tree->topLevelItem(0);
    if (how == QLatin1String("key")) {
        // Home moves to the top item.
        QTest::keyClick(tree, Qt::Key_Home);
    } else {
        tree->scrollToTop();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(top).center());
    }
    // The top item becomes current and PathIsRoot holds, but moving onto it raises neither
    // ChangeBefore nor ChangeAfter.
    QCOMPARE(tree->currentItem(), top);
    QVERIFY(view->PathIsRoot());
    QVERIFY(!view->PathParentIsRoot());
    QCOMPARE(view->path(), QStringLiteral("/"));
    QVERIFY(log.before.isEmpty());
    QVERIFY(log.after.isEmpty());
}

// "top" as the start means no path is written, so the top item stays current. Go(0) moves from a
// folder to its parent and stops at drive level; 1 and -1 do nothing.
void tst_ucFolderView::go_data()
{
    // clang-format off
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("where");
    QTest::addColumn<QString>("expected");

    QTest::newRow("0 on a folder selects its parent") << "@/Alpha/sub/" << 0 << "@/Alpha/";
    QTest::newRow("0 on a drive does nothing") << "/" << 0 << "/";
    QTest::newRow("0 on the computer does nothing") << "top" << 0 << "top";
    QTest::newRow("1 does nothing") << "@/Alpha/sub/" << 1 << "@/Alpha/sub/";
    QTest::newRow("-1 does nothing") << "@/Alpha/sub/" << -1 << "@/Alpha/sub/";
    // clang-format on
}

void tst_ucFolderView::go()
{
    QFETCH(QString, start);
    QFETCH(int, where);
    QFETCH(QString, expected);

    auto view = makeView();
    QVERIFY(view);
    QTreeWidget *tree = treeOf(*view);
    if (start != QLatin1String("top"))
        view->path(at(start));
    // Go returns false in every row, including the row where it moves.
    QVERIFY(!view->Go(where));
    if (expected == QLatin1String("top")) {
        QVERIFY(view->PathIsRoot());
    } else {
        QCOMPARE(view->path(), at(expected));
        // PathParentIsRoot matches whether the current item hangs directly under the top item:
        // true for "/" and false for Alpha.
        QCOMPARE(view->PathParentIsRoot(), tree->currentItem()->parent() == tree->topLevelItem(0));
    }
}

// A double click opens a folder that has entries, dotted included although it shows no button; an
// empty folder stays closed and a file has nothing to open.
void tst_ucFolderView::doubleClick_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("expands");

    QTest::newRow("file") << "file.txt" << "@/file.txt" << false;
    QTest::newRow("folder") << "Alpha" << "@/Alpha/" << true;
    QTest::newRow("folder without subfolders opens") << "dotted" << "@/dotted/" << true;
    QTest::newRow("empty folder") << "empty" << "@/empty/" << false;
    // clang-format on
}

void tst_ucFolderView::doubleClick()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QFETCH(bool, expands);

    auto view = makeView();
    QVERIFY(view);
    showAndWait(*view);
    QTreeWidget *tree = treeOf(*view);
    view->path(m_root);
    QTreeWidgetItem *fixture = tree->currentItem();
    QVERIFY(fixture);
    tree->expandItem(fixture);
    QTreeWidgetItem *item = childNamed(fixture, name);
    QVERIFY(item);
    tree->scrollToItem(item);

    EventLog log;
    log.attach(*view);
    // One gesture gives exactly one DblClick and makes the clicked item current, so path() gives
    // its path.
    doubleClickAt(tree->viewport(), tree->visualItemRect(item).center());
    QCOMPARE(log.doubleClicks, 1);
    QCOMPARE(view->path(), at(expected));
    QCOMPARE(item->isExpanded(), expands);
    // What the folder holds is on screen, not merely read.
    if (expands)
        QVERIFY(!tree->visualItemRect(item->child(0)).isEmpty());
}

// Starting at Alpha: Up reaches .hiddenFile, the entry above it; Left goes to the fixture folder;
// Right expands Alpha without moving; the rest move to the top, to the last row, or a page down or
// up.
void tst_ucFolderView::navigationKeysReachTheTree_data()
{
    // clang-format off
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Down") << int(Qt::Key_Down) << "@/dotted/";
    QTest::newRow("Up") << int(Qt::Key_Up) << "@/.hiddenFile";
    QTest::newRow("Left") << int(Qt::Key_Left) << "@/";
    QTest::newRow("Right") << int(Qt::Key_Right) << "expanded";
    QTest::newRow("Home") << int(Qt::Key_Home) << "top";
    QTest::newRow("End") << int(Qt::Key_End) << "last";
    QTest::newRow("PageDown") << int(Qt::Key_PageDown) << "below";
    QTest::newRow("PageUp") << int(Qt::Key_PageUp) << "above";
    // clang-format on
}

void tst_ucFolderView::navigationKeysReachTheTree()
{
    QFETCH(int, key);
    QFETCH(QString, expected);

    auto view = makeView();
    QVERIFY(view);
    showAndWait(*view);
    QTreeWidget *tree = treeOf(*view);
    view->path(m_root + QStringLiteral("/Alpha"));
    QTreeWidgetItem *start = tree->currentItem();
    QVERIFY(start);

    // Sent to the control itself, not to the tree.
    QTest::keyClick(view.get(), Qt::Key(key));
    // Each check below passes only if the control passed the key on to its tree.
    QTreeWidgetItem *now = tree->currentItem();
    QVERIFY(now);
    if (expected == QLatin1String("expanded")) {
        QCOMPARE(now, start);
        QVERIFY(start->isExpanded());
    } else if (expected == QLatin1String("top")) {
        QVERIFY(view->PathIsRoot());
    } else if (expected == QLatin1String("last")) {
        // End reaches the last visible row, which has nothing below it.
        QVERIFY(now != start);
        QVERIFY(!tree->itemBelow(now));
    } else if (expected == QLatin1String("below")) {
        // PageDown lands somewhere below the start row in display order, and PageUp somewhere
        // above it.
        QVERIFY(isAbove(tree, start, now));
    } else if (expected == QLatin1String("above")) {
        QVERIFY(isAbove(tree, now, start));
    } else {
        QCOMPARE(view->path(), at(expected));
    }
}

void tst_ucFolderView::focusGoesToTheTree()
{
    auto view = makeView();
    QVERIFY(view);
    showAndWait(*view);
    // QApplication::focusWidget reports focus only in the active window, so the window is
    // activated before focus is set.
    view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(view.get()));
    view->setFocus();
    // Focus given to the control ends up on its inner tree.
    QCOMPARE(QApplication::focusWidget(), treeOf(*view));
}

// QTEST_MAIN creates the QApplication and runs the slots; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(tst_ucFolderView)
#include "tst_ucfolderview.moc"
