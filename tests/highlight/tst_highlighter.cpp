/** @file tst_highlighter.cpp
 *  The highlighter table: reading .chl files and their failures, loading a folder, choosing by
 *  extension and applying a definition to a real editor. */
#include "editor/DocumentColouring.h"
#include "editor/clsScintilla.h"
#include "highlight/modHighlighter.h"

#include <Qsci/qsciscintillabase.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <sys/stat.h>

#include <memory>

using Sc = QsciScintillaBase;

namespace {

// TEST_DATA_DIR is fixed at build time. The trailing slash lets fixture() append a bare file name.
const QString DataDir = QStringLiteral(TEST_DATA_DIR "/highlight/");
// The definition carried in resources, two folders above the test data. initTestCase checks that
// it exists, so the slots that load it never start without it.
const QString CarriedDefault = QStringLiteral(TEST_DATA_DIR "/../../resources/ZOR.chl");

// Only joins the name to DataDir and checks nothing. failedFile relies on this to name a file that
// does not exist.
QString fixture(const char *name) { return DataDir + QLatin1String(name); }

} // namespace

// Each slot runs against an empty highlighter table, a fresh temporary folder and a new editor,
// all made in init and removed in cleanup. A slot with a `_data` partner runs once per row, with
// QFETCH reading that row's columns.
class tst_Highlighter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void carriedDefaultLoads();
    void carriedDefaultStyles_data();
    void carriedDefaultStyles();
    void carriedDefaultApplied();
    void aLongScriptIsColouredToItsEnd_data();
    void aLongScriptIsColouredToItsEnd();
    void aJumpToTheEndIsColouredAtOnce();
    void colouringInStepsEndsAsOneWholeColouring();
    void onlyStyle32FillsEveryStyle();
    void styleString_data();
    void styleString();
    void languageAndFilter_data();
    void languageAndFilter();
    void longValueIsCut();
    void failedFile_data();
    void failedFile();
    void aFailedFileIsNeverApplied();
    void folderLoadsInNameOrderAndSkipsFailures_data();
    void folderLoadsInNameOrderAndSkipsFailures();
    void aMalformedFileSortedFirstLeavesTextReadable();
    void loadingStopsAtTheTablesCapacity();
    void emptyFolderLeavesEditorUnchanged();
    void extensionChoosesDefinition_data();
    void extensionChoosesDefinition();
    void styleBitsFollowNameAsked_data();
    void styleBitsFollowNameAsked();

private:
    /// Loads a script of this many labels ending in a GIVE line, coloured as a document window
    /// colours it; returns the position of that GIVE.
    long colourLongScript(int labels);
    // Both arguments default to zero, so getters that take just a style number pass it as wParam.
    long send(unsigned int msg, unsigned long wParam = 0, long lParam = 0)
    {
        return m_sci->SendEditor(msg, wParam, lParam);
    }
    // SCI_STYLEGETFONT writes the name into the caller's buffer. The buffer is zeroed first so the
    // result ends at the first NUL; 128 bytes is taken as enough for the names compared here.
    QString styleFont(int style)
    {
        char buf[128] = {};
        send(Sc::SCI_STYLEGETFONT, style, reinterpret_cast<long>(buf));
        return QString::fromUtf8(buf);
    }
    /// A .chl file in the temporary folder: section "data", CR LF, the given lines.
    QString writeChl(const QString &name, const QStringList &lines)
    {
        // Returns an empty string if the file cannot be opened. The caller passes that result
        // straight to LoadHighlighter without checking it.
        const QString path = m_dir->filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        // Every line ends in CR LF, the last one too. The lines pass through toLatin1, so
        // characters outside Latin-1 cannot be written with this helper.
        file.write(QByteArray("[data]\r\n") + lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
        return path;
    }
    bool copyFixture(const char *fixtureName, const QString &name, QDir dir)
    {
        // QFile::copy does not overwrite, so this returns false if the target name is already
        // taken in that folder.
        return QFile::copy(fixture(fixtureName), dir.filePath(name));
    }

    // Owned pointers so that init can rebuild them for every slot and cleanup can drop them in a
    // chosen order.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_host;
    std::unique_ptr<clsScintilla> m_sci;
};

// Test mode sends QStandardPaths lookups to test locations, so nothing the code under test saves
// lands in the user's own folders.
void tst_Highlighter::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(QFile::exists(CarriedDefault));
}

void tst_Highlighter::init()
{
    // Emptied first, so no slot depends on what an earlier slot loaded.
    ResetHighlighters();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_host = std::make_unique<QWidget>();
    m_sci = std::make_unique<clsScintilla>();
    // Both are set before CreateScintilla. The value 134 is read back as style 36's character set
    // in carriedDefaultApplied.
    m_sci->CodePage = 936;
    m_sci->CharsetCode = 134;
    m_sci->CreateScintilla(m_host.get(), false, nullptr);
    // A null SCI means the editor widget was not created, and every later send would have nothing
    // to reach.
    QVERIFY(m_sci->SCI);
}

void tst_Highlighter::cleanup()
{
    // The editor goes before the widget it was created in, then the folder. The table is emptied
    // again so nothing lingers for the next slot.
    m_sci.reset();
    m_host.reset();
    m_dir.reset();
    ResetHighlighters();
}

