/** @file TilePlacement.cpp
 *  The tiles' grid. */
#include "TilePlacement.h"

#include <cmath>
#include <utility>

namespace {
/// The i-th of n edges splitting length, so the parts share it to the last pixel.
int edge(int length, int i, int n) { return int(qint64(length) * i / n); }
} // namespace

QList<QRect> TilePlaces(const QSize &area, int count, Qt::Orientation orientation)
{
    QList<QRect> places;
    if (count <= 0)
        return places;
    int rows = int(std::sqrt(double(count)));
    int columns = count / rows;
    if (orientation == Qt::Horizontal)
        std::swap(rows, columns);
    int placed = 0;
    for (int c = 0; c < columns; ++c) {
        // The last column takes every window still left.
        const int rowsHere = c == columns - 1 ? count - placed : rows;
        const int left = edge(area.width(), c, columns);
        const int right = edge(area.width(), c + 1, columns);
        for (int r = 0; r < rowsHere; ++r, ++placed) {
            const int top = edge(area.height(), r, rowsHere);
            places << QRect(left, top, right - left, edge(area.height(), r + 1, rowsHere) - top);
        }
    }
    return places;
}
