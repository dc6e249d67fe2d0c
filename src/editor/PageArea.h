/** @file PageArea.h
 *  Where the text of a printed page goes: the requested margins, each widened to the printer's
 *  unprintable border where it is narrower. */
#pragma once

#include <QRect>

class QPrinter;

/// A printer's measurements in device pixels.
struct PrinterMetrics {
    int logPixelsX = 0;    ///< dots per inch across
    int logPixelsY = 0;    ///< dots per inch down
    int physicalWidth = 0; ///< the whole sheet
    int physicalHeight = 0;
    int physicalOffsetX = 0; ///< the printable area's origin on the sheet
    int physicalOffsetY = 0;
    int horzRes = 0; ///< the printable area
    int vertRes = 0;

    static PrinterMetrics of(const QPrinter &printer);
};

/// The area to draw into, measured from the printable area's origin; margins in thousandths of
/// an inch. Empty when the margins leave no room.
QRect PageArea(const PrinterMetrics &m, qint32 leftMargin, qint32 topMargin, qint32 rightMargin, qint32 bottomMargin);
