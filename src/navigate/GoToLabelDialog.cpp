/** @file GoToLabelDialog.cpp
 *  The filter box over the label list, and the choice. */
#include "GoToLabelDialog.h"

#include "LabelListModel.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

GoToLabelDialog::GoToLabelDialog(const QVector<ScriptSection> &sections, QWidget *parent)
    : QDialog(parent),
      m_filter(new QLineEdit),
      m_model(new LabelListModel(this)),
      m_view(new QTreeView),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel))
{
    setWindowTitle(QStringLiteral("转到标签"));
    auto *filterLabel = new QLabel(QStringLiteral("标签名(&N):"));
    filterLabel->setBuddy(m_filter);
    m_filter->setPlaceholderText(QStringLiteral("输入标签名的一部分"));
    m_filter->setClearButtonEnabled(true);
    // The filter box's key presses pass through eventFilter first, which lets the arrow and page
    // keys move the list.
    m_filter->installEventFilter(this);
    m_model->setSections(sections);
    m_view->setModel(m_model);
    m_view->setRootIsDecorated(false);
    m_view->setUniformRowHeights(true);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAllColumnsShowFocus(true);
    // The name column takes the free width; the second column is only as wide as its contents.
    m_view->header()->setStretchLastSection(false);
    m_view->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_view->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("转到(&G)"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(filterLabel);
    layout->addWidget(m_filter);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_buttons);
    resize(420, 460);

    connect(m_filter, &QLineEdit::textChanged, this, &GoToLabelDialog::filterChanged);
    // Activating a row, by double click or by key, accepts the dialog with that row current.
    connect(m_view, &QTreeView::activated, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setTabOrder(m_filter, m_view);
    // Called once before the dialog shows, so the first entry is current and the Ok button's state
    // matches the full list.
    filterChanged(QString());
    m_filter->setFocus();
}

void GoToLabelDialog::filterChanged(const QString &text)
{
    m_model->setFilter(text);
    // The first entry left is the one Enter takes.
    if (m_model->rowCount() > 0)
        m_view->setCurrentIndex(m_model->index(0, 0));
    // With nothing left the Ok button is disabled.
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(m_model->rowCount() > 0);
}

int GoToLabelDialog::chosenLine() const
{
    const QModelIndex current = m_view->currentIndex();
    // The current index may be in the second column; the line is read from column 0 of the same
    // row, and -1 is returned when there is no current row.
    return current.isValid() ? current.siblingAtColumn(0).data(LabelListModel::LineRole).toInt() : -1;
}

bool GoToLabelDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The list is walked from the box, so that typing and choosing need no change of focus.
    if (watched == m_filter && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            // The key press is handed to the view, which moves its current row; returning true
            // keeps the box from also acting on it.
            QCoreApplication::sendEvent(m_view, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
