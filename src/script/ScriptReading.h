/** @file ScriptReading.h
 *  What a script's text holds, as the server reads it: sections ("[@main]", "[goods]"), label
 *  references ("@main" in "<离开/@main>", "GOTO @main", "@@input"), "#CALL [file] @label" lines,
 *  comment lines, the blocks a called file is made of ("[@label]", "{", its lines, "}") and a
 *  merchant's header line. Lines are counted from 0 and columns are UTF-8 bytes from the line's
 *  start, as the editing component counts them. A ScriptReader builds one from text fed in pieces. */
#pragma once

#include "ScriptCommands.h"

#include <QString>
#include <QVector>

#include <utility>

/// A "[name]" line: a label when the name starts with "@" ("[@main]", "[@@input]"), else another
/// kind of section ("[goods]", "[~Initialize]", "[~@repair]", "[QUESTS]", "[Q421]").
struct ScriptSection {
    QString name; ///< between "[" and "]", as written: "@main", "@@input", "goods"
    int line = 0;
    int column = 0; ///< of the "["
    int block = -1; ///< the label block it belongs to (index into ScriptReading::labelBlocks), -1 for none

    bool isLabel() const { return name.startsWith(QLatin1Char('@')); }
    /// For a label, what follows its first "@" ("main" for "[@main]", "@input" for "[@@input]").
    QString label() const { return isLabel() ? name.mid(1) : QString(); }
    bool operator==(const ScriptSection &o) const
    {
        return name == o.name && line == o.line && column == o.column && block == o.block;
    }
};

/// An "@" that names a label. Which label depends on the labels there are (see LabelIndex), so the
/// reference keeps the text that follows its "@"s up to where a reference surely ends.
struct ScriptReference {
    int line = 0;
    int column = 0;     ///< of the first "@"
    bool input = false; ///< "@@name": an input label
    /// The text after the "@"s up to ">", "<", "]" or the line's end, at most TailLimit characters:
    /// "钢盔甲(男)" of "<买/@钢盔甲(男)>", "main ;回去" of "goto @main ;回去".
    QString tail;
    /// Where the "@" stands: a command's argument ("GOTO @x", "DELAYGOTO 5 @x", another command's),
    /// a choice ("/@" of "<text/@label>" and of the newer elements such as "<Text:购买/@buy>"), or
    /// a merchant's header line before the first section ("(@buy @sell)"), which lists the
    /// server's own dialogues and is never a fault. An "@" of dialogue text that is not a choice,
    /// or of a message's text, is no reference; nor is the label of a "#CALL" line (a ScriptCall).
    enum Place { Command, Choice, Header, Goto, DelayedGoto };
    Place place = Command;
    int block = -1; ///< the label block the reference stands in, -1 for none

    static constexpr int TailLimit = 256;
    /// Bytes of the "@"s before the tail.
    int atCount() const { return input ? 2 : 1; }
    /// The name as far as it goes without knowing the labels: up to a blank, "(", ")" or "&". What a
    /// message shows for a reference that finds no label.
    QString plainName() const { return tail.left(plainNameLength()); }
    qsizetype plainNameLength() const;
    bool operator==(const ScriptReference &o) const
    {
        return line == o.line && column == o.column && input == o.input && tail == o.tail && place == o.place
            && block == o.block;
    }
};

/// "#CALL [path] @label" (the directive in any letter case): brings the label's section of another
/// file of the script folder into this one.
struct ScriptCall {
    int line = 0;
    QString path;         ///< between the brackets, as written: "\封号系统\群英封号.txt"
    int pathColumn = -1;  ///< of the path's first character
    QString labelTail;    ///< after the label's "@", to the line's end (a ScriptReference's tail)
    int labelColumn = -1; ///< of the label's "@"; -1 when the line names none
    int block = -1;       ///< the label block the line stands in, -1 for none
    bool operator==(const ScriptCall &o) const
    {
        return line == o.line && path == o.path && pathColumn == o.pathColumn && labelTail == o.labelTail
            && labelColumn == o.labelColumn && block == o.block;
    }
};

/// A directive that opens a block of a section: "#IF", "#OR", "#ACT", "#SAY", "#ELSEACT",
/// "#ELSESAY" in any letter case. Other directives ("#CALL", "#INCLUDE", "#BREAK") open none.
/// Dialogue written directly after a label, before its first directive, is a Dialogue block:
/// the server shows it as it shows a "#SAY" block.
struct ScriptBlock {
    enum Kind { If, Or, Act, Say, ElseAct, ElseSay, Dialogue };
    Kind kind = If;
    int line = 0;
    int column = 0; ///< of the "#", or of a Dialogue block's first character
    /// A dialogue block's last line of text or comment, before the next directive, section or
    /// brace line (blank lines after it are no part of it); other blocks: their own line.
    int lastLine = 0;
    bool isSay() const { return kind == Say || kind == ElseSay || kind == Dialogue; }
    bool operator==(const ScriptBlock &o) const
    {
        return kind == o.kind && line == o.line && column == o.column && lastLine == o.lastLine;
    }
};

