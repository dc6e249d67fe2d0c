/** @file LexerList.cpp
 *  The lexer names of the new-language dialog and their numbers. */
#include "LexerList.h"

// The list is built once, on the first call, and the returned reference stays valid for the rest
// of the program.
const QStringList &LexerNames()
{
    // The trailing blanks are part of the item text. LexerClicked copies them into the name box,
    // and lexerPosition trims both sides before comparing typed text. There are 74 entries,
    // positions 0 to 73, and the position of each name is what LexerNumber maps.
    static const QStringList names = {
        QStringLiteral("CONTAINER"),  QStringLiteral("NULL"),        QStringLiteral("PYTHON"),
        QStringLiteral("CPP"),        QStringLiteral("HTML"),        QStringLiteral("XML"),
        QStringLiteral("PERL"),       QStringLiteral("SQL"),         QStringLiteral("VB"),
        QStringLiteral("PROPERTIES"), QStringLiteral("ERRORLIST"),   QStringLiteral("MAKEFILE"),
        QStringLiteral("BATCH"),      QStringLiteral("XCODE"),       QStringLiteral("LATEX"),
        QStringLiteral("LUA"),        QStringLiteral("DIFF"),        QStringLiteral("CONF"),
        QStringLiteral("PASCAL"),     QStringLiteral("AVE"),         QStringLiteral("ADA "),
        QStringLiteral("LISP "),      QStringLiteral("RUBY "),       QStringLiteral("EIFFEL "),
        QStringLiteral("EIFFELKW "),  QStringLiteral("TCL "),        QStringLiteral("NNCRONTAB "),
        QStringLiteral("BULLANT "),   QStringLiteral("VBSCRIPT "),   QStringLiteral("BAAN "),
        QStringLiteral("MATLAB "),    QStringLiteral("SCRIPTOL "),   QStringLiteral("ASM "),
        QStringLiteral("CPPNOCASE "), QStringLiteral("FORTRAN "),    QStringLiteral("F1 "),
        QStringLiteral("CSS "),       QStringLiteral("POV "),        QStringLiteral("LOUT "),
        QStringLiteral("ESCRIPT "),   QStringLiteral("PS "),         QStringLiteral("NSIS "),
        QStringLiteral("MMIXAL "),    QStringLiteral("CLW "),        QStringLiteral("CLWNOCASE "),
        QStringLiteral("LOT "),       QStringLiteral("YAML "),       QStringLiteral("TEX "),
        QStringLiteral("METAPOST "),  QStringLiteral("POWERBASIC "), QStringLiteral("FORTH "),
        QStringLiteral("ERLANG "),    QStringLiteral("OCTAVE "),     QStringLiteral("MSSQL "),
        QStringLiteral("VERILOG "),   QStringLiteral("KIX "),        QStringLiteral("GUICLI "),
        QStringLiteral("SPECMAN "),   QStringLiteral("AU "),         QStringLiteral("APDL "),
        QStringLiteral("BASH "),      QStringLiteral("ASN "),        QStringLiteral("VHDL "),
        QStringLiteral("CAML "),      QStringLiteral("BLITZBASIC "), QStringLiteral("PUREBASIC "),
        QStringLiteral("HASKELL "),   QStringLiteral("PHPSCRIPT "),  QStringLiteral("TADS "),
        QStringLiteral("REBOL "),     QStringLiteral("SMALLTALK "),  QStringLiteral("FLAGSHIP "),
        QStringLiteral("CSOUND"),     QStringLiteral("FREEBASIC"),
    };
    return names;
}

// Positions up to 28 keep their number: 28, VBSCRIPT, stays 28. Position 29, BAAN, becomes 31, and
// the last, 73 for FREEBASIC, becomes 75. A negative position passes through unchanged, so callers
// check for -1 first.
int LexerNumber(int position) { return position < 29 ? position : position + 2; }
