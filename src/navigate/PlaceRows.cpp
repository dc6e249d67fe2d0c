/** @file PlaceRows.cpp
 *  The next place row of a results list. */
#include "PlaceRows.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

QTreeWidgetItem *nextPlaceRow(const QTreeWidget *tree, bool forward, int lineRole)
{
    const QTreeWidgetItem *current = tree->currentItem();
    QTreeWidgetItem *first = nullptr;
    QTreeWidgetItem *last = nullptr;
    QTreeWidgetItem *before = nullptr; ///< the last place row before the current row
    QTreeWidgetItem *after = nullptr;  ///< the first place row after it
    bool passed = false;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it) {
        QTreeWidgetItem *row = *it;
        if (row == current) {
            passed = true;
            continue;
        }
        if (!row->data(0, lineRole).isValid())
            continue;
        if (!first)
            first = row;
        last = row;
        if (!passed)
            before = row;
        else if (!after)
            after = row;
    }
    QTreeWidgetItem *chosen = forward ? (after ? after : first) : (before ? before : last);
    // The current row alone names a place: it is the next one too.
    if (!chosen && current && current->data(0, lineRole).isValid())
        chosen = const_cast<QTreeWidgetItem *>(current);
    return chosen;
}
