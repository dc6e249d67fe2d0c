/** @file LabelIndex.cpp
 *  Folding names and the longest-match look-up. Look-ups fold into a buffer on the stack, so that
 *  resolving a reference allocates nothing. */
#include "LabelIndex.h"

#include <QVarLengthArray>

#include <cstring>
#include <utility>

namespace {

using FoldBuffer = QVarLengthArray<char16_t, 2 * ScriptReference::TailLimit + 2>;

inline char16_t folded(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c; }

// Appends after whatever out already holds, so resolve() can put an "@" first and fold the tail in
// behind it without a second buffer.
void foldInto(QStringView name, FoldBuffer &out)
{
    const qsizetype base = out.size();
    out.resize(base + name.size());
    const QChar *from = name.data();
    for (qsizetype i = 0; i < name.size(); ++i)
        out[base + i] = folded(from[i].unicode());
}

} // namespace

QString LabelIndex::fold(QStringView name)
{
    QString out(name.size(), Qt::Uninitialized);
    QChar *to = out.data();
    for (qsizetype i = 0; i < name.size(); ++i)
        to[i] = QChar(folded(name[i].unicode()));
    return out;
}

bool LabelIndex::endsName(QChar c) { return c == u' ' || c == u'\t' || c == u'(' || c == u'&' || c == u'>'; }

// FNV-1a over 64 bits, then the high half is xored into the low to give 32 bits. Each slot stores
// this hash, so slotOf() compares it before comparing any text, and rehash() never hashes a name
// again.
quint32 LabelIndex::hashOf(const char16_t *key, qsizetype length)
{
    quint64 h = 0xcbf29ce484222325ull; // FNV-1a over the UTF-16 units
    for (qsizetype i = 0; i < length; ++i)
        h = (h ^ key[i]) * 0x100000001b3ull;
    return quint32(h ^ (h >> 32));
}

// Linear probing from hash & mask, which needs the size to be a power of two. The loop always ends
// because idOf() grows the table before it is more than half full, so a free slot is always met.
qsizetype LabelIndex::slotOf(const char16_t *key, qsizetype length, quint32 hash) const
{
    const qsizetype mask = m_slots.size() - 1;
    const Slot *table = m_slots.constData();
    for (qsizetype i = hash & mask;; i = (i + 1) & mask) {
        const Slot &slot = table[i];
        if (slot.name.isEmpty())
            return i;
        if (slot.hash == hash && slot.name.size() == length
            && std::memcmp(slot.name.constData(), key, size_t(length) * sizeof(char16_t)) == 0)
            return i;
    }
}

void LabelIndex::rehash(qsizetype size)
{
    // Each used slot is moved into the new table at the place its stored hash leads to; free slots
    // are dropped.
    QVector<Slot> old = std::exchange(m_slots, QVector<Slot>(size));
    Slot *to = m_slots.data();
    for (Slot &slot : old) {
        if (slot.name.isEmpty())
            continue;
        const qsizetype i =
            slotOf(reinterpret_cast<const char16_t *>(slot.name.constData()), slot.name.size(), slot.hash);
        to[i] = std::move(slot);
    }
}

void LabelIndex::reserve(qsizetype labels)
{
    // The smallest power of two, from 16 up, that is at least twice the count: 20 labels gives 40,
    // so the size is 64. The table never shrinks here.
    qsizetype size = 16;
    while (size < 2 * labels)
        size *= 2;
    if (size > m_slots.size())
        rehash(size);
}

void LabelIndex::clear()
{
    m_slots.clear();
    m_count = 0;
    m_lengths = 0;
}

int LabelIndex::lookUp(const char16_t *key, qsizetype length) const
{
    // Names of 63 or more characters share bit 63, so for them this is only a hint and the hash
    // look-up still decides.
    if (!(m_lengths & lengthBit(length)))
        return -1;
    const Slot &slot = m_slots.at(slotOf(key, length, hashOf(key, length)));
    return slot.name.isEmpty() ? -1 : slot.id;
}

int &LabelIndex::idOf(QStringView label, int id)
{
    FoldBuffer key;
    foldInto(label.left(NameLimit), key);
    const quint32 hash = hashOf(key.constData(), key.size());
    // The table grows before the slot is taken, since rehash() moves every slot. With 8 names in
    // 16 slots, a ninth gives 18 > 16, so reserve(9) makes 32 slots.
    if (2 * (m_count + 1) > m_slots.size())
        reserve(m_count + 1);
    Slot &slot = m_slots[slotOf(key.constData(), key.size(), hash)];
    // A name already held keeps its id. add() relies on that, and replace() overwrites it through
    // the returned reference.
    if (slot.name.isEmpty()) {
        slot.name = QString(reinterpret_cast<const QChar *>(key.constData()), key.size());
        slot.hash = hash;
        slot.id = id;
        ++m_count;
        m_lengths |= lengthBit(key.size());
    }
    return slot.id;
}

void LabelIndex::add(QStringView label, int id)
{
    if (!label.isEmpty())
        idOf(label, id);
}

void LabelIndex::replace(QStringView label, int id)
{
    if (!label.isEmpty())
        idOf(label, id) = id;
}

int LabelIndex::find(QStringView label) const
{
    if (label.isEmpty() || m_count == 0)
        return -1;
    FoldBuffer key;
    foldInto(label.left(NameLimit), key);
    return lookUp(key.constData(), key.size());
}

LabelIndex::Match LabelIndex::longest(const char16_t *key, qsizetype prefix, qsizetype length) const
{
    const char16_t *name = key + prefix;
    // Tries the longest length first. A shorter k counts only where the next character may end a
    // name, and never where the name would end with a blank. For "存仓(基本剑术,0)", k = 2 is followed
    // by "(", so "存仓" is tried. The prefix is looked up with the name but is not counted in the
    // returned length.
    for (qsizetype k = length; k > 0; --k) {
        if (k < length && !endsName(QChar(name[k])))
            continue;
        const char16_t last = name[k - 1];
        if (last == u' ' || last == u'\t')
            continue;
        const int id = lookUp(key, prefix + k);
        if (id >= 0)
            return {id, int(k)};
    }
    return {};
}

LabelIndex::Match LabelIndex::resolve(QStringView tail, bool input) const
{
    if (tail.isEmpty() || m_count == 0)
        return {};
    // Cut as labels are keyed, so a longer tail still finds its label by its first NameLimit
    // characters.
    tail = tail.left(NameLimit);
    FoldBuffer key;
    key.append(u'@');
    foldInto(tail, key);
    if (input) {
        // "[@@name]" is known by its "@" and the name's first NameLimit - 1 characters.
        const Match match = longest(key.constData(), 1, qMin<qsizetype>(tail.size(), NameLimit - 1));
        if (match.isValid())
            return match;
    }
    return longest(key.constData() + 1, 0, tail.size());
}
