/** @file DialogFocusReturn.h
 *  Gives the keyboard back when a dialog of the program closes and leaves no window of the program
 *  active: the window the dialog belonged to (else the main window) is made active again, with the
 *  widget that had the focus in it. Without a window manager, and with some, the window system
 *  leaves the keyboard with nobody after a dialog, and keys do nothing until a click. */
#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

class DialogFocusReturn : public QObject
{
    Q_OBJECT

public:
    /// Watches every dialog of the program; mainWindow is the parent and the last resort.
    explicit DialogFocusReturn(QWidget *mainWindow);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void giveBack();

    QWidget *m_main;
    QPointer<QWidget> m_back; ///< the window the last closed dialog belonged to
    bool m_pending = false;
};
