/** @file HeldKeyGuard.h
 *  Keeps the auto-repeats of a key that just clicked a button from reaching any other window. */
#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

/**
 * A button that clicks at key-down may close its window at once; the key's auto-repeats then go to
 * whatever window comes to the front, an editor with a selection for instance, and type into it.
 * Guard() swallows the repeats of that key (and its release) everywhere except at the button
 * itself, until the key is let go; a short tap is over before any repeat comes.
 */
class HeldKeyGuard : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HeldKeyGuard)

public:
    /// Starts guarding key (a Qt::Key) for the press that origin just acted on.
    static void Guard(int key, QWidget *origin);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    HeldKeyGuard(int key, QWidget *origin);
    void finish();

    int m_key;
    QPointer<QWidget> m_origin;
    bool m_finished = false;
};
