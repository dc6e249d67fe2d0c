/** @file tst_frmoptions.cpp
 *  The syntax options dialog, driven through its real controls: edits round-trip through .chl
 *  files in a temporary program folder, the style number box, lines without a definition,
 *  cancelling, the kept position and the keyboard. */
#include "highlight/HighlighterWriter.h"
#include "platform/ProfileFile.h"
#include "ScriptedColourPrompt.h"
#include "ScriptedPrompt.h"
#include "TestFiles.h"
#include "highlight/frmOptions.h"
#include "highlight/modHighlighter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The carried ZOR definition, copied into each test's folder by init; initTestCase fails at once
// if it is missing.
const QString CarriedDefault = QStringLiteral(TEST_DATA_DIR "/../../resources/ZOR.chl");

// Sorts after "ZOR.chl", so the carried definition is line 0 and this one line 1.
const QByteArray OtherChl =
    "[data]\r\nLangName=Other\r\nLanguage=3\r\nFilter=Other|*.oth|\r\n"
    "Style[32]=:::V:C:::Arial:9::16777215:Default:\r\nKeywords[1]=Alpha beta\r\n";

// An absent key gives an empty string, which the rows below use to mean no line was written.
QString data(const QString &file, const QString &key)
{
    return ReadProfileString(QStringLiteral("data"), key, 1024, file);
}

/// A field of a definition by the key it is saved under.
QString field(const Highlighter &h, const QString &key)
{
    // Maps a saved key to its table field, so one row checks file and table with the same text:
    // "Style[n]" goes through StyleString, giving the table in the file's own line format, and
    // "Keywords[n]" reads the list. Any other key gives a marker no expected value equals, so a
    // misspelt key fails its row.
    static const QRegularExpression indexed(QStringLiteral("^(Style|Keywords)\\[(\\d+)\\]$"));
    const auto m = indexed.match(key);
    if (m.hasMatch()) {
        const int i = m.captured(2).toInt();
        return m.captured(1) == QLatin1String("Style") ? StyleString(h, i) : h.Keywords[i];
    }
    if (key == QLatin1String("filter"))
        return h.Filter;
    if (key == QLatin1String("SingleComment"))
        return h.SingleComment;
    return QStringLiteral("<no such field>");
}

} // namespace

// Every test starts from the same folder, ZOR.chl and Zz.chl loaded as entries 0 and 1, a cleared
// settings store and fresh scripted prompts; run turns a list of "control=value" steps into clicks
// and keys.
class tst_frmOptions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void showsEachFileAndItsStyles();
    void editRoundTrip_data();
    void editRoundTrip();
    void styleNumberBox_data();
    void styleNumberBox();
    void scrollBarStepsStyleNumber();
    void colourButtonsShowChosenColour();
    void sameNameInTwoFiles();
    void confirmWritesOnlyWhatChanged();
    void fileLoadedAfterStartIsNotSaved();
    void fileLeftOutAtLoading();
    void entryWithoutFileIsNotCopied();
    void cancelWritesNothing_data();
    void cancelWritesNothing();
    void unwritableFileIsReported();
    void positionIsKept_data();
    void positionIsKept();
    void keyboard();
    void controlsShowTheirWholeText();

private:
    // ListLangs is given the folder before show, so the list shows that folder's files.
    std::unique_ptr<frmOptions> open()
    {
        auto dialog = std::make_unique<frmOptions>();
        dialog->ListLangs(m_dir->path());
        dialog->show();
        return dialog;
    }
    template<typename W>
    W *child(frmOptions &dialog, const char *name)
    {
        return dialog.findChild<W *>(QLatin1String(name));
    }
    /// Runs "control=value" steps on the dialog's controls, as a user does them.
    void run(frmOptions &dialog, const QStringList &steps);
    QString path(const char *name) const { return m_dir->filePath(QLatin1String(name)); }
    /// The table as the next start gives it: every file of the folder read again.
    void reload()
    {
        ResetHighlighters();
        LoadHighlighters(m_dir->path());
    }
    // A copy of the entry with this name, so checks made after reload see the reread values.
    Highlighter entry(const QString &name) { return Highlighters().at(FindHighlighter(name)); }

    // Kept for the whole run, so HOME points at an existing folder in every test.
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedPrompt> m_prompt;
    std::unique_ptr<ScriptedColourPrompt> m_colours;
};

void tst_frmOptions::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    // The settings frmOptions saves, such as its position, go under this temporary home and not
    // the real one.
    qputenv("HOME", m_home->path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", QDir(m_home->path()).filePath(QStringLiteral("config")).toLocal8Bit());
    QVERIFY(QFile::exists(CarriedDefault));
}

void tst_frmOptions::init()
{
    // Clears what an earlier test saved, OptLeft and OptTop above all, so each test opens without
    // a saved position.
    QSettings(frmOptions::SettingsName()).clear();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QFile::copy(CarriedDefault, path("ZOR.chl")));
    // The copy is made writable, so confirming can write it.
    QFile::setPermissions(path("ZOR.chl"), QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(TestFiles::writeAll(path("Zz.chl"), OtherChl));
    // Two entries: ZOR from ZOR.chl, then Other from Zz.chl, in the same order as the list's
    // lines.
    reload();
    QCOMPARE(HighlighterCount(), qint16(2));
    m_prompt = std::make_unique<ScriptedPrompt>();
    m_colours = std::make_unique<ScriptedColourPrompt>();
}

