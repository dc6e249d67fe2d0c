/** @file ScriptCommands.h
 *  The command lines of a script's condition and action blocks, as the server reads them: the
 *  line's first word is the command ("CHECKLEVEL", "GIVE"; "!" negating a condition and an
 *  object's prefix such as "X." are part of it, not a word of their own), and the words after it,
 *  up to a comment, are its arguments. A line written "#break" in such a block is kept too: the
 *  server takes it for a directive it does not know and skips it. */
#pragma once

#include <QByteArray>
#include <QVector>

#include <vector>

struct ScriptCommand {
    int line = 0;
    int column = 0;       ///< of the word as written, its "!", prefix or "#" included (bytes)
    int word = 0;         ///< into ScriptCommands::words()
    quint16 length = 0;   ///< bytes of the word as written
    quint8 arguments = 0; ///< the words after it, at most ArgumentLimit
    quint8 flags = 0;

    enum Flag : quint8 {
        InAction = 1,  ///< in an #ACT or #ELSEACT block, else in an #IF or #OR block
        Directive = 2, ///< written as a directive: "#break"
        Negated = 4,   ///< "!CHECKLEVEL"
    };
    bool inAction() const { return flags & InAction; }
    bool isDirective() const { return flags & Directive; }

    static constexpr int ArgumentLimit = 255;
    /// Longest word taken for a command.
    static constexpr int WordLimit = 64;
};

class ScriptCommands
{
public:
    QVector<ScriptCommand> lines;
    /// The words of the Directive lines as written ("break" of "#break"), in their order.
    QVector<QByteArray> directiveWords;

    /// Each distinct command word of the text once, in capitals, without "!" or prefix.
    const QVector<QByteArray> &words() const { return m_words; }
    /// The index of a word in words() (any letter case), added when new.
    int intern(const char *word, qsizetype length);

    /// Reads a line of a condition block (inAction false) or an action block: its command word
    /// and argument count, when its first word is one (an ASCII name, "!" or a prefix before
    /// it). The bytes are UTF-8 or code page 936: the word, the blanks and ";" are ASCII, which
    /// no other character of either holds as a byte.
    void readLine(const char *p, qsizetype length, int line, bool inAction);
    /// Reads a directive of such a block that opens none: "#break". word is after the "#".
    void readDirective(const char *word, qsizetype length, int line, int column, bool inAction);

    /// A word's first sixteen bytes in capitals, and its length: what tells words apart quickly.
    struct Key {
        quint64 a = 0;
        quint64 b = 0;
        qsizetype length = 0;
    };
    static Key keyOf(const char *word, qsizetype length);

private:
    QVector<QByteArray> m_words;
    std::vector<Key> m_keys;  ///< of m_words
    std::vector<int> m_slots; ///< open addressing: index + 1 into m_words, 0 when free
};
