/** @file tst_styles.cpp
 *  The editor wrapper's style reset, built-in presets, colouring and folding, read back from the
 *  real component. */
#include "editor/StylePresets.h"
#include "editor/clsScintilla.h"

#include <Qsci/qsciscintillabase.h>

#include <QWidget>
#include <QtTest>

#include <memory>

using Sc = QsciScintillaBase;

// Each test gets a fresh editor from init and reads its state straight back from the component
// through the wrapper's SendEditor, so the checks do not depend on any value the wrapper keeps for
// itself.
class tst_Styles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void styleClearAllResetsEveryStyle_data();
    void styleClearAllResetsEveryStyle();
    void unknownPresetLeavesClearedStyles_data();
    void unknownPresetLeavesClearedStyles();
    void presetLooks_data();
    void presetLooks();
    void presetKeywordsReachLexer_data();
    void presetKeywordsReachLexer();
    void presetKeywordLists_data();
    void presetKeywordLists();
    void colouriseReachesLastByteOfDoubleByteText();
    void fixedFontReachesEveryStyle();
    void foldingOnSetsMarginAndMarkers();
    void foldingOffHidesMargin();
    void foldToggleHidesBody();
    void clickInFoldMarginTogglesFold();

private:
    // Every query in this class goes through here. Pointers travel in the integer arguments, so
    // callers cast buffers and keys to fit.
    long send(unsigned int msg, unsigned long wParam = 0, long lParam = 0)
    {
        return m_sci->SendEditor(msg, wParam, lParam);
    }
    QString styleFont(int style)
    {
        // Zero-filled, so the returned name stops at the first NUL even when the component writes
        // fewer bytes than the buffer holds.
        char buf[128] = {};
        send(Sc::SCI_STYLEGETFONT, style, reinterpret_cast<long>(buf));
        return QString::fromUtf8(buf);
    }
    QString property(const char *key)
    {
        char buf[64] = {};
        // SCI_GETPROPERTY takes the key's address in wParam and fills the buffer in lParam; the
        // values read here are short flags such as "0" or "1".
        send(Sc::SCI_GETPROPERTY, reinterpret_cast<unsigned long>(key), reinterpret_cast<long>(buf));
        return QString::fromUtf8(buf);
    }
    // Goes through the QString overload of SendEditor, so callers pass Unicode text rather than a
    // byte pointer.
    void setText(const QString &text) { m_sci->SendEditor(Sc::SCI_SETTEXT, 0, text); }
    /// Dirties a spread of styles and the lexer so that a reset has something to undo.
    void dirtyStyles()
    {
        // A non-zero lexer, so that verifyCleared's check for lexer 0 can fail if the reset leaves
        // it alone.
        m_sci->SetLexer(3);
        // The styles are spread from the first to the last of the 128 checked, including some in
        // the 32 to 39 range the component reserves for itself.
        for (int s : {0, 5, 32, 34, 70, 127}) {
            m_sci->SetStyleFore(s, 0x123456);
            m_sci->SetStyleBack(s, 0x654321);
            m_sci->SetStyleBold(s, 1);
            m_sci->SetStyleItalic(s, 1);
            m_sci->SetStyleUnderline(s, 1);
            m_sci->SetStyleFont(s, QStringLiteral("Arial"));
            m_sci->SetStyleSize(s, 21);
            // Charset 0 here means the row with CharsetCode 134 fails unless the reset writes the
            // wrapper's charset back into every style.
            send(Sc::SCI_STYLESETCHARACTERSET, s, 0);
        }
    }
    // Expects lexer 0 and, for each of styles 0 to 127, black on white, no bold, italic or
    // underline, Courier New at size 10, and the given charset. Styles 38 and 33 skip only the
    // colour check they are exempted from.
    void verifyCleared(int charset)
    {
        QCOMPARE(send(Sc::SCI_GETLEXER), 0L);
        for (int s = 0; s < 128; ++s) {
            // The component's clear-all gives the line numbers its own margin background and
            // call tips grey text; everything else is black on white.
            if (s != 38)
                QCOMPARE(send(Sc::SCI_STYLEGETFORE, s), 0x000000L);
            if (s != 33)
                QCOMPARE(send(Sc::SCI_STYLEGETBACK, s), 0xFFFFFFL);
            QCOMPARE(send(Sc::SCI_STYLEGETBOLD, s), 0L);
            QCOMPARE(send(Sc::SCI_STYLEGETITALIC, s), 0L);
            QCOMPARE(send(Sc::SCI_STYLEGETUNDERLINE, s), 0L);
            QCOMPARE(styleFont(s), QStringLiteral("Courier New"));
            QCOMPARE(send(Sc::SCI_STYLEGETSIZE, s), 10L);
            QCOMPARE(send(Sc::SCI_STYLEGETCHARACTERSET, s), long(charset));
        }
    }

    std::unique_ptr<QWidget> m_host;
    // Declared after m_host, so by default it would also be destroyed first; cleanup makes that
    // order explicit.
    std::unique_ptr<clsScintilla> m_sci;
};

