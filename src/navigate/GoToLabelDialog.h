/** @file GoToLabelDialog.h
 *  "转到标签": the document's labels and other sections in a list narrowed by what is typed in the
 *  box above it; Up and Down in the box move through the list, Enter (or a double click) takes the
 *  entry chosen, else the first one left, Esc leaves. */
#pragma once

#include "script/ScriptReading.h"

#include <QDialog>

class LabelListModel;
class QDialogButtonBox;
class QLineEdit;
class QTreeView;

class GoToLabelDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GoToLabelDialog)

public:
    GoToLabelDialog(const QVector<ScriptSection> &sections, QWidget *parent = nullptr);

    /// The line (from 0) of the entry taken, or -1.
    int chosenLine() const;

    QLineEdit *filterBox() const { return m_filter; }
    QTreeView *list() const { return m_view; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void filterChanged(const QString &text);

    QLineEdit *m_filter;
    LabelListModel *m_model;
    QTreeView *m_view;
    QDialogButtonBox *m_buttons;
};
