/** @file LabelIndex.h
 *  Label names as the server compares them, and which label a reference names. The server
 *  compares names without regard to the letter case of ASCII letters; a reference names the
 *  longest label that the text after its "@" begins with, where that text then ends, goes on with
 *  a blank, or with arguments ("(" or "&"): "@钢盔甲(男)>" names "[@钢盔甲(男)]" where it exists
 *  and "[@钢盔甲]" otherwise, "@存仓(基本剑术,0)" names "[@存仓]", "@viewPrize&2" names
 *  "[@viewPrize]", and "@进入 地藏王殿" names "[@进入 地藏王殿]". */
#pragma once

#include "ScriptReading.h"

#include <QStringView>
#include <QVector>

class LabelIndex
{
public:
    struct Match {
        int id = -1;    ///< what add() was given for the label
        int length = 0; ///< characters of the reference's tail that the name takes
        bool isValid() const { return id >= 0; }
    };

    /// Adds a label by its name after the "@" ("main", "@input"); the first label of a name stays.
    void add(QStringView label, int id);
    /// Adds a label, taking the name from any label it was given to before.
    void replace(QStringView label, int id);
    /// The id of a (non-empty) label, added with id where the name is new: for a caller that
    /// decides by the id there whether to take the name over.
    int &idOf(QStringView label, int id);
    void clear();
    /// Room for this many labels, so that growing never moves every label at once.
    void reserve(qsizetype labels);
    bool isEmpty() const { return m_count == 0; }
    /// The label of exactly this name (letter case aside), or -1.
    int find(QStringView label) const;

    /// The label a reference's tail names. An input reference ("@@name") names "[@@name]", or
    /// "[@name]" where only that exists.
    Match resolve(QStringView tail, bool input) const;
    Match resolve(const ScriptReference &reference) const { return resolve(reference.tail, reference.input); }

    /// A name is told apart by its first NameLimit characters: a reference keeps no more of the
    /// text after its "@", so a longer label is found by those.
    static constexpr int NameLimit = ScriptReference::TailLimit;

    /// The form names are compared in: ASCII letters in lower case, everything else as it is.
    static QString fold(QStringView name);
    /// The folded form a label is known by: fold of its first NameLimit characters.
    static QString key(QStringView name) { return fold(name.left(NameLimit)); }
    /// Whether the character may follow a label name in a reference.
    static bool endsName(QChar c);

private:
    Match longest(const char16_t *key, qsizetype prefix, qsizetype length) const;
    int lookUp(const char16_t *folded, qsizetype length) const;
    static quint64 lengthBit(qsizetype length) { return quint64(1) << qMin<qsizetype>(length, 63); }

    // An open-addressing table of folded names with a cheap hash of their own: a folder's check
    // looks up millions of short names, and the general string hash was the largest part of it.
    struct Slot {
        QString name; ///< folded; empty: a free slot
        quint32 hash = 0;
        int id = -1;
    };
    static quint32 hashOf(const char16_t *key, qsizetype length);
    /// The slot holding the name, or the free slot where it would go.
    qsizetype slotOf(const char16_t *key, qsizetype length, quint32 hash) const;
    void rehash(qsizetype size);

    QVector<Slot> m_slots; ///< a power of two of them, at most half in use
    qsizetype m_count = 0;
    /// Bit n: a name of n characters is held (bit 63: of 63 or more). Most names a reference
    /// tries have a length no label has, and are passed over without hashing.
    quint64 m_lengths = 0;
};