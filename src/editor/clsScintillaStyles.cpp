/** @file clsScintillaStyles.cpp
 *  The editor wrapper's lexer, keyword lists, style looks, folding and built-in presets. */
#include "clsScintilla.h"

#include "StylePresets.h"

#include <Qsci/qsciscintillabase.h>

#include <QByteArray>

using Sc = QsciScintillaBase;

namespace {
// Each per-style loop below covers styles 0 to 127, so none of them is left with an older look.
constexpr long StyleCount = 128;
constexpr unsigned long FoldMargin = 1;
// SetLexer reads back these three keys and hands them on to each new lexer; SetFolding writes the
// same keys.
constexpr const char *FoldProperties[] = {"fold", "fold.compact", "fold.html"};
} // namespace

// Puts every style back to black on white, plain Courier New at 10 points in the editor's
// character set, with lexer 0 set first so no lexer colours anything in between.
void clsScintilla::StyleClearALL()
{
    SetLexer(0);
    for (long s = 0; s < StyleCount; ++s) {
        SetStyleBack(s, 0xFFFFFF);
        SetStyleFore(s, 0x000000);
        SetStyleBold(s, 0);
        SetStyleItalic(s, 0);
        SetStyleUnderline(s, 0);
        SetStyleFont(s, QStringLiteral("Courier New"));
        SetStyleSize(s, 10);
        SendEditor(Sc::SCI_STYLESETCHARACTERSET, s, CharsetCode);
    }
    // Runs after the loop, so the look just given to the default style is copied onto every style.
    SendEditor(Sc::SCI_STYLECLEARALL);
}

// Restarts styling at the document's first position, with the low five bits as the style mask.
void clsScintilla::StartStyle() { SendEditor(Sc::SCI_STARTSTYLING, 0, 31); }

void clsScintilla::Colourise()
{
    // Lexing a large script takes seconds. The lines on screen are coloured now; the component
    // colours the rest while the program is idle (idle styling is switched on at creation), so the
    // whole document still ends up coloured without the window waiting for it.
    SendEditor(Sc::SCI_COLOURISE, 0, visibleTextEnd());
}

long clsScintilla::visibleTextEnd()
{
    const long length = GetLen();
    // The extra line takes in a line that is only partly shown at the bottom.
    const long lastVisible = SendEditor(Sc::SCI_GETFIRSTVISIBLELINE) + SendEditor(Sc::SCI_LINESONSCREEN) + 1;
    const long afterLine = SendEditor(Sc::SCI_DOCLINEFROMVISIBLE, lastVisible) + 1;
    const long end = SendEditor(Sc::SCI_POSITIONFROMLINE, afterLine);
    // When that line is past the last one, the component answers -1, so the document's length is
    // used instead.
    return end < 0 || end > length ? length : end;
}

void clsScintilla::SetStyleFore(long lStyleNum, long lColor) { SendEditor(Sc::SCI_STYLESETFORE, lStyleNum, lColor); }
void clsScintilla::SetStyleBack(long lStyleNum, long lColor) { SendEditor(Sc::SCI_STYLESETBACK, lStyleNum, lColor); }

void clsScintilla::SetStyleFont(long lStyleNum, const QString &strFont)
{
    SendEditor(Sc::SCI_STYLESETFONT, lStyleNum, strFont);
}

void clsScintilla::SetStyleSize(long lStyleNum, long lFontSize)
{
    SendEditor(Sc::SCI_STYLESETSIZE, lStyleNum, lFontSize);
}
void clsScintilla::SetStyleBold(long lStyleNum, long bBold) { SendEditor(Sc::SCI_STYLESETBOLD, lStyleNum, bBold); }
void clsScintilla::SetStyleItalic(long lStyleNum, long bItalic)
{
    SendEditor(Sc::SCI_STYLESETITALIC, lStyleNum, bItalic);
}

void clsScintilla::SetStyleUnderline(long lStyleNum, long bUnderline)
{
    SendEditor(Sc::SCI_STYLESETUNDERLINE, lStyleNum, bUnderline);
}

void clsScintilla::SetStyleVisible(long lStyleNum, long bVisible)
{
    SendEditor(Sc::SCI_STYLESETVISIBLE, lStyleNum, bVisible);
}

void clsScintilla::SetStyleEOLFilled(long lStyleNum, long bEOLFilled)
{
    SendEditor(Sc::SCI_STYLESETEOLFILLED, lStyleNum, bEOLFilled);
}

void clsScintilla::SetKeywords(int iKeywordNum, const QString &strKeywords)
{
    SendEditor(Sc::SCI_SETKEYWORDS, iKeywordNum, strKeywords);
}

void clsScintilla::SetLexer(long lLexerNum)
{
    SendEditor(Sc::SCI_SETLEXER, lLexerNum);
    // The component starts a newly set lexer without the properties given before it, so the
    // folding ones would never reach it: hand on what the component holds for them.
    for (const char *key : FoldProperties) {
        const auto keyParam = reinterpret_cast<unsigned long>(key);
        // The first call, given no buffer, only returns the value's length; an empty or unset
        // value is left as it is.
        QByteArray value(int(SendEditor(Sc::SCI_GETPROPERTY, keyParam)), '\0');
        if (value.isEmpty())
            continue;
        // The second call fills the buffer that the first call's length sized.
        SendEditor(Sc::SCI_GETPROPERTY, keyParam, reinterpret_cast<long>(value.data()));
        SetProperty(QString::fromLatin1(key), QString::fromUtf8(value));
    }
}