void tst_Highlighter::carriedDefaultLoads()
{
    // A single load gives exactly one entry, at index 0. FilePath stays empty for an entry read
    // with LoadHighlighter.
    QVERIFY(LoadHighlighter(CarriedDefault));
    QCOMPARE(HighlighterCount(), qint16(1));
    const Highlighter &h = Highlighters().at(0);
    QCOMPARE(h.Filter, QStringLiteral("Zor script|*.txt;*.ini|"));
    QCOMPARE(h.Language, 66);
    QCOMPARE(h.LangName, QStringLiteral("ZOR"));
    QCOMPARE(h.SingleComment, QStringLiteral(";~"));
    QVERIFY(h.FilePath.isEmpty());

    QVERIFY(h.Keywords[0].startsWith(QStringLiteral("checkitemw checkmagic checkbaggage checkhum sysmsg")));
    QVERIFY(h.Keywords[0].contains(QStringLiteral(" hlscriptcmd ")));
    QVERIFY(h.Keywords[0].endsWith(QStringLiteral(" savevalue loadvalue")));
    // The stored list equals its own lower-case form, so keywords are kept in lower case whatever
    // case the file uses.
    QCOMPARE(h.Keywords[0], h.Keywords[0].toLower());
    QCOMPARE(h.Keywords[1], QStringLiteral("#if #act #say #elsesay #elseact #call"));
    QVERIFY(h.Keywords[2].startsWith(QStringLiteral("fcolor output fcolor output usermap")));
    // Keyword lists 3 to 7 are absent from the file and stay empty.
    for (int k = 3; k < 8; ++k)
        QVERIFY(h.Keywords[k].isEmpty());
}

// One row per style of the carried file. Stored descriptions can be shorter than the text: style 0
// keeps "White spac". Styles 12 and 127 take Style[32]'s values. Style 36, with no font and size
// 0, keeps Courier New and size 10.
void tst_Highlighter::carriedDefaultStyles_data()
{
    // clang-format off
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("bold");
    QTest::addColumn<int>("visible");
    QTest::addColumn<QString>("font");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("fore");
    QTest::addColumn<int>("back");
    QTest::addColumn<QString>("desc");

    const QString courier = QStringLiteral("Courier New");
    QTest::newRow("0 cut description") << 0 << 0 << 1 << courier << 10 << 4144959 << 16777215 << QStringLiteral("White spac");
    QTest::newRow("7 empty foreground") << 7 << 0 << 1 << courier << 10 << 0 << 16777215 << QStringLiteral("string");
    QTest::newRow("12 from Style[32]") << 12 << 0 << 1 << courier << 10 << 0 << 16777215 << QStringLiteral("Defaul");
    QTest::newRow("127 from Style[32]") << 127 << 0 << 1 << courier << 10 << 0 << 16777215 << QStringLiteral("Defaul");
    QTest::newRow("33 line numbers") << 33 << 0 << 1 << courier << 8 << 12415347 << 15724527 << QStringLiteral("Line Number");
    QTest::newRow("34 bold") << 34 << 1 << 1 << courier << 10 << 16711680 << 16777215 << QStringLiteral("Brace Ligh");
    QTest::newRow("36 no font, size 0") << 36 << 0 << 1 << courier << 10 << 0 << 16777215 << QStringLiteral("Non");
    QTest::newRow("37 twelve fields") << 37 << 0 << 1 << courier << 10 << 0 << 16777215 << QStringLiteral("Indent Guid");
    // clang-format on
}

void tst_Highlighter::carriedDefaultStyles()
{
    QFETCH(int, style);
    QFETCH(int, bold);
    QFETCH(int, visible);
    QFETCH(QString, font);
    QFETCH(int, size);
    QFETCH(int, fore);
    QFETCH(int, back);
    QFETCH(QString, desc);

    QVERIFY(LoadHighlighter(CarriedDefault));
    const Highlighter &h = Highlighters().at(0);
    QCOMPARE(h.Bold[style], bold);
    // Italic, underline and EOL filling are zero for every row, so only bold and the remaining
    // fields vary between rows.
    QCOMPARE(h.Italic[style], 0);
    QCOMPARE(h.Underline[style], 0);
    QCOMPARE(h.Visible[style], visible);
    QCOMPARE(h.EOLFilled[style], 0);
    QCOMPARE(h.Font[style], font);
    QCOMPARE(h.Size[style], size);
    QCOMPARE(h.Fore[style], fore);
    QCOMPARE(h.Back[style], back);
    QCOMPARE(h.StyleDesc[style], desc);
}