void tst_frmOptions::cleanup()
{
    m_colours.reset();
    m_prompt.reset();
    m_dir.reset();
    ResetHighlighters();
}

// Each step is "control=value", split at the first '=', and the control's class picks the action:
// a line edit is emptied and the value typed; a check box is clicked whatever the value; a combo
// is typed into; a plain text box gets the value line by line; a push button queues the value as
// the colour answer and is clicked; a tab bar or list is clicked at the index the value gives. Any
// other control fails the step.
void tst_frmOptions::run(frmOptions &dialog, const QStringList &steps)
{
    for (const QString &step : steps) {
        const int eq = step.indexOf(QLatin1Char('='));
        const QString name = step.left(eq);
        const QString value = step.mid(eq + 1);
        QWidget *w = dialog.findChild<QWidget *>(name);
        QVERIFY2(w, qPrintable(name));
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);
            QTest::keyClicks(edit, value);
        } else if (auto *box = qobject_cast<QCheckBox *>(w)) {
            // 6 px in from the left at mid height lands on the tick box itself; rows write "click"
            // as the value.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            combo->setFocus();
            if (combo->isEditable()) {
                combo->lineEdit()->selectAll();
                QTest::keyClick(combo->lineEdit(), Qt::Key_Backspace);
                QTest::keyClicks(combo->lineEdit(), value);
            } else {
                // A non-editable combo takes the value as typed keys, which selects the item
                // starting with them: cmbKeyword=3 picks item "3".
                QTest::keyClicks(combo, value);
            }
        } else if (auto *text = qobject_cast<QPlainTextEdit *>(w)) {
            text->setFocus();
            QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(text, Qt::Key_Backspace);
            // The value is split at '\n' and joined with Return, so the box receives real line
            // breaks.
            const QStringList lines = value.split(QLatin1Char('\n'));
            for (int i = 0; i < lines.size(); ++i) {
                if (i > 0)
                    QTest::keyClick(text, Qt::Key_Return);
                QTest::keyClicks(text, lines.at(i));
            }
        } else if (auto *button = qobject_cast<QPushButton *>(w)) {
            // The answer is queued before the click, so the chooser the button opens returns it.
            m_colours->answers << value.toInt();
            QTest::mouseClick(button, Qt::LeftButton);
        } else if (auto *tabs = qobject_cast<QTabBar *>(w)) {
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(value.toInt()).center());
        } else if (auto *list = qobject_cast<QListWidget *>(w)) {
            // The value is a row; a row past the end fails the step before any click.
            QListWidgetItem *item = list->item(value.toInt());
            QVERIFY(item);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        } else {
            QFAIL(qPrintable(QStringLiteral("no way to drive ") + name));
        }
    }
}

void tst_frmOptions::showsEachFileAndItsStyles()
{
    const auto dialog = open();
    auto *list = child<QListWidget>(*dialog, "lstLang");
    // Lines follow the file names, ZOR.chl then Zz.chl, and the first line is current on opening.
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(0)->text(), QStringLiteral("ZOR"));
    QCOMPARE(list->item(1)->text(), QStringLiteral("Other"));
    QCOMPARE(list->currentRow(), 0);

    // Style 0 of the carried definition, shown at once.
    QCOMPARE(child<QLineEdit>(*dialog, "txtStyle")->text(), QStringLiteral("0"));
    QCOMPARE(child<QComboBox>(*dialog, "cmbFont")->currentText(), QStringLiteral("Courier New"));
    QCOMPARE(child<QLineEdit>(*dialog, "txtSize")->text(), QStringLiteral("10"));
    QCOMPARE(child<QLineEdit>(*dialog, "txtStyleDesc")->text(), QStringLiteral("White spac"));
    QCOMPARE(child<QLineEdit>(*dialog, "txtFilter")->text(), QStringLiteral("Zor script|*.txt;*.ini|"));
    QCOMPARE(child<QLineEdit>(*dialog, "txtComment")->text(), QStringLiteral(";~"));
    // 0x3F3F3F is 4144959, the foreground the keyboard test reads back for Style[0].
    QCOMPARE(child<QFrame>(*dialog, "picFore")->palette().color(QPalette::Window), QColor(0x3F, 0x3F, 0x3F));
    QCOMPARE(child<QFrame>(*dialog, "picBack")->palette().color(QPalette::Window), QColor(Qt::white));
    QVERIFY(child<QCheckBox>(*dialog, "chkVisible")->isChecked());
    QVERIFY(!child<QCheckBox>(*dialog, "chkBold")->isChecked());
    QVERIFY(child<QPlainTextEdit>(*dialog, "txtKeyword")->toPlainText().startsWith(QStringLiteral("checkitemw ")));
    // The style page shows and the keyword page is hidden until tbsOptions moves to tab 1.
    QVERIFY(child<QFrame>(*dialog, "picStyles")->isVisible());
    QVERIFY(!child<QFrame>(*dialog, "picKeywords")->isVisible());

    // The other line, then its keyword page and set 1.
    run(*dialog,
        {QStringLiteral("lstLang=1"), QStringLiteral("txtStyle=34"), QStringLiteral("tbsOptions=1"),
         QStringLiteral("cmbKeyword=1")});
    // Zz.chl has only Style[32], so style 34 shows its Arial font and "Default" description.
    QCOMPARE(child<QComboBox>(*dialog, "cmbFont")->currentText(), QStringLiteral("Arial"));
    QCOMPARE(child<QLineEdit>(*dialog, "txtStyleDesc")->text(), QStringLiteral("Default"));
    QCOMPARE(child<QLineEdit>(*dialog, "txtFilter")->text(), QStringLiteral("Other|*.oth|"));
    QVERIFY(!child<QFrame>(*dialog, "picStyles")->isVisible());
    QVERIFY(child<QFrame>(*dialog, "picKeywords")->isVisible());
    // The file holds "Alpha beta"; the table, and so the box, hold it in lower case.
    QCOMPARE(child<QPlainTextEdit>(*dialog, "txtKeyword")->toPlainText(), QStringLiteral("alpha beta"));

    // Another line starts again at style 0 and keyword set 0.
    run(*dialog, {QStringLiteral("lstLang=0")});
    QCOMPARE(child<QLineEdit>(*dialog, "txtStyle")->text(), QStringLiteral("0"));
    QCOMPARE(child<QComboBox>(*dialog, "cmbKeyword")->currentText(), QStringLiteral("0"));
}

