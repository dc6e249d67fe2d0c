/** @file DialogueDocument.h
 *  The dialogue text of the preview, laid out with Qt's rich text in the page's stylesheet, as the
 *  page's "tt" element holds it. The document reads nothing: every picture, stylesheet or address
 *  the text might name is refused without touching the disk or the network (and noted), and there
 *  is nothing in it that could run. */
#pragma once

#include <QPair>
#include <QRectF>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QVector>

class DialogueDocument : public QTextDocument
{
    Q_OBJECT

public:
    explicit DialogueDocument(QObject *parent = nullptr);

    /// The page's stylesheet ("c.c"), its face variable filled in with the system's Chinese face.
    void setPageStyleSheet(const QString &css);
    /// Lays out html, the conversion of a "#SAY" block, in the page's nesting of tables, so that the
    /// stylesheet's rules reach it as they reach the page's "tt" element.
    void setDialogue(const QString &html);
    /// Whether the last dialogue shows no text at all.
    bool isBlank() const { return m_blank; }

    /// The text as a reader sees it, placeholders written out and line breaks as "\n".
    QString shownText() const;
    /// The label of the choice at a document position, or an empty text.
    QString choiceAt(int position) const;
    /// The positions [first, last) of the choice around position.
    QPair<int, int> choiceRange(int position) const;
    /// Where the first choice leading to label is drawn, in document coordinates; empty where none.
    QRectF choiceRect(const QString &label) const;
    /// Underlines the characters [first, last) (the choice under the mouse), taking back the
    /// last underline; an empty range only takes it back.
    void underline(int first, int last);

    /// Every resource the text or the stylesheet asked for, refused, in the order first asked.
    QStringList refusedResources() const { return m_refused; }

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    void makePlaceholders();
    void takeBackUnderline();

    struct Run {
        int position;
        int length;
        QTextCharFormat format;
    };
    QVector<Run> m_underlined; ///< the formats the underline replaced
    QStringList m_refused;
    bool m_blank = true;
};

/// html, the conversion's output, in the form Qt's rich text reads as a browser reads html: a
/// choice's label in its link's address (Qt keeps no other attribute of a link), each picture
/// placeholder marked by a title of its own, ideographic spaces kept, no line after a final line
/// break. Nothing in the script's text can take the form of a tag: the conversion writes its brackets
/// as entities.
QString RichTextDialogue(const QString &html);
