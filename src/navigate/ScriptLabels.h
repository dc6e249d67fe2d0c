/** @file ScriptLabels.h
 *  Labels of a script ("[@name]" at the start of a line) and the label references a line carries
 *  ("@name" in a choice such as "<离开/@exit>", or a "[@name]" given as a command argument). */
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVector>

struct ScriptLabel {
    QString name; ///< what follows the "@": "_Startup" for "[@_Startup]", "@buy" for "[@@buy]"
    int line = 0; ///< counted from 0, as the editor counts lines
    bool operator==(const ScriptLabel &other) const { return name == other.name && line == other.line; }
};

/// The label a line defines, or an empty text. Blanks before the "[" are allowed; anything after
/// the "]" (a comment, say) is ignored. A line whose first character is not "[" defines none.
QString labelDefinedBy(QStringView line);

/// The label name referred to at column (a character index) of line, or an empty text: the "@"
/// run under or just before the column, up to the next character that ends a name.
QString labelReferenceAt(QStringView line, int column);

/// Finds the labels of a UTF-8 text fed in pieces of any size. A line end is LF, CR LF or a lone
/// CR, as the editor counts them; a CR LF split between two pieces counts once.
class LabelScanner
{
public:
    void feed(const char *utf8, qsizetype length);
    /// Ends the text: a last line without a line end is looked at too.
    void finish();
    const QVector<ScriptLabel> &labels() const { return m_labels; }

private:
    void endLine();
    void take(char c);

    enum class State { Blanks, Label, Skip };
    QVector<ScriptLabel> m_labels;
    QByteArray m_name;          ///< the label name read so far
    State m_state = State::Blanks;
    bool m_afterCR = false;
    int m_lineNumber = 0;
};

/// All labels of a whole UTF-8 text.
QVector<ScriptLabel> scanLabels(const QByteArray &utf8);
