/** @file PageArea.cpp
 *  The margin arithmetic of printing. */
#include "PageArea.h"

#include <QPrinter>

#include <algorithm>

namespace {

/// value × numerator / denominator, rounded half away from zero, without intermediate overflow.
qint64 mulDiv(qint64 value, qint64 numerator, qint64 denominator)
{
    // Integer division truncates toward zero, so half the denominator is added to a positive
    // product and taken from a negative one to round half away from zero: 1 thousandth at 600 dpi
    // gives (600 + 500) / 1000 = 1, and -1 gives -1.
    const qint64 product = value * numerator;
    const qint64 half = denominator / 2;
    return product >= 0 ? (product + half) / denominator : (product - half) / denominator;
}

} // namespace

PrinterMetrics PrinterMetrics::of(const QPrinter &printer)
{
    // Both rectangles are in device pixels from the sheet's corner, so the differences of their
    // left and top edges are the unprintable border before the printable area.
    const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
    PrinterMetrics m;
    m.logPixelsX = printer.logicalDpiX();
    m.logPixelsY = printer.logicalDpiY();
    m.physicalWidth = paper.width();
    m.physicalHeight = paper.height();
    m.physicalOffsetX = page.left() - paper.left();
    m.physicalOffsetY = page.top() - paper.top();
    m.horzRes = printer.width();
    m.vertRes = printer.height();
    return m;
}

QRect PageArea(const PrinterMetrics &m, qint32 leftMargin, qint32 topMargin, qint32 rightMargin, qint32 bottomMargin)
{
    const qint64 leftBorder = m.physicalOffsetX;
    const qint64 topBorder = m.physicalOffsetY;
    // The border past the printable area: a sheet 5100 wide with 4800 printable starting at 150
    // leaves 150 on the right.
    const qint64 rightBorder = qint64(m.physicalWidth) - m.horzRes - m.physicalOffsetX;
    const qint64 bottomBorder = qint64(m.physicalHeight) - m.vertRes - m.physicalOffsetY;

    // Thousandths of an inch become pixels and are then widened to the border: 500 at 600 dpi
    // gives 300, which stays because it is wider than a border of 150.
    const qint64 left = std::max(mulDiv(leftMargin, m.logPixelsX, 1000), leftBorder);
    const qint64 top = std::max(mulDiv(topMargin, m.logPixelsY, 1000), topBorder);
    const qint64 right = std::max(mulDiv(rightMargin, m.logPixelsX, 1000), rightBorder);
    const qint64 bottom = std::max(mulDiv(bottomMargin, m.logPixelsY, 1000), bottomBorder);

    // Subtracting the printable origin turns sheet positions into the coordinates the result is
    // measured in.
    const qint64 x0 = left - m.physicalOffsetX;
    const qint64 y0 = top - m.physicalOffsetY;
    const qint64 x1 = qint64(m.physicalWidth) - right - m.physicalOffsetX;
    const qint64 y1 = qint64(m.physicalHeight) - bottom - m.physicalOffsetY;
    // Margins that meet or overlap give an empty rectangle rather than one with a negative size.
    if (x1 <= x0 || y1 <= y0)
        return QRect();
    return QRect(int(x0), int(y0), int(x1 - x0), int(y1 - y0));
}
