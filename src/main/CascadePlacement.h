/** @file CascadePlacement.h
 *  Where cascaded document windows go in the document area: each takes most of the area, each
 *  next one a title bar further down and right, back at the top-left when it would leave the area. */
#pragma once

#include <QRect>
#include <QSize>

class CascadePlacement
{
public:
    /// area: the document area's size; step: how far each next window moves down and right;
    /// smallest: the size a window is not made smaller than while the area has room for it.
    CascadePlacement(const QSize &area, int step, const QSize &smallest);

    /// The size every window gets: three quarters of the area each way, at least `smallest`
    /// within the area; `smallest` while the area has no size yet (a window not shown).
    QSize windowSize() const { return m_size; }
    /// How many windows fit one step apart before the next one would leave the area.
    int positions() const { return m_positions; }
    /// The place of the index-th window; indexes past the last position wrap to the top-left.
    QRect geometry(int index) const;

private:
    QSize m_size;
    int m_step;
    int m_positions;
};
