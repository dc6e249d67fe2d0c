/** @file LabelListModel.h
 *  The rows of the label list: a section (a label, or another kind such as "[goods]", shown in a
 *  style of its own) and its line number each, narrowed by a filter text. A new list replaces the
 *  old one in one step, so a script with a hundred thousand labels fills the view as fast as a
 *  short one. */
#pragma once

#include "script/ScriptReading.h"

#include <QAbstractTableModel>

class LabelListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    /// The line of a row's label, counted from 0.
    static constexpr int LineRole = Qt::UserRole + 1;
    /// The row's section name, between "[" and "]" ("@main", "goods").
    static constexpr int NameRole = Qt::UserRole + 2;
    /// Whether the row is a label (a section whose name starts with "@").
    static constexpr int IsLabelRole = Qt::UserRole + 3;

    using QAbstractTableModel::QAbstractTableModel;

    /// Takes a new list; nothing happens (the view keeps its place) when it equals the shown one.
    void setSections(const QVector<ScriptSection> &sections);
    /// Shows only the sections whose "[name]" contains text, in any letter case.
    void setFilter(const QString &text);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    /// The row showing the section of this name, or -1.
    int rowOf(const QString &name) const;

private:
    void refilter();

    QVector<ScriptSection> m_labels;
    QVector<int> m_shown; ///< indexes into m_labels, in order
    QString m_filter;
};