void tst_Highlighter::carriedDefaultApplied()
{
    QVERIFY(LoadHighlighter(CarriedDefault));
    // Keywords written only in capitals in the file ("HLSCRIPTCMD") still colour as keywords.
    m_sci->SendEditor(Sc::SCI_SETTEXT, 0, QStringLiteral("HLScriptCmd 12 ;~ note\r\nGoto x"));
    // Starting from 5 shows that ApplyHighlighter writes back the index of the entry it used.
    m_sci->lHighlighterNum = 5;
    // The name asked for is in lower case. With a single entry, even a name that matches nothing
    // falls back to entry 0, as aFailedFileIsNeverApplied shows.
    ApplyHighlighter(*m_sci, QStringLiteral("zor"));

    QCOMPARE(m_sci->lHighlighterNum, 0);
    QCOMPARE(send(Sc::SCI_GETLEXER), 66L);
    // Position trace: "HLScriptCmd" fills 0–10, "12" starts at 12, ";~ note" fills 15–21, CR LF is
    // 22–23, and "Goto" starts at 24.
    QCOMPARE(m_sci->GetStyleAt(0), 3L);  // keyword
    QCOMPARE(m_sci->GetStyleAt(12), 2L); // number
    QCOMPARE(m_sci->GetStyleAt(24), 3L); // "Goto"
    // The whole short text is styled as soon as ApplyHighlighter returns.
    QCOMPARE(send(Sc::SCI_GETENDSTYLED), m_sci->GetLen());

    // These values come from the definition: style 0's foreground, style 33's size 8 and
    // background, and style 35 in bold.
    QCOMPARE(send(Sc::SCI_STYLEGETFORE, 0), 4144959L);
    QCOMPARE(send(Sc::SCI_STYLEGETFORE, 3), 10027161L);
    QCOMPARE(send(Sc::SCI_STYLEGETSIZE, 33), 8L);
    QCOMPARE(send(Sc::SCI_STYLEGETBACK, 33), 15724527L);
    QCOMPARE(send(Sc::SCI_STYLEGETBOLD, 35), 1L);
    QCOMPARE(send(Sc::SCI_STYLEGETVISIBLE, 12), 1L);
    // Style 36 has no font in the file, so it keeps Courier New and takes the character set 134
    // given in init.
    QCOMPARE(styleFont(36), QStringLiteral("Courier New"));
    QCOMPARE(send(Sc::SCI_STYLEGETCHARACTERSET, 36), 134L);
}

long tst_Highlighter::colourLongScript(int labels)
{
    // Returns -1 if the default will not load. Callers go on anyway, so a failure shows up in
    // their later checks.
    if (!LoadHighlighter(CarriedDefault))
        return -1;
    QByteArray text;
    // Each label adds "[@labelN]" CR LF, "#SAY" CR LF, six non-ASCII bytes and CR LF.
    for (int i = 0; i < labels; ++i)
        text += "[@label" + QByteArray::number(i) + "]\r\n#SAY\r\n\xe4\xbd\xa0\xe5\xa5\xbd\r\n";
    // This line is 10 bytes, so the GIVE starts at length minus 10.
    text += "GIVE x 1\r\n";
    // Set as raw bytes through SendScintilla, so the UTF-8 bytes reach the editor unchanged.
    m_sci->SCI->SendScintilla(Sc::SCI_SETTEXT, 0ul, text.constData());
    // A 400 by 300 view shows only a small part of the script, so most of the text lies below what
    // is visible.
    m_sci->SizeScintilla(0, 0, 400, 300);
    m_host->resize(400, 300);
    ApplyHighlighter(*m_sci, QStringLiteral("ZOR"));
    return m_sci->GetLen() - 10;
}

void tst_Highlighter::aLongScriptIsColouredToItsEnd_data()
{
    // clang-format off
    QTest::addColumn<bool>("waitForIdle");
    // One row reads the style straight after ApplyHighlighter; the other shows the window and
    // waits for the idle colouring to reach the end.
    QTest::newRow("asked at once") << false;
    QTest::newRow("after the idle colouring") << true;
    // clang-format on
}

void tst_Highlighter::aJumpToTheEndIsColouredAtOnce()
{
    // Far more than the idle colouring does between two events.
    const long give = colourLongScript(300000);
    m_host->show();
    m_sci->SCI->SendScintilla(Sc::SCI_DOCUMENTEND);
    QCoreApplication::processEvents();
    const DocumentColouring *colouring = DocumentColouring::of(m_sci->SCI);
    QVERIFY(colouring);
    // The in-order colouring is still short of half the text, yet the GIVE is already a keyword.
    // So something other than that pass coloured the end.
    QVERIFY2(colouring->colouredInOrderUpTo() < give / 2, "the idle colouring is not what coloured the end");
    QCOMPARE(send(Sc::SCI_GETSTYLEAT, give), 3L);                               // keyword
    // give - 30 lands on the '[' of the last label: "[@label299999]" is 14 bytes, plus CR LF makes
    // 16, "#SAY" CR LF makes 22, and six bytes plus CR LF make 30. It should match the '[' at 0.
    QCOMPARE(send(Sc::SCI_GETSTYLEAT, give - 30), send(Sc::SCI_GETSTYLEAT, 0)); // a label's bracket
    // The idle colouring still goes over the whole document in order, and then rests.
    QTRY_COMPARE_WITH_TIMEOUT(colouring->colouredInOrderUpTo(), m_sci->GetLen(), 30000);
    QCOMPARE(send(Sc::SCI_GETENDSTYLED), m_sci->GetLen());
    QCOMPARE(send(Sc::SCI_GETSTYLEAT, give), 3L);
}