// Each row gives the steps for run, the file and language they edit, a key, then that key's value
// in the file, in the table after confirming, and in the table after reload. Where the three
// differ the row shows what is left unwritten and what loading changes: size 0 is written and kept
// but loads as 10, and a zero background is written as an empty field that loads as 16777215.
void tst_frmOptions::editRoundTrip_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("written");  ///< the file's value after confirming ("" no line)
    QTest::addColumn<QString>("inTable");  ///< the table's value after confirming
    QTest::addColumn<QString>("reloaded"); ///< the table's value once the files are read again

    const QString zor = QStringLiteral("ZOR.chl");
    const QString name = QStringLiteral("ZOR");
    const auto same = [](const char *s) { return QString::fromUtf8(s); };
    QTest::newRow("bold") << QStringList{"txtStyle=3", "chkBold=click"} << zor << name << "Style[3]"
                          << same("B:::V:C:::Courier New:10:10027161:16777215:Key:")
                          << same("B:::V:C:::Courier New:10:10027161:16777215:Key:")
                          << same("B:::V:C:::Courier New:10:10027161:16777215:Key:");
    // Ticking italic, underline and EOL and clearing visible gives ":I:U::C:E::", so the first six
    // fields carry bold, italic, underline, visible, a field that stays C, and EOL.
    QTest::newRow("four boxes") << QStringList{"txtStyle=4", "chkItalic=click", "chkUnderline=click", "chkEOL=click",
                                               "chkVisible=click"}
                                << zor << name << "Style[4]" << same(":I:U::C:E::Courier New:10:26112:16777215:string:")
                                << same(":I:U::C:E::Courier New:10:26112:16777215:string:")
                                << same(":I:U::C:E::Courier New:10:26112:16777215:string:");
    QTest::newRow("font and size") << QStringList{"txtStyle=5", "cmbFont=Arial", "txtSize=12"} << zor << name
                                   << "Style[5]" << same(":::V:C:::Arial:12:255:16777215:string:")
                                   << same(":::V:C:::Arial:12:255:16777215:string:")
                                   << same(":::V:C:::Arial:12:255:16777215:string:");
    QTest::newRow("size 0 reads as 10") << QStringList{"txtStyle=6", "txtSize=0"} << zor << name << "Style[6]"
                                        << same(":::V:C:::Courier New:0:3342489:16777215:string:")
                                        << same(":::V:C:::Courier New:0:3342489:16777215:string:")
                                        << same(":::V:C:::Courier New:10:3342489:16777215:string:");
    // Emptying the size box leaves 10 in the line; the bold click gives the style a change to
    // write.
    QTest::newRow("emptied size keeps the size") << QStringList{"txtStyle=10", "txtSize=", "chkBold=click"} << zor
                                                 << name << "Style[10]"
                                                 << same("B:::V:C:::Courier New:10:16711680:16777215:string:")
                                                 << same("B:::V:C:::Courier New:10:16711680:16777215:string:")
                                                 << same("B:::V:C:::Courier New:10:16711680:16777215:string:");
    QTest::newRow("colours") << QStringList{"txtStyle=11", "cmdFore=255", "cmdBack=65280"} << zor << name << "Style[11]"
                             << same(":::V:C:::Courier New:10:255:65280:string:")
                             << same(":::V:C:::Courier New:10:255:65280:string:")
                             << same(":::V:C:::Courier New:10:255:65280:string:");
    QTest::newRow("black background reads as white")
        << QStringList{"txtStyle=33", "cmdBack=0"} << zor << name << "Style[33]"
        << same(":::V:C:::Courier New:8:12415347::Line Number:") << same(":::V:C:::Courier New:8:12415347::Line Number:")
        << same(":::V:C:::Courier New:8:12415347:16777215:Line Number:");
    // A changed description alone writes no line; the table keeps "Labels" only for this run, and
    // after reload style 20 matches Style[32], "Defaul" included.
    QTest::newRow("description alone writes nothing")
        << QStringList{"txtStyle=20", "txtStyleDesc=Labels"} << zor << name << "Style[20]" << QString()
        << same(":::V:C:::Courier New:10::16777215:Labels:") << same(":::V:C:::Courier New:10::16777215:Defaul:");
    // Style 2 had foreground 255; setting 0 makes it equal to Style[32], so no line is written,
    // the file keeps its old Style[2], and the reload brings 255 back.
    QTest::newRow("equal to style 32 again keeps the old line")
        << QStringList{"txtStyle=2", "cmdFore=0"} << zor << name << "Style[2]"
        << same(":::V:C:::Courier New:10:255:16777215:Num:") << same(":::V:C:::Courier New:10::16777215:Num:")
        << same(":::V:C:::Courier New:10:255:16777215:Num:");
    QTest::newRow("style 32 is always written") << QStringList{"txtStyle=32", "txtSize=11"} << zor << name
                                                << "Style[32]" << same(":::V:C:::Courier New:11::16777215:Defaul:")
                                                << same(":::V:C:::Courier New:11::16777215:Defaul:")
                                                << same(":::V:C:::Courier New:11::16777215:Defaul:");
    // 300 is held to 127 by the number box, as styleNumberBox shows, so the edit lands on
    // Style[127].
    QTest::newRow("number above 127 edits 127") << QStringList{"txtStyle=300", "chkBold=click"} << zor << name
                                                << "Style[127]" << same("B:::V:C:::Courier New:10::16777215:Defaul:")
                                                << same("B:::V:C:::Courier New:10::16777215:Defaul:")
                                                << same("B:::V:C:::Courier New:10::16777215:Defaul:");
    // The file gets the filter as typed; loading adds the closing bar.
    QTest::newRow("filter without its bar") << QStringList{"txtFilter=Zor|*.zs"} << zor << name << "filter"
                                            << same("Zor|*.zs") << same("Zor|*.zs") << same("Zor|*.zs|");
    // The file keeps the capitals while the table holds the list in lower case.
    QTest::newRow("keywords in capitals") << QStringList{"tbsOptions=1", "cmbKeyword=3", "txtKeyword=FOO Bar"} << zor
                                          << name << "Keywords[3]" << same("FOO Bar") << same("foo bar")
                                          << same("foo bar");
    // Written, the two lines are joined by a blank; the table keeps the line break until reload.
    QTest::newRow("keywords over two lines") << QStringList{"tbsOptions=1", "cmbKeyword=4", "txtKeyword=one\ntwo"}
                                             << zor << name << "Keywords[4]" << same("one two") << same("one\ntwo")
                                             << same("one two");
    // The comment marker changes only the table; the file keeps ";~", which the reload brings
    // back.
    QTest::newRow("comment marker is never written") << QStringList{"txtComment=//"} << zor << name
                                                     << "SingleComment" << same(";~") << same("//") << same(";~");
    QTest::newRow("second language") << QStringList{"lstLang=1", "txtStyle=7", "chkBold=click"} << "Zz.chl"
                                     << "Other" << "Style[7]" << same("B:::V:C:::Arial:9::16777215:Default:")
                                     << same("B:::V:C:::Arial:9::16777215:Default:")
                                     << same("B:::V:C:::Arial:9::16777215:Default:");
    // clang-format on
}

