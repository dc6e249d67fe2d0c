/** @file DialogLayout.h
 *  Places of dialog controls, measured in twips at 15 twips to the pixel. */
#pragma once

#include <QRect>

constexpr int TwipsPerPixel = 15;

/// A rectangle given in twips, in pixels.
inline QRect Twips(int left, int top, int width, int height)
{
    return QRect(left / TwipsPerPixel, top / TwipsPerPixel, width / TwipsPerPixel, height / TwipsPerPixel);
}
