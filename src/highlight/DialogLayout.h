/** @file DialogLayout.h
 *  Places of dialog controls, measured in twips at 15 twips to the pixel. */
#pragma once

#include <QPushButton>
#include <QRect>

constexpr int TwipsPerPixel = 15;

/// A rectangle given in twips, in pixels.
inline QRect Twips(int left, int top, int width, int height)
{
    return QRect(left / TwipsPerPixel, top / TwipsPerPixel, width / TwipsPerPixel, height / TwipsPerPixel);
}

/// Widens button to its caption where the place given is too narrow for it, and moves the control
/// beside it along so the gap between them stays.
inline void FitButton(QPushButton *button, QWidget *beside)
{
    const int missing = button->sizeHint().width() - button->width();
    if (missing <= 0)
        return;
    button->resize(button->width() + missing, button->height());
    beside->move(beside->x() + missing, beside->y());
}
