/** @file SayConversion.cpp
 *  The "#SAY" markup conversion. */
#include "SayConversion.h"

#include "MarkupFragments.h"
#include "ServerMarkup.h"

#include <QList>
#include <QStringView>

namespace {

struct Step {
    bool pattern; ///< a regular expression (ignoring case), else a plain case-sensitive text
    QString find;
    QString replaceWith;
};

// Order matters: a variable is taken before the choice pattern can see its brackets, the
// colour 12 end tag before the catch-all colour pattern, and the catch-all comes last.
constexpr int ChoiceStep = 3;
const QList<Step> &conversionTable()
{
    static const QList<Step> table = {
        {false, QStringLiteral("  "), QStringLiteral("\u3000")},
        {false, QStringLiteral("_"), QStringLiteral("&nbsp;")},
        {true, QStringLiteral("<\\$(.+?)>"), QStringLiteral(" [变量] ")},
        {true, QStringLiteral("<(.+?)/\\@(.+?)>"), QStringLiteral("<a href=\"javascript:\">$1</a>")},
        {false, QStringLiteral("\\"), QStringLiteral("<br>")},
        {true, QStringLiteral("\\{FCOLOR/1\\}(.+?)"), QStringLiteral("<font color=red>$1")},
        {true, QStringLiteral("\\{FCOLOR/10\\}(.+?)"), QStringLiteral("<font color=#00FF00>$1")},
        {true, QStringLiteral("\\{FCOLOR/11\\}(.+?)"), QStringLiteral("<font color=#0000FF>$1")},
        {true, QStringLiteral("\\{FCOLOR/14\\}(.+?)"), QStringLiteral("<font color=#00FFFF>$1")},
        {true, QStringLiteral("\\{FCOLOR/15\\}(.+?)"), QStringLiteral("<font color=#FFFF00>$1")},
        {true, QStringLiteral("\\{FCOLOR/2\\}(.+?)"), QStringLiteral("<font color=#008200>$1")},
        {true, QStringLiteral("\\{FCOLOR/5\\}(.+?)"), QStringLiteral("<font color=#840000>$1")},
        {true, QStringLiteral("\\{FCOLOR/3\\}(.+?)"), QStringLiteral("<font color=#848200>$1")},
        {true, QStringLiteral("\\{FCOLOR/4\\}(.+?)"), QStringLiteral("<font color=#848284>$1")},
        {true, QStringLiteral("\\{FCOLOR/6\\}(.+?)"), QStringLiteral("<font color=#008284>$1")},
        {true, QStringLiteral("\\{FCOLOR/7\\}(.+?)"), QStringLiteral("<font color=#000084>$1")},
        {true, QStringLiteral("\\{FCOLOR/8\\}(.+?)"), QStringLiteral("<font color=#C6C3C6>$1")},
        {true, QStringLiteral("\\{FCOLOR/9\\}(.+?)"), QStringLiteral("<font color=#840084>$1")},
        {true, QStringLiteral("\\{FCOLOR/13\\}(.+?)"), QStringLiteral("<font color=#FF00FF>$1")},
        {true, QStringLiteral("\\{FCOLOR/12\\}"), QStringLiteral("</font>")},
        {true, QStringLiteral("\\{FCOLOR/\\d+\\}(.+?)"), QStringLiteral("<font color=#FFFFFF>$1")},
        {false, QStringLiteral("\r\n"), QString()},
    };
    return table;
}

// Compiled once: the table is applied on every keystroke of the preview.
const QList<QRegularExpression> &compiledPatterns()
{
    static const QList<QRegularExpression> patterns = [] {
        QList<QRegularExpression> list;
        for (const Step &step : conversionTable()) {
            QRegularExpression re(step.pattern ? step.find : QString(), QRegularExpression::CaseInsensitiveOption);
            re.optimize();
            list << re;
        }
        return list;
    }();
    return patterns;
}

void appendReplacement(QString &out, const QRegularExpressionMatch &match, const QString &replacement)
{
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement.at(i);
        if (c != QLatin1Char('$') || i + 1 == replacement.size()) {
            out += c;
            continue;
        }
        const QChar next = replacement.at(i + 1);
        if (next == QLatin1Char('$')) {
            out += QLatin1Char('$');
            ++i;
        } else if (next == QLatin1Char('&')) {
            out += match.capturedView(0);
            ++i;
        } else if (next.isDigit() && next != QLatin1Char('0') && next.digitValue() <= match.lastCapturedIndex()) {
            out += match.capturedView(next.digitValue());
            ++i;
        } else {
            out += c;
        }
    }
}

// Only blanks: tabs and other white space stay, as the script's own reader sees them.
QStringView trimBlanks(QStringView line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && line.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && line.at(end - 1) == QLatin1Char(' '))
        --end;
    return line.mid(begin, end - begin);
}