// Runs before every test, so no test sees styles, lexer or folding left by another.
void tst_Styles::init()
{
    m_host = std::make_unique<QWidget>();
    m_sci = std::make_unique<clsScintilla>();
    // Both values are set before CreateScintilla, as a document window sets them, so the component
    // is created with them in place.
    m_sci->CodePage = 936;
    m_sci->CharsetCode = 134;
    m_sci->CreateScintilla(m_host.get(), false, nullptr);
    // Later helpers dereference SCI without checking, so a failed creation stops the test here.
    QVERIFY(m_sci->SCI);
}

void tst_Styles::cleanup()
{
    // The editor goes before the widget it was created on, so it never outlives its host.
    m_sci.reset();
    m_host.reset();
}

void tst_Styles::styleClearAllResetsEveryStyle_data()
{
    // clang-format off
    QTest::addColumn<int>("charset");
    QTest::newRow("document window's 134") << 134;
    QTest::newRow("wrapper default 0") << 0;
    // clang-format on
}

// CharsetCode changes after creation, and the reset must use the current value. With the row 0,
// all 128 styles must read back charset 0, not the 134 set in init.
void tst_Styles::styleClearAllResetsEveryStyle()
{
    QFETCH(int, charset);
    m_sci->CharsetCode = charset;
    dirtyStyles();
    m_sci->StyleClearALL();
    verifyCleared(charset);
}

// None of these is one of presets 0 to 3 that presetLooks covers.
void tst_Styles::unknownPresetLeavesClearedStyles_data()
{
    // clang-format off
    QTest::addColumn<int>("preset");
    QTest::newRow("7") << 7;
    QTest::newRow("4") << 4;
    QTest::newRow("-1") << -1;
    // clang-format on
}

// Preset 1 first switches the lexer to 3, so a preset that is ignored would leave lexer 3 and fail
// verifyCleared. The expected charset is the 134 from init.
void tst_Styles::unknownPresetLeavesClearedStyles()
{
    QFETCH(int, preset);
    m_sci->SetHighlighter(1);
    QCOMPARE(send(Sc::SCI_GETLEXER), 3L);
    m_sci->SetHighlighter(preset);
    verifyCleared(134);
}

