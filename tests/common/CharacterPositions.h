/** @file CharacterPositions.h
 *  The editor's byte positions told in characters, so a test's table can count the characters of
 *  Chinese text instead of their UTF-8 bytes. */
#pragma once

#include "editor/clsScintilla.h"

#include <QPair>
#include <QString>

namespace CharacterPositions {

/// The byte position of the character at index.
inline long bytePos(clsScintilla &sci, int index) { return long(sci.Text().left(index).toUtf8().size()); }

/// The selection as character indexes.
inline QPair<int, int> selection(clsScintilla &sci)
{
    const QByteArray utf8 = sci.Text().toUtf8();
    const auto chars = [&utf8](long byte) { return int(QString::fromUtf8(utf8.left(byte)).size()); };
    return {chars(sci.GetSelStart()), chars(sci.GetSelEnd())};
}

/// Selects from one character index to another.
inline void select(clsScintilla &sci, int from, int to) { sci.SetSel(bytePos(sci, from), bytePos(sci, to)); }

} // namespace CharacterPositions
