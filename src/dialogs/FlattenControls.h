/** @file FlattenControls.h
 *  Shared dialog set-up: buttons, text boxes, list and tree views, progress bars and picture boxes
 *  get a thin flat edge instead of the toolkit's sunken or raised one. */
#pragma once

class QWidget;

/// Gives one control a thin flat edge: a one-pixel plain line in the window text colour.
void FlattenBorder(QWidget *control);

/// Runs FlattenBorder on every control of frm of the flattened kinds: push buttons, line and text
/// edits, list and tree views (the folder tree's view among them), progress bars and picture boxes
/// (a bare QFrame, or a QLabel showing a picture). Labels, group boxes, check boxes, option buttons,
/// combo and spin boxes keep their normal look; the parts inside a control are never touched.
void FlattenControls(QWidget *frm);
