/** @file LabelListModel.cpp
 *  The label list's rows and its filter. */
#include "LabelListModel.h"

#include <QBrush>
#include <QFont>
#include <QPalette>

namespace {
/// A section as written; a merchant's header line "(@buy @sell)" as it is.
QString shownName(const QString &name)
{
    // Keeps a merchant header line that begins with "(" as written and wraps any other name in
    // brackets, so "@main" shows as "[@main]"; the filter matches this shown form too, so typing
    // "[" keeps every bracketed section and hides the header lines.
    return name.startsWith(QLatin1Char('(')) ? name : QStringLiteral("[%1]").arg(name);
}
} // namespace

void LabelListModel::setSections(const QVector<ScriptSection> &labels)
{
    // Equal lists return before the reset, so the view keeps its scroll position and current row
    // when a fresh reading brings the same sections.
    if (labels == m_labels)
        return;
    beginResetModel();
    m_labels = labels;
    // Refiltering inside the reset means the view never sees m_shown out of step with m_labels.
    refilter();
    endResetModel();
}

void LabelListModel::setFilter(const QString &text)
{
    if (text == m_filter)
        return;
    beginResetModel();
    m_filter = text;
    refilter();
    endResetModel();
}

void LabelListModel::refilter()
{
    // m_shown is rebuilt from scratch; with labels "@main", "goods", "@end" and the filter "MAIN",
    // only index 0 is kept, because the match ignores case.
    m_shown.clear();
    m_shown.reserve(m_labels.size());
    for (int i = 0; i < m_labels.size(); ++i)
        if (m_filter.isEmpty() || shownName(m_labels[i].name).contains(m_filter, Qt::CaseInsensitive))
            m_shown.push_back(i);
}

int LabelListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_shown.size()); }

int LabelListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 2; }

QVariant LabelListModel::data(const QModelIndex &index, int role) const
{
    // A row past the shown list yields an empty value rather than indexing out of range.
    if (!index.isValid() || index.row() >= m_shown.size())
        return QVariant();
    const ScriptSection &label = m_labels[m_shown[index.row()]];
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == 0 ? QVariant(shownName(label.name)) : QVariant(QString::number(label.line + 1));
    case Qt::TextAlignmentRole:
        return index.column() == 1 ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    case Qt::FontRole:
        // Labels keep the view's default font; only other sections get an italic one.
        if (label.isLabel())
            return QVariant();
        {
            QFont font;
            font.setItalic(true);
            return font;
        }
    case Qt::ForegroundRole:
        // Sections that are not labels (goods lists, quests) stand back from the labels.
        return label.isLabel() ? QVariant() : QVariant(QBrush(QPalette().color(QPalette::Disabled, QPalette::Text)));
    case LineRole: return label.line;
    case NameRole: return label.name;
    case IsLabelRole: return label.isLabel();
    default: return QVariant();
    }
}

QVariant LabelListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return section == 0 ? QStringLiteral("标签") : QStringLiteral("行号");
}

// Searches only the rows the filter shows and compares the raw name, so a filtered-out section
// gives -1, and with duplicate names the first shown row wins.
int LabelListModel::rowOf(const QString &name) const
{
    for (int row = 0; row < m_shown.size(); ++row)
        if (m_labels[m_shown[row]].name == name)
            return row;
    return -1;
}
