/** @file Cp936ScriptReading.cpp
 *  Which lines need decoding, by their bytes. A double-byte character's second byte may be "@",
 *  "[", "]", "\", "{" or "}" (0x40 to 0x7E), but never a byte below 0x40 such as ";", "#", "<",
 *  ">", a blank or a line end; and the first non-blank byte of a line always starts a character. */
#include "Cp936ScriptReading.h"

#include "platform/Cp936Codec.h"
#include "ScriptReader.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

/// Where a line ends (LF or CR, or the text's end), and whether an "@" byte stands before that.
struct LineScan {
    const char *end;
    bool at;
};

/// One pass over the line's bytes for both, sixteen at a time where the processor can.
LineScan scanLine(const char *p, const char *end)
{
    bool at = false;
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), sign = _mm_set1_epi8('@');
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const unsigned ends =
            unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr))));
        const unsigned signs = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, sign)));
        if (ends) {
            const int first = __builtin_ctz(ends);
            return {p + first, at || (signs & ((1u << first) - 1)) != 0};
        }
        at = at || signs;
    }
#endif
    for (; p < end; ++p) {
        if (*p == '\n' || *p == '\r')
            return {p, at};
        at = at || *p == '@';
    }
    return {end, at};
}

enum class LineNeed { Nothing, Comment, Reading };

LineNeed needOf(const char *p, qsizetype length, bool hasAt, const ScriptReading::ReadState &state)
{
    qsizetype at = 0;
    while (at < length && (p[at] == ' ' || p[at] == '\t'))
        ++at;
    if (at >= length)
        return LineNeed::Nothing;
    switch (p[at]) {
    case ';': return LineNeed::Comment;
    case '[':
    case '#':
    case '{':
    case '}': return LineNeed::Reading;
    default: break;
    }
    // An "@" that is a character's second byte only costs this line's decoding; the first line of
    // a label's dialogue opens its block.
    if (hasAt || state.afterLabel)
        return LineNeed::Reading;
    if (state.sayOpen) {
        if (state.markupOpen)
            return std::memchr(p + at, '<', size_t(length - at)) || std::memchr(p + at, '>', size_t(length - at))
                ? LineNeed::Reading
                : LineNeed::Nothing;
        const auto *open = static_cast<const char *>(memrchr(p + at, '<', size_t(length - at)));
        if (open && !std::memchr(open + 1, '>', size_t(p + length - open - 1)))
            return LineNeed::Reading;
    }
    return LineNeed::Nothing;
}

} // namespace

ScriptReading readCp936Script(QByteArrayView bytes)
{
    ScriptReading reading;
    QByteArray utf8; // one line's text, its room kept from line to line
    ScriptReading::CommandBlock block = ScriptReading::CommandBlock::None;
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    while (true) {
        const LineScan scan = scanLine(p, end);
        const char *e = scan.end;
        const qsizetype length = e - p;
        const int line = reading.lineCount++;
        // The first line may start with what decodes to a byte-order mark; a line that may come
        // out longer than the reader looks at is cut as its text would be.
        const LineNeed need = line == 0 || length * 3 > ScriptReader::LineLimit
            ? LineNeed::Reading
            : needOf(p, length, scan.at, reading.state);
        if (need == LineNeed::Comment) {
            reading.commentLines.append(line);
        } else if (need == LineNeed::Nothing) {
            // A command line is read from its bytes: its word is ASCII.
            if (block != ScriptReading::CommandBlock::None)
                reading.commands.readLine(p, length, line, block == ScriptReading::CommandBlock::Action);
        } else if (need == LineNeed::Reading) {
            utf8.resize(0);
            Cp936::Decoder decoder;
            decoder.decode(p, length, utf8);
            decoder.finish(utf8);
            const qsizetype blocks = reading.blocks.size(), sections = reading.sections.size();
            ScriptReader::readLine(utf8.constData(), qMin(utf8.size(), ScriptReader::LineLimit), line, reading);
            if (reading.blocks.size() != blocks || reading.sections.size() != sections)
                block = reading.commandBlockOpen(); // only a section or a directive opens or ends a block
        }
        if (e == end)
            break;
        p = e + 1;
        if (*e == '\r' && p < end && *p == '\n')
            ++p;
    }
    ScriptReader::finishReading(reading);
    return reading;
}
