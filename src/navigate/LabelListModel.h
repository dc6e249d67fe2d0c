/** @file LabelListModel.h
 *  The rows of the label list: a label and its line number each, narrowed by a filter text. A new
 *  list replaces the old one in one step, so a script with a hundred thousand labels fills the
 *  view as fast as a short one. */
#pragma once

#include "ScriptLabels.h"

#include <QAbstractTableModel>

class LabelListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    /// The line of a row's label, counted from 0.
    static constexpr int LineRole = Qt::UserRole + 1;
    /// The row's label name, without "[@" and "]".
    static constexpr int NameRole = Qt::UserRole + 2;

    using QAbstractTableModel::QAbstractTableModel;

    /// Takes a new list; nothing happens (the view keeps its place) when it equals the shown one.
    void setLabels(const QVector<ScriptLabel> &labels);
    /// Shows only the labels whose "[@name]" contains text, in any letter case.
    void setFilter(const QString &text);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    /// The row showing the label of this name, or -1.
    int rowOf(const QString &name) const;

private:
    void refilter();

    QVector<ScriptLabel> m_labels;
    QVector<int> m_shown; ///< indexes into m_labels, in order
    QString m_filter;
};