void tst_Highlighter::colouringInStepsEndsAsOneWholeColouring()
{
    // A jump to the end colours the view ahead; edits land below it, in it and above the part
    // coloured in order while the steps go on. When they end, every byte has the style one
    // colouring of the whole text gives, and nothing more is scheduled.
    colourLongScript(100000);
    m_host->show();
    DocumentColouring *colouring = DocumentColouring::of(m_sci->SCI);
    QVERIFY(colouring);
    // The jump styles the view at the end ahead of the in-order pass.
    m_sci->SCI->SendScintilla(Sc::SCI_DOCUMENTEND);
    QCoreApplication::processEvents();
    // The 11 bytes are CR LF plus "GOTO @end". They go in at the caret, which the jump left at the
    // end, so this edit lands inside the part already coloured ahead.
    m_sci->SCI->SendScintilla(Sc::SCI_ADDTEXT, 11ul, "\r\nGOTO @end");
    // Inserted at 0, above the part coloured in order, so the positions of everything after it
    // shift.
    m_sci->SCI->SendScintilla(Sc::SCI_INSERTTEXT, 0ul, "[@top]\r\n#ACT\r\nGIVE y 2\r\n");
    QCoreApplication::processEvents();
    const long middle = m_sci->GetLen() / 2;
    // A third edit in the middle while the steps are still under way.
    m_sci->SCI->SendScintilla(Sc::SCI_INSERTTEXT, static_cast<unsigned long>(middle), "\r\n[@middle]\r\n");
    // Waits until no step is pending. By then the in-order pass must cover the full length,
    // including all three edits.
    QTRY_VERIFY_WITH_TIMEOUT(!colouring->isColouring(), 30000);
    QCOMPARE(colouring->colouredInOrderUpTo(), m_sci->GetLen());

    const auto styles = [this] {
        // The struct lays out cpMin, cpMax and the text pointer in the order Scintilla's text
        // range uses.
        struct {
            long cpMin, cpMax;
            char *text;
        } range{0, m_sci->GetLen(), nullptr};
        // SCI_GETSTYLEDTEXT writes a text byte and a style byte for each character, plus two
        // closing zeros, so it needs 2 × length + 2 bytes.
        QByteArray styled(2 * m_sci->GetLen() + 2, '\0');
        range.text = styled.data();
        m_sci->SCI->SendScintilla(Sc::SCI_GETSTYLEDTEXT, 0ul, &range);
        return styled;
    };
    const QByteArray stepped = styles();
    // Colours the whole text in one call, from 0 to the end (-1). If the results are equal, the
    // stepped colouring ended with the same styles as a single full pass.
    send(Sc::SCI_COLOURISE, 0, -1);
    QVERIFY(stepped == styles());
    QCoreApplication::processEvents();
    // The full pass must not schedule any further colouring steps.
    QVERIFY(!colouring->isColouring());
}

void tst_Highlighter::aLongScriptIsColouredToItsEnd()
{
    QFETCH(bool, waitForIdle);
    // 20000 labels are enough that the window colours only part of the script before it is shown.
    const long give = colourLongScript(20000);
    // The window did not wait for the whole script to be coloured.
    QVERIFY(send(Sc::SCI_GETENDSTYLED) < give);

    if (waitForIdle) {
        m_host->show();
        QTRY_COMPARE_WITH_TIMEOUT(send(Sc::SCI_GETENDSTYLED), m_sci->GetLen(), 20000);
        QCOMPARE(send(Sc::SCI_GETSTYLEAT, give), 3L); // keyword
    } else {
        // ENDSTYLED was short of the GIVE just above, so the wrapper's GetStyleAt is expected to
        // get that spot styled before it returns the keyword style. The other branch reads the raw
        // message only after waiting.
        QCOMPARE(m_sci->GetStyleAt(give), 3L);
    }
}

void tst_Highlighter::onlyStyle32FillsEveryStyle()
{
    // The fixture gives only Style[32], and every one of the 128 styles must receive its values.
    QVERIFY(LoadHighlighter(fixture("only32.chl")));
    const Highlighter &h = Highlighters().at(0);
    // The keywords come back in lower case.
    QCOMPARE(h.Keywords[2], QStringLiteral("mixedcase words"));
    // With no Filter line and no Language line, the filter stays empty and the lexer is 0.
    QVERIFY(h.Filter.isEmpty());
    QCOMPARE(h.Language, 0);
    for (int s = 0; s < 128; ++s) {
        QCOMPARE(h.Bold[s], 1);
        QCOMPARE(h.Italic[s], 1);
        QCOMPARE(h.Underline[s], 0);
        QCOMPARE(h.Visible[s], 1);
        QCOMPARE(h.EOLFilled[s], 1);
        QCOMPARE(h.Font[s], QStringLiteral("Arial"));
        QCOMPARE(h.Size[s], 12);
        QCOMPARE(h.Fore[s], 255);
        QCOMPARE(h.Back[s], 65280);
        QCOMPARE(h.StyleDesc[s], QStringLiteral("全部"));
    }

    ApplyHighlighter(*m_sci, QStringLiteral("Only32"));
    QCOMPARE(send(Sc::SCI_GETLEXER), 0L);
    // Checks the first style, style 32 itself and the last style once they are applied to the
    // editor.
    for (int s : {0, 32, 127}) {
        QCOMPARE(styleFont(s), QStringLiteral("Arial"));
        QCOMPARE(send(Sc::SCI_STYLEGETEOLFILLED, s), 1L);
        QCOMPARE(send(Sc::SCI_STYLEGETBACK, s), 65280L);
    }
}

