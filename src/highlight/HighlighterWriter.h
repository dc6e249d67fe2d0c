/** @file HighlighterWriter.h
 *  Writing highlighter definitions back into their .chl files: the style strings, the lines the
 *  options dialog saves, and the first lines of a new language. */
#pragma once

#include "modHighlighter.h"

#include <QString>

/// The style string of style n, in the form the dialogs write ("B:I:U:V:C:E::font:size:fore:back:desc:");
/// a colour of 0 is written as an empty field.
QString StyleString(const Highlighter &h, int n);

/// Whether style n looks like style 32 of the same definition; the description does not count.
bool StyleMatchesDefault(const Highlighter &h, int n);

/// Writes the edits of a definition into the file named by edited.FilePath, section "data": of the
/// filter, the name, style 32 and every style that differs from it, and every keyword list that is
/// not empty, only those whose value differs from original. Every other line of the file keeps its
/// bytes (a value read cut short, or a keyword list lower-cased at loading, is not written back),
/// and with nothing changed the file is not touched. The lexer number and the comment marker are
/// never written. False when any line could not be written.
bool SaveHighlighterChanges(const Highlighter &original, const Highlighter &edited);

/// The "Style[32]" line of a new language.
QString NewLanguageStyle(const QString &font, const QString &size, qint32 fore, qint32 back);

/// Writes the name, the lexer number and the style 32 line of a new language into strFile, keeping
/// any other line the file already has. False when any line could not be written.
bool WriteNewLanguage(const QString &strFile, const QString &name, int language, const QString &style32);
