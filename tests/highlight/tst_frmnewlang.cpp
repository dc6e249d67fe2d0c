/** @file tst_frmnewlang.cpp
 *  The new-language dialog, driven through its real controls: the lexer list and its numbers,
 *  the file it writes and loads, the input it refuses, an existing file, cancelling, the keyboard,
 *  and the options dialog's list after a language was added from it. */
#include "highlight/LexerList.h"
#include "platform/ProfileFile.h"
#include "ScriptedColourPrompt.h"
#include "ScriptedPrompt.h"
#include "TestFiles.h"
#include "highlight/frmNewLang.h"
#include "highlight/frmOptions.h"
#include "highlight/modHighlighter.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Reads one key of the [data] section, the section every file written or loaded here uses; an
// absent key gives an empty string.
QString data(const QString &file, const QString &key)
{
    return ReadProfileString(QStringLiteral("data"), key, 1024, file);
}

} // namespace

// Each test starts from an empty highlighter table, a fresh temporary folder for the dialog to
// write into, and scripted message and colour prompts that record what they were shown and answer
// from values the test queues.
class tst_frmNewLang : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void lexerList_data();
    void lexerList();
    void confirmedAtOnce();
    void chosenColours();
    void refusedInput_data();
    void refusedInput();
    void existingFile_data();
    void existingFile();
    void cancelWritesNothing_data();
    void cancelWritesNothing();
    void keyboard();
    void addedFromOptionsDialog();

private:
    // strDir is set before show so the file the dialog writes lands in this test's folder, where
    // files() lists it; the returned pointer owns the dialog for the rest of the test.
    std::unique_ptr<frmNewLang> open()
    {
        auto dialog = std::make_unique<frmNewLang>();
        dialog->strDir = m_dir->path();
        dialog->show();
        return dialog;
    }
    // Finds a control by its object name, so each test drives the dialog's own controls and not
    // copies of them.
    template<typename W>
    W *child(QWidget &dialog, const char *name)
    {
        return dialog.findChild<W *>(QLatin1String(name));
    }
    // Types as a user does: select all and Backspace empty the box first, then each character goes
    // as its own key event carrying that character as text. An empty string only clears the box.
    // Sending Key_unknown with text lets characters such as ':' or a symbol outside the keyboard
    // be typed.
    void type(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // A mouse click on OK, so the same checks and writing run as for a user's click.
    void ok(frmNewLang &dialog) { QTest::mouseClick(child<QPushButton>(dialog, "cmdOK"), Qt::LeftButton); }
    // Names of the plain files in the test folder, sorted by name.
    QStringList files() const { return QDir(m_dir->path()).entryList(QDir::Files, QDir::Name); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedPrompt> m_prompt;
    // Recreated by init, so the lists of what was shown and asked start empty in every test.
    std::unique_ptr<ScriptedColourPrompt> m_colours;
};

// Test mode for QStandardPaths and a redirected HOME and XDG_CONFIG_HOME keep any settings the
// dialogs save out of the real user configuration.
void tst_frmNewLang::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    qputenv("HOME", QDir::tempPath().toLocal8Bit() + "/tst_frmnewlang_home");
    qputenv("XDG_CONFIG_HOME", QDir::tempPath().toLocal8Bit() + "/tst_frmnewlang_home/config");
}

// ResetHighlighters empties the shared table before each test, so HighlighterCount counts only
// what this test loaded or added.
void tst_frmNewLang::init()
{
    ResetHighlighters();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_prompt = std::make_unique<ScriptedPrompt>();
    m_colours = std::make_unique<ScriptedColourPrompt>();
}

// Undone in reverse order, and the table is emptied again so no entry reaches the next test.
void tst_frmNewLang::cleanup()
{
    m_colours.reset();
    m_prompt.reset();
    m_dir.reset();
    ResetHighlighters();
}

// Positions 0 to 28 carry their own number; the list then skips two numbers, so position 29 is
// number 31 and every later row is position + 2 (64 gives 66, 73 gives 75). A trailing blank such
// as in "VBSCRIPT " belongs to the item text.
void tst_frmNewLang::lexerList_data()
{
    // clang-format off
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");

    QTest::newRow("first") << 0 << "CONTAINER" << 0;
    QTest::newRow("last before the gap") << 28 << "VBSCRIPT " << 28;
    QTest::newRow("first after the gap") << 29 << "BAAN " << 31;
    QTest::newRow("the default definition's") << 64 << "BLITZBASIC " << 66;
    QTest::newRow("last") << 73 << "FREEBASIC" << 75;
    // clang-format on
}

