/** @file ScriptReader.h
 *  Reads a script's UTF-8 text, fed in pieces of any size, into a ScriptReading: the outline reads
 *  a large document slice by slice between events of the message loop this way. */
#pragma once

#include "ScriptReading.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QVector>

class ScriptReader
{
public:
    /// Longest line looked at; the rest of a longer line is passed over (no script writes one).
    static constexpr qsizetype LineLimit = 64 * 1024;

    /// A line end is LF, CR LF or a lone CR, as the editor counts them; a CR LF split between two
    /// pieces counts once, and so does a character split between two pieces.
    void feed(const char *utf8, qsizetype length);
    /// Ends the text: a last line without a line end is read too.
    void finish();

    const ScriptReading &reading() const { return m_reading; }
    ScriptReading takeReading() { return std::move(m_reading); }

    /// Reads one whole line (line number for the positions) into reading, after the lines before it.
    static void readLine(const char *utf8, qsizetype length, int line, ScriptReading &reading);
    /// Ends a reading made line by line: what the last line left open is closed.
    static void finishReading(ScriptReading &reading);

private:
    void endLine(const char *tail, qsizetype length);

    ScriptReading m_reading;
    QByteArray m_partial; ///< the start of a line that continues in the next piece
    bool m_afterCR = false;
    bool m_finished = false;
};

/// Reads a whole UTF-8 text.
ScriptReading readScript(const QByteArray &utf8);

/// Where one line of a text lies, without its line end.
struct ScriptLineSpan {
    qsizetype start = 0;
    qsizetype length = 0;
};
/// The lines of a UTF-8 text as the reader counts them (LF, CR LF or a lone CR ends one; the text
/// after the last line end is a line too, even when empty), so line numbers of a ScriptReading
/// index into them.
QVector<ScriptLineSpan> scriptLinesOf(const QByteArray &utf8);

/// What is being typed at the end of the start of a line (its UTF-8 text before the caret), as the
/// reader reads that line: a label's name where it sees a reference ("<离开/@ma", "goto @", "#ACT
/// checkitem @@in"), or the path of a "#CALL [" line before its "]".
struct TypingPlace {
    enum Kind { None, Reference, CallPath };
    Kind kind = None;
    ScriptReference::Place place = ScriptReference::Command; ///< a Reference's
    qsizetype typedFrom = 0; ///< where the name after the "@"s, or the path, starts (UTF-8 bytes)
};
/// dialogue: a line of text there is dialogue (ScriptReading::isDialogueLine), where only a
/// choice names a label.
TypingPlace typingPlaceOf(QByteArrayView lineStart, bool dialogue);