void tst_frmOptions::editRoundTrip()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, file);
    QFETCH(QString, lang);
    QFETCH(QString, key);
    QFETCH(QString, written);
    QFETCH(QString, inTable);
    QFETCH(QString, reloaded);

    const auto dialog = open();
    run(*dialog, steps);
    // Confirming must close the dialog as accepted and show no message.
    QTest::mouseClick(child<QPushButton>(*dialog, "cmdOK"), Qt::LeftButton);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(!dialog->isVisible());
    QVERIFY(m_prompt->shown.isEmpty());

    QCOMPARE(data(m_dir->filePath(file), key), written);
    QCOMPARE(field(entry(lang), key), inTable);
    // The lines that are always written, and the ones that never are.
    QCOMPARE(data(path("ZOR.chl"), QStringLiteral("LangName")), QStringLiteral("ZOR"));
    QCOMPARE(data(path("ZOR.chl"), QStringLiteral("Language")), QStringLiteral("66"));
    QCOMPARE(data(path("Zz.chl"), QStringLiteral("Language")), QStringLiteral("3"));
    QCOMPARE(data(path("Zz.chl"), QStringLiteral("SingleComment")), QString());

    // Both files are read again, as on the next start, and the table must still hold two entries.
    reload();
    QCOMPARE(HighlighterCount(), qint16(2));
    QCOMPARE(field(entry(lang), key), reloaded);
}

// Typed text, what the box then shows, and the description of the style it selects: 300 and a
// number too large for int are both held to 127; clearing selects 0 and shows "0"; "033" keeps its
// text but selects 33; the letter is refused, so "1x2" becomes 12.
void tst_frmOptions::styleNumberBox_data()
{
    // clang-format off
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("description");

    QTest::newRow("a style") << "37" << "37" << "Indent Guid";
    QTest::newRow("above 127") << "300" << "127" << "Defaul";
    QTest::newRow("far above 127") << "99999999999999999999999" << "127" << "Defaul";
    QTest::newRow("cleared") << "" << "0" << "White spac";
    QTest::newRow("leading zero") << "033" << "033" << "Line Number";
    QTest::newRow("letters are not taken") << "1x2" << "12" << "Defaul";
    // clang-format on
}

