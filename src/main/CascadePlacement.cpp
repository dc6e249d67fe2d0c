/** @file CascadePlacement.cpp
 *  The cascade's sizes and positions. */
#include "CascadePlacement.h"

#include <algorithm>

// m_size is three quarters of the area, grown to `smallest` clipped to the area; a zero or
// negative step is raised to 1, so the division below never divides by zero.
CascadePlacement::CascadePlacement(const QSize &area, int step, const QSize &smallest)
    : m_size(area.isEmpty() ? smallest : (area * 3 / 4).expandedTo(smallest.boundedTo(area))),
      m_step(std::max(1, step))
{
    const int room = std::min(area.width() - m_size.width(), area.height() - m_size.height());
    // With an 800x600 area the window is 600x450 and room is 150, so a step of 20 gives 150 / 20 +
    // 1 = 8 positions, offsets 0 to 140, and index 8 wraps to 0.
    m_positions = std::max(0, room) / m_step + 1;
}

QRect CascadePlacement::geometry(int index) const
{
    const int offset = (std::max(0, index) % m_positions) * m_step;
    return QRect(QPoint(offset, offset), m_size);
}