// Each row checks one style of one preset. The "unlisted" and "outside groups" rows expect the
// cleared look (black on white, Courier New, size 10), so the preset must not touch styles outside
// the ones it lists.
void tst_Styles::presetLooks_data()
{
    // clang-format off
    QTest::addColumn<int>("preset");
    QTest::addColumn<long>("lexer");
    QTest::addColumn<int>("style");
    QTest::addColumn<long>("fore");
    QTest::addColumn<long>("back");
    QTest::addColumn<QString>("font");
    QTest::addColumn<long>("size");
    QTest::addColumn<long>("bold");
    QTest::addColumn<long>("italic");
    QTest::addColumn<long>("underline");

    const QString courier = QStringLiteral("Courier New");
    const QString comic = QStringLiteral("Comic Sans MS");
    const QString times = QStringLiteral("Times New Roman");
    QTest::newRow("basic comment") << 0 << 8L << 1 << 0x007F00L << 0xFFFFFFL << comic << 10L << 0L << 1L << 0L;
    QTest::newRow("basic keyword") << 0 << 8L << 3 << 0x800000L << 0xFFFFFFL << courier << 10L << 1L << 0L << 0L;
    QTest::newRow("basic bad brace") << 0 << 8L << 35 << 0x0000FFL << 0xFFFFFFL << courier << 10L << 1L << 0L << 0L;
    QTest::newRow("basic unlisted") << 0 << 8L << 5 << 0L << 0xFFFFFFL << courier << 10L << 0L << 0L << 0L;
    QTest::newRow("cpp uuid") << 1 << 3L << 7 << 0x7F007FL << 0xE0C0E0L << courier << 10L << 0L << 1L << 1L;
    QTest::newRow("cpp line numbers") << 1 << 3L << 33 << 0xBD7173L << 0xEFEFEFL << courier << 8L << 0L << 0L << 0L;
    QTest::newRow("cpp font only") << 1 << 3L << 17 << 0x3060A0L << 0xFFFFFFL << comic << 10L << 0L << 0L << 0L;
    QTest::newRow("cpp high-byte colour") << 1 << 3L << 11 << 0L << 0xFFFFFFL << courier << 10L << 0L << 0L << 0L;
    QTest::newRow("html entity") << 2 << 4L << 10 << 0x800080L << 0xFFFFFFL << times << 11L << 0L << 0L << 0L;
    QTest::newRow("html brace") << 2 << 4L << 35 << 0x0000FFL << 0xFFFFFFL << times << 11L << 1L << 0L << 0L;
    QTest::newRow("html sgml") << 2 << 4L << 25 << 0x993300L << 0xFFEFEFL << courier << 10L << 0L << 0L << 0L;
    QTest::newRow("html vbs comment") << 2 << 4L << 72 << 0x008000L << 0xFFEFEFL << comic << 9L << 0L << 0L << 0L;
    QTest::newRow("html asp vbs") << 2 << 4L << 85 << 0x800080L << 0xCFCFEFL << QStringLiteral("Lucida Sans Unicode") << 10L << 0L << 0L << 0L;
    QTest::newRow("html php") << 2 << 4L << 127 << 0L << 0xF8F8FFL << courier << 10L << 0L << 0L << 0L;
    QTest::newRow("html outside groups") << 2 << 4L << 60 << 0L << 0xFFFFFFL << courier << 10L << 0L << 0L << 0L;
    QTest::newRow("pascal keyword") << 3 << 18L << 5 << 0x7F0000L << 0xFFFFFFL << courier << 10L << 1L << 0L << 0L;
    QTest::newRow("pascal comment") << 3 << 18L << 3 << 0x7F7F7FL << 0xFFFFFFL << comic << 9L << 0L << 0L << 0L;
    QTest::newRow("pascal unlisted") << 3 << 18L << 40 << 0L << 0xFFFFFFL << courier << 10L << 0L << 0L << 0L;
    // clang-format on
}

// Every style is dirtied first, so each expected value has to come from the preset or from its own
// reset, never from leftovers.
void tst_Styles::presetLooks()
{
    QFETCH(int, preset);
    QFETCH(long, lexer);
    QFETCH(int, style);
    QFETCH(long, fore);
    QFETCH(long, back);
    QFETCH(QString, font);
    QFETCH(long, size);
    QFETCH(long, bold);
    QFETCH(long, italic);
    QFETCH(long, underline);

    dirtyStyles();
    m_sci->SetHighlighter(preset);
    QCOMPARE(send(Sc::SCI_GETLEXER), lexer);
    // The component draws with the low three bytes only.
    QCOMPARE(send(Sc::SCI_STYLEGETFORE, style) & 0xFFFFFF, fore);
    QCOMPARE(send(Sc::SCI_STYLEGETBACK, style) & 0xFFFFFF, back);
    QCOMPARE(styleFont(style), font);
    QCOMPARE(send(Sc::SCI_STYLEGETSIZE, style), size);
    QCOMPARE(send(Sc::SCI_STYLEGETBOLD, style), bold);
    QCOMPARE(send(Sc::SCI_STYLEGETITALIC, style), italic);
    QCOMPARE(send(Sc::SCI_STYLEGETUNDERLINE, style), underline);
    // Every preset keeps the wrapper's charset, here 134 from init, on the styles it sets.
    QCOMPARE(send(Sc::SCI_STYLEGETCHARACTERSET, style), 134L);
}

// Position is a byte offset into the text. The two html rows differ only in whether the tag is in
// the list, 1 for "div" and 2 for "zork", which shows that the tag list reached the lexer.
void tst_Styles::presetKeywordsReachLexer_data()
{
    // clang-format off
    QTest::addColumn<int>("preset");
    QTest::addColumn<QString>("text");
    QTest::addColumn<long>("position");
    QTest::addColumn<long>("style");

    // Style numbers are the lexers' keyword (or known tag) styles.
    QTest::newRow("basic") << 0 << QStringLiteral("dim x") << 0L << 3L;
    QTest::newRow("cpp") << 1 << QStringLiteral("class x;") << 0L << 5L;
    QTest::newRow("cpp doc keyword") << 1 << QStringLiteral("/** @brief x */") << 4L << 17L;
    QTest::newRow("html tag") << 2 << QStringLiteral("<div>") << 1L << 1L;
    QTest::newRow("html unknown tag") << 2 << QStringLiteral("<zork>") << 1L << 2L;
    QTest::newRow("pascal") << 3 << QStringLiteral("begin end") << 0L << 9L;
    // clang-format on
}