/// A "<" of dialogue text that no ">" closes: neither later on its line nor at the start of a later
/// line of the same dialogue (a "<MText:…" element may run over lines), before another "<" opens.
struct ScriptOpenMarkup {
    int line = 0;
    int column = 0; ///< of the "<"
    bool operator==(const ScriptOpenMarkup &o) const { return line == o.line && column == o.column; }
};

/// A label block: a label line, "{" alone on the next line that is not blank or a comment, and the
/// lines up to the matching "}". A "#CALL [file] @label" loads one such block, with every label in
/// it, into the caller; one file may repeat the same labels in several blocks.
struct ScriptLabelBlock {
    int section = 0;     ///< the label that opens it (index into sections)
    int openLine = 0;    ///< of the "{"
    int closeLine = -1;  ///< of the matching "}"; -1 when none closes it (it runs to the end)
    int sectionEnd = -1; ///< the sections [section, sectionEnd) are its own; -1 while it is read
    bool operator==(const ScriptLabelBlock &o) const
    {
        return section == o.section && openLine == o.openLine && closeLine == o.closeLine && sectionEnd == o.sectionEnd;
    }
};

/// Everything read from one text.
struct ScriptReading {
    QVector<ScriptSection> sections;
    QVector<ScriptReference> references;
    QVector<ScriptCall> calls;
    QVector<int> commentLines; ///< lines whose first non-blank character is ";"
    QVector<ScriptBlock> blocks;
    QVector<int> braceLines; ///< lines holding only "{" or "}" (and blanks or a comment)
    QVector<ScriptOpenMarkup> openMarkup;
    ScriptCommands commands; ///< the command lines of condition and action blocks
    QVector<ScriptLabelBlock> labelBlocks;
    /// A merchant's header lines before the first section, as sections that are no labels: their
    /// name is the line's text without a comment, "(@buy @sell @repair)", "(@@sendmsg @@offlinemsg)".
    QVector<ScriptSection> headers;
    int lineCount = 0;

    /// The index into sections of the section a line belongs to (the last one starting at or
    /// before it), or -1 for lines before the first section.
    int sectionAt(int line) const;
    /// The line after the last line of section i: the next section's line, the "}" that closes
    /// its block, or lineCount.
    int sectionEnd(int i) const;
    /// The label block a line is in (from its label line to its "}"), or -1.
    int labelBlockAt(int line) const;
    /// The blocks of section i, as indexes into blocks: [first, second).
    std::pair<int, int> blocksOf(int section) const;
    /// The dialogue of section i: its "#SAY" and "#ELSESAY" blocks and the lines written directly
    /// after its label (a Dialogue block), in line order.
    QVector<ScriptBlock> dialogueOf(int section) const;
    /// Whether a line read after the last one read so far is dialogue: in a "#SAY" or "#ELSESAY"
    /// block, or after a label before its first directive.
    bool sayBlockOpen() const { return state.sayOpen; }
    /// Whether a line of text read is dialogue: in a "#SAY" or "#ELSESAY" block, or written
    /// directly after its label.
    bool isDialogueLine(int line) const;

    /// Where the reader is between lines: a line's meaning depends on those before it.
    struct ReadState {
        int braceDepth = 0;      ///< "{" lines not yet closed inside the label block being read
        int blockCandidate = -1; ///< a label section whose "{" may still come
        bool afterLabel = false; ///< a label's lines before its first directive: dialogue
        bool sayOpen = false;
        bool markupOpen = false; ///< markup holds a "<" that a later line may still close
        ScriptOpenMarkup markup;
    };
    ReadState state;
    /// The block a line read after the last one read so far is in: CommandBlock::None, or a
    /// condition block (#IF, #OR) or an action block (#ACT, #ELSEACT).
    enum class CommandBlock { None, Condition, Action };
    CommandBlock commandBlockOpen() const;
};

/// What kind of line a UTF-8 line is, by its first non-blank character.
enum class ScriptLineKind { Blank, Comment, Section, Directive, Brace, Text };
/// With directive given, a Directive line's word in capitals without the "#" ("IF", "CALL", "SAY").
ScriptLineKind classifyScriptLine(const char *utf8, qsizetype length, QByteArray *directive = nullptr);
