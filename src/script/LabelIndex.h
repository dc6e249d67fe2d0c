/** @file LabelIndex.h
 *  Label names as the server compares them, and which label a reference names. The server
 *  compares names without regard to the letter case of ASCII letters; a reference names the
 *  longest label that the text after its "@" begins with, where that text then ends, goes on with
 *  a blank, or with arguments ("(" or "&"): "@钢盔甲(男)>" names "[@钢盔甲(男)]" where it exists
 *  and "[@钢盔甲]" otherwise, "@存仓(基本剑术,0)" names "[@存仓]", "@viewPrize&2" names
 *  "[@viewPrize]", and "@进入 地藏王殿" names "[@进入 地藏王殿]". */
#pragma once

#include "ScriptReading.h"

#include <QHash>
#include <QStringView>

class LabelIndex
{
public:
    struct Match {
        int id = -1;     ///< what add() was given for the label
        int length = 0;  ///< characters of the reference's tail that the name takes
        bool isValid() const { return id >= 0; }
    };

    /// Adds a label by its name after the "@" ("main", "@input"); the first label of a name stays.
    void add(const QString &label, int id);
    /// Adds a label, taking the name from any label it was given to before.
    void replace(const QString &label, int id);
    void clear() { m_ids.clear(); }
    /// Room for this many labels, so that growing never moves every label at once.
    void reserve(qsizetype labels) { m_ids.reserve(labels); }
    bool isEmpty() const { return m_ids.isEmpty(); }
    /// The label of exactly this name (letter case aside), or -1.
    int find(QStringView label) const;

    /// The label a reference's tail names. An input reference ("@@name") names "[@@name]", or
    /// "[@name]" where only that exists.
    Match resolve(QStringView tail, bool input) const;
    Match resolve(const ScriptReference &reference) const { return resolve(reference.tail, reference.input); }

    /// The form names are compared in: ASCII letters in lower case, everything else as it is.
    static QString fold(QStringView name);
    /// Whether the character may follow a label name in a reference.
    static bool endsName(QChar c);

private:
    Match longest(const QString &folded, const QString &prefix) const;

    QHash<QString, int> m_ids;
};