void tst_Highlighter::styleString_data()
{
    // clang-format off
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<QList<int>>("flags"); // bold, italic, underline, visible, EOL filled
    QTest::addColumn<QString>("font");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("fore");
    QTest::addColumn<int>("back");
    QTest::addColumn<QString>("desc");

    const QString courier = QStringLiteral("Courier New");
    const QList<int> none{0, 0, 0, 0, 0};
    const QList<int> visible{0, 0, 0, 1, 0};
    // Lower-case letters count. 'b', 'i', 'u', 'v' and 'e' at positions 0, 1, 2, 3 and 5 set all
    // five flags, and a background of 0 is stored as given.
    QTest::newRow("lower-case letters, black background")
        << QStringLiteral("b:i:u:v:c:e::Arial:12:255:0:Note:") << true << QList<int>{1, 1, 1, 1, 1}
        << QStringLiteral("Arial") << 12 << 255 << 0 << QStringLiteral("Note");
    QTest::newRow("size 0 keeps 10") << QStringLiteral(":::V:C:::Arial:0:1:2:x:") << true << visible
                                     << QStringLiteral("Arial") << 10 << 1 << 2 << QStringLiteral("x");
    // Fractions are cut toward zero: 14.9 becomes 14, 100.5 becomes 100 and 7.99 becomes 7.
    QTest::newRow("numbers rounded down") << QStringLiteral(":::V:C:::Arial:14.9:100.5:7.99:x:") << true
                                          << visible << QStringLiteral("Arial") << 14 << 100 << 7
                                          << QStringLiteral("x");
    // Only the size field holds anything, and 0 keeps the default 10. Every empty field keeps its
    // default, and visible stays 0.
    QTest::newRow("empty fields keep defaults") << QStringLiteral("::::::::0::::") << true << none << courier
                                                << 10 << 0 << 16777215 << QString();
    // A letter counts only in its own position: 'B' at position 1 and 'V' at position 5 set
    // nothing.
    QTest::newRow("wrong letters do not count") << QStringLiteral("X:B:Y:Z:C:V::Arial:9:::d:") << true << none
                                                << QStringLiteral("Arial") << 9 << 0 << 16777215
                                                << QStringLiteral("d");
    QTest::newRow("twelve fields, no closing colon") << QStringLiteral(":::V:C:::Arial:9:1:2:x") << true << visible
                                                     << QStringLiteral("Arial") << 9 << 1 << 2
                                                     << QStringLiteral("x");
    // Fewer than twelve fields fail the whole file. In failing rows the expected fields are never
    // compared.
    QTest::newRow("eleven fields") << QStringLiteral(":::V:C:::Arial:9:1:2") << false << visible
                                   << QStringLiteral("Arial") << 9 << 1 << 2 << QString();
    // An empty size fails, while a size of 0 loads. Text in place of a number, and a colour too
    // large for 32 bits, also fail.
    QTest::newRow("empty size") << QStringLiteral(":::V:C:::Arial::1:2:x:") << false << visible
                                << QStringLiteral("Arial") << 10 << 0 << 16777215 << QString();
    QTest::newRow("size not a number") << QStringLiteral(":::V:C:::Arial:big:1:2:x:") << false << visible
                                       << QStringLiteral("Arial") << 10 << 0 << 16777215 << QString();
    QTest::newRow("colour not a number") << QStringLiteral(":::V:C:::Arial:9:red:2:x:") << false << visible
                                         << QStringLiteral("Arial") << 9 << 0 << 16777215 << QString();
    QTest::newRow("colour beyond 32 bits") << QStringLiteral(":::V:C:::Arial:9:1:99999999999:x:") << false
                                           << visible << QStringLiteral("Arial") << 9 << 1 << 16777215
                                           << QString();
    // clang-format on
}

void tst_Highlighter::styleString()
{
    QFETCH(QString, value);
    QFETCH(bool, loads);
    QFETCH(QList<int>, flags);
    QFETCH(QString, font);
    QFETCH(int, size);
    QFETCH(int, fore);
    QFETCH(int, back);
    QFETCH(QString, desc);

    // Only Style[32] is written, so style 0 shows the parsed values, as onlyStyle32FillsEveryStyle
    // proves.
    const QString file =
        writeChl(QStringLiteral("t.chl"), {QStringLiteral("LangName=T"), QStringLiteral("Style[32]=") + value});
    QCOMPARE(LoadHighlighter(file), loads);
    QCOMPARE(HighlighterCount(), qint16(loads ? 1 : 0));
    // A file that fails leaves nothing in the table.
    QCOMPARE(Highlighters().size(), loads ? 1 : 0);
    if (!loads)
        return;
    const Highlighter &h = Highlighters().at(0);
    QCOMPARE((QList<int>{h.Bold[0], h.Italic[0], h.Underline[0], h.Visible[0], h.EOLFilled[0]}), flags);
    QCOMPARE(h.Font[0], font);
    QCOMPARE(h.Size[0], size);
    QCOMPARE(h.Fore[0], fore);
    QCOMPARE(h.Back[0], back);
    QCOMPARE(h.StyleDesc[0], desc);
    QCOMPARE(h.LangName, loads ? QStringLiteral("T") : QString());
}

