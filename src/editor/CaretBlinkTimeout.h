/** @file CaretBlinkTimeout.h
 *  Stops the caret blinking once the editor has had no key or click for a while, and starts it
 *  again with the next one, as desktop toolkits do: a blinking caret wakes the program twice a
 *  second, so an editor left alone with a script open would never rest. */
#pragma once

#include <QObject>
#include <QTimer>

class QsciScintillaBase;

class CaretBlinkTimeout : public QObject
{
    Q_OBJECT

public:
    /// How long the caret blinks after the last key or click.
    static constexpr int DefaultTimeoutMs = 10000;

    /// Watches sci's keys, clicks and focus for as long as sci lives.
    explicit CaretBlinkTimeout(QsciScintillaBase *sci, int timeoutMs = DefaultTimeoutMs);

    bool isBlinking() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void blinkAgain();
    void stopBlinking();

    QsciScintillaBase *m_sci;
    QTimer m_timeout;
    long m_period; ///< the component's own blink period, put back with the next key or click
};
