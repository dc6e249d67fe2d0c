/** @file LabelOutlinePane.h
 *  The side panel's label page: a filter box over the list of the active document's labels and
 *  other sections with their line numbers. A click, or Enter on an entry, puts the caret at its
 *  line; Down or Enter in the filter box goes on into the list. */
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class LabelListModel;
class LabelOutline;
class QLineEdit;
class QTreeView;
class QsciScintillaBase;

class LabelOutlinePane : public QWidget
{
    Q_OBJECT

public:
    explicit LabelOutlinePane(QWidget *parent = nullptr);
    LabelOutlinePane(const LabelOutlinePane &) = delete;
    LabelOutlinePane &operator=(const LabelOutlinePane &) = delete;

    /// Follows the active document's reading (null when none is open), the one its commands use too.
    void setReading(LabelOutline *outline);

    LabelOutline *outline() const { return m_outline; }
    QLineEdit *filterBox() const { return m_filter; }
    QTreeView *list() const { return m_view; }

signals:
    /// The caret was put at a label's line; the document should get the focus.
    void labelChosen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refill();
    /// Runs a change of the rows and puts the selection back on the label it was on, if shown.
    void keepingSelection(const std::function<void()> &change);
    void choose(const QModelIndex &index);

    QPointer<LabelOutline> m_outline;
    QLineEdit *m_filter;
    LabelListModel *m_model;
    QTreeView *m_view;
};
