/** @file tst_flattencontrols.cpp
 *  Tests of the flat edge dialogs give their controls: which kinds change and how they look after. */
#include "dialogs/FlattenControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QtTest>

namespace {

// True when every pixel of the outermost ring has one colour: a flat edge, not a bevel or shading.
bool ringIsOneColour(const QImage &image)
{
    // Takes the top-left corner as the reference colour and compares every other pixel of the
    // outer ring with it.
    const QRgb edge = image.pixel(0, 0);
    for (int x = 0; x < image.width(); ++x) {
        // Checks the top and bottom rows together in one pass over the width.
        if (image.pixel(x, 0) != edge || image.pixel(x, image.height() - 1) != edge)
            return false;
    }
    // Checks the left and right columns; the corners are compared a second time, which changes
    // nothing.
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixel(0, y) != edge || image.pixel(image.width() - 1, y) != edge)
            return false;
    }
    return true;
}

} // namespace

// Each data row of flattensOnlyItsKinds gets a fresh dialog, because QtTest calls init before
// every row and cleanup after it, so no row sees another's flattening.
class tst_FlattenControls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void flattensOnlyItsKinds_data();
    void flattensOnlyItsKinds();
    void nullFormIsHarmless();

private:
    // Owned by the test; cleanup deletes it, which also deletes every control placed on it.
    QDialog *m_form = nullptr;
    // Holds images of the named controls taken before flattening, keyed by object name, for the
    // rows that expect no change.
    QHash<QString, QImage> m_before;
};

// Keeps standard paths in test locations so the run does not touch the user's own settings.
void tst_FlattenControls::initTestCase() { QStandardPaths::setTestModeEnabled(true); }

// A dialog with every kind of control, some nested in a group box or a picture box, as forms have them.
void tst_FlattenControls::init()
{
    m_form = new QDialog;
    m_form->resize(600, 400);
    // The object name set here is the key used by findChild and m_before, so it must match the
    // control column of the data table.
    auto place = [](QWidget *w, const char *name, int x, int y, int width, int height) {
        w->setObjectName(QLatin1String(name));
        w->setGeometry(x, y, width, height);
    };
    place(new QPushButton(QStringLiteral("查找(&F)"), m_form), "button", 10, 10, 90, 26);
    place(new QLineEdit(QStringLiteral("文本"), m_form), "lineEdit", 10, 40, 90, 22);
    place(new QPlainTextEdit(m_form), "textBox", 10, 70, 90, 40);
    auto *list = new QListWidget(m_form);
    list->addItem(QStringLiteral("一"));
    place(list, "listBox", 10, 120, 90, 50);
    auto *tree = new QTreeWidget(m_form);
    tree->setHeaderHidden(true);
    tree->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("根")}));
    place(tree, "treeView", 10, 180, 90, 50);
    auto *progress = new QProgressBar(m_form);
    progress->setValue(40);
    place(progress, "progressBar", 10, 240, 90, 20);
    auto *picture = new QFrame(m_form);
    place(picture, "pictureBox", 120, 10, 150, 100);
    // Parented to the picture frame, not the dialog, so the test sees whether flattening reaches
    // nested controls.
    place(new QPushButton(QStringLiteral("内"), picture), "buttonInPicture", 20, 20, 60, 26);
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::red);
    auto *image = new QLabel(m_form);
    image->setPixmap(pixmap);
    place(image, "pictureLabel", 120, 120, 30, 30);

    // From here on, most controls are kinds that the table expects to look the same after
    // flattening.
    place(new QLabel(QStringLiteral("查找内容:"), m_form), "label", 300, 10, 90, 20);
    auto *group = new QGroupBox(QStringLiteral("方向"), m_form);
    place(group, "frame", 300, 40, 150, 80);
    place(new QRadioButton(QStringLiteral("向上(&U)"), group), "optionButton", 10, 20, 100, 20);
    auto *outer = new QGroupBox(QStringLiteral("外"), m_form);
    place(outer, "frameWithEdit", 460, 40, 120, 80);
    place(new QLineEdit(outer), "lineEditInFrame", 10, 30, 100, 22);
    place(new QCheckBox(QStringLiteral("区分大小写(&S)"), m_form), "checkBox", 300, 160, 120, 20);
    auto *combo = new QComboBox(m_form);
    // An editable combo box creates an inner line edit; its row checks that this line edit stays
    // unflattened, though other line edits are flattened.
    combo->setEditable(true);
    combo->setEditText(QStringLiteral("查找"));
    place(combo, "comboBox", 300, 190, 120, 24);
    place(new QSpinBox(m_form), "spinBox", 300, 220, 80, 24);

    // Cleared because init runs again for each data row.
    m_before.clear();
    for (QWidget *w : m_form->findChildren<QWidget *>()) {
        // Skips unnamed widgets, such as the combo box's inner line edit, since no row looks them
        // up.
        if (!w->objectName().isEmpty())
            m_before.insert(w->objectName(), w->grab().toImage());
    }
    // Must come after the snapshots so that m_before holds the controls as they were before
    // flattening.
    FlattenControls(m_form);
}

void tst_FlattenControls::cleanup()
{
    delete m_form;
    m_form = nullptr;
}

void tst_FlattenControls::flattensOnlyItsKinds_data()
{
    // clang-format off
    QTest::addColumn<QString>("control");
    // True requires a one-colour edge ring in the WindowText colour; false requires the grab to
    // match its earlier snapshot exactly.
    QTest::addColumn<bool>("flat");
    QTest::newRow("push button") << "button" << true;
    QTest::newRow("line edit") << "lineEdit" << true;
    QTest::newRow("multi-line text box") << "textBox" << true;
    QTest::newRow("list box") << "listBox" << true;
    QTest::newRow("tree view") << "treeView" << true;
    QTest::newRow("progress bar") << "progressBar" << true;
    QTest::newRow("picture box") << "pictureBox" << true;
    QTest::newRow("button inside a picture box") << "buttonInPicture" << true;
    QTest::newRow("label showing a picture") << "pictureLabel" << true;
    QTest::newRow("line edit inside a frame") << "lineEditInFrame" << true;
    QTest::newRow("text label") << "label" << false;
    QTest::newRow("frame") << "frame" << false;
    QTest::newRow("option button") << "optionButton" << false;
    QTest::newRow("check box") << "checkBox" << false;
    QTest::newRow("editable combo box and its line edit") << "comboBox" << false;
    QTest::newRow("spin box") << "spinBox" << false;
    // clang-format on
}

void tst_FlattenControls::flattensOnlyItsKinds()
{
    QFETCH(QString, control);
    QFETCH(bool, flat);
    auto *w = m_form->findChild<QWidget *>(control);
    QVERIFY(w);
    const QImage after = w->grab().toImage();
    if (flat) {
        QVERIFY2(ringIsOneColour(after), "the edge is not one flat line");
        // Besides being one colour, the edge must use the control's own WindowText palette colour.
        QCOMPARE(QColor(after.pixel(0, 0)), w->palette().color(QPalette::WindowText));
    } else {
        QCOMPARE(after, m_before.value(control));
    }
}

void tst_FlattenControls::nullFormIsHarmless()
{
    // Passes only if neither call crashes on a null form.
    FlattenControls(nullptr);
    FlattenBorder(nullptr);
}

QTEST_MAIN(tst_FlattenControls)
#include "tst_flattencontrols.moc"