void clsScintilla::SetStyleBits(int iBit) { SendEditor(Sc::SCI_SETSTYLEBITS, iBit); }

// Only the font and size change, so colours and bold, italic and underline stay as they were.
void clsScintilla::SetFixedFont(const QString &strFont, long lSize)
{
    for (long s = 0; s < StyleCount; ++s) {
        SetStyleFont(s, strFont);
        SetStyleSize(s, lSize);
    }
}

void clsScintilla::SetFolding(bool bDoFold)
{
    // Turning folding off leaves fold.html as it is and hides the fold margin by giving it a width
    // of zero.
    if (!bDoFold) {
        SetProperty(QStringLiteral("fold"), QStringLiteral("0"));
        SetProperty(QStringLiteral("fold.compact"), QStringLiteral("0"));
        SendEditor(Sc::SCI_SETMARGINWIDTHN, FoldMargin, 0);
        return;
    }

    SetProperty(QStringLiteral("fold"), QStringLiteral("1"));
    SetProperty(QStringLiteral("fold.compact"), QStringLiteral("0"));
    SetProperty(QStringLiteral("fold.html"), QStringLiteral("1"));

    SendEditor(Sc::SCI_SETMARGINWIDTHN, FoldMargin, 0);
    SendEditor(Sc::SCI_SETMARGINTYPEN, FoldMargin, Sc::SC_MARGIN_SYMBOL);
    // The mask lets only the folding markers show in this margin.
    SendEditor(Sc::SCI_SETMARGINMASKN, FoldMargin, long(Sc::SC_MASK_FOLDERS));
    SendEditor(Sc::SCI_SETMARGINWIDTHN, FoldMargin, 20);

    struct MarkerSymbol {
        int marker;
        int symbol;
    };
    // The box-style markers for folded heads, open heads and their joins, with the lines that link
    // the lines between them.
    static constexpr MarkerSymbol markers[] = {
        {Sc::SC_MARKNUM_FOLDER, Sc::SC_MARK_BOXPLUS},
        {Sc::SC_MARKNUM_FOLDEROPEN, Sc::SC_MARK_BOXMINUS},
        {Sc::SC_MARKNUM_FOLDEREND, Sc::SC_MARK_BOXPLUSCONNECTED},
        {Sc::SC_MARKNUM_FOLDEROPENMID, Sc::SC_MARK_BOXMINUSCONNECTED},
        {Sc::SC_MARKNUM_FOLDERMIDTAIL, Sc::SC_MARK_TCORNER},
        {Sc::SC_MARKNUM_FOLDERSUB, Sc::SC_MARK_VLINE},
        {Sc::SC_MARKNUM_FOLDERTAIL, Sc::SC_MARK_LCORNER},
    };
    for (const MarkerSymbol &m : markers)
        SendEditor(Sc::SCI_MARKERDEFINE, m.marker, m.symbol);

    // White on black, in the order the component has always been given them.
    struct MarkerColour {
        unsigned int msg;
        int marker;
    };
    static constexpr MarkerColour colours[] = {
        {Sc::SCI_MARKERSETFORE, 30}, {Sc::SCI_MARKERSETBACK, 30}, {Sc::SCI_MARKERSETFORE, 31},
        {Sc::SCI_MARKERSETBACK, 31}, {Sc::SCI_MARKERSETBACK, 27}, {Sc::SCI_MARKERSETBACK, 29},
        {Sc::SCI_MARKERSETBACK, 28}, {Sc::SCI_MARKERSETFORE, 31}, {Sc::SCI_MARKERSETFORE, 27},
        {Sc::SCI_MARKERSETFORE, 29}, {Sc::SCI_MARKERSETFORE, 28}, {Sc::SCI_MARKERSETBACK, 26},
        {Sc::SCI_MARKERSETFORE, 26}, {Sc::SCI_MARKERSETBACK, 25}, {Sc::SCI_MARKERSETFORE, 25},
    };
    // Each foreground is set to white and each background to black.
    for (const MarkerColour &c : colours)
        SendEditor(c.msg, c.marker, c.msg == Sc::SCI_MARKERSETFORE ? 0xFFFFFF : 0x000000);

    // A sensitive margin makes clicks in it reach the editor as margin clicks rather than
    // selecting lines.
    SendEditor(Sc::SCI_SETMARGINSENSITIVEN, FoldMargin, 1);
    SendEditor(Sc::SCI_SETFOLDFLAGS, 16);
}

// Keeps the choice in m_folding and then applies it straight away.
void clsScintilla::Folding(bool bVal)
{
    m_folding = bVal;
    SetFolding(bVal);
}

// Resetting the styles also sets lexer 0, so an index outside 0 to 3 leaves plain black-on-white
// text. The chosen preset is applied to the cleared styles, and then the text on screen is
// coloured.
void clsScintilla::SetHighlighter(int iHighlighter)
{
    StyleClearALL();
    StartStyle();
    switch (iHighlighter) {
    case 0: StylePresets::SetBasicStyles(*this); break;
    case 1: StylePresets::SetCPPStyles(*this); break;
    case 2: StylePresets::SetHTMLStyles(*this); break;
    case 3: StylePresets::SetPascalStyles(*this); break;
    default: break;
    }
    Colourise();
}
