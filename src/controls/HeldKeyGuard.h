/** @file HeldKeyGuard.h
 *  Keeps the auto-repeats of a key that just clicked a button from reaching any other window. */
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QKeyEvent;
class QWidget;

/**
 * A button that clicks at key-down may close its window at once; the key's auto-repeats then go to
 * whatever window comes to the front, an editor with a selection for instance, and type into it.
 * Guard() swallows the repeats of that key (and its release) everywhere except at the button
 * itself, until the key is let go; a short tap is over before any repeat comes.
 *
 * A repeat is known by its flag, or, where the window system sends repeats as a release and a
 * press of one instant that are not flagged, by that shared time stamp: the key counts as let go
 * once a release is not followed by a press within a moment.
 */
class HeldKeyGuard : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HeldKeyGuard)

public:
    /// Starts guarding key (a Qt::Key) for the press that origin just acted on; pressTime is that
    /// press's time stamp (0 when unknown).
    static void Guard(int key, QWidget *origin, quint64 pressTime = 0);

    /// How long after a release a press still counts as the key's repeat, in milliseconds.
    static constexpr int ReleaseSettleMs = 120;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    HeldKeyGuard(int key, QWidget *origin, quint64 pressTime);
    bool isRepeat(const QKeyEvent *key) const;
    void finish();

    int m_key;
    QPointer<QWidget> m_origin;
    quint64 m_pressTime;
    quint64 m_releaseTime = 0;
    QTimer m_settle;
    bool m_finished = false;
};
