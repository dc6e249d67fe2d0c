/** @file EncodingDetector.cpp
 *  A byte-wise UTF-8 and UTF-16 validator with a word-at-a-time run over ASCII, so that a large
 *  ASCII or code page 936 file costs next to nothing (the latter usually fails on its first
 *  Chinese character). */
#include "EncodingDetector.h"

#include <QStringDecoder>

#include <cstring>

FileEncoding detectFileEncoding(QByteArrayView bytes)
{
    FileEncodingDetector detector;
    detector.feed(bytes);
    return detector.result();
}

void FileEncodingDetector::feed(QByteArrayView piece)
{
    if (m_invalid || piece.isEmpty())
        return;
    auto p = reinterpret_cast<const unsigned char *>(piece.data());
    const auto end = p + piece.size();
    if (m_mark == Mark::Unknown) {
        // The mark is decided on the first three bytes; until they are in, they wait here.
        while (m_headLength < 3 && p < end)
            m_head[m_headLength++] = *p++;
        if (m_headLength < 3)
            return;
        const unsigned char *head = m_head;
        if (head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
            m_mark = Mark::Utf8;
        } else if (head[0] == 0xFF && head[1] == 0xFE) {
            m_mark = Mark::Utf16LE;
            feedUtf16(head + 2, head + 3);
        } else if (head[0] == 0xFE && head[1] == 0xFF) {
            m_mark = Mark::Utf16BE;
            feedUtf16(head + 2, head + 3);
        } else {
            m_mark = Mark::None;
            feedUtf8(head, head + 3);
        }
    }
    if (m_mark == Mark::Utf16LE || m_mark == Mark::Utf16BE)
        feedUtf16(p, end);
    else
        feedUtf8(p, end);
}

namespace {

// UTF-8 is checked by a table-driven automaton whose states are bit offsets: each byte's table
// entry holds, at the offset of every state, the offset of the state that byte leads to. One shift
// and one mask per byte, no branch on the byte, so Chinese text runs as fast as ASCII.
enum Utf8State : unsigned {
    Bad = 0,      // absorbing: every entry holds 0 at offset 0
    Done = 6,     // between characters
    Tail1 = 12,   // one continuation byte due
    Tail2 = 18,
    Tail3 = 24,
    AfterE0 = 30, // A0-BF next (shorter forms are overlong)
    AfterED = 36, // 80-9F next (higher ones are surrogates)
    AfterF0 = 42, // 90-BF next (overlong)
    AfterF4 = 48, // 80-8F next (past U+10FFFF)
};

struct Utf8Table {
    quint64 next[256] = {};
    constexpr Utf8Table()
    {
        const auto set = [this](int from, int to, Utf8State state, Utf8State target) {
            for (int b = from; b <= to; ++b)
                next[b] |= quint64(target) << state;
        };
        set(0x00, 0x7F, Done, Done);
        set(0xC2, 0xDF, Done, Tail1);
        set(0xE0, 0xE0, Done, AfterE0);
        set(0xE1, 0xEC, Done, Tail2);
        set(0xED, 0xED, Done, AfterED);
        set(0xEE, 0xEF, Done, Tail2);
        set(0xF0, 0xF0, Done, AfterF0);
        set(0xF1, 0xF3, Done, Tail3);
        set(0xF4, 0xF4, Done, AfterF4);
        set(0x80, 0xBF, Tail1, Done);
        set(0x80, 0xBF, Tail2, Tail1);
        set(0x80, 0xBF, Tail3, Tail2);
        set(0xA0, 0xBF, AfterE0, Tail1);
        set(0x80, 0x9F, AfterED, Tail1);
        set(0x90, 0xBF, AfterF0, Tail2);
        set(0x80, 0x8F, AfterF4, Tail2);
    }
};

constexpr Utf8Table utf8Table;

} // namespace

