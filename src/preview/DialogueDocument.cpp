/** @file DialogueDocument.cpp
 *  The dialogue text's document. */
#include "DialogueDocument.h"

#include "platform/ChineseFace.h"
#include "PicturePlaceholder.h"

#include <QAbstractTextDocumentLayout>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextLayout>

namespace {

const QString PlaceholderTitle = QStringLiteral("zor-pic ");

// Stands in for Qt's image handler, which reads a picture it cannot get from the document straight
// from the disk: a picture element in the text takes no room and shows nothing.
class NoPictures : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    using QObject::QObject;
    QSizeF intrinsicSize(QTextDocument *, int, const QTextFormat &) override { return QSizeF(0, 0); }
    void drawObject(QPainter *, const QRectF &, QTextDocument *, int, const QTextFormat &) override {}
};

bool isPlaceholder(const QTextFormat &format) { return format.objectType() == PicturePlaceholder::Type; }

} // namespace

QString RichTextDialogue(const QString &html)
{
    static const QLatin1String choice("<a href=\"javascript:\" data-label=\"");
    static const QLatin1String picture("<span class=\"zor-pic\">");
    QString out;
    out.reserve(html.size() + html.size() / 8);
    int pictures = 0;
    const qsizetype n = html.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = html.at(i);
        if (c == QLatin1Char('<')) {
            // A tag (the conversion writes every bracket of the script's text as an entity).
            qsizetype end = html.indexOf(QLatin1Char('>'), i);
            end = end < 0 ? n : end + 1;
            const QStringView tag = QStringView(html).mid(i, end - i);
            if (tag.startsWith(choice)) {
                out += QLatin1String("<a href=\"");
                out += tag.mid(choice.size());
            } else if (tag == picture) {
                out += QStringLiteral("<span class=\"zor-pic\" title=\"%1%2\">").arg(PlaceholderTitle).arg(pictures++);
            } else {
                out += tag;
            }
            i = end;
        } else if (c == QChar(0x3000)) {
            // Qt's rich text takes the ideographic space for blank space to collapse; a browser keeps it.
            qsizetype end = i;
            while (end < n && html.at(end) == QChar(0x3000))
                ++end;
            out += QLatin1String("<span style=\"white-space: pre-wrap\">");
            out += QStringView(html).mid(i, end - i);
            out += QLatin1String("</span>");
            i = end;
        } else {
            qsizetype end = i + 1;
            while (end < n && html.at(end) != QLatin1Char('<') && html.at(end) != QChar(0x3000))
                ++end;
            out += QStringView(html).mid(i, end - i);
            i = end;
        }
    }
    // A line break that ends the text starts no line in a browser; Qt's rich text would add one.
    static const QRegularExpression lastBreak(QStringLiteral("<br>((?:</[a-z]+>|\\s)*)$"));
    out.replace(lastBreak, QStringLiteral("\\1"));
    return out;
}

DialogueDocument::DialogueDocument(QObject *parent) : QTextDocument(parent)
{
    setUndoRedoEnabled(false);
    setDocumentMargin(0);
    // The page's text cell: 312 pixels less two of cell spacing and one of padding on each side.
    setTextWidth(306);
    QFont face(QStringLiteral("宋体"));
    if (!SystemChineseFace().isEmpty())
        face.setFamilies({QStringLiteral("宋体"), SystemChineseFace()});
    face.setPixelSize(12);
    setDefaultFont(face);
    // What loadResource refuses must not reach a provider of the process either.
    setResourceProvider([](const QUrl &) { return QVariant(); });
    documentLayout()->registerHandler(QTextFormat::ImageObject, new NoPictures(this));
    documentLayout()->registerHandler(PicturePlaceholder::Type, new PicturePlaceholder(this));
}

void DialogueDocument::setPageStyleSheet(const QString &css)
{
    // A browser took the face from the page's variable, which Qt's stylesheets do not know.
    QString filled = css;
    filled.replace(QLatin1String("var(--zor-face, sans-serif)"), CssFontFamily(SystemChineseFace()));
    setDefaultStyleSheet(filled);
}

QVariant DialogueDocument::loadResource(int, const QUrl &name)
{
    // Asked again at each render (the stylesheet names the top picture): noted once.
    if (!m_refused.contains(name.toString()))
        m_refused << name.toString();
    return QVariant();
}

void DialogueDocument::setDialogue(const QString &html)
{
    m_underlined.clear();
    m_blank = html.isEmpty();
    // The page's "tt" element sits in a table inside the table of class "bg": the stylesheet's
    // ".bg table" rule gives the text its 16-pixel lines. The pictures around it are the box's.
    setHtml(QStringLiteral(
                "<html><body><table class=\"bg\" width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" border=\"0\">"
                "<tr><td><table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" border=\"0\"><tr><td>"
                "<font id=\"tt\" color=\"#ffffff\">")
            + RichTextDialogue(html) + QStringLiteral("</font></td></tr></table></td></tr></table></body></html>"));
    // The body's colour is the system's "buttonface", which the box paints; Qt's rich text knows no
    // such name and would paint black.
    QTextFrameFormat body = rootFrame()->frameFormat();
    body.clearBackground();
    rootFrame()->setFrameFormat(body);
    makePlaceholders();
}

