/** @file EncodingDetector.cpp
 *  A byte-wise UTF-8 and UTF-16 validator with a word-at-a-time run over ASCII, so that a large
 *  ASCII or code page 936 file costs next to nothing (the latter usually fails on its first
 *  Chinese character). */
#include "EncodingDetector.h"

#include "Cp936Codec.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtAlgorithms>

#include <algorithm>
#include <cstring>

FileEncoding detectFileEncoding(QByteArrayView bytes, FolderLeaning leaning)
{
    FileEncodingDetector detector;
    detector.feed(bytes);
    return detector.result(leaning);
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
    Bad = 0,    // absorbing: every entry holds 0 at offset 0
    Done = 6,   // between characters
    Tail1 = 12, // one continuation byte due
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

/// Characters weighed in each reading before the weighing stops: by then a file that is not
/// short has long settled it, and a large UTF-8 file costs no more than before.
constexpr int WeighLimit = 4096;

// Weights, in quarters of a common Chinese character.
constexpr int Common = 4;    ///< what a Chinese script is made of
constexpr int Letter = 1;    ///< a letter or sign that plausibly stands in such a file
constexpr int Rare = -2;     ///< a rare letter or sign
constexpr int Unlikely = -8; ///< an extension or user-defined code, a control code
constexpr int Broken = -12;  ///< bytes that do not decode at all
/// Each further script whose letters the UTF-8 reading mixes in.
constexpr int ScriptMixed = -4;

/// How much better the UTF-8 reading must be, by what the rest of the folder is written in.
int requiredMargin(FolderLeaning leaning)
{
    switch (leaning) {
    case FolderLeaning::Cp936: return 3 * Common;
    case FolderLeaning::Utf8: return 1;
    case FolderLeaning::Unknown: break;
    }
    return Common;
}

enum Script : unsigned {
    Latin = 1,
    Ipa = 2,
    Greek = 4,
    Cyrillic = 8,
    Armenian = 16,
    Hebrew = 32,
    Arabic = 64,
    OtherScript = 128
};

} // namespace

void FileEncodingDetector::weighUtf8(char32_t c)
{
    ++m_weighedCharacters;
    int weight = Rare;
    unsigned script = 0;
    if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFFEF))
        weight = Common; // Chinese, its punctuation, full-width forms
    else if (c >= 0x2000 && c <= 0x206F)
        weight = Common - 1; // quotation marks, dashes, the ellipsis
    else if ((c >= 0x2100 && c <= 0x27BF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0x1F300 && c <= 0x1FAFF))
        weight = Letter + 1; // arrows, shapes, stars, circled numbers, emoji
    else if ((c >= 0x3040 && c <= 0x30FF) || (c >= 0xAC00 && c <= 0xD7AF))
        weight = Letter; // kana, Hangul
    else if (c >= 0x3400 && c <= 0x4DBF)
        weight = 0; // rare Chinese characters
    else if (c < 0xA0)
        weight = Unlikely; // control codes
    else if (c < 0xC0)
        weight = Letter; // Latin-1 signs
    else if (c < 0x250) {
        weight = c < 0x100 ? Letter : 0;
        script = Latin;
    } else if (c < 0x300) {
        script = Ipa; // phonetic letters, modifier letters
    } else if (c < 0x370) {
        weight = Unlikely; // combining marks
    } else if (c < 0x400) {
        weight = Letter;
        script = Greek;
    } else if (c < 0x500) {
        weight = Letter;
        script = Cyrillic;
    } else if (c < 0x530) {
        script = Cyrillic;
    } else if (c < 0x590) {
        script = Armenian;
    } else if (c < 0x600) {
        script = Hebrew;
    } else if (c < 0x800) {
        script = Arabic; // and Syriac, Thaana, NKo
    } else if (c >= 0xE000 && c <= 0xF8FF) {
        weight = Unlikely; // private use
    } else if (c < 0x2000) {
        script = OtherScript;
    }
    m_utf8Weight += weight;
    m_scripts |= script;
}

void FileEncodingDetector::weighCp936(unsigned lead, unsigned trail)
{
    int weight = Unlikely; // the extensions beyond GB 2312
    if (trail >= 0xA1 && trail <= 0xFE) {
        if ((lead >= 0xB0 && lead <= 0xD7) || lead == 0xA1 || lead == 0xA3)
            weight = Common; // the common characters, Chinese punctuation, full-width forms
        else if (lead >= 0xD8 && lead <= 0xF7)
            weight = Letter; // the less common characters
        else if (lead == 0xA2)
            weight = Letter; // numbers in circles and brackets
        else if (lead >= 0xA4 && lead <= 0xA9)
            weight = Rare; // kana, Greek, Cyrillic, pinyin, box drawing
    }
    m_cp936Weight += weight;
}

void FileEncodingDetector::weigh(const unsigned char *p, const unsigned char *end)
{
    for (; p < end; ++p) {
        const unsigned b = *p;
        // The UTF-8 reading: the bytes are valid UTF-8 so far, so each sequence is whole.
        if (b >= 0xC0) {
            m_utf8Left = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
            m_codePoint = b & (0x3F >> m_utf8Left);
        } else if (b >= 0x80) {
            m_codePoint = (m_codePoint << 6) | (b & 0x3F);
            if (--m_utf8Left == 0)
                weighUtf8(m_codePoint);
        }
        // The code page 936 reading: a lead byte and its trail, or a byte that does not decode.
        if (m_cp936Lead >= 0) {
            const unsigned lead = unsigned(m_cp936Lead);
            m_cp936Lead = -1;
            if (b >= 0x40 && b != 0x7F && b != 0xFF) {
                weighCp936(lead, b);
                continue;
            }
            m_cp936Weight += Broken;
        }
        if (b >= 0x81 && b <= 0xFE)
            m_cp936Lead = int(b);
        else if (b >= 0x80)
            m_cp936Weight += b == 0x80 ? Unlikely : Broken; // 0x80 alone is the euro sign
    }
}

