/** @file LabelOutlinePane.cpp
 *  The label list, its filter and the click on a label. */
#include "LabelOutlinePane.h"

#include "LabelListModel.h"
#include "LabelOutline.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeView>
#include <QVBoxLayout>
#include <Qsci/qsciscintillabase.h>

LabelOutlinePane::LabelOutlinePane(QWidget *parent)
    : QWidget(parent),
      m_filter(new QLineEdit),
      m_model(new LabelListModel(this)),
      m_view(new QTreeView)
{
    setObjectName(QStringLiteral("LabelOutlinePane"));
    m_filter->setPlaceholderText(QStringLiteral("筛选标签"));
    // The filter box's key presses pass through eventFilter first, so Down and Enter can be taken
    // over before the line edit sees them.
    m_filter->installEventFilter(this);
    m_filter->setClearButtonEnabled(true);
    m_view->setModel(m_model);
    m_view->setRootIsDecorated(false);
    m_view->setUniformRowHeights(true);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAllColumnsShowFocus(true);
    // The name column takes the spare width, and the line column is only as wide as its numbers.
    m_view->header()->setStretchLastSection(false);
    m_view->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_view->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(m_filter);
    layout->addWidget(m_view, 1);

    // A filter change goes through keepingSelection, so the entry that was current is chosen again
    // if the new filter still shows it.
    connect(m_filter, &QLineEdit::textChanged, this,
            [this](const QString &text) { keepingSelection([this, &text] { m_model->setFilter(text); }); });
    connect(m_view, &QTreeView::clicked, this, &LabelOutlinePane::choose);
    connect(m_view, &QTreeView::activated, this, &LabelOutlinePane::choose);
}

void LabelOutlinePane::setReading(LabelOutline *outline)
{
    // The same outline again returns at once, so the connection is not made twice.
    if (outline == m_outline)
        return;
    if (m_outline) {
        // The old outline's labelsChanged must no longer refill this list, and it stops reading,
        // since this pane no longer shows it.
        disconnect(m_outline, nullptr, this, nullptr);
        m_outline->setWanted(false);
    }
    m_outline = outline;
    if (outline) {
        connect(outline, &LabelOutline::labelsChanged, this, &LabelOutlinePane::refill);
        // A hidden pane does not keep the reading going; showEvent switches it on later.
        outline->setWanted(isVisible());
    }
    // Refilling with a null outline empties the list.
    refill();
}

bool LabelOutlinePane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_filter && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // With no rows, Down and Enter fall through to the line edit as usual.
        if ((key == Qt::Key_Down || enter) && m_model->rowCount() > 0) {
            // The first entry the filter left, unless one is chosen already.
            if (!m_view->currentIndex().isValid())
                m_view->setCurrentIndex(m_model->index(0, 0));
            if (enter) {
                choose(m_view->currentIndex());
            } else {
                m_view->setFocus(Qt::TabFocusReason);
            }
            // Returning true consumes the key, so the line edit does not handle it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LabelOutlinePane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_outline)
        m_outline->setWanted(true);
}

void LabelOutlinePane::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_outline)
        m_outline->setWanted(false);
}

void LabelOutlinePane::refill()
{
    // A merchant's header lines come first, shown as the sections that are no labels are.
    QVector<ScriptSection> rows;
    // Header lines come before the sections; when there are none, the sections are used without
    // building a joined copy.
    if (m_outline)
        rows = m_outline->reading().headers.isEmpty() ? m_outline->sections()
                                                      : m_outline->reading().headers + m_outline->sections();
    keepingSelection([this, &rows] { m_model->setSections(rows); });
}

void LabelOutlinePane::keepingSelection(const std::function<void()> &change)
{
    const QModelIndex current = m_view->currentIndex();
    // The current row is remembered by name, because a model reset drops the current index.
    const QString selected = current.isValid() ? current.data(LabelListModel::NameRole).toString() : QString();
    change();
    // An index that is still valid means the list was not reset (setSections saw an equal list),
    // so nothing is restored.
    if (!selected.isEmpty() && !m_view->currentIndex().isValid()) {
        const int row = m_model->rowOf(selected);
        if (row >= 0)
            m_view->setCurrentIndex(m_model->index(row, 0));
    }
}

void LabelOutlinePane::choose(const QModelIndex &index)
{
    QsciScintillaBase *sci = m_outline ? m_outline->editor() : nullptr;
    // Without an editor or a valid index the click does nothing and labelChosen is not sent.
    if (!sci || !index.isValid())
        return;
    // LineRole is counted from 0, the form showLineInUpperThird takes.
    const int line = index.siblingAtColumn(0).data(LabelListModel::LineRole).toInt();
    showLineInUpperThird(sci, line);
    emit labelChosen();
}
