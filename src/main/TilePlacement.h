/** @file TilePlacement.h
 *  Where tiled document windows go: a grid that fills the document area, as many rows as the
 *  square root of the count for side-by-side tiles (columns for tiles one above the other), the
 *  last column (row) taking the windows left over. */
#pragma once

#include <QList>
#include <QRect>
#include <QSize>

/// The places of count windows, in the order the windows are laid: down each column, then right.
/// Horizontal gives wide windows one above the other, Vertical narrow ones side by side.
QList<QRect> TilePlaces(const QSize &area, int count, Qt::Orientation orientation);