bool FileEncodingDetector::weighed() const
{
    return m_mark == Mark::None && !m_invalid && m_utf8State == Done && m_multiByte;
}

int FileEncodingDetector::utf8Margin() const
{
    const int scripts = int(qPopulationCount(m_scripts));
    const int utf8 = m_utf8Weight + (scripts > 1 ? (scripts - 1) * ScriptMixed : 0);
    // A lead byte at the very end is a character cut off in the code page 936 reading.
    const int cp936 = m_cp936Weight + (m_cp936Lead >= 0 ? Broken : 0);
    return utf8 - cp936;
}

void FileEncodingDetector::feedUtf8(const unsigned char *p, const unsigned char *end)
{
    constexpr quint64 HighBits = 0x8080808080808080ull;
    constexpr qsizetype Block = 64;
    quint64 state = m_utf8State;
    while (p < end) {
        const bool weighing = m_mark == Mark::None && m_weighedCharacters < WeighLimit;
        // Between characters, eight ASCII bytes at a time (the code page 936 reading may still
        // wait for a trail byte, which can be ASCII).
        if ((state & 63) == Done && !(weighing && m_cp936Lead >= 0)) {
            while (end - p >= 8) {
                quint64 word;
                std::memcpy(&word, p, 8);
                if (word & HighBits)
                    break;
                p += 8;
            }
        }
        const unsigned char *blockEnd = end - p > Block ? p + Block : end;
        const unsigned char *blockStart = p;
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
        if (weighing && ((seen & 0x80) || m_cp936Lead >= 0))
            weigh(blockStart, blockEnd);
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

FileEncoding FileEncodingDetector::result(FolderLeaning leaning) const
{
    if (m_invalid)
        return FileEncoding::Cp936;
    switch (m_mark) {
    case Mark::Unknown: {
        // A file of fewer than three bytes, weighed as it is.
        FileEncodingDetector whole;
        whole.m_mark = Mark::None;
        whole.feedUtf8(m_head, m_head + m_headLength);
        return whole.result(leaning);
    }
    case Mark::None: {
        if (!weighed())
            return FileEncoding::Cp936;
        const int margin = utf8Margin();
        return margin >= requiredMargin(leaning) ? FileEncoding::Utf8 : FileEncoding::Cp936;
    }
    case Mark::Utf8: return m_utf8State == Done ? FileEncoding::Utf8Bom : FileEncoding::Cp936;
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
    case FileEncoding::Utf8Bom: return 3;
    case FileEncoding::Utf16LE:
    case FileEncoding::Utf16BE: return 2;
    default: return 0;
    }
}

QString decodeFileText(QByteArrayView bytes, FileEncoding encoding)
{
    const QByteArrayView body = bytes.sliced(qMin<qsizetype>(byteOrderMarkLength(encoding), bytes.size()));
    switch (encoding) {
    case FileEncoding::Utf8:
    case FileEncoding::Utf8Bom: return QString::fromUtf8(body);
    case FileEncoding::Utf16LE:
        return QStringDecoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless).decode(body);
    case FileEncoding::Utf16BE:
        return QStringDecoder(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless).decode(body);
    case FileEncoding::Cp936: break;
    }
    return QString();
}

QString fileEncodingName(FileEncoding encoding)
{
    switch (encoding) {
    case FileEncoding::Cp936: return QStringLiteral("GBK");
    case FileEncoding::Utf8: return QStringLiteral("UTF-8");
    case FileEncoding::Utf8Bom: return QStringLiteral("UTF-8 BOM");
    case FileEncoding::Utf16LE: return QStringLiteral("UTF-16 LE");
    case FileEncoding::Utf16BE: return QStringLiteral("UTF-16 BE");
    }
    return QString();
}

namespace {

/// A reading as a person can read it on one line: control codes (the zero bytes of UTF-16 read
/// as code page 936) shown as dots, and cut to a screen line.
QString shownLine(QString line)
{
    while (line.endsWith(QLatin1Char('\r')) || line.endsWith(QChar(0)))
        line.chop(1);
    for (QChar &c : line)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QChar(0xB7);
    constexpr int Shown = 60;
    return line.size() > Shown ? line.left(Shown) + QChar(0x2026) : line;
}

QByteArray encodedLine(const QString &line, FileEncoding encoding)
{
    switch (encoding) {
    case FileEncoding::Utf16LE:
        return QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless).encode(line);
    case FileEncoding::Utf16BE:
        return QStringEncoder(QStringConverter::Utf16BE, QStringConverter::Flag::Stateless).encode(line);
    default: return line.toUtf8();
    }
}

} // namespace

TwoReadings twoReadingsOfALine(QByteArrayView bytes, FileEncoding encoding)
{
    if (encoding == FileEncoding::Cp936)
        return {};
    const QString text = decodeFileText(bytes, encoding);
    const QStringList lines = text.split(QLatin1Char('\n'));
    // A line with other than ASCII shows the difference best; UTF-16 differs on any line.
    for (const QString &line : lines)
        if (std::any_of(line.cbegin(), line.cend(), [](QChar c) { return c.unicode() >= 0x80; }))
            return {shownLine(Cp936::decode(encodedLine(line, encoding))), shownLine(line)};
    for (const QString &line : lines)
        if (!line.trimmed().isEmpty())
            return {shownLine(Cp936::decode(encodedLine(line, encoding))), shownLine(line)};
    return {};
}
