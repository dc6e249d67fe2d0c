/** @file LongLines.h
 *  Lines too long for the editing component: found while a file is read, and broken into pieces
 *  for a read-only view of it. The component lays out a whole line for every key and repaint, so
 *  a line of megabytes (generated data, a list written on one line) costs seconds each time. */
#pragma once

#include <QByteArray>
#include <QtGlobal>

/// The longest line of the bytes it is shown, piece after piece.
class LongestLine
{
public:
    /// Lines shorter than exactFrom bytes are only passed over: a file of short lines is then
    /// crossed in strides of that length instead of line by line.
    explicit LongestLine(qint64 exactFrom = 0) : m_exactFrom(exactFrom) {}
    void add(const char *data, qint64 size);
    /// The longest line's length in bytes, line end not counted; when no line reaches exactFrom,
    /// some length below exactFrom.
    qint64 bytes() const { return qMax(m_longest, m_current); }

private:
    qint64 m_exactFrom;
    qint64 m_longest = 0;
    qint64 m_current = 0;
};

/// Breaks the lines of UTF-8 text, piece after piece, with a line feed after every pieceBytes
/// bytes of a line, always between two characters.
class LineSplitter
{
public:
    explicit LineSplitter(qint64 pieceBytes) : m_pieceBytes(pieceBytes) {}
    /// Appends utf8 to out, split.
    void split(const QByteArray &utf8, QByteArray &out);

private:
    qint64 m_pieceBytes;
    qint64 m_column = 0;
};
