/** @file Cp936Codec.cpp
 *  Table-driven code page 936 codec. The tables are built once from the system's GBK converter;
 *  the conversion loops are our own so that they can run piece by piece without losing a byte. */
#include "Cp936Codec.h"

#include <QStringDecoder>
#include <QtEndian>

#include <array>
#include <cstring>
#include <vector>

namespace Cp936 {
namespace {

constexpr int LeadFirst = 0x81, LeadLast = 0xFE;
constexpr int TrailFirst = 0x40, TrailLast = 0xFE;

/// A character's UTF-8 form packed as up to three bytes and a length (bits 24-25); 0 means "does
/// not decode".
using PackedUtf8 = quint32;

inline int packedLength(quint32 p) { return int((p >> 24) & 3); }

PackedUtf8 pack(char32_t c)
{
    if (c < 0x80)
        return (1u << 24) | c;
    if (c < 0x800)
        return (2u << 24) | ((0xC0 | (c >> 6)) << 0) | ((0x80 | (c & 0x3F)) << 8);
    return (3u << 24) | ((0xE0 | (c >> 12)) << 0) | ((0x80 | ((c >> 6) & 0x3F)) << 8) | ((0x80 | (c & 0x3F)) << 16);
}

struct Tables {
    // Bytes that stand alone; a byte that does not decode (a lead byte without its pair included)
    // holds its escape, so the decoder never asks twice.
    std::array<PackedUtf8, 256> single{};
    std::array<bool, 256> escaped{}; ///< whether single holds the byte's escape
    // [lead - LeadFirst][trail] double-byte codes, 256 trails per lead so that no range check is
    // needed; 0 where the pair does not decode.
    std::vector<PackedUtf8> dbcs;
    std::vector<quint16> encode; // BMP code point -> code (0: none); single bytes as 0x00XX

    Tables() : dbcs((LeadLast - LeadFirst + 1) * 256, 0), encode(0x10000, 0)
    {
        QStringDecoder gbk("GBK", QStringDecoder::Flag::Stateless);
        const auto take = [this](const QString &s, quint16 code) -> PackedUtf8 {
            if (s.size() != 1)
                return 0;
            const char16_t c = s.at(0).unicode();
            // Replacement characters, surrogates and our own escapes never count as decoded, and a
            // character that another code already claimed would not come back as these bytes.
            if (c == 0xFFFD || QChar::isSurrogate(c) || (c >= EscapeBase + 0x80 && c <= EscapeBase + 0xFF)
                || encode[c] != 0)
                return 0;
            encode[c] = code;
            return pack(c);
        };
        for (int b = 0; b < 0x80; ++b)
            single[b] = pack(char32_t(b));
        for (int b = 0x80; b <= 0xFF; ++b) {
            PackedUtf8 code = 0;
            if (b < LeadFirst || b > LeadLast) {
                const char byte = char(b);
                code = take(gbk.decode(QByteArrayView(&byte, 1)), quint16(b));
            }
            single[b] = code ? code : pack(EscapeBase + b);
            escaped[b] = !code;
        }
        for (int lead = LeadFirst; lead <= LeadLast; ++lead) {
            for (int trail = TrailFirst; trail <= TrailLast; ++trail) {
                if (trail == 0x7F)
                    continue;
                const char pair[2] = {char(lead), char(trail)};
                dbcs[(lead - LeadFirst) * 256 + trail] =
                    take(gbk.decode(QByteArrayView(pair, 2)), quint16((lead << 8) | trail));
            }
        }
    }
};

const Tables &tables()
{
    static const Tables t;
    return t;
}

/// Writes a packed character as four bytes at once and steps over its own length; the byte after
/// it is scratch that the next character or the final resize takes back.
inline char *put(char *o, quint32 p)
{
    const quint32 bytes = qToLittleEndian(p);
    std::memcpy(o, &bytes, 4);
    return o + packedLength(p);
}

inline PackedUtf8 pairCode(const Tables &t, unsigned char lead, unsigned char trail)
{
    return t.dbcs[(lead - LeadFirst) * 256 + trail];
}

inline bool isLead(unsigned char b) { return b >= LeadFirst && b <= LeadLast; }

/// Converts [p, end) to o, keeping back a lead byte that ends the piece; returns the end of the
/// output. The branches follow the text's own runs, which the processor predicts well.
char *decodeRange(const Tables &t, const unsigned char *p, const unsigned char *end, int &pendingLead, char *o,
                  qint64 &escapesOut)
{
    qint64 escapes = 0; // a local the output's stores cannot alias
    if (pendingLead >= 0 && p < end) {
        const auto lead = static_cast<unsigned char>(pendingLead);
        pendingLead = -1;
        if (const PackedUtf8 code = pairCode(t, lead, *p)) {
            o = put(o, code);
            ++p;
        } else {
            o = put(o, t.single[lead]);
            ++escapes;
        }
    }
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            // A run of ASCII eight bytes at a time; the output always has room for eight more.
            while (end - p >= 8) {
                quint64 word;
                std::memcpy(&word, p, 8);
                if (word & 0x8080808080808080ull)
                    break;
                std::memcpy(o, &word, 8);
                p += 8;
                o += 8;
            }
            while (p < end && *p < 0x80)
                *o++ = char(*p++);
        } else if (!isLead(b)) {
            o = put(o, t.single[b]);
            escapes += t.escaped[b];
            ++p;
        } else if (p + 1 == end) {
            pendingLead = b;
            ++p;
        } else if (PackedUtf8 code = pairCode(t, b, p[1])) {
            // A run of double-byte characters, as Chinese text is, in a loop of its own.
            do {
                o = put(o, code);
                p += 2;
            } while (end - p >= 2 && isLead(*p) && (code = pairCode(t, *p, p[1])));
        } else {
            o = put(o, t.single[b]); // its escape; the next byte starts afresh
            ++escapes;
            ++p;
        }
    }
    escapesOut += escapes;
    return o;
}

} // namespace

