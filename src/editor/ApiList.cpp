/** @file ApiList.cpp
 *  The call-tip list and the positions of its tips' parameters. */
#include "ApiList.h"

#include <QRegularExpression>

void ApiList::setText(const QString &text)
{
    // The static expression is built once. "\r\n" is tried first, so a CRLF ends a line once, and
    // SkipEmptyParts drops blank lines.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    m_entries = text.split(lineEnd, Qt::SkipEmptyParts);
}

bool ApiList::isIdentifierChar(QChar c)
{
    const char16_t u = c.unicode();
    // Only ASCII letters and "_". Digits and CJK characters count as boundaries, so "GIVE" matches
    // in "GIVE2(".
    return u == u'_' || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

int ApiList::findEntry(const QString &word) const
{
    if (word.isEmpty())
        return -1;
    int found = -1;
    for (int i = 0; i < m_entries.size(); ++i) {
        const QString &e = m_entries.at(i);
        // Only the first occurrence in each entry is looked at.
        const int at = e.indexOf(word, 0, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        const int after = at + word.size();
        // This stops the whole search, not just this entry. For example, with "GIVEN(a)" before
        // "GIVE(a, b)", the word "give" stops at "GIVEN" and returns -1.
        if ((at > 0 && isIdentifierChar(e.at(at - 1))) || (after < e.size() && isIdentifierChar(e.at(after))))
            break;
        found = i;
        if (e.contains(u','))
            break;
    }
    return found;
}

QPair<int, int> ApiList::parameterSpan(int i, int commas) const
{
    const QString e = entry(i);
    const int open = e.indexOf(u'(');
    const int close = e.lastIndexOf(u')');
    if (open < 0 || close < open)
        return {0, 0};
    const QStringList parameters = e.mid(open + 1, close - open - 1).split(u',');
    // For "GIVE(物品, 数量)" with commas 5, j is clamped to 1. Empty parentheses give one empty
    // parameter.
    const int j = qBound(0, commas, int(parameters.size()) - 1);
    int start = open + 1;
    // The + 1 steps over the comma after each earlier parameter.
    for (int p = 0; p < j; ++p)
        start += parameters.at(p).size() + 1;
    const int end = start + parameters.at(j).size();
    // The component highlights bytes of the tip's UTF-8, not characters.
    return {int(e.left(start).toUtf8().size()), int(e.left(end).toUtf8().size())};
}
