/** @file ColourPrompt.h
 *  The colour chooser behind one small interface, so that a person sees the real one and a test
 *  answers it itself; and the conversion between colour values 0xBBGGRR and QColor. */
#pragma once

#include <QColor>
#include <QString>

#include <optional>

/// A colour value 0xBBGGRR (red in the low byte) as a QColor.
QColor ColourFromValue(qint32 value);
/// A QColor as a colour value 0xBBGGRR.
qint32 ColourValue(const QColor &colour);

class ColourPrompt
{
public:
    virtual ~ColourPrompt() = default;

    /// Asks for a colour, starting at initial (0xBBGGRR); no value when the user cancels.
    virtual std::optional<qint32> chooseColour(qint32 initial, const QString &title) = 0;

    /// The chooser in use: the desktop's unless another was installed.
    static ColourPrompt &current();
    /// Installs another chooser (a test's); nullptr restores the desktop's. Not owned.
    static void install(ColourPrompt *prompt);
};

/// The desktop's colour dialog.
class DesktopColourPrompt : public ColourPrompt
{
public:
    std::optional<qint32> chooseColour(qint32 initial, const QString &title) override;
};