void tst_frmOptions::styleNumberBox()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, description);

    const auto dialog = open();
    // Style 5 is selected first, so the cleared row is a real change back to 0.
    run(*dialog, {QStringLiteral("txtStyle=5"), QStringLiteral("txtStyle=") + typed});
    QCOMPARE(child<QLineEdit>(*dialog, "txtStyle")->text(), shown);
    QCOMPARE(child<QLineEdit>(*dialog, "txtStyleDesc")->text(), description);
    // The scroll bar holds minus the style number: at 37 its value is -37.
    QCOMPARE(-child<QScrollBar>(*dialog, "styleScroll")->value(), shown.toInt());
}

void tst_frmOptions::scrollBarStepsStyleNumber()
{
    const auto dialog = open();
    auto *scroll = child<QScrollBar>(*dialog, "styleScroll");
    auto *number = child<QLineEdit>(*dialog, "txtStyle");
    scroll->setFocus();
    // Up lowers the scroll bar's value and so raises the number, from 0 to 1.
    QTest::keyClick(scroll, Qt::Key_Up);
    QCOMPARE(number->text(), QStringLiteral("1"));
    QCOMPARE(child<QLineEdit>(*dialog, "txtStyleDesc")->text(), QStringLiteral("Comment"));
    QTest::keyClick(scroll, Qt::Key_Down);
    // The second Down would go below 0 and changes nothing.
    QTest::keyClick(scroll, Qt::Key_Down);
    QCOMPARE(number->text(), QStringLiteral("0"));
    // The upper arrow raises the number too.
    QTest::mouseClick(scroll, Qt::LeftButton, {}, QPoint(scroll->width() / 2, 2));
    QCOMPARE(number->text(), QStringLiteral("1"));
    run(*dialog, {QStringLiteral("txtStyle=127")});
    // At 127 Up changes nothing.
    QTest::keyClick(scroll, Qt::Key_Up);
    QCOMPARE(number->text(), QStringLiteral("127"));
}

void tst_frmOptions::colourButtonsShowChosenColour()
{
    const auto dialog = open();
    run(*dialog, {QStringLiteral("txtStyle=3"), QStringLiteral("cmdFore=255")});
    // The chooser is asked with the button's title and the style's current colour, 10027161 for
    // style 3 before the change.
    QCOMPARE(m_colours->asked, QStringList{QStringLiteral("前景色|10027161")});
    QCOMPARE(child<QFrame>(*dialog, "picFore")->palette().color(QPalette::Window), QColor(Qt::red));

    // A cancelled chooser changes nothing.
    QTest::mouseClick(child<QPushButton>(*dialog, "cmdBack"), Qt::LeftButton);
    // No answer was queued for this click; the chooser still started from style 3's white
    // background.
    QCOMPARE(m_colours->asked.last(), QStringLiteral("背景色|16777215"));
    QCOMPARE(child<QFrame>(*dialog, "picBack")->palette().color(QPalette::Window), QColor(Qt::white));

    // The colour belongs to the style it was chosen for.
    run(*dialog, {QStringLiteral("txtStyle=4")});
    // 0x006600 is 26112, style 4's foreground in the "four boxes" row.
    QCOMPARE(child<QFrame>(*dialog, "picFore")->palette().color(QPalette::Window), QColor(0, 0x66, 0));
    run(*dialog, {QStringLiteral("txtStyle=3")});
    QCOMPARE(child<QFrame>(*dialog, "picFore")->palette().color(QPalette::Window), QColor(Qt::red));
}

void tst_frmOptions::sameNameInTwoFiles()
{
    // A second file named ZOR shows and keeps its own definition; confirming with nothing changed
    // writes neither file.
    QVERIFY(TestFiles::writeAll(path("ZOR_copy.chl"),
                                "[data]\r\nLangName=zor\r\nFilter=Copy|*.cp|\r\n"
                                "Style[32]=:::V:C:::Arial:9::16777215:Default:\r\n"));
    const QByteArray copyBefore = TestFiles::readAll(path("ZOR_copy.chl"));
    reload();
    QCOMPARE(HighlighterCount(), qint16(3));
    const auto dialog = open();
    run(*dialog, {QStringLiteral("lstLang=1")});
    QCOMPARE(child<QListWidget>(*dialog, "lstLang")->item(1)->text(), QStringLiteral("zor"));
    QCOMPARE(child<QLineEdit>(*dialog, "txtFilter")->text(), QStringLiteral("Copy|*.cp|"));
    QTest::mouseClick(child<QPushButton>(*dialog, "cmdOK"), Qt::LeftButton);

    QCOMPARE(TestFiles::readAll(path("ZOR_copy.chl")), copyBefore);
    QCOMPARE(HighlighterCount(), qint16(3));
    // Each entry keeps its own filter, so the two ZOR lines were not merged by name.
    QCOMPARE(Highlighters().at(0).Filter, QStringLiteral("Zor script|*.txt;*.ini|"));
    QCOMPARE(Highlighters().at(1).Filter, QStringLiteral("Copy|*.cp|"));
    QCOMPARE(Highlighters().at(2).LangName, QStringLiteral("Other"));
}

