/** @file ScriptCommands.cpp
 *  A line's command word and arguments, straight from its bytes: a folder's check reads millions
 *  of such lines and decodes none of them. */
#include "ScriptCommands.h"

#include <array>
#include <cstring>

namespace {

/// What a byte is to a command line, looked up once: a blank, a character of a name, a name's
/// first character.
enum ByteClass : quint8 { Other = 0, Blank = 1, NameChar = 2, NameStart = 4 };

constexpr std::array<quint8, 256> byteClasses()
{
    std::array<quint8, 256> classes{};
    classes[' '] = classes['\t'] = Blank;
    for (int c = '0'; c <= '9'; ++c)
        classes[size_t(c)] = NameChar;
    for (int c = 'A'; c <= 'Z'; ++c)
        classes[size_t(c)] = classes[size_t(c + 'a' - 'A')] = NameChar | NameStart;
    classes['_'] = NameChar | NameStart;
    return classes;
}
constexpr std::array<quint8, 256> Classes = byteClasses();

inline quint8 classOf(char c) { return Classes[quint8(c)]; }
inline bool isBlank(char c) { return classOf(c) & Blank; }

/// Up to eight bytes of a name with every letter in capitals. Clearing bit 0x20 maps no two name
/// characters onto each other ("a" and "A" only), so equal folds mean equal names, letter case aside.
inline quint64 foldedChunk(const char *p, qsizetype n)
{
    constexpr quint64 Fold = ~0x2020202020202020ull;
    quint64 chunk = 0;
    if (n >= 8) {
        std::memcpy(&chunk, p, 8);
    } else {
        for (qsizetype i = 0; i < n; ++i)
            chunk |= quint64(quint8(p[i])) << (8 * i);
    }
    return chunk & Fold;
}

} // namespace

ScriptCommands::Key ScriptCommands::keyOf(const char *word, qsizetype length)
{
    return {foldedChunk(word, qMin<qsizetype>(8, length)),
            length > 8 ? foldedChunk(word + 8, qMin<qsizetype>(8, length - 8)) : 0, length};
}

namespace {

size_t hashOf(const ScriptCommands::Key &key)
{
    quint64 h = (key.a * 0x9E3779B97F4A7C15ull) ^ (key.b * 0xBF58476D1CE4E5B9ull) ^ quint64(key.length);
    return size_t(h ^ (h >> 31));
}

bool sameLongWord(const QByteArray &known, const char *word, qsizetype length)
{
    for (qsizetype i = 16; i < length; i += 8)
        if (foldedChunk(known.constData() + i, qMin<qsizetype>(8, length - i))
            != foldedChunk(word + i, qMin<qsizetype>(8, length - i)))
            return false;
    return true;
}

/// The end of a name that starts at p[from], or from when none starts there.
qsizetype nameEnd(const char *p, qsizetype from, qsizetype length)
{
    if (from >= length || !(classOf(p[from]) & NameStart))
        return from;
    qsizetype end = from + 1;
    while (end < length && (classOf(p[end]) & NameChar))
        ++end;
    return end;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

} // namespace

int ScriptCommands::intern(const char *word, qsizetype length)
{
    if (m_slots.size() < 2 * m_keys.size() + 2) {
        std::vector<int> fresh(qMax<size_t>(16, m_slots.size() * 2), 0);
        const size_t mask = fresh.size() - 1;
        for (size_t i = 0; i < m_keys.size(); ++i) {
            size_t at = hashOf(m_keys[i]) & mask;
            while (fresh[at])
                at = (at + 1) & mask;
            fresh[at] = int(i) + 1;
        }
        m_slots.swap(fresh);
    }
    const Key key = keyOf(word, length);
    const size_t mask = m_slots.size() - 1;
    size_t at = hashOf(key) & mask;
    while (const int slot = m_slots[at]) {
        const Key &known = m_keys[size_t(slot - 1)];
        if (known.a == key.a && known.b == key.b && known.length == key.length
            && (length <= 16 || sameLongWord(m_words.at(slot - 1), word, length)))
            return slot - 1;
        at = (at + 1) & mask;
    }
    QByteArray stored(word, length);
    for (char &c : stored)
        c = upper(c);
    m_words.append(stored);
    m_keys.push_back(key);
    m_slots[at] = int(m_words.size());
    return int(m_words.size()) - 1;
}

void ScriptCommands::readLine(const char *p, qsizetype length, int line, bool inAction)
{
    qsizetype at = 0;
    while (at < length && isBlank(p[at]))
        ++at;
    const qsizetype start = at;
    quint8 flags = inAction ? ScriptCommand::InAction : 0;
    if (at < length && p[at] == '!') {
        flags |= ScriptCommand::Negated;
        ++at;
    }
    qsizetype wordStart = at;
    qsizetype end = nameEnd(p, at, length);
    if (end == at)
        return;
    if (end < length && p[end] == '.') { // an object's prefix: "X.GIVE"
        const qsizetype after = nameEnd(p, end + 1, length);
        if (after == end + 1)
            return;
        wordStart = end + 1;
        end = after;
    }
    // The word ends at a blank, a comment or the line's end; "GIVE金创药" is no command word.
    if ((end < length && !isBlank(p[end]) && p[end] != ';') || end - wordStart > ScriptCommand::WordLimit)
        return;
    // Each blank followed by what is not one starts an argument; ";" starting one starts a comment.
    int arguments = 0;
    bool blank = true;
    for (qsizetype i = end; i < length; ++i) {
        const bool isBlankHere = isBlank(p[i]);
        if (blank && !isBlankHere) {
            if (p[i] == ';')
                break;
            ++arguments;
        }
        blank = isBlankHere;
    }
    arguments = qMin(arguments, ScriptCommand::ArgumentLimit);
    ScriptCommand command;
    command.line = line;
    command.column = int(start);
    command.word = intern(p + wordStart, end - wordStart);
    command.length = quint16(end - start);
    command.arguments = quint8(arguments);
    command.flags = flags;
    lines.append(command);
}

void ScriptCommands::readDirective(const char *word, qsizetype length, int line, int column, bool inAction)
{
    if (nameEnd(word, 0, length) != length || length > ScriptCommand::WordLimit)
        return;
    ScriptCommand command;
    command.line = line;
    command.column = column;
    command.word = intern(word, length);
    command.length = quint16(length + 1);
    command.flags = quint8((inAction ? ScriptCommand::InAction : 0) | ScriptCommand::Directive);
    lines.append(command);
    directiveWords.append(QByteArray(word, length));
}