void FileEncodingDetector::feedUtf8(const unsigned char *p, const unsigned char *end)
{
    constexpr quint64 HighBits = 0x8080808080808080ull;
    constexpr qsizetype Block = 64;
    quint64 state = m_utf8State;
    while (p < end) {
        // Between characters, eight ASCII bytes at a time.
        if ((state & 63) == Done) {
            while (end - p >= 8) {
                quint64 word;
                std::memcpy(&word, p, 8);
                if (word & HighBits)
                    break;
                p += 8;
            }
        }
        const unsigned char *blockEnd = end - p > Block ? p + Block : end;
        unsigned char seen = 0;
        for (; p < blockEnd; ++p) {
            seen |= *p;
            // Only the low six bits of state count; the shift itself ignores the others.
            state = utf8Table.next[*p] >> (state & 63);
        }
        if (seen & 0x80)
            m_multiByte = true;
        if ((state & 63) == Bad) {
            m_invalid = true;
            break;
        }
    }
    m_utf8State = unsigned(state & 63);
}

void FileEncodingDetector::feedUtf16(const unsigned char *p, const unsigned char *end)
{
    const bool little = m_mark == Mark::Utf16LE;
    while (p < end && !m_invalid) {
        if (m_oddByte < 0) {
            m_oddByte = *p++;
            continue;
        }
        const unsigned char second = *p++;
        const quint16 unit = little ? quint16(m_oddByte | (second << 8)) : quint16((m_oddByte << 8) | second);
        m_oddByte = -1;
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (m_highSurrogate != low) {
            m_invalid = true; // a low surrogate alone, or a high one not followed by its low one
            return;
        }
        m_highSurrogate = high;
    }
}

FileEncoding FileEncodingDetector::result() const
{
    if (m_invalid)
        return FileEncoding::Cp936;
    switch (m_mark) {
    case Mark::Unknown: {
        // A file of fewer than three bytes: only a complete two-byte sequence makes it UTF-8.
        FileEncodingDetector whole;
        whole.m_mark = Mark::None;
        whole.feedUtf8(m_head, m_head + m_headLength);
        return !whole.m_invalid && whole.m_utf8State == Done && whole.m_multiByte ? FileEncoding::Utf8
                                                                              : FileEncoding::Cp936;
    }
    case Mark::None:
        return m_utf8State == Done && m_multiByte ? FileEncoding::Utf8 : FileEncoding::Cp936;
    case Mark::Utf8:
        return m_utf8State == Done ? FileEncoding::Utf8Bom : FileEncoding::Cp936;
    case Mark::Utf16LE:
    case Mark::Utf16BE:
        if (m_oddByte >= 0 || m_highSurrogate)
            return FileEncoding::Cp936;
        return m_mark == Mark::Utf16LE ? FileEncoding::Utf16LE : FileEncoding::Utf16BE;
    }
    return FileEncoding::Cp936;
}

int byteOrderMarkLength(FileEncoding encoding)
{
    switch (encoding) {
    case FileEncoding::Utf8Bom:
        return 3;
    case FileEncoding::Utf16LE:
    case FileEncoding::Utf16BE:
        return 2;
    default:
        return 0;
    }
}

QString decodeFileText(QByteArrayView bytes, FileEncoding encoding)
{
    const QByteArrayView body = bytes.sliced(qMin<qsizetype>(byteOrderMarkLength(encoding), bytes.size()));
    switch (encoding) {
    case FileEncoding::Utf8:
    case FileEncoding::Utf8Bom:
        return QString::fromUtf8(body);
    case FileEncoding::Utf16LE:
        return QStringDecoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless).decode(body);
    case FileEncoding::Utf16BE:
        return QStringDecoder(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless).decode(body);
    case FileEncoding::Cp936:
        break;
    }
    return QString();
}

QString fileEncodingName(FileEncoding encoding)
{
    switch (encoding) {
    case FileEncoding::Cp936:
        return QStringLiteral("GBK");
    case FileEncoding::Utf8:
        return QStringLiteral("UTF-8");
    case FileEncoding::Utf8Bom:
        return QStringLiteral("UTF-8 BOM");
    case FileEncoding::Utf16LE:
        return QStringLiteral("UTF-16 LE");
    case FileEncoding::Utf16BE:
        return QStringLiteral("UTF-16 BE");
    }
    return QString();
}
