/** @file ColourPrompt.cpp
 *  The desktop's colour dialog and the colour value conversion. */
#include "ColourPrompt.h"

#include <QApplication>
#include <QColorDialog>

namespace {
// The chooser put in by install, or null while the desktop's is used; it is not owned and must
// outlive its use.
ColourPrompt *g_installed = nullptr;
}

QColor ColourFromValue(qint32 value)
{
    const quint32 v = quint32(value);
    // Red comes from the low byte: 0x0000FF gives red 255, and 0xFF0000 gives blue 255. The
    // unsigned copy keeps the bits of a negative value.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

qint32 ColourValue(const QColor &colour)
{
    return qint32(quint32(colour.red()) | (quint32(colour.green()) << 8) | (quint32(colour.blue()) << 16));
}

ColourPrompt &ColourPrompt::current()
{
    // Made on the first call and kept for the program's life.
    static DesktopColourPrompt desktop;
    return g_installed ? *g_installed : desktop;
}

void ColourPrompt::install(ColourPrompt *prompt) { g_installed = prompt; }

std::optional<qint32> DesktopColourPrompt::chooseColour(qint32 initial, const QString &title)
{
    const QColor chosen = QColorDialog::getColor(ColourFromValue(initial), QApplication::activeWindow(), title);
    // The dialog gives an invalid colour when the person cancels.
    if (!chosen.isValid())
        return std::nullopt;
    return ColourValue(chosen);
}