void tst_frmOptions::confirmWritesOnlyWhatChanged()
{
    // A file that failed to load but names itself ZOR, and a definition whose file holds what
    // loading changes: keyword lists in capitals, and one longer than a value read can be.
    QVERIFY(TestFiles::writeAll(path("Bad.chl"), "[data]\r\nLangName=ZOR\r\nStyle[32]=:::V:C\r\n"));
    QByteArray zor = TestFiles::readAll(path("ZOR.chl"));
    // "GiveItem TakeItem " is 18 bytes; 80 copies trimmed make 1439, plus the 12-byte key 1451,
    // past the 1100 the next line checks.
    const QByteArray longList = "Keywords[3]=" + QByteArray("GiveItem TakeItem ").repeated(80).trimmed();
    QVERIFY(longList.size() > 1100);
    zor.replace("Keywords[3]=", longList);
    QVERIFY(TestFiles::writeAll(path("ZOR.chl"), zor));
    reload();
    // Bad.chl does not load, so the table keeps two entries while the list will show three lines,
    // Bad.chl first.
    QCOMPARE(HighlighterCount(), qint16(2));
    const QByteArray bad = TestFiles::readAll(path("Bad.chl"));
    const QByteArray other = TestFiles::readAll(path("Zz.chl"));

    // Nothing changed: nothing written.
    {
        // The block destroys the dialog before the files are compared.
        const auto dialog = open();
        QTest::mouseClick(child<QPushButton>(*dialog, "cmdOK"), Qt::LeftButton);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
    }
    QCOMPARE(TestFiles::readAll(path("Bad.chl")), bad);
    QCOMPARE(TestFiles::readAll(path("ZOR.chl")), zor);
    QCOMPARE(TestFiles::readAll(path("Zz.chl")), other);

    // One style changed: its line alone, every other byte as it was.
    {
        const auto dialog = open();
        run(*dialog, {QStringLiteral("lstLang=1"), QStringLiteral("txtStyle=3"), QStringLiteral("chkBold=click")});
        QTest::mouseClick(child<QPushButton>(*dialog, "cmdOK"), Qt::LeftButton);
    }
    // The expected file is the old bytes with only "B" added to Style[3]; the long keyword list
    // and its capitals stay as they were.
    QByteArray expected = zor;
    expected.replace("Style[3]=:::V:C:::Courier New:10:10027161:16777215:Key:",
                     "Style[3]=B:::V:C:::Courier New:10:10027161:16777215:Key:");
    QVERIFY(expected != zor);
    QCOMPARE(TestFiles::readAll(path("ZOR.chl")), expected);
    QCOMPARE(TestFiles::readAll(path("Bad.chl")), bad);
    QCOMPARE(TestFiles::readAll(path("Zz.chl")), other);
    QVERIFY(m_prompt->shown.isEmpty());
}

void tst_frmOptions::fileLeftOutAtLoading()
{
    // A file that cannot be loaded comes first: the lines and the entries no longer pair up.
    QVERIFY(TestFiles::writeAll(path("Bad.chl"), "[data]\r\nLangName=Broken\r\nStyle[32]=:::V:C\r\n"));
    const QByteArray badBefore = TestFiles::readAll(path("Bad.chl"));
    reload();
    QCOMPARE(HighlighterCount(), qint16(2));

    const auto dialog = open();
    auto *list = child<QListWidget>(*dialog, "lstLang");
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->item(0)->text(), QStringLiteral("Broken"));
    QVERIFY(!child<QFrame>(*dialog, "picStyles")->isEnabled());
    run(*dialog, {QStringLiteral("lstLang=2"), QStringLiteral("txtStyle=7"), QStringLiteral("chkBold=click")});
    QTest::mouseClick(child<QPushButton>(*dialog, "cmdOK"), Qt::LeftButton);

    QCOMPARE(TestFiles::readAll(path("Bad.chl")), badBefore);
    QCOMPARE(data(path("Zz.chl"), QStringLiteral("Style[7]")), QStringLiteral("B:::V:C:::Arial:9::16777215:Default:"));
    QCOMPARE(Highlighters().at(0).LangName, QStringLiteral("ZOR"));
    QCOMPARE(Highlighters().at(0).Bold[7], 0);
    QCOMPARE(Highlighters().at(1).LangName, QStringLiteral("Other"));
    QCOMPARE(Highlighters().at(1).Bold[7], 1);
}

