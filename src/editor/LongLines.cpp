/** @file LongLines.cpp
 *  Finding and splitting lines too long for the editing component. */
#include "LongLines.h"

#include <cstring>

namespace {

/// The first line end (LF or CR) in [p, p + n), or nullptr.
const char *firstLineEnd(const char *p, qint64 n)
{
    const char *lf = static_cast<const char *>(std::memchr(p, '\n', size_t(n)));
    const char *cr = static_cast<const char *>(std::memchr(p, '\r', size_t(lf ? lf - p : n)));
    return cr ? cr : lf;
}

/// The last line end (LF or CR) in [p, end), or nullptr.
const char *lastLineEnd(const char *p, const char *end)
{
    for (const char *q = end; q > p;) {
        --q;
        if (*q == '\n' || *q == '\r')
            return q;
    }
    return nullptr;
}

} // namespace

void LongestLine::add(const char *data, qint64 size)
{
    // A carriage return alone ends a line for the component too.
    const char *const end = data + size;
    for (const char *p = data; p < end;) {
        if (m_exactFrom > 0) {
            // A line end before the current line reaches exactFrom bytes makes every line up to
            // the last such end shorter than that: looked for backwards from that point, it is
            // found after a line's length at most.
            const char *reach = p + qBound(qint64(0), m_exactFrom - m_current, qint64(end - p));
            if (const char *lastEnd = lastLineEnd(p, reach)) {
                m_current = 0;
                p = lastEnd + 1;
                continue;
            }
            if (reach == end) {
                m_current += end - p;
                break;
            }
        }
        const char *lineEnd = firstLineEnd(p, end - p);
        if (!lineEnd) {
            m_current += end - p;
            break;
        }
        m_longest = qMax(m_longest, m_current + (lineEnd - p));
        m_current = 0;
        p = lineEnd + 1;
    }
}

void LineSplitter::split(const QByteArray &utf8, QByteArray &out)
{
    out.reserve(out.size() + utf8.size() + utf8.size() / m_pieceBytes + 1);
    const char *p = utf8.constData();
    const char *const end = p + utf8.size();
    while (p < end) {
        if (m_column >= m_pieceBytes) {
            // The last character of a piece keeps its trailing bytes.
            if ((static_cast<unsigned char>(*p) & 0xC0) == 0x80) {
                out += *p++;
                continue;
            }
            if (*p != '\n' && *p != '\r')
                out += '\n';
            m_column = 0;
        }
        const qint64 room = qMin<qint64>(m_pieceBytes - m_column, end - p);
        if (const char *lineEnd = firstLineEnd(p, room)) {
            out.append(p, lineEnd + 1 - p);
            m_column = 0;
            p = lineEnd + 1;
        } else {
            out.append(p, room);
            m_column += room;
            p += room;
        }
    }
}
