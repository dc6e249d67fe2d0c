/** @file TextSearch.cpp
 *  A plain search text runs as a byte search over the file (its code page 936 bytes, hits kept
 *  only on character boundaries); a regular expression, or a case-insensitive text with letters
 *  outside ASCII, runs over the decoded lines. Both give the same hits as the editor's own find. */
#include "TextSearch.h"

#include "Cp936Codec.h"

#include <cstring>

namespace {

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

QVector<TextHit> TextSearch::find(const QByteArray &cp936, int limit, qsizetype *count) const
{
    *count = 0;
    if (!m_valid)
        return {};
    return m_byteWise ? findBytes(cp936, limit, count) : findDecoded(cp936, limit, count);
}

QVector<TextHit> TextSearch::findBytes(const QByteArray &cp936, int limit, qsizetype *count) const
{
    QVector<TextHit> hits;
    if (m_needle.isEmpty() || m_needle.size() > cp936.size())
        return hits;
    const QByteArray lowered = m_options.matchCase ? QByteArray() : asciiLower(cp936);
    const char *const text = cp936.constData();
    const char *const haystack = m_options.matchCase ? text : lowered.constData();
    const auto *const uText = reinterpret_cast<const unsigned char *>(text);
    const qsizetype size = cp936.size();

    qsizetype countedTo = 0;   // line ends are counted up to here
    int line = 0;
    qsizetype lineStart = 0;   // start of the line holding countedTo
    qsizetype walked = 0;      // a character boundary in the current line, walked up to
    qsizetype previousChar = -1;
    qsizetype from = 0;
    while (from + m_needle.size() <= size) {
        const void *found = memmem(haystack + from, size_t(size - from), m_needle.constData(), size_t(m_needle.size()));
        if (!found)
            break;
        const qsizetype at = static_cast<const char *>(found) - haystack;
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
            }
            countedTo = at;
        }
        // Keep to character boundaries: walk from the last boundary known in this line.
        while (walked < at) {
            previousChar = walked;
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
            const char *lineEnd = text + end;
            while (lineEnd < text + size && !isLineEnd(*lineEnd))
                ++lineEnd;
            // One decode of the line in two pieces: the hit starts on a boundary, so they decode alone.
            QByteArray utf8;
            Cp936::Decoder prefix, rest;
            prefix.decode(text + lineStart, at - lineStart, utf8);
            prefix.finish(utf8);
            const qsizetype column = utf8.size();
            rest.decode(text + at, lineEnd - (text + at), utf8);
            rest.finish(utf8);
            TextHit hit;
            hit.line = line;
            hit.utf8Column = int(column);
            hit.utf8Length = m_needleUtf8Length;
            showHit(hit, QString::fromUtf8(utf8), utf16Length(utf8.constData(), column), m_needleUtf16Length);
            hits.append(hit);
        }
        from = end; // hits do not overlap, as in the editor's find-next
    }
    return hits;
}

QVector<TextHit> TextSearch::findDecoded(const QByteArray &cp936, int limit, qsizetype *count) const
{
    QVector<TextHit> hits;
    const QString text = Cp936::decode(cp936);
    qsizetype lineStart = 0;
    int line = 0;
    while (lineStart <= text.size()) {
        qsizetype lineEnd = lineStart;
        while (lineEnd < text.size() && text[lineEnd] != u'\n' && text[lineEnd] != u'\r')
            ++lineEnd;
        const QString lineText = text.mid(lineStart, lineEnd - lineStart);
        auto it = m_expression.globalMatch(lineText);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            if (match.capturedLength() == 0)
                continue; // an empty match finds nothing to show or select
            ++*count;
            if (hits.size() < limit) {
                TextHit hit;
                hit.line = line;
                hit.utf8Column = int(QStringView(lineText).left(match.capturedStart()).toUtf8().size());
                hit.utf8Length = int(match.capturedView().toUtf8().size());
                showHit(hit, lineText, match.capturedStart(), match.capturedLength());
                hits.append(hit);
            }
        }
        if (lineEnd >= text.size())
            break;
        lineStart = lineEnd + ((text[lineEnd] == u'\r' && lineEnd + 1 < text.size() && text[lineEnd + 1] == u'\n') ? 2 : 1);
        ++line;
    }
    return hits;
}
