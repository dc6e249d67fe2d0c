/** @file HighlighterWriter.cpp
 *  Writing highlighter definitions back into their .chl files. */
#include "HighlighterWriter.h"

#include "platform/ProfileFile.h"

#include <QRegularExpression>

namespace {

// Every key this file writes goes under this one section.
const QString Section = QStringLiteral("data");

// A colour of 0 becomes an empty field, any other value its decimal number. NewLanguageStyle does
// not follow this rule.
QString colourField(qint32 value) { return value == 0 ? QString() : QString::number(value); }

bool write(const QString &file, const QString &key, const QString &value)
{
    // A line counts as written when WriteProfileString returns nonzero.
    return WriteProfileString(Section, key, value, file) != 0;
}

} // namespace

QString StyleString(const Highlighter &h, int n)
{
    // A flag prints its letter only when the value is exactly 1. For example, Bold 1, Visible 1,
    // other flags 0, font "Arial", size 10, fore 0, back 255 and description "Text" give
    // "B:::V:C:::Arial:10::255:Text:".
    const auto flag = [](qint32 set, const char *letter) { return set == 1 ? QString::fromLatin1(letter) : QString(); };
    return flag(h.Bold[n], "B") + QLatin1Char(':') + flag(h.Italic[n], "I") + QLatin1Char(':')
        + flag(h.Underline[n], "U") + QLatin1Char(':') + flag(h.Visible[n], "V") + QStringLiteral(":C:")
        + flag(h.EOLFilled[n], "E") + QStringLiteral("::") + h.Font[n] + QLatin1Char(':') + QString::number(h.Size[n])
        + QLatin1Char(':') + colourField(h.Fore[n]) + QLatin1Char(':') + colourField(h.Back[n]) + QLatin1Char(':')
        + h.StyleDesc[n] + QLatin1Char(':');
}

bool StyleMatchesDefault(const Highlighter &h, int n)
{
    // Style 32 is the reference. The description is left out of the comparison.
    constexpr int d = 32;
    return h.Size[n] == h.Size[d] && h.Back[n] == h.Back[d] && h.Fore[n] == h.Fore[d]
        && h.EOLFilled[n] == h.EOLFilled[d] && h.Bold[n] == h.Bold[d] && h.Italic[n] == h.Italic[d]
        && h.Underline[n] == h.Underline[d] && h.Visible[n] == h.Visible[d] && h.Font[n] == h.Font[d];
}

bool SaveHighlighterChanges(const Highlighter &original, const Highlighter &edited)
{
    const QString &file = edited.FilePath;
    bool ok = true;
    const auto writeChanged = [&](const QString &key, const QString &before, const QString &after) {
        if (after != before)
            ok = write(file, key, after) && ok;
    };
    writeChanged(QStringLiteral("filter"), original.Filter, edited.Filter);
    writeChanged(QStringLiteral("LangName"), original.LangName, edited.LangName);
    for (int j = 0; j < HighlighterStyleCount; ++j) {
        // Style 32 is always considered. Any other style is considered only while it differs from
        // edited's style 32, so a style set back to match style 32 is skipped even if its original
        // line differed.
        if (j == 32 || !StyleMatchesDefault(edited, j))
            writeChanged(QStringLiteral("Style[%1]").arg(j), StyleString(original, j), StyleString(edited, j));
    }
    // A list typed over several lines of the keyword box is still one list of blank-separated
    // words; a line break would not survive as one line of the file.
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    for (int k = 0; k < HighlighterKeywordSets; ++k) {
        // An empty keyword list is never written, so clearing a list leaves the file's line as it
        // was.
        if (!edited.Keywords[k].isEmpty() && edited.Keywords[k] != original.Keywords[k]) {
            QString words = edited.Keywords[k];
            // For example, "if\nelse\r\nwhile" is written as "if else while".
            words.replace(lineBreaks, QStringLiteral(" "));
            ok = write(file, QStringLiteral("Keywords[%1]").arg(k), words) && ok;
        }
    }
    return ok;
}

QString NewLanguageStyle(const QString &font, const QString &size, qint32 fore, qint32 back)
{
    // The flags are empty except V and C, the description is empty, and both colours are written
    // as numbers even when 0. Font "Courier New", size "10", fore 0 and back 16777215 give
    // ":::V:C:::Courier New:10:0:16777215::".
    return QStringLiteral(":::V:C:::") + font + QLatin1Char(':') + size + QLatin1Char(':') + QString::number(fore)
        + QLatin1Char(':') + QString::number(back) + QStringLiteral("::");
}

bool WriteNewLanguage(const QString &strFile, const QString &name, int language, const QString &style32)
{
    // The && chain stops at the first failed line, so later lines are not attempted. The lines are
    // written in the order name, lexer number, style 32.
    return write(strFile, QStringLiteral("LangName"), name)
        && write(strFile, QStringLiteral("Language"), QString::number(language))
        && write(strFile, QStringLiteral("Style[32]"), style32);
}
