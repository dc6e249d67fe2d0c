/** @file TextSearch.cpp
 *  A plain search text runs as a byte search over the file (its code page 936 bytes, hits kept
 *  only on character boundaries); a regular expression, or a case-insensitive text with letters
 *  outside ASCII, runs over the decoded lines. Both give the same hits as the editor's own find. */
#include "TextSearch.h"

#include "platform/Cp936Codec.h"

#include <cstring>

namespace {

/// The first stretch of text looked at for the next hit; it doubles up to LastWindow while nothing
/// is found. A checker of memory that looks at the whole range given to memmem (as the address
/// sanitizer does) then looks at about the text between two hits, not all the rest of the text
/// once for every hit; memmem itself is as fast over a window as over the rest.
constexpr qsizetype FirstWindow = 4096;
constexpr qsizetype LastWindow = 1 << 20;

const char *nextOccurrence(const char *haystack, qsizetype from, qsizetype size, const QByteArray &needle,
                           qsizetype &window)
{
    while (from + needle.size() <= size) {
        const qsizetype end = qMin(size, from + window + needle.size() - 1);
        if (const void *found = memmem(haystack + from, size_t(end - from), needle.constData(), size_t(needle.size()))) {
            window = FirstWindow;
            return static_cast<const char *>(found);
        }
        from = end - needle.size() + 1;
        window = qMin(window * 2, LastWindow);
    }
    return nullptr;
}

/// Longest piece of a line shown for a hit; longer lines are cut around the hit.
constexpr int ShownLimit = 400;

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

inline bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

/// Line ends in text[from, to): LF, CR LF and a lone CR count one each; the LF of a CR LF is
/// never counted, so a CR LF split between two ranges still counts once.
qsizetype countLineEnds(const char *text, qsizetype from, qsizetype to)
{
    // Branch-free so that the compiler can vectorise it: this runs over most of a file's bytes.
    qsizetype n = 0;
    const auto *t = reinterpret_cast<const unsigned char *>(text);
    qsizetype i = from;
    if (i < to && i == 0) {
        n += t[0] == '\r' || t[0] == '\n';
        ++i;
    }
    for (; i < to; ++i)
        n += (t[i] == '\r') | ((t[i] == '\n') & (t[i - 1] != '\r'));
    return n;
}

/// UTF-16 length of a UTF-8 text: one unit a character, two for those beyond the BMP.
qsizetype utf16Length(const char *utf8, qsizetype length)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        n += ((b & 0xC0) != 0x80) + (b >= 0xF0);
    }
    return n;
}

QByteArray asciiLower(const QByteArray &bytes)
{
    QByteArray out(bytes.size(), Qt::Uninitialized);
    const char *s = bytes.constData();
    char *o = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = s[i];
        o[i] = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    }
    return out;
}

/// Fills the shown part of a decoded line around a hit given in characters.
void showHit(TextHit &hit, const QString &line, qsizetype start, qsizetype length)
{
    if (line.size() <= ShownLimit) {
        hit.shown = line;
        hit.shownStart = int(start);
    } else {
        const qsizetype from = qMax<qsizetype>(0, start - ShownLimit / 4);
        hit.shown = line.mid(from, qMax<qsizetype>(ShownLimit, length + ShownLimit / 4));
        hit.shownStart = int(start - from);
    }
    hit.shownLength = int(qMin<qsizetype>(length, hit.shown.size() - hit.shownStart));
}

} // namespace

TextSearch::TextSearch(const QString &text, const TextSearchOptions &options) : m_options(options)
{
    if (text.isEmpty()) {
        m_error = QStringLiteral("查找内容为空");
        return;
    }
    bool nonAsciiCase = false;
    for (const QChar c : text)
        if (c.unicode() >= 0x80 && c.toLower() != c.toUpper())
            nonAsciiCase = true;
    m_byteWise = !options.regularExpression && (options.matchCase || !nonAsciiCase);
    if (m_byteWise) {
        bool encodable = false;
        m_needle = Cp936::encode(text, &encodable);
        if (!options.matchCase)
            m_needle = asciiLower(m_needle);
        // A character the code page cannot hold never occurs in a file read through it.
        if (!encodable)
            m_needle.clear();
        m_needleUtf8Length = int(text.toUtf8().size());
        m_needleUtf16Length = int(text.size());
        m_valid = true;
        return;
    }
    QRegularExpression::PatternOptions flags = QRegularExpression::UseUnicodePropertiesOption;
    if (!options.matchCase)
        flags |= QRegularExpression::CaseInsensitiveOption;
    QString pattern = options.regularExpression ? text : QRegularExpression::escape(text);
    if (options.wholeWord)
        pattern = QStringLiteral("(?<![\\w])(?:%1)(?![\\w])").arg(pattern);
    m_expression.setPattern(pattern);
    m_expression.setPatternOptions(flags);
    m_valid = m_expression.isValid();
    if (!m_valid)
        m_error = m_expression.errorString();
}

