/** @file modHighlighter.h
 *  The highlighter table: definitions read from .chl profile files, chosen for a file by its
 *  extension and applied to an editor wrapper. One table for the whole process. */
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

class clsScintilla;

constexpr int HighlighterStyleCount = 128;
constexpr int HighlighterKeywordSets = 8;

/// One definition. A new record has every field zero or empty.
struct Highlighter {
    using Styles = std::array<qint32, HighlighterStyleCount>;
    using StyleTexts = std::array<QString, HighlighterStyleCount>;

    Styles Bold{}; ///< per style: 1 set, 0 not
    Styles Italic{};
    Styles Underline{};
    Styles Visible{};
    Styles EOLFilled{};
    Styles Fore{}; ///< colour values 0xBBGGRR
    Styles Back{};
    Styles Size{}; ///< points
    StyleTexts Font;
    StyleTexts StyleDesc;
    std::array<QString, HighlighterKeywordSets> Keywords; ///< lower case
    QString Filter;                                       ///< open-dialog filter, ends in "|" when not empty
    QString SingleComment;
    QString LangName;
    qint32 Language = 0; ///< lexer number
    QString FilePath;    ///< empty after loading; carried by the options dialog
    QString LoadedFrom;  ///< the file the entry was read from (absolute, cleaned)
};

/// The most entries the table holds: its count is a 16-bit number.
constexpr int HighlighterCapacity = 32767;

/// The table: entries 0 to HighlighterCount() - 1, all loaded whole.
QVector<Highlighter> &Highlighters();
/// How many entries are loaded.
qint16 HighlighterCount();
/// Empties the table (tests).
void ResetHighlighters();

/// The names of the .chl files of strDir (any letter case), in the order they are loaded.
QStringList ListHighlighterFiles(const QString &strDir);
/// Loads every .chl file of strDir (any letter case), in order of name, up to the table's
/// capacity. A file that cannot be read is left out: it would otherwise colour text with the
/// zeros of its unread styles (black on black), and the files after it still load.
void LoadHighlighters(const QString &strDir);
/// Reads one .chl file into a new entry at the end of the table; false when it fails or the table
/// is full, the table then being as it was.
bool LoadHighlighter(const QString &strFile);
/// How LoadedFrom names strFile, so that two spellings of one path compare equal.
QString HighlighterFileKey(const QString &strFile);
/// Index of the first entry named strName without regard to case; 0 when none is.
qint16 FindHighlighter(const QString &strName);
/// LangName of the last loaded entry whose filter holds the file's extension; "" when none.
QString GetHighlighterForFile(const QString &strFile);
/// Style bits the editor gets when strName is applied: 7 for "html" in any case, else 5.
int HighlighterStyleBits(const QString &strName);
/// Applies the entry FindHighlighter gives for strName; an empty table leaves the editor as is.
void ApplyHighlighter(clsScintilla &sciMain, const QString &strName);
