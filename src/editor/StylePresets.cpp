/** @file StylePresets.cpp
 *  The built-in Basic, C++, HTML and Pascal presets: style looks, keyword lists and lexers. */
#include "StylePresets.h"

#include "clsScintilla.h"

#include <QString>

#include <cstddef>

namespace StylePresets {

// The Basic preset sends this list whole. The HTML preset sends its first VBScriptLength
// characters as its VBScript list.
const char BasicKeywords[] =
    "and begin case call class continue do each alias attribute boolean byref byval const "
    "currency declare dim double else elseif end erase error event exit false for friend "
    "function get global gosub goto if implements in input integer is let lib load long loop "
    "me mod module new next not nothing object on option optional or preserve print private "
    "property public raiseevent randomize redim rem resume return rset select set shared "
    "single static step stop string sub then to true type typeof unload until variant wend "
    "while with withevents xor";
const char CppKeywords[] =
    "asm auto bool break case catch char class const const_cast continue default delete do "
    "double dynamic_cast else enum explicit export extern false float for friend goto if "
    "inline int long mutable namespace new operator private protected public register rei";
const char DoxygenKeywords[] =
    "a addindex addtogroup anchor arg attention author b brief bug c class code date def "
    "defgroup deprecated dontinclude e em endcode endhtmlonly endif endlatexonly endlink "
    "endverbatim enum example exception file fn hideinitializer htmlinclude htmlonly if ima";
const char HtmlKeywords[] =
    "a abbr acronym address applet area b base basefont bdo big blockquote body br button "
    "caption center cite code col colgroup dd del dfn dir div dl dt em fieldset font form "
    "frame frameset h1 h2 h3 h4 h5 h6 head hr html i iframe img input ins isindex kbd lab";
const char JavaScriptKeywords[] =
    "abstract boolean break byte case catch char class const continue debugger default delete "
    "do double else enum export extends false final finally float for function goto if implements "
    "import in instanceof int interface let long native new null package priv";
const char PythonKeywords[] =
    "and assert break class continue def del elif else except exec finally for from global if "
    "import in is lambda None not or pass print raise return try while yield";
const char PhpKeywords[] =
    "and argv as argc break case cfunction class continue declare default do die echo else "
    "elseif empty enddeclare endfor endforeach endif endswitch endwhile eval exit extends "
    "false for foreach function global if include include_once isset list new null old_f";
// Sent only by the HTML preset, as list 5.
const char SgmlKeywords[] = "ELEMENT DOCTYPE ATTLIST ENTITY NOTATION";
const char PascalKeywords[] =
    "program const type var begin end array set packed record string if then else while for to "
    "downto do with repeat until case of goto exit label procedure function nil file and or not "
    "xor div mod unit uses implementation interface external asm inline object";
// Only the Pascal preset sends this, as list 1 beside its keywords at list 0.
const char PascalDirectives[] = "write read default public protected private property published stored";

// The lengths are pinned, so an edit that changes what a list sends stops the build. The Basic
// length of 539 also keeps the 254-character VBScript slice inside its array.
static_assert(sizeof(BasicKeywords) - 1 == 539);
static_assert(sizeof(CppKeywords) - 1 == 254);
static_assert(sizeof(DoxygenKeywords) - 1 == 254);
static_assert(sizeof(HtmlKeywords) - 1 == 254);
static_assert(sizeof(JavaScriptKeywords) - 1 == 254);
static_assert(sizeof(PythonKeywords) - 1 == 160);
static_assert(sizeof(PhpKeywords) - 1 == 254);
static_assert(sizeof(PascalKeywords) - 1 == 254);

namespace {

// A colour of -1 means not named, since 0 is itself a colour. The component reads colours as
// 0xBBGGRR.
constexpr long Unset = -1;
constexpr long White = 0xFFFFFF;
// Bits combined with |, as Italic | Underline for C++ style 7. Plain sets nothing.
enum Flags : int { Plain = 0, Bold = 1, Italic = 2, Underline = 4 };

/// One preset row: what it does not name (Unset, nullptr, 0) keeps the cleared look.
struct StyleLook {
    // The component's style number the row sets; the presets use numbers from 0 to 127.
    int style;
    long fore;
    long back;
    // A null face keeps the cleared one. A named face is read as Latin-1.
    const char *font;
    // 0 keeps the cleared size.
    int size;
    int flags;
};

// Each field is sent only when named, one component request per field. The flags only switch bold,
// italic and underline on, so a style that should be without them relies on the cleared look.
void apply(clsScintilla &sci, const StyleLook &look)
{
    if (look.fore != Unset)
        sci.SetStyleFore(look.style, look.fore);
    if (look.back != Unset)
        sci.SetStyleBack(look.style, look.back);
    if (look.font)
        sci.SetStyleFont(look.style, QString::fromLatin1(look.font));
    if (look.size)
        sci.SetStyleSize(look.style, look.size);
    if (look.flags & Bold)
        sci.SetStyleBold(look.style, 1);
    if (look.flags & Italic)
        sci.SetStyleItalic(look.style, 1);
    if (look.flags & Underline)
        sci.SetStyleUnderline(look.style, 1);
}

// N is taken from the array's declared size, so a preset table can gain or lose rows without a
// count kept beside it.
template<std::size_t N>
void applyAll(clsScintilla &sci, const StyleLook (&looks)[N])
{
    for (const StyleLook &look : looks)
        apply(sci, look);
}

constexpr const char *Comic = "Comic Sans MS";
constexpr const char *Courier = "Courier New";
constexpr const char *Times = "Times New Roman";
constexpr const char *Lucida = "Lucida Sans Unicode";

// Only the default style 32 names a background, so the other Basic styles keep the cleared one.
// Rows 34 and 35 set colour and bold but keep the size, since their size is 0.
constexpr StyleLook BasicLooks[] = {
    {1, 0x007F00, Unset, Comic, 10, Italic},   {2, 0x0000FF, Unset, nullptr, 10, Plain},
    {3, 0x800000, Unset, nullptr, 10, Bold},   {4, 0x800080, Unset, nullptr, 10, Italic},
    {32, 0x000000, White, nullptr, 10, Plain}, {35, 0x0000FF, Unset, nullptr, 0, Bold},
    {34, 0x800000, Unset, nullptr, 0, Bold},
};

// Every C++ row names a background, so no cleared background shows through. Rows 0 to 18 are the
// lexer's styles, and 32 and up are the component's fixed styles.
constexpr StyleLook CppLooks[] = {
    {0, 0x808080, White, nullptr, 0, Plain},     {1, 0x007F00, White, Comic, 9, Plain},
    {2, 0x007F00, White, Comic, 9, Plain},       {3, 0x3F703F, White, Comic, 9, Plain},
    {4, 0x7F7F00, White, nullptr, 0, Plain},     {5, 0x800000, White, nullptr, 0, Bold},
    {6, 0x7F007F, White, nullptr, 0, Italic},    {7, 0x7F007F, 0xE0C0E0, nullptr, 0, Italic | Underline},
    {8, 0x804080, White, nullptr, 0, Plain},     {9, 0x007F7F, White, nullptr, 0, Plain},
    {10, 0x7F7F00, White, nullptr, 0, Plain},    {11, 0x20000000, White, nullptr, 0, Plain},
    {12, 0x000000, 0xE0C0E0, Courier, 0, Plain}, {13, 0x007F00, 0xE0FFE0, Courier, 0, Plain},
    {14, 0x3F7F3F, 0xE0F0FF, Courier, 0, Plain}, {15, 0x007F00, White, Comic, 9, Plain},
    {16, 0xB00040, White, nullptr, 0, Plain},    {17, 0x3060A0, White, Comic, 0, Plain},
    {18, 0x804020, White, Comic, 9, Plain},      {32, 0x000000, White, nullptr, 0, Plain},
    {33, 0xBD7173, 0xEFEFEF, Courier, 8, Plain}, {34, 0xFF0000, White, nullptr, 0, Bold},
    {35, 0x0000FF, White, nullptr, 0, Bold},     {37, 0x000000, White, nullptr, 0, Plain},
};

// Laid out like the C++ table: the Pascal lexer's styles 0 to 10, followed by the same fixed-style
// rows.
constexpr StyleLook PascalLooks[] = {
    {0, 0x000000, White, nullptr, 0, Plain},     {1, 0x007F00, White, Comic, 9, Plain},
    {2, 0x007F00, White, Comic, 9, Plain},       {3, 0x7F7F7F, White, Comic, 9, Plain},
    {4, 0x7F7F00, White, nullptr, 0, Plain},     {5, 0x7F0000, White, nullptr, 0, Bold},
    {6, 0x7F7F00, White, nullptr, 0, Italic},    {7, 0x7F7F00, White, nullptr, 0, Italic},
    {8, 0x007F7F, White, nullptr, 0, Bold},      {9, 0x7F7F00, White, nullptr, 0, Plain},
    {10, 0x7F7F00, White, nullptr, 0, Plain},    {32, 0x000000, White, nullptr, 0, Plain},
    {33, 0xBD7173, 0xEFEFEF, Courier, 8, Plain}, {34, 0xFF0000, White, nullptr, 0, Bold},
    {35, 0x0000FF, White, nullptr, 0, Bold},     {37, 0x000000, White, nullptr, 0, Plain},
};

// The HTML preset colours whole groups of the HTML lexer's styles: HTML and SGML, the fixed
// styles, client JavaScript, VBScript, ASP VBScript, Python, ASP Python and PHP.
struct HtmlGroup {
    // An inclusive range of style numbers that share one background, face and size; each style
    // takes its foreground from HtmlFore.
    int first;
    int last;
    long back;
    const char *font;
    int size;
};

// The ranges ascend and skip 53 to 70, 78 to 80, 88 to 89 and 103 to 104, which keep their cleared
// look; HtmlFore holds 0 at those numbers. 103 styles are covered in all.
constexpr HtmlGroup HtmlGroups[] = {
    {0, 20, White, nullptr, 0},      {21, 29, 0xFFEFEF, nullptr, 0},   {30, 30, White, nullptr, 0},
    {31, 31, 0xE0CCCC, nullptr, 0},  {32, 32, White, nullptr, 0},      {33, 33, 0xEFEFEF, Courier, 8},
    {34, 35, White, Times, 11},      {36, 40, White, nullptr, 0},      {41, 50, 0xFFF0F0, Comic, 9},
    {51, 52, 0xFFF0F0, nullptr, 0},  {71, 77, 0xFFEFEF, Lucida, 10},   {81, 87, 0xCFCFEF, Lucida, 10},
    {90, 102, 0xEFFFEF, nullptr, 0}, {105, 117, 0xCFEFCF, nullptr, 0}, {118, 127, 0xF8F8FF, nullptr, 0},
};

// Foregrounds by style number; numbers outside the groups are not used.
constexpr long HtmlFore[128] = {
    0x000000, 0x800000, 0x0000FF, 0x808000, 0x0000FF, 0x007F7F, 0x800080, 0x800080, //   0
    0x800080, 0x008000, 0x800080, 0x800000, 0x990000, 0x990000, 0x800000, 0x000000, //   8
    0x000000, 0x990066, 0x0000FF, 0x7F007F, 0x007F00, 0x800000, 0x800000, 0x006600, //  16
    0x800080, 0x993300, 0x0000FF, 0x3366FF, 0x333333, 0x808080, 0x808080, 0x000066, //  24
    0x000000, 0xBD7173, 0xFF0000, 0x0000FF, 0x000000, 0x808080, 0x000000, 0x000000, //  32
    0x7F7F00, 0x000000, 0x007F00, 0x007F00, 0x3F703F, 0x7F7F00, 0x000000, 0x800000, //  40
    0x7F007F, 0x7F007F, 0x000000, 0x000000, 0x7F007F, 0,        0,        0,        //  48
    0,        0,        0,        0,        0,        0,        0,        0,        //  56
    0,        0,        0,        0,        0,        0,        0,        0x000000, //  64
    0x008000, 0x808000, 0x7F0000, 0x800080, 0x000080, 0x000000, 0,        0,        //  72
    0,        0x000000, 0x008000, 0x808000, 0x7F0000, 0x800080, 0x000080, 0x000000, //  80
    0,        0,        0x808080, 0x808080, 0x007F00, 0x7F7F00, 0x7F007F, 0x7F007F, //  88
    0x7F0000, 0x00007F, 0x00007F, 0xFF0000, 0x7F7F00, 0x000000, 0x000000, 0,        //  96
    0,        0x808080, 0x808080, 0x007F00, 0x7F7F00, 0x7F007F, 0x7F007F, 0x7F0000, // 104
    0x00007F, 0x00007F, 0xFF0000, 0x7F7F00, 0x000000, 0x000000, 0x000033, 0x007F00, // 112
    0x009F00, 0x7F0000, 0xCC9900, 0x00007F, 0x999999, 0x666666, 0x00007F, 0x000000, // 120
};

// Replaces a group's face and size for one style, while the group's background and the style's
// foreground stay.
struct FontOverride {
    int style;
    const char *font;
    int size;
};

// Style 72 lies in the 71 to 77 group, so it keeps that group's background but is drawn in Comic 9
// instead of Lucida 10. Style 9 gets Verdana 9 in the first group.
constexpr FontOverride HtmlFonts[] = {
    {1, Courier, 10}, {2, Courier, 10}, {4, Courier, 10}, {9, "Verdana", 9},
    {10, Times, 11},  {72, Comic, 9},   {82, Comic, 9},
};

} // namespace

// The lexer goes before the keyword lists: the component gives a newly set lexer none of the
// lists sent before it.

void SetBasicStyles(clsScintilla &sci)
{
    applyAll(sci, BasicLooks);
    sci.SetLexer(8);
    // Only list 0 is sent, and it holds all 539 characters of the Basic list.
    sci.SetKeywords(0, QString::fromLatin1(BasicKeywords));
}

void SetCPPStyles(clsScintilla &sci)
{
    applyAll(sci, CppLooks);
    sci.SetLexer(3);
    sci.SetKeywords(0, QString::fromLatin1(CppKeywords));
    // List 1 is not sent, so this preset gives it no words.
    sci.SetKeywords(2, QString::fromLatin1(DoxygenKeywords));
}

void SetHTMLStyles(clsScintilla &sci)
{
    for (const HtmlGroup &group : HtmlGroups) {
        for (int s = group.first; s <= group.last; ++s) {
            // Each style starts Plain, with its own foreground and its group's background, face
            // and size; the overrides below may replace the face and size.
            StyleLook look{s, HtmlFore[s], group.back, group.font, group.size, Plain};
            // All seven overrides are scanned. Their style numbers are distinct, so at most one
            // matches.
            for (const FontOverride &f : HtmlFonts) {
                if (f.style == s) {
                    look.font = f.font;
                    look.size = f.size;
                }
            }
            // 34 and 35 are the only bold styles of this preset; all the others stay Plain.
            if (s == 34 || s == 35)
                look.flags = Bold;
            // Neither HtmlFore nor the group backgrounds hold Unset, so every covered style gets a
            // foreground and a background request. It gets a face and a size request only where
            // its group or an override names one.
            apply(sci, look);
        }
    }
    sci.SetLexer(4);
    sci.SetKeywords(0, QString::fromLatin1(HtmlKeywords));
    sci.SetKeywords(1, QString::fromLatin1(JavaScriptKeywords));
    // The first 254 of the Basic list's 539 characters. The Basic preset sends the list whole.
    sci.SetKeywords(2, QString::fromLatin1(BasicKeywords, VBScriptLength));
    // Lists 3, 4 and 5 carry the Python, PHP and SGML words in turn.
    sci.SetKeywords(3, QString::fromLatin1(PythonKeywords));
    sci.SetKeywords(4, QString::fromLatin1(PhpKeywords));
    sci.SetKeywords(5, QString::fromLatin1(SgmlKeywords));
}

void SetPascalStyles(clsScintilla &sci)
{
    applyAll(sci, PascalLooks);
    sci.SetLexer(18);
    // The Pascal preset is the only one that fills list 1 with directives rather than another
    // language's keywords.
    sci.SetKeywords(0, QString::fromLatin1(PascalKeywords));
    sci.SetKeywords(1, QString::fromLatin1(PascalDirectives));
}

} // namespace StylePresets