void tst_Highlighter::languageAndFilter_data()
{
    // clang-format off
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<int>("lexer");
    QTest::addColumn<QString>("storedFilter");

    QTest::newRow("whole") << QStringLiteral("66") << QStringLiteral("A|*.a|") << true << 66 << QStringLiteral("A|*.a|");
    // The lexer number is cut to its whole part (3.7 becomes 3), and a missing final bar is added
    // to the filter.
    QTest::newRow("fraction, bar added") << QStringLiteral("3.7") << QStringLiteral("A|*.a;*.b") << true << 3
                                         << QStringLiteral("A|*.a;*.b|");
    QTest::newRow("two pairs") << QString() << QStringLiteral("A|*.a|B|*.b") << true << 0
                               << QStringLiteral("A|*.a|B|*.b|");
    QTest::newRow("absent") << QString() << QString() << true << 0 << QString();
    // A lexer that is not a number fails the whole file, whatever the filter holds.
    QTest::newRow("lexer not a number") << QStringLiteral("blitz") << QStringLiteral("A|*.a|") << false << 0
                                        << QString();
    // clang-format on
}

void tst_Highlighter::languageAndFilter()
{
    QFETCH(QString, language);
    QFETCH(QString, filter);
    QFETCH(bool, loads);
    QFETCH(int, lexer);
    QFETCH(QString, storedFilter);

    QStringList lines{QStringLiteral("Style[32]=:::V:C:::Arial:9:1:2:x:")};
    // Absent values write no line at all, so the "absent" row's file holds only Style[32].
    if (!language.isEmpty())
        lines << QStringLiteral("Language=") + language;
    if (!filter.isEmpty())
        lines << QStringLiteral("Filter=") + filter;
    QCOMPARE(LoadHighlighter(writeChl(QStringLiteral("t.chl"), lines)), loads);
    // A file that fails leaves nothing in the table.
    QCOMPARE(Highlighters().size(), loads ? 1 : 0);
    if (!loads)
        return;
    QCOMPARE(Highlighters().at(0).Language, lexer);
    QCOMPARE(Highlighters().at(0).Filter, storedFilter);
}

void tst_Highlighter::longValueIsCut()
{
    // 240 copies of the 5-character "Word " make 1200 characters.
    const QString longList = QStringLiteral("Word ").repeated(240); // 1200 characters
    QVERIFY(LoadHighlighter(
        writeChl(QStringLiteral("t.chl"),
                 {QStringLiteral("Keywords[0]=") + longList, QStringLiteral("Style[32]=:::V:C:::Arial:9:1:2:x:")})));
    // Only the first 1023 characters are kept, lowered: 204 whole words (1020 characters) plus
    // "wor".
    QCOMPARE(Highlighters().at(0).Keywords[0], longList.left(1023).toLower());
}

void tst_Highlighter::failedFile_data()
{
    // clang-format off
    QTest::addColumn<QString>("file");

    // Each fixture fails in a different way, including a path that does not exist.
    QTest::newRow("too few fields") << fixture("too_few_fields.chl");
    QTest::newRow("lexer not a number") << fixture("bad_language.chl");
    QTest::newRow("partial styles, no Style[32]") << fixture("partial_styles.chl");
    QTest::newRow("missing file") << fixture("no_such_file.chl");
    // clang-format on
}

void tst_Highlighter::failedFile()
{
    QFETCH(QString, file);

    // The table already holds an entry, so a failure is tested against a non-empty table.
    QVERIFY(LoadHighlighter(CarriedDefault));
    QVERIFY(!LoadHighlighter(file));
    // Nothing of a failed file stays in the table.
    QCOMPARE(HighlighterCount(), qint16(1));
    QCOMPARE(Highlighters().size(), 1);

    // The next good file goes to index 1, so a failed file leaves no slot behind. Its empty
    // Keywords[0] shows no keywords from the failed file carried over.
    QVERIFY(LoadHighlighter(fixture("only32.chl")));
    QCOMPARE(HighlighterCount(), qint16(2));
    QCOMPARE(Highlighters().size(), 2);
    QCOMPARE(Highlighters().at(1).LangName, QStringLiteral("Only32"));
    QVERIFY(Highlighters().at(1).Keywords[0].isEmpty());
}

void tst_Highlighter::aFailedFileIsNeverApplied()
{
    QVERIFY(LoadHighlighter(CarriedDefault));
    QVERIFY(!LoadHighlighter(fixture("partial_styles.chl")));
    // An extension nothing matches asks for "", which no loaded entry is named: entry 0.
    QCOMPARE(GetHighlighterForFile(QStringLiteral("a.par")), QString());
    // FindHighlighter returns 0 both for a name that nothing matches and for the failed file's
    // name.
    QCOMPARE(FindHighlighter(QString()), qint16(0));
    QCOMPARE(FindHighlighter(QStringLiteral("Partial")), qint16(0));

    // The file name resolves to "", which falls back to entry 0. The editor gets the default's
    // lexer and font, and none of the failed file's styles.
    ApplyHighlighter(*m_sci, GetHighlighterForFile(QStringLiteral("a.par")));
    QCOMPARE(m_sci->lHighlighterNum, 0);
    QCOMPARE(send(Sc::SCI_GETLEXER), 66L);
    QCOMPARE(styleFont(0), QStringLiteral("Courier New"));
}

