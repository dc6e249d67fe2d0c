/** @file PlaceRows.h
 *  Stepping through the rows of a results list that name a place in a file (a find's hit, a
 *  finding), as F4 and Shift+F4 do: in the order the list shows them, into every branch, round
 *  the end. */
#pragma once

class QTreeWidget;
class QTreeWidgetItem;

/// The place row after the current row (before it, backwards), or the first (last) one when none
/// is current; a row names a place when it holds data in lineRole. Null when the list names none.
QTreeWidgetItem *nextPlaceRow(const QTreeWidget *tree, bool forward, int lineRole);
