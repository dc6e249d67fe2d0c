/** @file ServerMarkup.cpp
 *  The newer servers' dialogue markup. */
#include "ServerMarkup.h"

#include "MarkupFragments.h"

#include <QRegularExpression>

namespace {

enum class ElementKind { Text, Picture, NewLine, Layout, Colour };

struct ElementRule
{
    QLatin1String opening; ///< after the "<", any letter case
    ElementKind kind;
    QLatin1String shownName; ///< on a picture's placeholder
};

// The elements servers write, as they write them. Longer openings first where one begins another.
const ElementRule ElementRules[] = {
    {QLatin1String("Text:"), ElementKind::Text, QLatin1String()},
    {QLatin1String("MText:"), ElementKind::Text, QLatin1String()},
    {QLatin1String("&Text:"), ElementKind::Text, QLatin1String()},
    {QLatin1String("ImgEx:"), ElementKind::Picture, QLatin1String("ImgEx")},
    {QLatin1String("Img:"), ElementKind::Picture, QLatin1String("Img")},
    {QLatin1String("&Img:"), ElementKind::Picture, QLatin1String("Img")},
    {QLatin1String("ItemShow:"), ElementKind::Picture, QLatin1String("ItemShow")},
    {QLatin1String("NewLine"), ElementKind::NewLine, QLatin1String()},
    {QLatin1String("&Layout"), ElementKind::Layout, QLatin1String()},
    {QLatin1String("Layout"), ElementKind::Layout, QLatin1String()},
    {QLatin1String("Color="), ElementKind::Colour, QLatin1String()},
};

const QString Variable = QStringLiteral(" [变量] ");

const ElementRule *ruleFor(QStringView body)
{
    for (const ElementRule &rule : ElementRules) {
        if (!body.startsWith(rule.opening, Qt::CaseInsensitive))
            continue;
        // "<NewLine>", "<NewLine:1>" and "<&Layout …>", but not "<NewLines…>".
        if (!rule.opening.endsWith(QLatin1Char(':')) && !rule.opening.endsWith(QLatin1Char('='))) {
            const QStringView rest = body.mid(rule.opening.size());
            if (!rest.isEmpty() && rest.front().isLetterOrNumber())
                continue;
        }
        return &rule;
    }
    return nullptr;
}

// The ">" that closes the "<" at open: variables "<$…>" may stand inside; any other "<" first
// means this one closes nothing. -1 when none does.
qsizetype closeOf(const QString &text, qsizetype open)
{
    const qsizetype n = text.size();
    for (qsizetype k = open + 1; k < n; ++k) {
        const QChar c = text.at(k);
        if (c == QLatin1Char('>'))
            return k;
        if (c != QLatin1Char('<'))
            continue;
        if (k + 1 < n && text.at(k + 1) == QLatin1Char('$')) {
            const qsizetype end = text.indexOf(QLatin1Char('>'), k + 2);
            if (end < 0)
                return -1;
            k = end;
            continue;
        }
        return -1;
    }
    return -1;
}

QString rawHtml(const QString &source)
{
    return QStringLiteral("<span class=\"zor-raw\">") + EscapeHtml(source) + QStringLiteral("</span>");
}

QString fontOpen(const QString &colour)
{
    return QStringLiteral("<font color=\"") + EscapeHtml(colour) + QStringLiteral("\">");
}

// "{FCOLOR=n}" or "{FCOLOR/n}" at the start of text: the number, else -1.
int colourCodeAt(QStringView text, qsizetype *length)
{
    static const QRegularExpression code(QStringLiteral("^\\{FCOLOR[=/](\\d{1,9})\\}"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = code.match(text.left(24));
    if (!m.hasMatch())
        return -1;
    *length = m.capturedLength(0);
    return m.captured(1).toInt();
}

// "{text/SCOLOR=253}", "{text=FCO=240}", "{text/FCOLOR=1}": a text and its colour.
QRegularExpressionMatch colouredTextAt(QStringView text)
{
    static const QRegularExpression form(
        QStringLiteral("^\\{([^{}\\r\\n]{1,512}?)[/=](?:FCOLOR|SCOLOR|FCO|SCO|COLOR)=(\\d{1,9})\\}"),
        QRegularExpression::CaseInsensitiveOption);
    return form.match(text.left(600));
}

QString inlineHtml(QStringView text);

QString colouredText(const QString &colour, QStringView text)
{
    const QString inner = inlineHtml(text);
    return colour.isEmpty() ? inner : fontOpen(colour) + inner + QStringLiteral("</font>");
}

// The text of an element or a coloured brace: the script's blanks, line breaks, variables and
// colour codes, everything else as text. Closed in itself, so no colour runs out of the element.
QString inlineHtml(QStringView text)
{
    QString out;
    bool fontOpened = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('{')) {
            qsizetype length = 0;
            const int number = colourCodeAt(text.mid(i), &length);
            if (number >= 0) {
                if (fontOpened)
                    out += QStringLiteral("</font>");
                const QString colour = SayColour(number);
                fontOpened = !colour.isEmpty();
                if (fontOpened)
                    out += fontOpen(colour);
                i += length;
                continue;
            }
            const QRegularExpressionMatch m = colouredTextAt(text.mid(i));
            if (m.hasMatch()) {
                out += colouredText(SayColour(m.captured(2).toInt()), m.capturedView(1));
                i += m.capturedLength(0);
                continue;
            }
        } else if (c == QLatin1Char('<')) {
            const qsizetype end = text.indexOf(QLatin1Char('>'), i + 1);
            if (end > i + 2 && text.at(i + 1) == QLatin1Char('$')) {
                out += Variable;
                i = end + 1;
                continue;
            }
            if (end > i) {
                out += rawHtml(text.mid(i, end - i + 1).toString());
                i = end + 1;
                continue;
            }
        } else if (c == QLatin1Char(' ') && i + 1 < n && text.at(i + 1) == QLatin1Char(' ')) {
            out += QChar(0x3000);
            i += 2;
            continue;
        } else if (c == QLatin1Char('_')) {
            out += QStringLiteral("&nbsp;");
            ++i;
            continue;
        } else if (c == QLatin1Char('\\')) {
            out += QStringLiteral("<br>");
            ++i;
            continue;
        } else if (c == MarkupFragments::Open || c == MarkupFragments::Close) {
            out += QStringLiteral("&#x%1;").arg(c.unicode(), 0, 16);
            ++i;
            continue;
        }
        out += EscapeHtml(QString(c));
        ++i;
    }
    if (fontOpened)
        out += QStringLiteral("</font>");
    return out;
}

// Splits "text/@label" at its last "/@"; the label is empty where there is none.
QStringView splitChoice(QStringView body, QString *label)
{
    const qsizetype at = body.lastIndexOf(QLatin1String("/@"));
    if (at < 0) {
        label->clear();
        return body;
    }
    *label = body.mid(at + 2).toString();
    return body.left(at);
}

QString asChoice(const QString &label, const QString &html)
{
    return label.isEmpty() ? html : ChoiceLinkOpen(label) + html + QStringLiteral("</a>");
}

// The HTML of a known element, or an empty text where it is not well formed and is shown raw.
QString elementHtml(const ElementRule &rule, QStringView body, bool *wellFormed)
{
    *wellFormed = true;
    const QStringView inner = body.mid(rule.opening.size());
    QString label;
    switch (rule.kind) {
    case ElementKind::Text: {
        const QStringView text = splitChoice(inner, &label);
        return asChoice(label, inlineHtml(text));
    }
    case ElementKind::Picture: {
        const QStringView numbers = splitChoice(inner, &label);
        QString html = QStringLiteral("<span class=\"zor-pic\">") + rule.shownName;
        if (!numbers.isEmpty())
            html += QStringLiteral(" <span class=\"zor-num\">") + inlineHtml(numbers) + QStringLiteral("</span>");
        return asChoice(label, html + QStringLiteral("</span>"));
    }
    case ElementKind::NewLine:
        return QStringLiteral("<br>");
    case ElementKind::Layout:
        return QString();
    case ElementKind::Colour: {
        // "<Color=orange 文字>": a colour name, "#rrggbb" or a colour number, then the text.
        static const QRegularExpression form(QStringLiteral("^(#?[0-9A-Za-z]{1,20})\\s+(\\S.*)$"));
        const QRegularExpressionMatch m = form.match(inner);
        if (!m.hasMatch()) {
            *wellFormed = false;
            return QString();
        }
        bool number = false;
        const int value = m.captured(1).toInt(&number);
        return colouredText(number ? SayColour(value) : m.captured(1), m.capturedView(2));
    }
    }
    return QString();
}

} // namespace