// There is no Colourise call, so the expected style must be in place after SetHighlighter and
// GetStyleAt alone, even though the text was set before the lexer.
void tst_Styles::presetKeywordsReachLexer()
{
    QFETCH(int, preset);
    QFETCH(QString, text);
    QFETCH(long, position);
    QFETCH(long, style);

    setText(text);
    m_sci->SetHighlighter(preset);
    QCOMPARE(m_sci->GetStyleAt(position), style);
}

// Lengths are byte counts of the whole list. A words value of 0 skips the count; basic is the only
// list counted, at 90 words.
void tst_Styles::presetKeywordLists_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("beginning");
    QTest::addColumn<int>("words"); // 0: not counted

    using namespace StylePresets;
    QTest::newRow("basic") << QByteArray(BasicKeywords) << 539 << QByteArray("and begin case call class continue do each") << 90;
    QTest::newRow("cpp") << QByteArray(CppKeywords) << 254 << QByteArray("asm auto bool break case catch char class") << 0;
    QTest::newRow("doxygen") << QByteArray(DoxygenKeywords) << 254 << QByteArray("a addindex addtogroup anchor arg attention author b") << 0;
    QTest::newRow("html") << QByteArray(HtmlKeywords) << 254 << QByteArray("a abbr acronym address applet area b base") << 0;
    QTest::newRow("javascript") << QByteArray(JavaScriptKeywords) << 254 << QByteArray("abstract boolean break byte case catch char class") << 0;
    QTest::newRow("python") << QByteArray(PythonKeywords) << 160 << QByteArray("and assert break class continue def del elif else except exec finally for from global if import in is lambda None not or pass print raise return try while yield") << 0;
    QTest::newRow("php") << QByteArray(PhpKeywords) << 254 << QByteArray("and argv as argc break case cfunction class") << 0;
    QTest::newRow("pascal") << QByteArray(PascalKeywords) << 254 << QByteArray("program const type var begin end array set packed record string if then else while for to downto do with repeat until case of goto exit label procedure function nil file and or not xor div mod unit uses implementation interface external asm inline object") << 0;
    // clang-format on
}

void tst_Styles::presetKeywordLists()
{
    QFETCH(QByteArray, list);
    QFETCH(int, length);
    QFETCH(QByteArray, beginning);
    QFETCH(int, words);

    QCOMPARE(list.size(), length);
    QVERIFY(list.startsWith(beginning));
    // With no leading, trailing or doubled spaces, split(' ') counts words exactly. For example,
    // 90 words are 539 bytes joined by 89 single spaces.
    QVERIFY(!list.startsWith(' ') && !list.endsWith(' ') && !list.contains("  "));
    if (words)
        QCOMPARE(list.split(' ').size(), words);
}

void tst_Styles::colouriseReachesLastByteOfDoubleByteText()
{
    // Three bytes a character in the component: the last byte is well past the character count.
    const QString text = QStringLiteral("int a; // 中文注释");
    setText(text);
    m_sci->SetLexer(3);
    m_sci->Colourise();
    // "int a; // " is 10 bytes and the four Chinese characters are 12 more, so length is 22 while
    // text.size() is 14.
    const long length = m_sci->GetLen();
    QVERIFY(length > text.size());
    // Styling must have covered all 22 bytes, not stopped at a count of 14 characters.
    QCOMPARE(send(Sc::SCI_GETENDSTYLED), length);
    QCOMPARE(m_sci->GetStyleAt(length - 1), 2L); // line comment
}

void tst_Styles::fixedFontReachesEveryStyle()
{
    // One call must reach all 128 styles, not just the default style.
    m_sci->SetFixedFont(QStringLiteral("Arial"), 14);
    for (int s = 0; s < 128; ++s) {
        QCOMPARE(styleFont(s), QStringLiteral("Arial"));
        QCOMPARE(send(Sc::SCI_STYLEGETSIZE, s), 14L);
    }
}