void tst_Highlighter::folderLoadsInNameOrderAndSkipsFailures_data()
{
    // clang-format off
    QTest::addColumn<bool>("trailingSlash");
    QTest::newRow("no trailing slash") << false;
    QTest::newRow("trailing slash") << true;
    // clang-format on
}

void tst_Highlighter::folderLoadsInNameOrderAndSkipsFailures()
{
    QFETCH(bool, trailingSlash);

    QDir dir(m_dir->path());
    // Extensions written .CHL and .Chl are still loaded. The .txt copy is not. The directory named
    // 0_folder.chl sorts first and is skipped.
    QVERIFY(copyFixture("only32.chl", QStringLiteral("b_only32.CHL"), dir));
    QVERIFY(QFile::copy(CarriedDefault, dir.filePath(QStringLiteral("A_zor.chl"))));
    QVERIFY(copyFixture("too_few_fields.chl", QStringLiteral("c_short.Chl"), dir));
    QVERIFY(copyFixture("notes_nobar.chl", QStringLiteral("d_notes.chl"), dir));
    QVERIFY(copyFixture("notes_nobar.chl", QStringLiteral("0_notes.txt"), dir));
    QVERIFY(dir.mkdir(QStringLiteral("0_folder.chl")));

    // Both rows must give the same result whether or not the folder path ends in a slash.
    LoadHighlighters(m_dir->path() + (trailingSlash ? QStringLiteral("/") : QString()));
    // Of four .chl files, c_short.Chl fails, leaving three entries in name order: A_zor, b_only32,
    // d_notes.
    QCOMPARE(HighlighterCount(), qint16(3));
    QCOMPARE(Highlighters().size(), 3);
    QCOMPARE(Highlighters().at(0).LangName, QStringLiteral("ZOR"));
    QCOMPARE(Highlighters().at(1).LangName, QStringLiteral("Only32"));
    QCOMPARE(Highlighters().at(2).LangName, QStringLiteral("Notes"));
    // Both ZOR and Notes cover .txt, and the later entry wins, as extensionChoosesDefinition also
    // shows.
    QCOMPARE(GetHighlighterForFile(QStringLiteral("x.txt")), QStringLiteral("Notes"));
}

void tst_Highlighter::aMalformedFileSortedFirstLeavesTextReadable()
{
    // Two bytes "x", and a FIFO that would hang a reader, both listed before the default.
    QDir dir(m_dir->path());
    // A one-byte file and a FIFO, both named to sort before ZOR.chl.
    QFile junk(dir.filePath(QStringLiteral("x.chl")));
    QVERIFY(junk.open(QIODevice::WriteOnly) && junk.write("x") == 1);
    junk.close();
    // Opening a FIFO for reading can block until a writer appears, so this slot finishes only if
    // loading does not hang on it.
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.chl"))).constData(), 0666), 0);
    QVERIFY(QFile::copy(CarriedDefault, dir.filePath(QStringLiteral("ZOR.chl"))));

    LoadHighlighters(m_dir->path());
    // Only ZOR loads. The junk file and the pipe add no entries.
    QCOMPARE(HighlighterCount(), qint16(1));
    ApplyHighlighter(*m_sci, QStringLiteral("ZOR"));
    for (int style : {0, 1, 32, 127}) {
        // Foreground and background differ, and each style is visible, so text in these styles can
        // be seen.
        QVERIFY(send(Sc::SCI_STYLEGETFORE, style) != send(Sc::SCI_STYLEGETBACK, style));
        QCOMPARE(send(Sc::SCI_STYLEGETVISIBLE, style), 1L);
    }
}

void tst_Highlighter::loadingStopsAtTheTablesCapacity()
{
    // The count is a 16-bit number: one more file than the table holds must not wrap it.
    const QString file =
        writeChl(QStringLiteral("one.chl"),
                 {QStringLiteral("LangName=L"), QStringLiteral("Style[32]=:::V:C:::Courier New:10::16777215::")});
    // Fills the table to HighlighterCapacity with identical entries named L. One more load must
    // fail instead of wrapping the 16-bit count.
    for (int i = 0; i < HighlighterCapacity; ++i)
        QVERIFY(LoadHighlighter(file));
    QVERIFY(!LoadHighlighter(file));
    writeChl(QStringLiteral("two.chl"),
             {QStringLiteral("LangName=M"), QStringLiteral("Style[32]=:::V:C:::Arial:9::0::")});
    // LoadHighlighters adds to the full table rather than starting over: with only two files in
    // the folder, a fresh start could not reach capacity.
    LoadHighlighters(m_dir->path());
    QCOMPARE(int(HighlighterCount()), HighlighterCapacity);
    QCOMPARE(Highlighters().size(), HighlighterCapacity);
    // M never got in, so asking for it falls back to 0. Every entry is named L, so "L" also gives
    // 0.
    QCOMPARE(FindHighlighter(QStringLiteral("M")), qint16(0));
    QCOMPARE(FindHighlighter(QStringLiteral("L")), qint16(0));
}