void Decoder::decode(const char *data, qsizetype length, QByteArray &utf8Out)
{
    const qsizetype base = utf8Out.size();
    // An escape takes three bytes for one, and the last character written spills one scratch byte.
    utf8Out.resize(base + 3 * (length + 1) + 1);
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    const char *end = decodeRange(tables(), p, p + length, m_pendingLead, utf8Out.data() + base, m_escapes);
    utf8Out.resize(end - utf8Out.constData());
}

qsizetype decodedSizeHint(const char *data, qsizetype length)
{
    // Eight bytes at a time: the high bits moved to the bottom of each byte and summed by one
    // multiplication. Far cheaper than decoding.
    qsizetype high = 0;
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    qsizetype i = 0;
    for (; i + 8 <= length; i += 8) {
        quint64 word;
        std::memcpy(&word, p + i, 8);
        high += qsizetype((((word >> 7) & 0x0101010101010101ull) * 0x0101010101010101ull) >> 56);
    }
    for (; i < length; ++i)
        high += p[i] >> 7;
    return length + high / 2;
}

int characterLength(const unsigned char *p, const unsigned char *end)
{
    if (!isLead(*p) || p + 1 >= end)
        return 1;
    return pairCode(tables(), *p, p[1]) ? 2 : 1;
}

void Decoder::finish(QByteArray &utf8Out)
{
    if (m_pendingLead < 0)
        return;
    char buf[4];
    const char *end = put(buf, tables().single[m_pendingLead]);
    ++m_escapes;
    utf8Out.append(buf, end - buf);
    m_pendingLead = -1;
}

