/** @file Cp936Codec.h
 *  Lossless conversion between code page 936 file bytes and the editor's UTF-8 (or QString).
 *  Every byte sequence survives a decode and an encode unchanged: valid codes map to their Unicode
 *  characters, and a byte that does not decode maps to U+F700 + its value (U+F780 to U+F7FF),
 *  which the code page never produces and which encodes back to that byte. */
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

namespace Cp936 {

/// First code point of the escapes for bytes 0x80 to 0xFF that do not decode.
constexpr char32_t EscapeBase = 0xF700;

/// Whole-text forms.
QString decode(const QByteArray &bytes);
/// Characters the code page cannot hold become '?'; *ok (when given) tells whether any did.
QByteArray encode(const QString &text, bool *ok = nullptr);
/// Whether every character of text has a code in the code page (escapes count as held).
bool canEncode(const QString &text);

/// Code page 936 to UTF-8, piece by piece: a double-byte character split between two pieces is
/// kept back and completed by the next piece; finish() flushes a lone lead byte at the end.
class Decoder
{
public:
    void decode(const char *data, qsizetype length, QByteArray &utf8Out);
    void finish(QByteArray &utf8Out);
    /// Bytes written so far as their escapes (they did not decode).
    qint64 escapes() const { return m_escapes; }

private:
    int m_pendingLead = -1;
    qint64 m_escapes = 0;
};

/// About the number of UTF-8 bytes these code page 936 bytes decode to, for reserving room: exact
/// for text whose double-byte characters take three UTF-8 bytes each (Chinese text does), a little
/// more for the few that take two, less where bytes do not decode (their escapes take three).
qsizetype decodedSizeHint(const char *data, qsizetype length);

/// UTF-8 to code page 936, piece by piece: a UTF-8 sequence split between pieces is kept back.
/// Characters without a code become '?' and are counted.
class Encoder
{
public:
    void encode(const char *utf8, qsizetype length, QByteArray &out);
    void finish(QByteArray &out);
    qsizetype unencodableCount() const { return m_unencodable; }
    /// From now on an escape (U+F780-U+F7FF) becomes its byte only at these offsets of the whole
    /// UTF-8 text (counted from the first byte this encoder was given; ascending): there it stands
    /// for a byte of the file. Anywhere else it is a character the code page cannot hold.
    void allowEscapesAt(const qint64 *begin, const qint64 *end)
    {
        m_allowed = begin;
        m_allowedEnd = end;
        m_restricted = true;
    }

private:
    void encodeSequence(const unsigned char *seq, int length, qint64 offset, QByteArray &out);
    bool escapeAllowed(qint64 offset);
    unsigned char m_pending[4] = {};
    int m_pendingLength = 0;
    qint64 m_pendingOffset = 0;
    qint64 m_consumed = 0; ///< bytes given before the current piece
    qsizetype m_unencodable = 0;
    bool m_restricted = false;
    const qint64 *m_allowed = nullptr;
    const qint64 *m_allowedEnd = nullptr;
};

/// How many bytes of code page 936 text the character at p takes, as the decoder reads it: 2 for a
/// lead byte whose pair decodes, else 1. Lets a byte-wise search keep to character boundaries.
int characterLength(const unsigned char *p, const unsigned char *end);

/// Counts the characters of a UTF-8 text that the code page cannot hold; with allowedEscapes, an
/// escape counts as held only at those offsets (see Encoder::allowEscapesAt).
qsizetype countUnencodable(const char *utf8, qsizetype length, const QVector<qint64> *allowedEscapes = nullptr);
/// Whether the code point is one of the escapes of undecodable bytes.
inline bool isEscape(char32_t c) { return c >= EscapeBase + 0x80 && c <= EscapeBase + 0xFF; }

} // namespace Cp936
