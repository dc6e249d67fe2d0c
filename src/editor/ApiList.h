/** @file ApiList.h
 *  The call-tip list: declarations such as "GIVE(物品, 数量)", one per line, the entry that a
 *  function name typed before "(" opens, and the part of its tip naming the parameter being typed. */
#pragma once

#include <QPair>
#include <QString>
#include <QStringList>

class ApiList
{
public:
    /// One entry per non-empty line of text; line ends are not part of an entry.
    void setText(const QString &text);
    void clear() { m_entries.clear(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    QString entry(int i) const { return m_entries.value(i); }

    /// The entry whose tip a name typed before "(" opens, or -1. Entries are searched in order for
    /// the first occurrence of word, in any case. An occurrence inside a longer identifier ends
    /// the search; an entry with several parameters (a ",") ends it with that entry; otherwise the
    /// last entry that matched wins.
    int findEntry(const QString &word) const;

    /// The tip of entry i: the declaration as written.
    QString tip(int i) const { return entry(i); }

    /// Where the tip of entry i highlights the parameter after `commas` commas (the last one when
    /// there are fewer): start and end as byte offsets into the tip's UTF-8, as the component
    /// counts them. Both 0 for an entry without "(" and ")".
    QPair<int, int> parameterSpan(int i, int commas) const;

    /// Letters a-z, A-Z and "_"; digits and other characters are not.
    static bool isIdentifierChar(QChar c);

private:
    QStringList m_entries;
};