void tst_frmNewLang::lexerList()
{
    QFETCH(int, position);
    QFETCH(QString, text);
    QFETCH(int, number);

    const auto dialog = open();
    auto *lexers = child<QComboBox>(*dialog, "cmbLexer");
    // 74 items, positions 0 to 73.
    QCOMPARE(lexers->count(), 74);
    QCOMPARE(lexers->itemText(position), text);

    // Picking a lexer names the language only while the name box is empty.
    type(child<QLineEdit>(*dialog, "txtName"), QString());
    lexers->setCurrentIndex(position);
    QCOMPARE(child<QLineEdit>(*dialog, "txtName")->text(), text);
    // Index 1 differs from every row's position, so the unchanged name shows that a second pick
    // does not replace a name already in the box.
    lexers->setCurrentIndex(1);
    QCOMPARE(child<QLineEdit>(*dialog, "txtName")->text(), text);
    // The row's lexer is picked again so the written Language matches the row's number.
    lexers->setCurrentIndex(position);

    ok(*dialog);
    // The file is named after the language name plus ".CHL", blank included: "BAAN " gives "BAAN
    // .CHL".
    const QString file = m_dir->filePath(text + QStringLiteral(".CHL"));
    QCOMPARE(files(), QStringList{text + QStringLiteral(".CHL")});
    QCOMPARE(data(file, QStringLiteral("Language")), QString::number(number));
    // Confirming also adds the new definition to the table, carrying the same number as the file.
    QCOMPARE(HighlighterCount(), qint16(1));
    QCOMPARE(Highlighters().at(0).Language, number);
}

void tst_frmNewLang::confirmedAtOnce()
{
    // Nothing is typed: Enter on the focused control accepts the defaults, lexer CPP with number 3
    // and name CPP.
    const auto dialog = open();
    QApplication::setActiveWindow(dialog.get());
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Accepted));

    const QString file = m_dir->filePath(QStringLiteral("CPP.CHL"));
    // The whole file, byte for byte: CRLF line ends, the [data] section, LangName, Language and a
    // single Style[32] line with font, size, foreground 0, background 16777215 and an empty
    // description.
    QCOMPARE(TestFiles::readAll(file),
             QByteArray("[data]\r\nLangName=CPP\r\nLanguage=3\r\n"
                        "Style[32]=:::V:C:::Courier New:10:0:16777215::\r\n"));
    QCOMPARE(HighlighterCount(), qint16(1));
    const Highlighter &h = Highlighters().at(0);
    QCOMPARE(h.LangName, QStringLiteral("CPP"));
    QCOMPARE(h.Language, 3);
    QVERIFY(h.Filter.isEmpty());
    // Only Style[32] is in the file, yet styles 0, 32 and 127 all carry its font, size, visibility
    // and background.
    for (int s : {0, 32, 127}) {
        QCOMPARE(h.Font[s], QStringLiteral("Courier New"));
        QCOMPARE(h.Size[s], 10);
        QCOMPARE(h.Visible[s], 1);
        QCOMPARE(h.Back[s], 16777215);
    }
    // No filter: never chosen by extension.
    QCOMPARE(GetHighlighterForFile(QStringLiteral("a.cpp")), QString());
}