void tst_frmOptions::fileLoadedAfterStartIsNotSaved()
{
    // A file added after the table was loaded takes line 0; no entry matches its name.
    QVERIFY(TestFiles::writeAll(path("New.chl"), "[data]\r\nLangName=Fresh\r\n"));
    const QByteArray newBefore = TestFiles::readAll(path("New.chl"));
    // A copy of entry 0, compared with the entry after confirming.
    const Highlighter entryBefore = Highlighters().at(0);

    const auto dialog = open();
    QCOMPARE(child<QListWidget>(*dialog, "lstLang")->item(0)->text(), QStringLiteral("Fresh"));
    QVERIFY(!child<QFrame>(*dialog, "picStyles")->isEnabled());
    QCOMPARE(child<QLineEdit>(*dialog, "txtFilter")->text(), QString());
    run(*dialog, {QStringLiteral("lstLang=1")});
    QVERIFY(child<QFrame>(*dialog, "picStyles")->isEnabled());
    QCOMPARE(child<QLineEdit>(*dialog, "txtFilter")->text(), QStringLiteral("Zor script|*.txt;*.ini|"));
    QTest::mouseClick(child<QPushButton>(*dialog, "cmdOK"), Qt::LeftButton);

    // Line 0 has no definition: its file keeps its bytes and entry 0 is not emptied.
    QCOMPARE(TestFiles::readAll(path("New.chl")), newBefore);
    QCOMPARE(HighlighterCount(), qint16(2));
    QCOMPARE(Highlighters().at(0).LangName, entryBefore.LangName);
    QCOMPARE(Highlighters().at(0).Keywords, entryBefore.Keywords);
    QCOMPARE(Highlighters().at(1).LangName, QStringLiteral("Other"));
}

void tst_frmOptions::entryWithoutFileIsNotCopied()
{
    // Zz.chl is removed after init loaded it, so entry 1 has neither a line nor a file.
    QVERIFY(QFile::remove(path("Zz.chl")));
    const auto dialog = open();
    QCOMPARE(child<QListWidget>(*dialog, "lstLang")->count(), 1);
    run(*dialog, {QStringLiteral("txtStyle=3"), QStringLiteral("chkBold=click")});
    QTest::mouseClick(child<QPushButton>(*dialog, "cmdOK"), Qt::LeftButton);

    // Entry 0 takes the edit; entry 1 keeps its Arial font and no file is made for it.
    QCOMPARE(Highlighters().at(0).Bold[3], 1);
    QCOMPARE(Highlighters().at(1).LangName, QStringLiteral("Other"));
    QCOMPARE(Highlighters().at(1).Font[0], QStringLiteral("Arial"));
    QVERIFY(!QFile::exists(path("Zz.chl")));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("ZOR.chl")});
}

void tst_frmOptions::cancelWritesNothing_data()
{
    // clang-format off
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc") << "esc";
    QTest::newRow("cancel button") << "button";
    QTest::newRow("close box") << "close";
    // clang-format on
}

void tst_frmOptions::cancelWritesNothing()
{
    // Each row edits a style and the filter first, then leaves by Esc, the Cancel button or
    // closing the window; every way rejects and leaves file and table as they were.
    QFETCH(QString, how);
    const QByteArray before = TestFiles::readAll(path("ZOR.chl"));
    const auto dialog = open();
    run(*dialog, {QStringLiteral("txtStyle=3"), QStringLiteral("chkBold=click"), QStringLiteral("txtFilter=x")});
    if (how == QLatin1String("esc"))
        QTest::keyClick(child<QLineEdit>(*dialog, "txtFilter"), Qt::Key_Escape);
    else if (how == QLatin1String("button"))
        QTest::mouseClick(child<QPushButton>(*dialog, "cmdCancel"), Qt::LeftButton);
    else
        dialog->close();

    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QCOMPARE(TestFiles::readAll(path("ZOR.chl")), before);
    QCOMPARE(Highlighters().at(0).Bold[3], 0);
    QCOMPARE(Highlighters().at(0).Filter, QStringLiteral("Zor script|*.txt;*.ini|"));
}

void tst_frmOptions::unwritableFileIsReported()
{
    const QByteArray before = TestFiles::readAll(path("ZOR.chl"));
    const auto dialog = open();
    run(*dialog, {QStringLiteral("txtStyle=3"), QStringLiteral("chkBold=click")});
    {
        // Every file is larger than the limit: no write can finish.
        const TestFiles::FileSizeLimit limit(16);
        QTest::mouseClick(child<QPushButton>(*dialog, "cmdOK"), Qt::LeftButton);
    }
    // One error message, naming the failed ZOR.chl in native separators.
    QCOMPARE(m_prompt->shown.size(), 1);
    QCOMPARE(m_prompt->shown.at(0).title, QStringLiteral("错误"));
    QVERIFY(m_prompt->shown.at(0).text.contains(QDir::toNativeSeparators(path("ZOR.chl"))));
    // The other file was not changed, so nothing was written to it.
    QVERIFY(!m_prompt->shown.at(0).text.contains(QDir::toNativeSeparators(path("Zz.chl"))));
    QCOMPARE(TestFiles::readAll(path("ZOR.chl")), before);
    // The change still holds for this run.
    QCOMPARE(Highlighters().at(0).Bold[3], 1);
    // The dialog closes even so.
    QVERIFY(!dialog->isVisible());
}

void tst_frmOptions::positionIsKept_data()
{
    // clang-format off
    QTest::addColumn<QVariant>("left");
    QTest::addColumn<QVariant>("top");
    // "centre" is the area's middle, "kept" the saved place, "inside" any place where the whole
    // frame fits the area.
    QTest::addColumn<QString>("expected"); ///< "centre", "kept" or "inside"

    QTest::newRow("nothing saved") << QVariant() << QVariant() << "centre";
    // Saved values are 15 per pixel, so 1500 and 750 give (100, 50).
    QTest::newRow("saved") << QVariant(QStringLiteral("1500")) << QVariant(QStringLiteral("750")) << "kept";
    QTest::newRow("not numbers") << QVariant(QStringLiteral("left")) << QVariant(QStringLiteral("750")) << "centre";
    QTest::newRow("off the screen") << QVariant(QStringLiteral("9999999")) << QVariant(QStringLiteral("-3000"))
                                    << "inside";
    // clang-format on
}

