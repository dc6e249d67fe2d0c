/** @file ServerMarkup.cpp
 *  The newer servers' dialogue markup. */
#include "ServerMarkup.h"

#include "MarkupFragments.h"

#include <QRegularExpression>

namespace {

enum class ElementKind { Text, MultiText, Picture, NewLine, Layout, Colour };

struct ElementRule {
    QLatin1String opening; ///< after the "<", any letter case
    ElementKind kind;
    QLatin1String shownName; ///< on a picture's placeholder
};

// The elements servers write, as they write them (an "&" before any of them changes nothing the
// box shows). Longer openings first where one begins another.
const ElementRule ElementRules[] = {
    {QLatin1String("Text:"), ElementKind::Text, QLatin1String()},
    {QLatin1String("MText:"), ElementKind::MultiText, QLatin1String()},
    {QLatin1String("ImgEx:"), ElementKind::Picture, QLatin1String("ImgEx")},
    {QLatin1String("Img:"), ElementKind::Picture, QLatin1String("Img")},
    {QLatin1String("ItemShow:"), ElementKind::Picture, QLatin1String("ItemShow")},
    {QLatin1String("NewLine"), ElementKind::NewLine, QLatin1String()},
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

// "{FCOLOR=n}", "{FCOLOR/n}" or "{Color=…}" at the start of text, which colours what follows.
struct ColourCode {
    qsizetype length = 0; ///< 0 where there is none
    int number = -1;      ///< the colour number, or -1 for a colour given by name or "#rrggbb"
    QString colour;       ///< as a font element takes it; empty for 12, which ends a colour
};

ColourCode colourCodeAt(QStringView text)
{
    static const QRegularExpression code(
        QStringLiteral("^\\{(?:FCOLOR[=/](\\d{1,9})|COLOR=(?:(\\d{1,9})|(#[0-9A-F]{6}|#[0-9A-F]{3}|[A-Z]{1,20})))\\}"),
        QRegularExpression::CaseInsensitiveOption);
    ColourCode found;
    const QRegularExpressionMatch m = code.match(text.left(32));
    if (!m.hasMatch())
        return found;
    found.length = m.capturedLength(0);
    if (m.capturedLength(3) > 0) {
        found.colour = m.captured(3);
        return found;
    }
    found.number = (m.capturedLength(1) > 0 ? m.captured(1) : m.captured(2)).toInt();
    found.colour = SayColour(found.number);
    return found;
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
            const ColourCode code = colourCodeAt(text.mid(i));
            if (code.length > 0) {
                if (fontOpened)
                    out += QStringLiteral("</font>");
                fontOpened = !code.colour.isEmpty();
                if (fontOpened)
                    out += fontOpen(code.colour);
                i += code.length;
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

// A text element's own text: without the parameters of "MText" ("#L02~:0:0:255:", "|"), without its
// place on the box ("去城里:19:136"), coloured by the style written after it ("{FCOLOR=7}").
QString elementTextHtml(QStringView text, bool multi)
{
    static const QRegularExpression parameters(QStringLiteral("#L[0-9A-Za-z]*~?(?::-?\\d*)*|\\|"));
    static const QRegularExpression style(QStringLiteral("\\{(?:FCOLOR|SCOLOR|COLOR)[=/](\\d{1,9})\\}$"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression place(QStringLiteral("(?::-?\\d+){2,}$"));
    QString own = text.toString();
    if (multi)
        own.remove(parameters);
    QString colour;
    bool styled = false;
    for (int pass = 0; pass < 2; ++pass) { // the style may come before or after the place
        const QRegularExpressionMatch m = style.match(own);
        if (m.hasMatch()) {
            colour = SayColour(m.captured(1).toInt());
            styled = true;
            own.chop(m.capturedLength(0));
        }
        const QRegularExpressionMatch at = place.match(own);
        if (at.hasMatch())
            own.chop(at.capturedLength(0));
    }
    return styled ? colouredText(colour, own) : inlineHtml(own);
}

// "/FCOLOR=n", "/SCOLOR=n" and "/AUTOCOLOR=…" inside an element, taken out of body; *colour is the
// colour where a colour number is given (an automatic colour's list of numbers gives none), *found
// whether there was any.
QString withoutColourSuffixes(QStringView body, QString *colour, bool *found)
{
    static const QRegularExpression suffix(QStringLiteral("/(?:FCOLOR|SCOLOR|AUTOCOLOR)=([^/]*)"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString element = body.toString();
    *found = false;
    colour->clear();
    QList<QRegularExpressionMatch> matches;
    QRegularExpressionMatchIterator it = suffix.globalMatch(element);
    while (it.hasNext())
        matches << it.next();
    for (auto m = matches.crbegin(); m != matches.crend(); ++m) {
        bool number = false;
        const int value = m->captured(1).trimmed().toInt(&number);
        if (number && colour->isEmpty())
            *colour = SayColour(value);
        *found = true;
        element.remove(m->capturedStart(0), m->capturedLength(0));
    }
    return element;
}

// The HTML of a known element, or an empty text where it is not well formed and is shown raw.
QString elementHtml(const ElementRule &rule, QStringView body, bool *wellFormed)
{
    *wellFormed = true;
    const QStringView inner = body.mid(rule.opening.size());
    QString label;
    switch (rule.kind) {
    case ElementKind::Text:
    case ElementKind::MultiText: {
        const QStringView text = splitChoice(inner, &label);
        return asChoice(label, elementTextHtml(text, rule.kind == ElementKind::MultiText));
    }
    case ElementKind::Picture: {
        const QStringView numbers = splitChoice(inner, &label);
        QString html = QStringLiteral("<span class=\"zor-pic\">") + rule.shownName;
        if (!numbers.isEmpty())
            html += QStringLiteral(" <span class=\"zor-num\">") + inlineHtml(numbers) + QStringLiteral("</span>");
        return asChoice(label, html + QStringLiteral("</span>"));
    }
    case ElementKind::NewLine: return QStringLiteral("<br>");
    case ElementKind::Layout: return QString();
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
    auto flush = [&](qsizetype upTo) { out += QStringView(dialogue).mid(plain, upTo - plain); };
    for (qsizetype i = 0; i < n;) {
        const QChar c = dialogue.at(i);
        if (c == MarkupFragments::Open || c == MarkupFragments::Close) {
            flush(i);
            out += fragments.add(QStringLiteral("&#x%1;").arg(c.unicode(), 0, 16), QString(c));
            plain = ++i;
            continue;
        }
        if (c == QLatin1Char('{')) {
            const ColourCode code = colourCodeAt(QStringView(dialogue).mid(i));
            if (code.length > 0 && i + code.length < n) {
                // A colour number goes to the table's own colour steps, one-character rule and all;
                // a colour by name opens its colour as they do. A code at the very end stays as written.
                flush(i);
                if (code.number >= 0)
                    out += QStringLiteral("{FCOLOR/") + QString::number(code.number) + QLatin1Char('}');
                else
                    out += fragments.add(fontOpen(code.colour), dialogue.mid(i, code.length));
                plain = i += code.length;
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
        QString html; // "<>" and hidden lists of labels ("</@a></@b>") show nothing
        if (!body.isEmpty() && !body.startsWith(QLatin1String("/@"))) {
            const bool ampersand = body.startsWith(QLatin1Char('&'));
            QString colour;
            bool coloured = false;
            const QString element = withoutColourSuffixes(body.mid(ampersand ? 1 : 0), &colour, &coloured);
            if (const ElementRule *rule = ruleFor(element)) {
                bool wellFormed = true;
                html = elementHtml(*rule, element, &wellFormed);
                if (!wellFormed)
                    html = rawHtml(source);
                else if (!colour.isEmpty())
                    html = fontOpen(colour) + html + QStringLiteral("</font>");
            } else if (ampersand || coloured) {
                // Text, or a choice, in the newer forms ("<&继续/@next>", "<勇士/SCOLOR=154>").
                QString label;
                const QStringView text = splitChoice(element, &label);
                html = asChoice(label, colouredText(colour, text));
            } else if (body.contains(QLatin1String("/@"))) {
                ++i; // a plain choice: the table's choice step reads it, and what is inside it
                continue;
            } else {
                html = rawHtml(source);
            }
        }
        flush(i);
        out += fragments.add(html, source);
        plain = i = close + 1;
    }
    flush(n);
    return out;
}
