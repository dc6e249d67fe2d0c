/** @file StylePresets.h
 *  The four built-in language presets that clsScintilla::SetHighlighter selects by number, and the
 *  keyword lists they carry. Private to the editor wrapper. */
#pragma once

class clsScintilla;

namespace StylePresets {

// Keyword lists as carried. Several stop at 254 characters in the middle of a word: they are
// sent exactly so.
extern const char BasicKeywords[];
extern const char CppKeywords[];
extern const char DoxygenKeywords[];
extern const char HtmlKeywords[];
extern const char JavaScriptKeywords[];
extern const char PythonKeywords[];
extern const char PhpKeywords[];
extern const char SgmlKeywords[];
extern const char PascalKeywords[];
extern const char PascalDirectives[];
/// The VBScript list of the HTML preset: this many leading characters of the Basic list.
constexpr int VBScriptLength = 254;

void SetBasicStyles(clsScintilla &sci);  ///< preset 0, lexer 8
void SetCPPStyles(clsScintilla &sci);    ///< preset 1, lexer 3
void SetHTMLStyles(clsScintilla &sci);   ///< preset 2, lexer 4
void SetPascalStyles(clsScintilla &sci); ///< preset 3, lexer 18

} // namespace StylePresets