void tst_frmNewLang::chosenColours()
{
    const auto dialog = open();
    // Before any choice the swatches show black and white, the 0 and 16777215 that confirmedAtOnce
    // finds written.
    QCOMPARE(child<QFrame>(*dialog, "picFore")->palette().color(QPalette::Window), QColor(Qt::black));
    QCOMPARE(child<QFrame>(*dialog, "picBack")->palette().color(QPalette::Window), QColor(Qt::white));

    // One answer per chooser call, in order: 255 for the foreground, none (a cancel) for the first
    // background call, 0 for the second.
    m_colours->answers = {255, std::nullopt, 0};
    QTest::mouseClick(child<QPushButton>(*dialog, "cmdFore"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(*dialog, "cmdBack"), Qt::LeftButton); // cancelled
    QCOMPARE(child<QFrame>(*dialog, "picFore")->palette().color(QPalette::Window), QColor(Qt::red));
    QCOMPARE(child<QFrame>(*dialog, "picBack")->palette().color(QPalette::Window), QColor(Qt::white));
    QTest::mouseClick(child<QPushButton>(*dialog, "cmdBack"), Qt::LeftButton);
    QCOMPARE(child<QFrame>(*dialog, "picBack")->palette().color(QPalette::Window), QColor(Qt::black));
    // Each entry is the chooser's title, a bar, and the colour it started from; the second
    // background call still starts at 16777215 because the cancelled call changed nothing.
    QCOMPARE(m_colours->asked,
             (QStringList{QStringLiteral("默认前景色|0"), QStringLiteral("默认背景色|16777215"),
                          QStringLiteral("默认背景色|16777215")}));

    // The font box is editable, so setEditText stands for a typed font name.
    child<QComboBox>(*dialog, "cmbFont")->setEditText(QStringLiteral("Arial"));
    type(child<QLineEdit>(*dialog, "txtSize"), QStringLiteral("12"));
    ok(*dialog);
    // The chosen font, size and colours replace the defaults in the only style line: Arial, 12,
    // foreground 255, and a black background written as 0.
    QCOMPARE(data(m_dir->filePath(QStringLiteral("CPP.CHL")), QStringLiteral("Style[32]")),
             QStringLiteral(":::V:C:::Arial:12:255:0::"));
    // Style 5 was never set on its own, so this shows the chosen colours reach the other styles
    // too.
    QCOMPARE(Highlighters().at(0).Fore[5], 255);
    QCOMPARE(Highlighters().at(0).Back[5], 0);
}

// Each row breaks one rule and gives a piece of the message expected for it; rows with a bad name
// keep a valid size and lexer, so only that rule can refuse them.
void tst_frmNewLang::refusedInput_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("lexer"); ///< typed into the lexer box; "" keeps the pick
    QTest::addColumn<QString>("message");

    QTest::newRow("empty name") << "" << "10" << "" << "Please enter a valid name for this language";
    QTest::newRow("blanks only") << "   " << "10" << "" << "不能用作语言名称";
    QTest::newRow("folder separator") << "../up" << "10" << "" << "不能用作语言名称";
    QTest::newRow("colon") << "a:b" << "10" << "" << "不能用作语言名称";
    QTest::newRow("not in the code page") << QStringLiteral("\u263a") << "10" << "" << "不能用作语言名称";
    QTest::newRow("too long") << QString(300, QLatin1Char('n')) << "10" << "" << "不能用作语言名称";
    QTest::newRow("empty size") << "Mine" << "" << "" << "请输入默认字体大小";
    QTest::newRow("typed lexer not in the list") << "Mine" << "10" << "NOLEXER" << "请从列表中选择一种词法";
    // clang-format on
}

void tst_frmNewLang::refusedInput()
{
    QFETCH(QString, name);
    QFETCH(QString, size);
    QFETCH(QString, lexer);
    QFETCH(QString, message);

    const auto dialog = open();
    // Both boxes are typed even when the row's value is empty, so the defaults in them are really
    // replaced.
    type(child<QLineEdit>(*dialog, "txtName"), name);
    type(child<QLineEdit>(*dialog, "txtSize"), size);
    if (!lexer.isEmpty())
        child<QComboBox>(*dialog, "cmbLexer")->setEditText(lexer);
    ok(*dialog);

    // Exactly one message per refused confirm; QVERIFY2 prints the whole text if the expected
    // piece is missing.
    QCOMPARE(m_prompt->shown.size(), 1);
    QVERIFY2(m_prompt->shown.at(0).text.contains(message), qPrintable(m_prompt->shown.at(0).text));
    // A refusal leaves the dialog open for correction.
    QVERIFY(dialog->isVisible());
    QVERIFY(files().isEmpty());
    // The "../up" row would put up.CHL in the parent folder if the separator got through, so the
    // parent is searched as well as the test folder.
    QVERIFY(QDir(m_dir->path() + QStringLiteral("/..")).entryList({QStringLiteral("up.CHL")}).isEmpty());
    QCOMPARE(HighlighterCount(), qint16(0));
}

void tst_frmNewLang::existingFile_data()
{
    // clang-format off
    QTest::addColumn<bool>("replace");
    QTest::newRow("replaced") << true;
    QTest::newRow("kept") << false;
    // clang-format on
}