// "#ACT", "#IF", "#CALL [...]": a "#" and a word of letters. An element's parameters are not one.
bool isCommand(QStringView line)
{
    qsizetype end = 1;
    while (end < line.size() && line.at(end).isLetter())
        ++end;
    return end > 1
        && (end == line.size() || line.at(end) == QLatin1Char(' ') || line.at(end) == QLatin1Char('\t')
            || line.at(end) == QLatin1Char(';'));
}

} // namespace

QString RegexReplace(const QString &text, const QRegularExpression &pattern, const QString &replacement)
{
    QString out;
    qsizetype copied = 0;
    QRegularExpressionMatchIterator it = pattern.globalMatch(text);
    if (!it.hasNext())
        return text;
    out.reserve(text.size());
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(text).mid(copied, match.capturedStart(0) - copied);
        appendReplacement(out, match, replacement);
        copied = match.capturedEnd(0);
    }
    out += QStringView(text).mid(copied);
    return out;
}

QString RegexReplace(const QString &text, const QString &pattern, const QString &replacement)
{
    return RegexReplace(text, QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption), replacement);
}

QString CollectDialogueText(const QString &script)
{
    QString result;
    bool collecting = false;
    bool elementOpen = false; // a "<" of the text so far that no ">" has closed
    const QStringView all(script);
    qsizetype start = 0;
    while (start <= all.size()) {
        qsizetype end = all.indexOf(QLatin1String("\r\n"), start);
        if (end < 0)
            end = all.size();
        QStringView line = trimBlanks(all.mid(start, end - start));
        start = end + 2;

        if (line.compare(QLatin1String("#say"), Qt::CaseInsensitive) == 0
            || line.compare(QLatin1String("#elsesay"), Qt::CaseInsensitive) == 0) {
            line = QStringView();
            collecting = true;
        }
        if (!collecting)
            continue;
        // A line of an element's parameters ("#L02~:0:0:255:") goes on with the element; any
        // command ends the text, the element open or not.
        const bool command = line.startsWith(QLatin1Char('#')) && (!elementOpen || isCommand(line));
        if (line.startsWith(QLatin1String("[@")) || command)
            break;
        if (line.startsWith(QLatin1Char(';')))
            continue;
        result += line;
        const qsizetype opened = line.lastIndexOf(QLatin1Char('<'));
        const qsizetype closed = line.lastIndexOf(QLatin1Char('>'));
        if (opened >= 0 || closed >= 0)
            elementOpen = opened > closed;
    }
    return result;
}

namespace {

// The table's choice step, keeping the label: the walk through a conversation follows it. The link's
// start and end go in as fragments, so the colour steps never reach into the label attribute.
QString convertChoices(const QString &text, const QRegularExpression &pattern, MarkupFragments &fragments)
{
    QRegularExpressionMatchIterator it = pattern.globalMatch(text);
    if (!it.hasNext())
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(text).mid(copied, match.capturedStart(0) - copied);
        // The label as the script wrote it, before the blank steps ran over it.
        QString label = fragments.restoreSource(match.captured(2));
        label.replace(QStringLiteral("&nbsp;"), QStringLiteral("_"));
        label.replace(QChar(0x3000), QStringLiteral("  "));
        out += fragments.add(ChoiceLinkOpen(label), QStringLiteral("<"));
        out += match.capturedView(1);
        out += fragments.add(QStringLiteral("</a>"), QStringLiteral("/@") + label + QLatin1Char('>'));
        copied = match.capturedEnd(0);
    }
    out += QStringView(text).mid(copied);
    return out;
}

// Angle brackets that no step took are the script's own text: written as entities, so a lone "<"
// never starts a tag that swallows the text after it.
void escapeBrackets(QString &text)
{
    if (text.contains(QLatin1Char('<')))
        text.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    if (text.contains(QLatin1Char('>')))
        text.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
}

} // namespace

QString ConvertMarkup(const QString &dialogue)
{
    MarkupFragments fragments;
    QString text = ReadServerMarkup(dialogue, fragments);
    const QList<Step> &table = conversionTable();
    const QList<QRegularExpression> &patterns = compiledPatterns();
    for (qsizetype i = 0; i < table.size(); ++i) {
        const Step &step = table.at(i);
        if (i == ChoiceStep) {
            text = convertChoices(text, patterns.at(i), fragments);
            escapeBrackets(text);
        } else if (step.pattern) {
            text = RegexReplace(text, patterns.at(i), step.replaceWith);
        } else {
            text.replace(step.find, step.replaceWith, Qt::CaseSensitive);
        }
    }
    return fragments.restore(text);
}

QString ConvertSay(const QString &script) { return ConvertMarkup(CollectDialogueText(script)); }