void tst_frmOptions::positionIsKept()
{
    QFETCH(QVariant, left);
    QFETCH(QVariant, top);
    QFETCH(QString, expected);
    {
        QSettings settings(frmOptions::SettingsName());
        settings.beginGroup(QStringLiteral("Settings"));
        if (left.isValid())
            settings.setValue(QStringLiteral("OptLeft"), left);
        if (top.isValid())
            settings.setValue(QStringLiteral("OptTop"), top);
    }
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const auto dialog = open();
    if (expected == QLatin1String("centre"))
        QCOMPARE(dialog->pos(),
                 area.topLeft() + QPoint((area.width() - dialog->width()) / 2, (area.height() - dialog->height()) / 2));
    else if (expected == QLatin1String("kept"))
        QCOMPARE(dialog->pos(), QPoint(100, 50));
    else
        QVERIFY2(area.contains(dialog->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                .arg(dialog->x())
                                .arg(dialog->y())
                                .arg(dialog->frameGeometry().width())
                                .arg(dialog->frameGeometry().height())
                                .arg(area.width())
                                .arg(area.height())));

    // Moved 40,30 into the area, then closed with Esc; the position is saved even on a reject,
    // times 15: an x of 40 gives 600.
    dialog->move(area.topLeft() + QPoint(40, 30));
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    QSettings settings(frmOptions::SettingsName());
    settings.beginGroup(QStringLiteral("Settings"));
    QCOMPARE(settings.value(QStringLiteral("OptLeft")).toInt(), dialog->x() * 15);
    QCOMPARE(settings.value(QStringLiteral("OptTop")).toInt(), dialog->y() * 15);

    // A second dialog opens where the first was left.
    const auto again = open();
    QCOMPARE(again->pos(), dialog->pos());
}

void tst_frmOptions::keyboard()
{
    const auto dialog = open();
    QApplication::setActiveWindow(dialog.get());
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    // Focus starts on the list.
    QCOMPARE(QApplication::focusWidget(), child<QListWidget>(*dialog, "lstLang"));

    // Tab follows the window's tables; the hidden keyword page is passed over.
    const QStringList order = {"cmdAdd",      "tbsOptions", "txtFilter", "txtComment",   "txtStyle",
                               "styleScroll", "cmbFont",    "txtSize",   "txtStyleDesc", "cmdFore",
                               "cmdBack",     "chkBold",    "chkItalic", "chkEOL",       "chkUnderline",
                               "chkVisible",  "cmdOK",      "cmdCancel", "lstLang"};
    for (const QString &name : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), name);
    }

    // A mnemonic ticks its box; Enter in a text box confirms.
    QTest::keyClick(dialog.get(), Qt::Key_I, Qt::AltModifier);
    // QTRY_VERIFY retries until the mnemonic's click has ticked the box.
    QTRY_VERIFY(child<QCheckBox>(*dialog, "chkItalic")->isChecked());
    // Enter in the description box accepts the dialog.
    QTest::keyClick(child<QLineEdit>(*dialog, "txtStyleDesc"), Qt::Key_Return);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // Style 0 gains only the italic flag, with every other field as loaded.
    QCOMPARE(data(path("ZOR.chl"), QStringLiteral("Style[0]")),
             QStringLiteral(":I::V:C:::Courier New:10:4144959:16777215:White spac:"));
}

// Generates main, which runs every private slot in declaration order, the one defined below
// included.
QTEST_MAIN(tst_frmOptions)
void tst_frmOptions::controlsShowTheirWholeText()
{
    const auto dialog = open();
    // Each box is at least as tall as its size hint and ends inside its parent, so its text is not
    // cut off.
    for (const char *name : {"chkUnderline", "chkVisible", "chkBold"}) {
        auto *box = child<QCheckBox>(*dialog, name);
        QVERIFY2(box->height() >= box->sizeHint().height(), name);
        QVERIFY2(box->geometry().bottom() < box->parentWidget()->height(), name);
    }
    // The carried definition's filter fits its box, and no box lies over another.
    auto *filter = child<QLineEdit>(*dialog, "txtFilter");
    QCOMPARE(filter->text(), QStringLiteral("Zor script|*.txt;*.ini|"));
    // The text's width must fit the box with 8 px to spare.
    QVERIFY(filter->fontMetrics().horizontalAdvance(filter->text()) < filter->width() - 8);
    QVERIFY(filter->geometry().right() < filter->parentWidget()->width());
    // The filter box's direct siblings; each named control is checked against every one of them
    // for overlap.
    const QList<QWidget *> boxes = filter->parentWidget()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (const char *name : {"txtFilter", "txtComment", "chkUnderline", "chkVisible"}) {
        QWidget *a = child<QWidget>(*dialog, name);
        for (QWidget *b : boxes)
            if (a != b)
                QVERIFY2(!a->geometry().intersects(b->geometry()),
                         qPrintable(a->objectName() + " over " + b->objectName()));
    }
}

#include "tst_frmoptions.moc"
