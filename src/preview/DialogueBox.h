/** @file DialogueBox.h
 *  The game's dialogue box as the preview page draws it: the page's three pictures ("top.gif" at
 *  the top, "bg.gif" repeated downward as the text grows, "bottom.gif" below) and the dialogue text
 *  laid out in the page's stylesheet, with its choices yellow and underlined under the mouse. A
 *  click on a choice is handed to the window; the box has no context menu, no selection and no
 *  scroll bars. It reads the page's stylesheet and pictures from the page's folder once, and
 *  nothing else. */
#pragma once

#include <QPair>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <memory>

class DialogueDocument;
class PreviewPageFiles;

class DialogueBox : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DialogueBox)

public:
    /// A box whose page files are in folder.
    explicit DialogueBox(const QString &folder, QWidget *parent = nullptr);
    ~DialogueBox() override;

    /// Shows html, the conversion of a "#SAY" block, as the page's "tt" element would.
    void ShowDialogue(const QString &html);
    /// The html shown last.
    QString Dialogue() const { return m_html; }
    /// The text as a reader sees it ("\n" for line breaks).
    QString ShownText() const;
    /// Where the first choice leading to label is drawn; empty where there is none.
    QRect ChoiceRect(const QString &label) const;
    /// The page files read, and the resources the text asked for and was refused.
    QStringList FilesRead() const;
    QStringList RefusedResources() const;
    /// The text's document, as laid out.
    const DialogueDocument *Document() const { return m_document; }

signals:
    /// A choice was clicked: the label it leads to, as written after its "@".
    void choiceFollowed(const QString &label);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QPointF toDocument(const QPointF &point) const;
    QString choiceAt(const QPointF &point) const;
    void hover(const QPointF &point);

    std::unique_ptr<PreviewPageFiles> m_files;
    DialogueDocument *m_document;
    QPixmap m_top;
    QPixmap m_band;
    QPixmap m_bottom;
    QString m_html;
    QPair<int, int> m_hovered{0, 0};
    QString m_pressed;
};

/// The first part of html, up to the line break that ends its first lines lines and no longer than
/// characters, cut at the edge of a tag (or of an entity or a character).
QString VisibleDialogue(const QString &html, int lines, qsizetype characters);
