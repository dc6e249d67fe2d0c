/** @file TwipsLayout.h
 *  Placing dialog controls from layouts given in twips (15 to a pixel), growing a control that its
 *  text would not fit, and the fixed, centred frame of the dialogs. */
#pragma once

class QDialog;
class QGroupBox;
class QString;
class QWidget;

namespace TwipsLayout {

constexpr int TwipsPerPixel = 15;

/// Places w at the given twips; a check box, option button or label whose text needs more room
/// grows to it, and no control is made lower than the toolkit needs to draw it whole.
void place(QWidget *w, int left, int top, int width, int height);
/// Places w at the given twips at the size its text needs (an auto-sized label).
void placeAutoSized(QWidget *w, int left, int top);
/// Moves the controls of frame below its caption, which the toolkit draws inside the frame rather
/// than on its top line, growing the frame (and its dialog) by as much where they no longer fit.
void clearCaption(QGroupBox *frame);
/// A dialog with a fixed border and no minimise or maximise button, its client area of the given
/// twips, centred on the screen of its owner (or the primary screen).
void setUpFixedDialog(QDialog *dialog, const QString &caption, int clientWidth, int clientHeight);

} // namespace TwipsLayout
