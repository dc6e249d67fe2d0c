/** @file DialogueBox.cpp
 *  The dialogue box of the preview. */
#include "DialogueBox.h"

#include "DialogueDocument.h"
#include "PreviewPageFiles.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

namespace {

// The page's geometry (tmp.htm): a table 386 wide; the top picture's row is 160 high and holds a
// 40-pixel gap, then the cell with the band behind a 312-pixel table (cell spacing 2, padding 1)
// holding the text; the bottom picture's row is 44 high.
constexpr int BoxWidth = 386;
constexpr int TopRow = 160;
constexpr int BandTop = 40;
constexpr int TextCellExtra = 2 * (2 + 1);
const QPointF TextOrigin(40, 43);

// What the box lays out at first: its height in lines of the page's 16 pixels, and a bound of
// characters of HTML, which a little markup for each character shown keeps well beyond what the box
// can show.
constexpr int FirstLineHeight = 16;
constexpr qsizetype FirstCharacters = 16 * 1024;

} // namespace

QString VisibleDialogue(const QString &html, int lines, qsizetype characters)
{
    // Before the line break that ends the last line that fits.
    qsizetype cut = html.size();
    qsizetype at = 0;
    for (int breaks = 0; breaks < lines && at <= characters; ++breaks, at += 4) {
        at = html.indexOf(QLatin1String("<br>"), at);
        if (at < 0)
            break;
        if (breaks + 1 == lines)
            cut = at;
    }
    if (cut > characters) {
        // Before a tag: no tag, attribute or entity is cut in two (the script's own brackets are
        // entities, so every "<" starts a tag).
        cut = html.lastIndexOf(QLatin1Char('<'), characters);
        if (cut <= 0) {
            cut = characters;
            const qsizetype amp = html.lastIndexOf(QLatin1Char('&'), cut);
            const qsizetype semicolon = amp < 0 ? -1 : html.indexOf(QLatin1Char(';'), amp);
            if (amp > 0 && (semicolon < 0 || semicolon >= cut))
                cut = amp;
            if (html.at(cut - 1).isHighSurrogate())
                --cut;
        }
    }
    return cut == html.size() ? html : html.left(cut);
}

DialogueBox::DialogueBox(const QString &folder, QWidget *parent)
    : QWidget(parent),
      m_files(std::make_unique<PreviewPageFiles>(folder)),
      m_document(new DialogueDocument(this))
{
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::PreventContextMenu);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_document->setPageStyleSheet(QString::fromUtf8(m_files->read(QStringLiteral("c.c"))));
    m_top.loadFromData(m_files->read(QStringLiteral("top.gif")));
    m_band.loadFromData(m_files->read(QStringLiteral("bg.gif")));
    m_bottom.loadFromData(m_files->read(QStringLiteral("bottom.gif")));
    connect(m_document->documentLayout(), &QAbstractTextDocumentLayout::update, this, [this] { update(); });
}

DialogueBox::~DialogueBox() = default;

void DialogueBox::ShowDialogue(const QString &html)
{
    m_html = html;
    m_hovered = {0, 0};
    m_pressed.clear();
    // Laid out only as far as the box shows it: a megabyte of dialogue would be laid out below the
    // window for nothing. Where the part laid out ends above the box's edge (smaller lines from an
    // edited stylesheet, much markup for little text) twice as much is laid out, until it reaches
    // the edge or is the whole text.
    int lines = height() / FirstLineHeight + 2;
    qsizetype characters = FirstCharacters;
    for (;;) {
        const QString part = VisibleDialogue(html, lines, characters);
        m_document->setDialogue(part);
        if (part.size() == html.size()
            || TextOrigin.y() + m_document->documentLayout()->documentSize().height() >= height())
            break;
        lines *= 2;
        characters *= 2;
    }
    update();
}

QString DialogueBox::ShownText() const { return m_document->shownText(); }

QRect DialogueBox::ChoiceRect(const QString &label) const
{
    const QRectF rect = m_document->choiceRect(label);
    return rect.isEmpty() ? QRect() : rect.translated(TextOrigin).toAlignedRect();
}

QStringList DialogueBox::FilesRead() const { return m_files->filesRead(); }

QStringList DialogueBox::RefusedResources() const { return m_document->refusedResources(); }

void DialogueBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button)); // the page's "buttonface"
    const int textHeight = m_document->isBlank() ? 0 : qCeil(m_document->documentLayout()->documentSize().height());
    const int bandBottom = BandTop + textHeight + TextCellExtra;
    const int bottomTop = qMax(TopRow, bandBottom);
    // As the page's table draws them: the top picture once behind everything, the band over it from
    // the text's cell down, the bottom picture in its own row.
    if (!m_top.isNull())
        painter.drawPixmap(QPoint(0, 0), m_top, QRect(0, 0, BoxWidth, m_top.height()));
    if (!m_band.isNull())
        painter.drawTiledPixmap(QRect(0, BandTop, BoxWidth, bandBottom - BandTop), m_band);
    if (!m_bottom.isNull())
        painter.drawTiledPixmap(QRect(0, bottomTop, BoxWidth, m_bottom.height()), m_bottom);

    painter.translate(TextOrigin);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.palette.setColor(QPalette::Text, Qt::white);
    context.clip = QRectF(event->rect()).translated(-TextOrigin);
    m_document->documentLayout()->draw(&painter, context);
}

QPointF DialogueBox::toDocument(const QPointF &point) const { return point - TextOrigin; }

QString DialogueBox::choiceAt(const QPointF &point) const
{
    return m_document->documentLayout()->anchorAt(toDocument(point));
}

void DialogueBox::hover(const QPointF &point)
{
    QPair<int, int> range{0, 0};
    if (!choiceAt(point).isEmpty()) {
        const int position = m_document->documentLayout()->hitTest(toDocument(point), Qt::ExactHit);
        if (position >= 0)
            range = m_document->choiceRange(position);
    }
    if (range == m_hovered)
        return;
    m_hovered = range;
    m_document->underline(range.first, range.second);
}

void DialogueBox::mouseMoveEvent(QMouseEvent *event) { hover(event->position()); }

void DialogueBox::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton ? choiceAt(event->position()) : QString();
}

void DialogueBox::mouseReleaseEvent(QMouseEvent *event)
{
    // A click: pressed and let go on the same choice, as a browser follows a link.
    const QString pressed = m_pressed;
    m_pressed.clear();
    if (event->button() == Qt::LeftButton && !pressed.isEmpty() && choiceAt(event->position()) == pressed)
        emit choiceFollowed(pressed);
}

void DialogueBox::leaveEvent(QEvent *event)
{
    hover(QPointF(-1, -1));
    QWidget::leaveEvent(event);
}
