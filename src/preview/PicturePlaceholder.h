/** @file PicturePlaceholder.h
 *  A picture or item icon of the game client, which the preview cannot show, drawn as a small
 *  framed label of its name and numbers, kept whole on one line (an inline box in the text). */
#pragma once

#include <QObject>
#include <QTextObjectInterface>

class QTextCharFormat;

class PicturePlaceholder : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    /// The object type the placeholders carry in their character format.
    static constexpr int Type = QTextFormat::UserObject + 1;
    /// The format's property holding the pieces shown: a list of (text, colour) pairs.
    static constexpr int Pieces = QTextFormat::UserProperty + 1;

    using QObject::QObject;

    /// The text the placeholder of format shows.
    static QString text(const QTextFormat &format);

    QSizeF intrinsicSize(QTextDocument *document, int position, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *document, int position,
                    const QTextFormat &format) override;
};
