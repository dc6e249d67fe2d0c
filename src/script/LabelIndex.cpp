/** @file LabelIndex.cpp
 *  Folding names and the longest-match look-up. */
#include "LabelIndex.h"

QString LabelIndex::fold(QStringView name)
{
    QString folded = name.toString();
    for (QChar &c : folded)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    return folded;
}

bool LabelIndex::endsName(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'(' || c == u'&' || c == u'>';
}

void LabelIndex::add(const QString &label, int id)
{
    if (label.isEmpty())
        return;
    const QString key = fold(label);
    if (!m_ids.contains(key))
        m_ids.insert(key, id);
}

void LabelIndex::replace(const QString &label, int id)
{
    if (!label.isEmpty())
        m_ids.insert(fold(label), id);
}

int LabelIndex::find(QStringView label) const { return m_ids.value(fold(label), -1); }

LabelIndex::Match LabelIndex::longest(const QString &folded, const QString &prefix) const
{
    for (qsizetype k = folded.size(); k > 0; --k) {
        if (k < folded.size() && !endsName(folded.at(k)))
            continue;
        const QChar last = folded.at(k - 1);
        if (last == u' ' || last == u'\t')
            continue;
        const auto it = m_ids.constFind(prefix + folded.left(k));
        if (it != m_ids.cend())
            return {it.value(), int(k)};
    }
    return {};
}

LabelIndex::Match LabelIndex::resolve(QStringView tail, bool input) const
{
    if (tail.isEmpty() || m_ids.isEmpty())
        return {};
    const QString folded = fold(tail);
    if (input) {
        const Match match = longest(folded, QStringLiteral("@"));
        if (match.isValid())
            return match;
    }
    return longest(folded, QString());
}
