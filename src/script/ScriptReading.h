/** @file ScriptReading.h
 *  What a script's text holds, as the server reads it: sections ("[@main]", "[goods]"), label
 *  references ("@main" in "<离开/@main>", "GOTO @main", "@@input"), "#CALL [file] @label" lines and
 *  comment lines. Lines are counted from 0 and columns are UTF-8 bytes from the line's start, as
 *  the editing component counts them. A ScriptReader builds one from text fed in pieces. */
#pragma once

#include "ScriptCommands.h"

#include <QString>
#include <QVector>

/// A "[name]" line: a label when the name starts with "@" ("[@main]", "[@@input]"), else another
/// kind of section ("[goods]", "[~Initialize]", "[~@repair]", "[QUESTS]", "[Q421]").
struct ScriptSection {
    QString name; ///< between "[" and "]", as written: "@main", "@@input", "goods"
    int line = 0;
    int column = 0; ///< of the "["

    bool isLabel() const { return name.startsWith(QLatin1Char('@')); }
    /// For a label, what follows its first "@" ("main" for "[@main]", "@input" for "[@@input]").
    QString label() const { return isLabel() ? name.mid(1) : QString(); }
    bool operator==(const ScriptSection &o) const { return name == o.name && line == o.line && column == o.column; }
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
    /// Where the "@" stands: a choice ("/@" of "<text/@label>"), the plain text of a #SAY or
    /// #ELSESAY block (where "@" may be just text), or a command's argument elsewhere.
    enum Place { Command, Choice, SayText };
    Place place = Command;

    static constexpr int TailLimit = 256;
    /// Bytes of the "@"s before the tail.
    int atCount() const { return input ? 2 : 1; }
    /// The name as far as it goes without knowing the labels: up to a blank, "(" or "&". What a
    /// message shows for a reference that finds no label.
    QString plainName() const { return tail.left(plainNameLength()); }
    qsizetype plainNameLength() const;
    bool operator==(const ScriptReference &o) const
    {
        return line == o.line && column == o.column && input == o.input && tail == o.tail;
    }
};

/// "#CALL [path] @label" (the directive in any letter case): brings the label's section of another
/// file of the script folder into this one.
struct ScriptCall {
    int line = 0;
    QString path;        ///< between the brackets, as written: "\封号系统\群英封号.txt"
    int pathColumn = -1; ///< of the path's first character
    QString labelTail;   ///< after the label's "@", to the line's end (a ScriptReference's tail)
    int labelColumn = -1; ///< of the label's "@"; -1 when the line names none
    bool operator==(const ScriptCall &o) const
    {
        return line == o.line && path == o.path && pathColumn == o.pathColumn && labelTail == o.labelTail
               && labelColumn == o.labelColumn;
    }
};

/// A directive that opens a block of a section: "#IF", "#OR", "#ACT", "#SAY", "#ELSEACT",
/// "#ELSESAY" in any letter case. Other directives ("#CALL", "#INCLUDE", "#BREAK") open none.
struct ScriptBlock {
    enum Kind { If, Or, Act, Say, ElseAct, ElseSay };
    Kind kind = If;
    int line = 0;
    int column = 0; ///< of the "#"
    bool isSay() const { return kind == Say || kind == ElseSay; }
    bool operator==(const ScriptBlock &o) const { return kind == o.kind && line == o.line && column == o.column; }
};

/// A "<" of a #SAY or #ELSESAY block's text with no ">" after it on its line: a choice or a
/// variable whose markup is not closed.
struct ScriptOpenMarkup {
    int line = 0;
    int column = 0; ///< of the "<"
    bool operator==(const ScriptOpenMarkup &o) const { return line == o.line && column == o.column; }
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
    int lineCount = 0;

    /// The index into sections of the section a line belongs to (the last one starting at or
    /// before it), or -1 for lines before the first section.
    int sectionAt(int line) const;
    /// The line after the last line of section i (the next section's line, or lineCount).
    int sectionEnd(int i) const;
    /// Whether the line is in a #SAY or #ELSESAY block: the last block opened before it, within
    /// its section, is one.
    bool inSayBlock(int line) const;
    /// Whether a line read after the last one read so far is in a #SAY or #ELSESAY block.
    bool sayBlockOpen() const;
    /// The block a line read after the last one read so far is in: CommandBlock::None, or a
    /// condition block (#IF, #OR) or an action block (#ACT, #ELSEACT).
    enum class CommandBlock { None, Condition, Action };
    CommandBlock commandBlockOpen() const;
};

/// What kind of line a UTF-8 line is, by its first non-blank character.
enum class ScriptLineKind { Blank, Comment, Section, Directive, Brace, Text };
/// With directive given, a Directive line's word in capitals without the "#" ("IF", "CALL", "SAY").
ScriptLineKind classifyScriptLine(const char *utf8, qsizetype length, QByteArray *directive = nullptr);