QString SayColour(int number)
{
    switch (number) {
    case 1: return QStringLiteral("red");
    case 2: return QStringLiteral("#008200");
    case 3: return QStringLiteral("#848200");
    case 4: return QStringLiteral("#848284");
    case 5: return QStringLiteral("#840000");
    case 6: return QStringLiteral("#008284");
    case 7: return QStringLiteral("#000084");
    case 8: return QStringLiteral("#C6C3C6");
    case 9: return QStringLiteral("#840084");
    case 10: return QStringLiteral("#00FF00");
    case 11: return QStringLiteral("#0000FF");
    case 12: return QString();
    case 13: return QStringLiteral("#FF00FF");
    case 14: return QStringLiteral("#00FFFF");
    case 15: return QStringLiteral("#FFFF00");
    default: return QStringLiteral("#FFFFFF");
    }
}

QString ChoiceLinkOpen(const QString &label)
{
    return QStringLiteral("<a href=\"javascript:\" data-label=\"") + EscapeHtml(label) + QStringLiteral("\">");
}

QString ReadServerMarkup(const QString &dialogue, MarkupFragments &fragments)
{
    QString out;
    out.reserve(dialogue.size());
    const qsizetype n = dialogue.size();
    qsizetype plain = 0; // start of the run of plain text not yet copied
    auto flush = [&](qsizetype upTo) {
        out += QStringView(dialogue).mid(plain, upTo - plain);
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = dialogue.at(i);
        if (c == MarkupFragments::Open || c == MarkupFragments::Close) {
            flush(i);
            out += fragments.add(QStringLiteral("&#x%1;").arg(c.unicode(), 0, 16), QString(c));
            plain = ++i;
            continue;
        }
        if (c == QLatin1Char('{')) {
            qsizetype length = 0;
            const int number = colourCodeAt(QStringView(dialogue).mid(i), &length);
            if (number >= 0 && i + length < n) {
                // The table's own colour steps take it from here, one-character rule and all (a
                // code at the very end stays as written).
                flush(i);
                out += QStringLiteral("{FCOLOR/") + QString::number(number) + QLatin1Char('}');
                plain = i += length;
                continue;
            }
            const QRegularExpressionMatch m = colouredTextAt(QStringView(dialogue).mid(i));
            if (m.hasMatch()) {
                flush(i);
                out += fragments.add(colouredText(SayColour(m.captured(2).toInt()), m.capturedView(1)), m.captured(0));
                plain = i += m.capturedLength(0);
                continue;
            }
            ++i;
            continue;
        }
        if (c != QLatin1Char('<')) {
            ++i;
            continue;
        }
        if (i + 1 < n && dialogue.at(i + 1) == QLatin1Char('$')) {
            // A variable: left whole to the table's variable step.
            const qsizetype end = dialogue.indexOf(QLatin1Char('>'), i + 2);
            i = end > i + 2 ? end + 1 : i + 1;
            continue;
        }
        const qsizetype close = closeOf(dialogue, i);
        if (close < 0) {
            ++i; // a lone "<": escaped after the choice step
            continue;
        }
        const QStringView body = QStringView(dialogue).mid(i + 1, close - i - 1);
        const QString source = dialogue.mid(i, close - i + 1);
        if (const ElementRule *rule = ruleFor(body)) {
            bool wellFormed = true;
            const QString html = elementHtml(*rule, body, &wellFormed);
            flush(i);
            out += fragments.add(wellFormed ? html : rawHtml(source), source);
            plain = i = close + 1;
            continue;
        }
        if (body.contains(QLatin1String("/@"))) {
            ++i; // the design's choice: the table's choice step reads it, and what is inside it
            continue;
        }
        flush(i);
        out += fragments.add(rawHtml(source), source);
        plain = i = close + 1;
    }
    flush(n);
    return out;
}