void tst_Styles::foldingOnSetsMarginAndMarkers()
{
    m_sci->Folding(true);
    QVERIFY(m_sci->Folding());
    QCOMPARE(property("fold"), QStringLiteral("1"));
    QCOMPARE(property("fold.compact"), QStringLiteral("0"));
    QCOMPARE(property("fold.html"), QStringLiteral("1"));
    // Margin 1 is the fold margin: 20 pixels wide, drawing symbols, and sensitive so that clicks
    // in it reach the editor.
    QCOMPARE(send(Sc::SCI_GETMARGINWIDTHN, 1), 20L);
    QCOMPARE(send(Sc::SCI_GETMARGINTYPEN, 1), long(Sc::SC_MARGIN_SYMBOL));
    // 0xFE000000 sets bits 25 to 31, so the margin shows markers 25 to 31, the seven defined
    // below.
    QCOMPARE(quint32(send(Sc::SCI_GETMARGINMASKN, 1)), 0xFE000000u);
    QCOMPARE(send(Sc::SCI_GETMARGINSENSITIVEN, 1), 1L);

    const struct {
        int marker;
        long symbol;
    } boxes[] = {
        {30, Sc::SC_MARK_BOXPLUS},           {31, Sc::SC_MARK_BOXMINUS}, {25, Sc::SC_MARK_BOXPLUSCONNECTED},
        {26, Sc::SC_MARK_BOXMINUSCONNECTED}, {27, Sc::SC_MARK_TCORNER},  {29, Sc::SC_MARK_VLINE},
        {28, Sc::SC_MARK_LCORNER},
    };
    // Checks each of the seven fold markers against the box symbol it must have.
    for (const auto &box : boxes)
        QCOMPARE(send(Sc::SCI_MARKERSYMBOLDEFINED, box.marker), box.symbol);
}

// Turning folding off after it was on must undo the flags and hide margin 1 by giving it width 0.
void tst_Styles::foldingOffHidesMargin()
{
    m_sci->Folding(true);
    m_sci->Folding(false);
    QVERIFY(!m_sci->Folding());
    QCOMPARE(property("fold"), QStringLiteral("0"));
    QCOMPARE(property("fold.compact"), QStringLiteral("0"));
    QCOMPARE(send(Sc::SCI_GETMARGINWIDTHN, 1), 0L);
}

void tst_Styles::foldToggleHidesBody()
{
    setText(QStringLiteral("void f() {\n    a();\n    b();\n}\nint x;\n"));
    // Folding goes on before the lexer is set, as in a document window.
    m_sci->Folding(true);
    m_sci->SetHighlighter(1);
    QVERIFY(send(Sc::SCI_GETFOLDLEVEL, 0) & Sc::SC_FOLDLEVELHEADERFLAG);

    send(Sc::SCI_TOGGLEFOLD, 0);
    QCOMPARE(send(Sc::SCI_GETFOLDEXPANDED, 0), 0L);
    QCOMPARE(send(Sc::SCI_GETLINEVISIBLE, 1), 0L);
    QCOMPARE(send(Sc::SCI_GETLINEVISIBLE, 3), 0L);
    QCOMPARE(send(Sc::SCI_GETLINEVISIBLE, 4), 1L);

    // A second toggle on the same header opens it again.
    send(Sc::SCI_TOGGLEFOLD, 0);
    QCOMPARE(send(Sc::SCI_GETFOLDEXPANDED, 0), 1L);
    QCOMPARE(send(Sc::SCI_GETLINEVISIBLE, 1), 1L);
}

void tst_Styles::clickInFoldMarginTogglesFold()
{
    // Mouse clicks need a real widget on screen, so this test attaches, sizes and shows the host
    // and waits until it is exposed before clicking.
    m_sci->Attach(m_host.get());
    m_host->resize(400, 300);
    m_sci->SizeScintilla(0, 0, 400, 300);
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    setText(QStringLiteral("void f() {\n    a();\n}\nint x;\n"));
    m_sci->Folding(true);
    m_sci->SetHighlighter(1);

    const QPoint line0(10, int(send(Sc::SCI_TEXTHEIGHT, 0)) / 2); // inside margin 1, which starts at 0
    QTest::mouseClick(m_sci->SCI->viewport(), Qt::LeftButton, Qt::NoModifier, line0);
    QCOMPARE(send(Sc::SCI_GETFOLDEXPANDED, 0), 0L);
    QCOMPARE(send(Sc::SCI_GETLINEVISIBLE, 1), 0L);

    m_sci->Folding(false);
    QTest::mouseClick(m_sci->SCI->viewport(), Qt::LeftButton, Qt::NoModifier, line0);
    QCOMPARE(send(Sc::SCI_GETFOLDEXPANDED, 0), 0L);
}

QTEST_MAIN(tst_Styles)
#include "tst_styles.moc"