namespace {

/// Length of the UTF-8 sequence a lead byte starts; 0 for a byte that cannot start one.
inline int sequenceLength(unsigned char b)
{
    if (b < 0x80)
        return 1;
    if (b >= 0xC2 && b <= 0xDF)
        return 2;
    if (b >= 0xE0 && b <= 0xEF)
        return 3;
    if (b >= 0xF0 && b <= 0xF4)
        return 4;
    return 0;
}

/// The code point of a complete sequence, or -1 when it is malformed.
inline qint32 codePoint(const unsigned char *s, int n)
{
    for (int i = 1; i < n; ++i)
        if ((s[i] & 0xC0) != 0x80)
            return -1;
    switch (n) {
    case 1: return s[0];
    case 2: return ((s[0] & 0x1F) << 6) | (s[1] & 0x3F);
    case 3: return ((s[0] & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F);
    case 4: return ((s[0] & 0x07) << 18) | ((s[1] & 0x3F) << 12) | ((s[2] & 0x3F) << 6) | (s[3] & 0x3F);
    }
    return -1;
}

/// The code for a code point: 1 or 2 bytes written to out, or 0 when the code page has none.
inline int codeFor(const Tables &t, qint32 cp, unsigned char out[2])
{
    if (cp < 0 || cp > 0xFFFF)
        return 0;
    if (cp >= qint32(EscapeBase + 0x80) && cp <= qint32(EscapeBase + 0xFF)) {
        out[0] = static_cast<unsigned char>(cp - EscapeBase);
        return 1;
    }
    const quint16 code = t.encode[cp];
    if (code == 0)
        return 0;
    if (code < 0x100) {
        out[0] = static_cast<unsigned char>(code);
        return 1;
    }
    out[0] = static_cast<unsigned char>(code >> 8);
    out[1] = static_cast<unsigned char>(code & 0xFF);
    return 2;
}

} // namespace

bool Encoder::escapeAllowed(qint64 offset)
{
    if (!m_restricted)
        return true;
    while (m_allowed != m_allowedEnd && *m_allowed < offset)
        ++m_allowed;
    return m_allowed != m_allowedEnd && *m_allowed == offset;
}

void Encoder::encodeSequence(const unsigned char *seq, int length, qint64 offset, QByteArray &out)
{
    unsigned char code[2];
    const qint32 cp = codePoint(seq, length);
    const int n = cp >= 0 && isEscape(char32_t(cp)) && !escapeAllowed(offset) ? 0 : codeFor(tables(), cp, code);
    if (n == 0) {
        ++m_unencodable;
        out.append('?');
    } else {
        out.append(reinterpret_cast<const char *>(code), n);
    }
}

void Encoder::encode(const char *utf8, qsizetype length, QByteArray &out)
{
    const Tables &t = tables();
    const auto *p = reinterpret_cast<const unsigned char *>(utf8);
    const auto *end = p + length;

    const auto *start = p;
    // Complete a sequence that the previous piece split.
    while (m_pendingLength > 0 && p < end) {
        const int need = sequenceLength(m_pending[0]);
        m_pending[m_pendingLength++] = *p++;
        if (m_pendingLength == need) {
            encodeSequence(m_pending, need, m_pendingOffset, out);
            m_pendingLength = 0;
        }
    }

    const qsizetype base = out.size();
    out.resize(base + length + 1);
    auto *o = reinterpret_cast<unsigned char *>(out.data()) + base;
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            *o++ = b;
            ++p;
            continue;
        }
        const int n = sequenceLength(b);
        if (n == 0) {
            ++m_unencodable;
            *o++ = '?';
            ++p;
            continue;
        }
        if (p + n > end) {
            std::copy(p, end, m_pending);
            m_pendingLength = int(end - p);
            m_pendingOffset = m_consumed + (p - start);
            break;
        }
        unsigned char code[2];
        const qint32 cp = codePoint(p, n);
        const int written =
            m_restricted && n == 3 && cp >= 0 && isEscape(char32_t(cp)) && !escapeAllowed(m_consumed + (p - start))
            ? 0
            : codeFor(t, cp, code);
        if (written == 0) {
            ++m_unencodable;
            *o++ = '?';
        } else {
            *o++ = code[0];
            if (written == 2)
                *o++ = code[1];
        }
        p += n;
    }
    // A character never takes more bytes here than in UTF-8, so the room reserved was enough.
    out.resize(reinterpret_cast<char *>(o) - out.constData());
    m_consumed += length;
}

void Encoder::finish(QByteArray &out)
{
    if (m_pendingLength > 0) {
        ++m_unencodable;
        out.append('?');
        m_pendingLength = 0;
    }
}

qsizetype countUnencodable(const char *utf8, qsizetype length, const QVector<qint64> *allowedEscapes)
{
    // Encoding into a small reused buffer keeps the check cheap in memory for any document size.
    Encoder encoder;
    if (allowedEscapes)
        encoder.allowEscapesAt(allowedEscapes->constData(), allowedEscapes->constData() + allowedEscapes->size());
    QByteArray scratch;
    constexpr qsizetype Piece = 1 << 20;
    for (qsizetype at = 0; at < length; at += Piece) {
        scratch.clear();
        encoder.encode(utf8 + at, qMin(Piece, length - at), scratch);
    }
    scratch.clear();
    encoder.finish(scratch);
    return encoder.unencodableCount();
}

QString decode(const QByteArray &bytes)
{
    Decoder decoder;
    QByteArray utf8;
    decoder.decode(bytes.constData(), bytes.size(), utf8);
    decoder.finish(utf8);
    return QString::fromUtf8(utf8);
}

QByteArray encode(const QString &text, bool *ok)
{
    const QByteArray utf8 = text.toUtf8();
    Encoder encoder;
    QByteArray out;
    encoder.encode(utf8.constData(), utf8.size(), out);
    encoder.finish(out);
    if (ok)
        *ok = encoder.unencodableCount() == 0;
    return out;
}

bool canEncode(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return countUnencodable(utf8.constData(), utf8.size()) == 0;
}

} // namespace Cp936
