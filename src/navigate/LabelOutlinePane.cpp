/** @file LabelOutlinePane.cpp
 *  The label list, its filter and the click on a label. */
#include "LabelOutlinePane.h"

#include "LabelOutline.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>
#include <Qsci/qsciscintillabase.h>

namespace {
constexpr int LineRole = Qt::UserRole + 1;
}

LabelOutlinePane::LabelOutlinePane(QWidget *parent)
    : QWidget(parent)
    , m_outline(new LabelOutline(this))
    , m_filter(new QLineEdit)
    , m_model(new QStandardItemModel(this))
    , m_proxy(new QSortFilterProxyModel(this))
    , m_view(new QTreeView)
{
    setObjectName(QStringLiteral("LabelOutlinePane"));
    m_filter->setPlaceholderText(QStringLiteral("筛选标签"));
    m_filter->setClearButtonEnabled(true);
    m_model->setHorizontalHeaderLabels({QStringLiteral("标签"), QStringLiteral("行号")});
    m_proxy->setSourceModel(m_model);
    m_proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_proxy->setFilterKeyColumn(0);
    m_view->setModel(m_proxy);
    m_view->setRootIsDecorated(false);
    m_view->setUniformRowHeights(true);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAllColumnsShowFocus(true);
    m_view->header()->setStretchLastSection(false);
    m_view->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_view->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(m_filter);
    layout->addWidget(m_view, 1);

    connect(m_filter, &QLineEdit::textChanged, m_proxy, &QSortFilterProxyModel::setFilterFixedString);
    connect(m_outline, &LabelOutline::labelsChanged, this, &LabelOutlinePane::refill);
    connect(m_view, &QTreeView::clicked, this, &LabelOutlinePane::choose);
    connect(m_view, &QTreeView::activated, this, &LabelOutlinePane::choose);
    m_outline->setWanted(false);
}

void LabelOutlinePane::setEditor(QsciScintillaBase *sci) { m_outline->setEditor(sci); }

void LabelOutlinePane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_outline->setWanted(true);
}

void LabelOutlinePane::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_outline->setWanted(false);
}

void LabelOutlinePane::refill()
{
    // The list is rebuilt whole; the row of the label under the selection is kept.
    const QModelIndex current = m_view->currentIndex();
    const QString currentName = current.isValid() ? current.siblingAtColumn(0).data().toString() : QString();
    m_model->removeRows(0, m_model->rowCount());
    const QVector<ScriptLabel> &labels = m_outline->labels();
    m_model->setRowCount(int(labels.size()));
    for (int row = 0; row < labels.size(); ++row) {
        auto *name = new QStandardItem(QStringLiteral("[@%1]").arg(labels[row].name));
        name->setData(labels[row].line, LineRole);
        auto *line = new QStandardItem(QString::number(labels[row].line + 1));
        line->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_model->setItem(row, 0, name);
        m_model->setItem(row, 1, line);
    }
    if (!currentName.isEmpty()) {
        const QModelIndexList again = m_proxy->match(m_proxy->index(0, 0), Qt::DisplayRole, currentName, 1,
                                                     Qt::MatchExactly);
        if (!again.isEmpty())
            m_view->setCurrentIndex(again.first());
    }
}

void LabelOutlinePane::choose(const QModelIndex &index)
{
    QsciScintillaBase *sci = m_outline->editor();
    if (!sci || !index.isValid())
        return;
    const int line = index.siblingAtColumn(0).data(LineRole).toInt();
    showLineInUpperThird(sci, line);
    emit labelChosen();
}