void tst_Highlighter::emptyFolderLeavesEditorUnchanged()
{
    LoadHighlighters(m_dir->path());
    QCOMPARE(HighlighterCount(), qint16(0));
    QVERIFY(Highlighters().isEmpty());
    QCOMPARE(GetHighlighterForFile(QStringLiteral("notes.txt")), QString());

    // Known lexer, style and index values are set before applying, so any change made by
    // ApplyHighlighter would show.
    m_sci->SetLexer(3);
    m_sci->SetStyleFore(5, 0x123456);
    m_sci->SetStyleFont(5, QStringLiteral("Arial"));
    m_sci->lHighlighterNum = 4;
    // With an empty table, ApplyHighlighter changes nothing: lexer, style 5 and lHighlighterNum
    // all keep their values.
    ApplyHighlighter(*m_sci, QStringLiteral("ZOR"));
    QCOMPARE(send(Sc::SCI_GETLEXER), 3L);
    QCOMPARE(send(Sc::SCI_STYLEGETFORE, 5), 0x123456L);
    QCOMPARE(styleFont(5), QStringLiteral("Arial"));
    QCOMPARE(m_sci->lHighlighterNum, 4);
}

void tst_Highlighter::extensionChoosesDefinition_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");

    const QStringList zor{CarriedDefault};
    const QStringList zorThenNotes{CarriedDefault, fixture("notes_nobar.chl")};
    // The extension is matched regardless of case, and only the part after the last dot counts, so
    // ".bak" matches nothing.
    QTest::newRow("upper-case extension") << zor << QStringLiteral("/data/notes.TXT") << QStringLiteral("ZOR");
    QTest::newRow("ini") << zor << QStringLiteral("/data/notes.ini") << QStringLiteral("ZOR");
    QTest::newRow("last dot counts") << zor << QStringLiteral("/data/notes.TXT.bak") << QString();
    // "script" appears only in ZOR's description, "Zor script", yet it still selects ZOR.
    QTest::newRow("word of the description") << zor << QStringLiteral("/data/a.script") << QStringLiteral("ZOR");
    // With no dot, the whole path is compared as the extension. "/data/notes" matches nothing,
    // while a bare "TXT" matches.
    QTest::newRow("no dot: whole path") << zor << QStringLiteral("/data/notes") << QString();
    QTest::newRow("no dot: path is an extension") << zor << QStringLiteral("TXT") << QStringLiteral("ZOR");
    // When two entries cover an extension, the later one is chosen. An extension only the earlier
    // entry covers still selects that entry.
    QTest::newRow("later of two wins") << zorThenNotes << QStringLiteral("/data/notes.txt") << QStringLiteral("Notes");
    QTest::newRow("only the earlier matches") << zorThenNotes << QStringLiteral("/data/notes.ini") << QStringLiteral("ZOR");
    // Only32 has an empty filter, which matches no file.
    QTest::newRow("empty filter never matches") << QStringList{fixture("only32.chl")} << QStringLiteral("/data/a.chl")
                                                << QString();
    QTest::newRow("empty table") << QStringList() << QStringLiteral("/data/notes.txt") << QString();
    // clang-format on
}

void tst_Highlighter::extensionChoosesDefinition()
{
    QFETCH(QStringList, files);
    QFETCH(QString, path);
    QFETCH(QString, name);

    // Files load in the listed order, which decides which entry comes later.
    for (const QString &file : files)
        QVERIFY(LoadHighlighter(file));
    QCOMPARE(GetHighlighterForFile(path), name);
}

void tst_Highlighter::styleBitsFollowNameAsked_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("bits");
    // Only "html" in any case gives 7 bits. "htm", "html " with a trailing blank, other names and
    // the empty name all give 5.
    QTest::newRow("html") << QStringLiteral("html") << 7;
    QTest::newRow("HTML") << QStringLiteral("HTML") << 7;
    QTest::newRow("Html") << QStringLiteral("Html") << 7;
    QTest::newRow("htm") << QStringLiteral("htm") << 5;
    QTest::newRow("html with blank") << QStringLiteral("html ") << 5;
    QTest::newRow("ZOR") << QStringLiteral("ZOR") << 5;
    QTest::newRow("empty") << QString() << 5;
    // clang-format on
}

void tst_Highlighter::styleBitsFollowNameAsked()
{
    QFETCH(QString, name);
    QFETCH(int, bits);
    QCOMPARE(HighlighterStyleBits(name), bits);

    // The entry found does not matter: "html" finds nothing here and falls back to entry 0.
    QVERIFY(LoadHighlighter(CarriedDefault));
    // The name only sets the style bits. The entry still falls back to ZOR, so the lexer stays 66.
    ApplyHighlighter(*m_sci, name);
    QCOMPARE(send(Sc::SCI_GETLEXER), 66L);
    // The editor must have at least as many style bits as the name asks for.
    QVERIFY(send(Sc::SCI_GETSTYLEBITS) >= bits);
}

// QTEST_MAIN supplies main() and runs every private slot in declaration order. The moc include is
// needed because a Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_Highlighter)
#include "tst_highlighter.moc"