void tst_frmNewLang::existingFile()
{
    QFETCH(bool, replace);
    const QString file = m_dir->filePath(QStringLiteral("CPP.CHL"));
    // CPP.CHL is the default name, and this file holds lines the dialog never writes (Filter,
    // Keywords[0]) next to a different LangName and Language; loading it makes it entry 0.
    const QByteArray before =
        "[data]\r\nFilter=C|*.c|\r\nLangName=Old\r\nLanguage=5\r\nKeywords[0]=int\r\n"
        "Style[32]=:::V:C:::Arial:9::16777215:x:\r\n";
    QVERIFY(TestFiles::writeAll(file, before));
    LoadHighlighters(m_dir->path());
    QCOMPARE(HighlighterCount(), qint16(1));

    // The overwrite question is answered from the queue: Yes replaces, No keeps.
    m_prompt->answers << (replace ? QMessageBox::Yes : QMessageBox::No);
    const auto dialog = open();
    ok(*dialog);
    QCOMPARE(m_prompt->shown.size(), 1);
    QCOMPARE(m_prompt->shown.at(0).icon, QMessageBox::Question);
    // No returns to the open dialog with the file's bytes and the table as they were.
    if (!replace) {
        QVERIFY(dialog->isVisible());
        QCOMPARE(TestFiles::readAll(file), before);
        QCOMPARE(HighlighterCount(), qint16(1));
        return;
    }
    // The three lines are replaced, every other line kept, and the file gives a second entry.
    QCOMPARE(data(file, QStringLiteral("LangName")), QStringLiteral("CPP"));
    QCOMPARE(data(file, QStringLiteral("Language")), QStringLiteral("3"));
    QCOMPARE(data(file, QStringLiteral("Style[32]")), QStringLiteral(":::V:C:::Courier New:10:0:16777215::"));
    QCOMPARE(data(file, QStringLiteral("Filter")), QStringLiteral("C|*.c|"));
    QCOMPARE(data(file, QStringLiteral("Keywords[0]")), QStringLiteral("int"));
    // The old entry stays at index 0 and the rewritten file is added after it, so one file now
    // stands behind two entries.
    QCOMPARE(HighlighterCount(), qint16(2));
    QCOMPARE(Highlighters().at(0).LangName, QStringLiteral("Old"));
    QCOMPARE(Highlighters().at(1).LangName, QStringLiteral("CPP"));
    QCOMPARE(Highlighters().at(1).Keywords[0], QStringLiteral("int"));
}

void tst_frmNewLang::cancelWritesNothing_data()
{
    // clang-format off
    QTest::addColumn<bool>("escape");
    QTest::newRow("Esc") << true;
    QTest::newRow("cancel button") << false;
    // clang-format on
}

