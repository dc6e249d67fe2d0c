/** @file Cp936ScriptReading.cpp
 *  Which lines need decoding, by their bytes. A double-byte character's second byte may be "@",
 *  "[", "]", "\", "{" or "}" (0x40 to 0x7E), but never a byte below 0x40 such as ";", "#", "<",
 *  ">", a blank or a line end; and the first non-blank byte of a line always starts a character. */
#include "Cp936ScriptReading.h"

#include "Cp936Codec.h"
#include "LineEnds.h"
#include "ScriptReader.h"

#include <cstring>

namespace {

enum class LineNeed { Nothing, Comment, Reading };

LineNeed needOf(const char *p, qsizetype length, bool say)
{
    qsizetype at = 0;
    while (at < length && (p[at] == ' ' || p[at] == '\t'))
        ++at;
    if (at >= length)
        return LineNeed::Nothing;
    switch (p[at]) {
    case ';':
        return LineNeed::Comment;
    case '[': case '#': case '{': case '}':
        return LineNeed::Reading;
    default:
        break;
    }
    // An "@" that is a character's second byte only costs this line's decoding.
    if (std::memchr(p + at, '@', size_t(length - at)))
        return LineNeed::Reading;
    if (say) {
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
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    LineEnds lineEnds(end);
    while (true) {
        const char *e = p < end ? lineEnds.after(p) : end;
        const qsizetype length = e - p;
        const int line = reading.lineCount++;
        // The first line may start with what decodes to a byte-order mark; a line that may come
        // out longer than the reader looks at is cut as its text would be.
        const LineNeed need = line == 0 || length * 3 > ScriptReader::LineLimit
                                  ? LineNeed::Reading
                                  : needOf(p, length, reading.sayBlockOpen());
        if (need == LineNeed::Comment) {
            reading.commentLines.append(line);
        } else if (need == LineNeed::Reading) {
            utf8.resize(0);
            Cp936::Decoder decoder;
            decoder.decode(p, length, utf8);
            decoder.finish(utf8);
            ScriptReader::readLine(utf8.constData(), qMin(utf8.size(), ScriptReader::LineLimit), line, reading);
        }
        if (e == end)
            break;
        p = e + 1;
        if (*e == '\r' && p < end && *p == '\n')
            ++p;
    }
    return reading;
}
