/** @file PicturePlaceholder.cpp
 *  The framed placeholder. */
#include "PicturePlaceholder.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextCharFormat>

namespace {

// The frame as the stylesheet's ".zor-pic" rule gives it to a browser: one pixel of frame, two of
// padding and one of margin on each side, a 14-pixel line inside.
constexpr qreal Border = 1;
constexpr qreal Padding = 2;
constexpr qreal Margin = 1;
constexpr qreal InnerLine = 14;
const QColor FrameColour(0xb8, 0x9c, 0x5c);

struct Piece {
    QString text;
    QColor colour;
};

QList<Piece> piecesOf(const QTextFormat &format)
{
    QList<Piece> pieces;
    const QVariantList list = format.property(PicturePlaceholder::Pieces).toList();
    for (qsizetype i = 0; i + 1 < list.size(); i += 2) {
        QString text = list.at(i).toString();
        // A line break written inside the element's numbers: the box stays on one line.
        text.replace(QChar::LineSeparator, QLatin1Char(' '));
        pieces.append({text, list.at(i + 1).value<QColor>()});
    }
    return pieces;
}

} // namespace

QString PicturePlaceholder::text(const QTextFormat &format)
{
    QString text;
    for (const Piece &piece : piecesOf(format))
        text += piece.text;
    return text;
}

QSizeF PicturePlaceholder::intrinsicSize(QTextDocument *, int, const QTextFormat &format)
{
    const QFontMetricsF metrics(format.toCharFormat().font());
    qreal width = 2 * (Margin + Border + Padding);
    for (const Piece &piece : piecesOf(format))
        width += metrics.horizontalAdvance(piece.text);
    // The object stands on the baseline and is only as high as the text above it, so the line keeps
    // its height; the frame is drawn down into the descent, where the text's own box ends.
    return QSizeF(width, metrics.ascent());
}

void PicturePlaceholder::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *, int, const QTextFormat &format)
{
    const QFont font = format.toCharFormat().font();
    const QFontMetricsF metrics(font);
    const qreal baseline = rect.bottom();
    const qreal halfLeading = (InnerLine - metrics.ascent() - metrics.descent()) / 2;
    const qreal top = baseline - metrics.ascent() - halfLeading - Border;
    const QRectF frame(rect.left() + Margin, top, rect.width() - 2 * Margin, InnerLine + 2 * Border);

    painter->save();
    painter->setPen(QPen(FrameColour, Border));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(frame.adjusted(Border / 2, Border / 2, -Border / 2, -Border / 2));
    painter->setFont(font);
    qreal x = frame.left() + Border + Padding;
    for (const Piece &piece : piecesOf(format)) {
        painter->setPen(piece.colour);
        painter->drawText(QPointF(x, baseline), piece.text);
        x += metrics.horizontalAdvance(piece.text);
    }
    painter->restore();
}