void tst_frmNewLang::cancelWritesNothing()
{
    // After a name is typed, Esc in the name box and the Cancel button both reject the dialog and
    // leave the folder and the table empty.
    QFETCH(bool, escape);
    const auto dialog = open();
    type(child<QLineEdit>(*dialog, "txtName"), QStringLiteral("Mine"));
    if (escape)
        QTest::keyClick(child<QLineEdit>(*dialog, "txtName"), Qt::Key_Escape);
    else
        QTest::mouseClick(child<QPushButton>(*dialog, "cmdCancel"), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QVERIFY(files().isEmpty());
    QCOMPARE(HighlighterCount(), qint16(0));
}

void tst_frmNewLang::keyboard()
{
    const auto dialog = open();
    QApplication::setActiveWindow(dialog.get());
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    // Focus starts on the lexer box; the Tab loop below visits each control once and wraps back to
    // it.
    QCOMPARE(QApplication::focusWidget(), child<QComboBox>(*dialog, "cmbLexer"));
    for (const char *name : {"cmbFont", "txtSize", "cmdFore", "cmdBack", "txtName", "cmdOK", "cmdCancel", "cmbLexer"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(name));
    }
    // Only digits go into the size box.
    type(child<QLineEdit>(*dialog, "txtSize"), QStringLiteral("1a4."));
    // The letter and the dot are refused as typed, so "1a4." becomes 14, the size the written
    // Style[32] shows.
    QCOMPARE(child<QLineEdit>(*dialog, "txtSize")->text(), QStringLiteral("14"));
    // A lexer name typed rather than picked, then the mnemonic of the OK button.
    child<QComboBox>(*dialog, "cmbLexer")->setFocus();
    child<QComboBox>(*dialog, "cmbLexer")->lineEdit()->selectAll();
    // The lowercase name without the trailing blank is typed, not picked; the written Language 66
    // shows it was matched to the item "BLITZBASIC ".
    QTest::keyClicks(child<QComboBox>(*dialog, "cmbLexer")->lineEdit(), QStringLiteral("blitzbasic"));
    // Alt+O is the OK button's mnemonic; QTRY_VERIFY retries until the dialog is hidden or its
    // timeout passes.
    QTest::keyClick(dialog.get(), Qt::Key_O, Qt::AltModifier);
    QTRY_VERIFY(!dialog->isVisible());
    // No message: the typed lexer is accepted, and the name box still holds the default CPP, hence
    // CPP.CHL.
    QVERIFY(m_prompt->shown.isEmpty());
    QCOMPARE(data(m_dir->filePath(QStringLiteral("CPP.CHL")), QStringLiteral("Language")), QStringLiteral("66"));
    QCOMPARE(data(m_dir->filePath(QStringLiteral("CPP.CHL")), QStringLiteral("Style[32]")),
             QStringLiteral(":::V:C:::Courier New:14:0:16777215::"));
}

void tst_frmNewLang::addedFromOptionsDialog()
{
    const QString zor = QStringLiteral(TEST_DATA_DIR "/../../resources/ZOR.chl");
    QVERIFY(QFile::copy(zor, m_dir->filePath(QStringLiteral("ZOR.chl"))));
    // Owner read and write are set so the copy can be written when the options dialog is confirmed
    // at the end.
    QFile::setPermissions(m_dir->filePath(QStringLiteral("ZOR.chl")), QFile::ReadOwner | QFile::WriteOwner);
    LoadHighlighters(m_dir->path());

    frmOptions options;
    options.ListLangs(m_dir->path());
    options.show();
    // An edit not yet confirmed is dropped when the list is built again.
    auto *filter = child<QLineEdit>(options, "txtFilter");
    type(filter, QStringLiteral("dropped"));

    // The click on cmdAdd returns only once the new-language dialog has closed, so that dialog is
    // driven from a zero-delay timer that runs while it is the active modal window; sawDialog
    // shows the timer found it.
    bool sawDialog = false;
    QTimer::singleShot(0, this, [this, &sawDialog] {
        auto *dialog = qobject_cast<frmNewLang *>(QApplication::activeModalWidget());
        sawDialog = dialog != nullptr;
        if (!dialog)
            return;
        // The options dialog hands over its own folder, so Mine.CHL lands beside ZOR.chl.
        QCOMPARE(dialog->strDir, m_dir->path());
        type(child<QLineEdit>(*dialog, "txtName"), QStringLiteral("Mine"));
        QTest::mouseClick(child<QPushButton>(*dialog, "cmdOK"), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(options, "cmdAdd"), Qt::LeftButton);
    QVERIFY(sawDialog);

    auto *list = child<QListWidget>(options, "lstLang");
    // The list is built again from the folder: Mine.CHL sorts before ZOR.chl, the table has both
    // entries, and the typed "dropped" text is gone from the filter box.
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(0)->text(), QStringLiteral("Mine"));
    QCOMPARE(list->item(1)->text(), QStringLiteral("ZOR"));
    QCOMPARE(HighlighterCount(), qint16(2));
    QCOMPARE(filter->text(), QString());

    // The new language is a definition of the list like any other: a filter can be given and saved.
    type(filter, QStringLiteral("Mine|*.mine"));
    QTest::mouseClick(child<QPushButton>(options, "cmdOK"), Qt::LeftButton);
    // Only Mine.CHL takes the new filter and ZOR.chl keeps its own, so the edit belonged to the
    // new line.
    QCOMPARE(data(m_dir->filePath(QStringLiteral("Mine.CHL")), QStringLiteral("filter")), QStringLiteral("Mine|*.mine"));
    QCOMPARE(data(m_dir->filePath(QStringLiteral("ZOR.chl")), QStringLiteral("filter")),
             QStringLiteral("Zor script|*.txt;*.ini|"));
}

// Generates main, which runs every private slot of the class in declaration order.
QTEST_MAIN(tst_frmNewLang)
#include "tst_frmnewlang.moc"