QVector<TextHit> TextSearch::find(const QByteArray &cp936, int limit, qsizetype *count, const std::atomic<bool> *stop) const
{
    *count = 0;
    if (!m_valid)
        return {};
    return m_byteWise ? findBytes(cp936, limit, count, stop) : findDecoded(cp936, limit, count, stop);
}

QVector<TextHit> TextSearch::findBytes(const QByteArray &cp936, int limit, qsizetype *count,
                                       const std::atomic<bool> *stop) const
{
    QVector<TextHit> hits;
    if (m_needle.isEmpty() || m_needle.size() > cp936.size())
        return hits;
    const QByteArray lowered = m_options.matchCase ? QByteArray() : asciiLower(cp936);
    const char *const text = cp936.constData();
    const char *const haystack = m_options.matchCase ? text : lowered.constData();
    const auto *const uText = reinterpret_cast<const unsigned char *>(text);
    const qsizetype size = cp936.size();
    const auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };

    qsizetype countedTo = 0; // line ends are counted up to here
    int line = 0;
    qsizetype lineStart = 0; // start of the line holding countedTo
    qsizetype walked = 0;    // a character boundary in the current line, walked up to
    qsizetype previousChar = -1;
    // The starts of the last characters walked in the line, so that a kept hit finds where its
    // shown text begins without walking the line again.
    constexpr qsizetype Before = ShownLimit / 4;
    constexpr qsizetype Remembered = 128;
    static_assert(Remembered > Before, "the shown text's start must still be remembered");
    qsizetype starts[Remembered];
    qsizetype charsInLine = 0; // characters walked in the line
    // The hit's column in UTF-8 bytes, counted on from the previous kept hit in the same line.
    qsizetype columnFrom = 0, column = 0;
    QByteArray scratch;
    qsizetype from = 0;
    qsizetype rounds = 0;
    qsizetype window = FirstWindow;
    while (from + m_needle.size() <= size) {
        if ((++rounds & 1023) == 0 && stopped())
            break;
        const char *const found = nextOccurrence(haystack, from, size, m_needle, window);
        if (!found)
            break;
        const qsizetype at = found - haystack;
        // The line of the hit: count the line ends passed since the last hit.
        if (at > countedTo) {
            const qsizetype ends = countLineEnds(text, countedTo, at);
            if (ends > 0) {
                line += int(ends);
                qsizetype back = at;
                while (back > countedTo && !isLineEnd(text[back - 1]))
                    --back;
                lineStart = back;
                walked = lineStart;
                previousChar = -1;
                charsInLine = 0;
                columnFrom = lineStart;
                column = 0;
            }
            countedTo = at;
        }
        // Keep to character boundaries: walk from the last boundary known in this line.
        while (walked < at) {
            if ((charsInLine & 0xFFFFF) == 0xFFFFF && stopped())
                return hits;
            previousChar = walked;
            starts[charsInLine % Remembered] = walked;
            ++charsInLine;
            walked += Cp936::characterLength(uText + walked, uText + size);
        }
        const qsizetype end = at + m_needle.size();
        bool take = walked == at;
        if (take && m_options.wholeWord) {
            const auto charAt = [&](qsizetype pos) {
                const int n = Cp936::characterLength(uText + pos, uText + size);
                const QString c = Cp936::decode(QByteArray(text + pos, n));
                return c.isEmpty() ? QChar() : c.at(0);
            };
            if (previousChar >= 0 && isWordChar(charAt(previousChar)))
                take = false;
            if (take && end < size && !isLineEnd(text[end]) && isWordChar(charAt(end)))
                take = false;
        }
        if (!take) {
            from = at + 1;
            continue;
        }
        ++*count;
        if (hits.size() < limit) {
            // The column: the UTF-8 size of the line up to the hit, decoded once in all.
            const auto decodeInto = [&](qsizetype a, qsizetype b) {
                Cp936::Decoder decoder;
                decoder.decode(text + a, b - a, scratch);
                decoder.finish(scratch);
            };
            scratch.clear();
            decodeInto(columnFrom, at);
            column += scratch.size();
            columnFrom = at;
            TextHit hit;
            hit.line = line;
            hit.utf8Column = int(column);
            hit.utf8Length = m_needleUtf8Length;
            // The shown text: a short line whole (at most ShownLimit characters: each takes one or
            // two bytes), else the characters around the hit, as showHit cuts a long line.
            const qsizetype shortLine = 2 * ShownLimit;
            const char *lineEnd = text + end;
            const char *const lookLimit = text + qMin(size, qMax(end, lineStart + shortLine + 1));
            while (lineEnd < lookLimit && !isLineEnd(*lineEnd))
                ++lineEnd;
            const bool lineEnds = lineEnd < text + size && lineEnd < lookLimit;
            if (lineEnds || lineEnd == text + size) {
                if (lineEnd - (text + lineStart) <= shortLine) {
                    scratch.clear();
                    decodeInto(lineStart, lineEnd - text);
                    const QString shown = QString::fromUtf8(scratch);
                    scratch.clear();
                    decodeInto(lineStart, at);
                    showHit(hit, shown, utf16Length(scratch.constData(), scratch.size()), m_needleUtf16Length);
                    hits.append(hit);
                    from = end;
                    continue;
                }
            }
            // A long line: Before characters ahead of the hit (fewer at the line's start), then
            // as many after it as showHit keeps, stopping at the line's end.
            const qsizetype before = qMin(Before, charsInLine);
            const qsizetype shownFrom = before == 0 ? at : starts[(charsInLine - before) % Remembered];
            const qsizetype after = qMax<qsizetype>(ShownLimit, m_needleUtf16Length + Before) - before;
            qsizetype shownTo = at;
            for (qsizetype n = 0; n < after && shownTo < size && !isLineEnd(text[shownTo]); ++n)
                shownTo += Cp936::characterLength(uText + shownTo, uText + size);
            scratch.clear();
            decodeInto(shownFrom, shownTo);
            hit.shown = QString::fromUtf8(scratch);
            hit.shownStart = int(before);
            hit.shownLength = int(qMin<qsizetype>(m_needleUtf16Length, hit.shown.size() - hit.shownStart));
            hits.append(hit);
        }
        from = end; // hits do not overlap, as in the editor's find-next
    }
    return hits;
}