void DialogueDocument::makePlaceholders()
{
    // Each placeholder's run of text becomes one object, drawn whole with its frame in the colours
    // the stylesheet gave its pieces. From the end, so earlier positions stay.
    QVector<Run> runs;
    for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString title = fragment.charFormat().toolTip();
            if (!title.startsWith(PlaceholderTitle))
                continue;
            if (!runs.isEmpty() && runs.last().format.toolTip() == title
                && runs.last().position + runs.last().length == fragment.position()) {
                runs.last().length += fragment.length();
                QVariantList pieces = runs.last().format.property(PicturePlaceholder::Pieces).toList();
                pieces << fragment.text() << fragment.charFormat().foreground().color();
                runs.last().format.setProperty(PicturePlaceholder::Pieces, pieces);
                continue;
            }
            QTextCharFormat format = fragment.charFormat();
            format.setProperty(PicturePlaceholder::Pieces,
                               QVariantList{fragment.text(), fragment.charFormat().foreground().color()});
            runs.append({fragment.position(), fragment.length(), format});
        }
    }
    // One edit: the text is laid out once, not once for each placeholder.
    QTextCursor cursor(this);
    cursor.beginEditBlock();
    for (auto run = runs.crbegin(); run != runs.crend(); ++run) {
        QTextCharFormat format = run->format;
        format.setObjectType(PicturePlaceholder::Type);
        cursor.setPosition(run->position);
        cursor.setPosition(run->position + run->length, QTextCursor::KeepAnchor);
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
    }
    cursor.endEditBlock();
}

QString DialogueDocument::shownText() const
{
    QStringList blocks;
    for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
        QString text;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            text += isPlaceholder(fragment.charFormat()) ? PicturePlaceholder::text(fragment.charFormat())
                                                         : fragment.text();
        }
        if (!text.isEmpty())
            blocks << text;
    }
    QString text = blocks.join(QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

QString DialogueDocument::choiceAt(int position) const
{
    const QTextBlock block = findBlock(position);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.contains(position))
            return fragment.charFormat().anchorHref();
    }
    return QString();
}

QPair<int, int> DialogueDocument::choiceRange(int position) const
{
    const QString label = choiceAt(position);
    if (label.isEmpty())
        return {position, position};
    // The run of characters around position that lead to the same label, within its block (a
    // choice's line breaks do not end its block).
    const QTextBlock block = findBlock(position);
    int first = -1;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (it.fragment().charFormat().anchorHref() != label) {
            first = -1;
            continue;
        }
        if (first < 0)
            first = it.fragment().position();
        if (!it.fragment().contains(position))
            continue;
        int last = it.fragment().position() + it.fragment().length();
        for (++it; !it.atEnd() && it.fragment().charFormat().anchorHref() == label; ++it)
            last = it.fragment().position() + it.fragment().length();
        return {first, last};
    }
    return {position, position};
}

QRectF DialogueDocument::choiceRect(const QString &label) const
{
    for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().anchorHref() != label)
                continue;
            // The choice's run on the line it starts on.
            const QPair<int, int> range = choiceRange(fragment.position());
            const QTextLayout *layout = block.layout();
            const int at = range.first - block.position();
            const QTextLine line = layout->lineForTextPosition(at);
            if (!line.isValid())
                return QRectF();
            const int end = qMin(range.second - block.position(), line.textStart() + line.textLength());
            const qreal left = line.cursorToX(at);
            const qreal right = line.cursorToX(end);
            return QRectF(layout->position() + QPointF(left, line.y()), QSizeF(right - left, line.height()));
        }
    }
    return QRectF();
}

void DialogueDocument::underline(int first, int last)
{
    takeBackUnderline();
    if (first >= last)
        return;
    QTextCursor cursor(this);
    for (QTextBlock block = findBlock(first); block.isValid() && block.position() < last; block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int from = qMax(first, fragment.position());
            const int to = qMin(last, fragment.position() + fragment.length());
            if (from < to)
                m_underlined.append({from, to - from, fragment.charFormat()});
        }
    }
    cursor.setPosition(first);
    cursor.setPosition(last, QTextCursor::KeepAnchor);
    QTextCharFormat underlined;
    underlined.setFontUnderline(true);
    cursor.mergeCharFormat(underlined);
}

void DialogueDocument::takeBackUnderline()
{
    QTextCursor cursor(this);
    cursor.beginEditBlock();
    for (const Run &run : std::as_const(m_underlined)) {
        cursor.setPosition(run.position);
        cursor.setPosition(run.position + run.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(run.format);
    }
    cursor.endEditBlock();
    m_underlined.clear();
}

#include "DialogueDocument.moc"