QVector<TextHit> TextSearch::findDecoded(const QByteArray &cp936, int limit, qsizetype *count,
                                         const std::atomic<bool> *stop) const
{
    QVector<TextHit> hits;
    const auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
    const QString text = Cp936::decode(cp936);
    qsizetype lineStart = 0;
    int line = 0;
    while (lineStart <= text.size()) {
        qsizetype lineEnd = lineStart;
        while (lineEnd < text.size() && text[lineEnd] != u'\n' && text[lineEnd] != u'\r')
            ++lineEnd;
        if (stopped())
            break;
        const QString lineText = text.mid(lineStart, lineEnd - lineStart);
        auto it = m_expression.globalMatch(lineText);
        // The column in UTF-8 bytes, counted on from the previous kept hit of the line.
        qsizetype columnFrom = 0, column = 0;
        qsizetype rounds = 0;
        while (it.hasNext()) {
            if ((++rounds & 1023) == 0 && stopped())
                return hits;
            const QRegularExpressionMatch match = it.next();
            if (match.capturedLength() == 0)
                continue; // an empty match finds nothing to show or select
            ++*count;
            if (hits.size() < limit) {
                TextHit hit;
                hit.line = line;
                column += QStringView(lineText).mid(columnFrom, match.capturedStart() - columnFrom).toUtf8().size();
                columnFrom = match.capturedStart();
                hit.utf8Column = int(column);
                hit.utf8Length = int(match.capturedView().toUtf8().size());
                showHit(hit, lineText, match.capturedStart(), match.capturedLength());
                hits.append(hit);
            }
        }
        if (lineEnd >= text.size())
            break;
        lineStart =
            lineEnd + ((text[lineEnd] == u'\r' && lineEnd + 1 < text.size() && text[lineEnd + 1] == u'\n') ? 2 : 1);
        ++line;
    }
    return hits;
}
