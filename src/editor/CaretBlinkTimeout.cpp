/** @file CaretBlinkTimeout.cpp
 *  A caret period of 0 shows the caret steadily; the component's own period comes back with the
 *  next key, click, wheel step or focus. */
#include "CaretBlinkTimeout.h"

#include <Qsci/qsciscintillabase.h>

#include <QEvent>

using Sc = QsciScintillaBase;

// Parented to sci, so it is deleted with the component. The period read here is the one that
// blinking resumes with.
CaretBlinkTimeout::CaretBlinkTimeout(QsciScintillaBase *sci, int timeoutMs)
    : QObject(sci),
      m_sci(sci),
      m_period(sci->SendScintilla(Sc::SCI_GETCARETPERIOD))
{
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(timeoutMs);
    connect(&m_timeout, &QTimer::timeout, this, &CaretBlinkTimeout::stopBlinking);
    sci->installEventFilter(this);
    // Mouse presses and wheel steps go to the scroll area's viewport, while keys and focus go to
    // the widget itself, so both are watched.
    sci->viewport()->installEventFilter(this);
    // Started at once, so the caret stops even if no key or click ever comes.
    m_timeout.start();
}

// A period of 0 is how the component shows a steady caret.
bool CaretBlinkTimeout::isBlinking() const { return m_sci->SendScintilla(Sc::SCI_GETCARETPERIOD) > 0; }

bool CaretBlinkTimeout::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::FocusIn: blinkAgain(); break;
    default: break;
    }
    // Events are only observed, never swallowed: the component still gets each one.
    return QObject::eventFilter(watched, event);
}

void CaretBlinkTimeout::blinkAgain()
{
    // The period is restored only when blinking was stopped and a positive period was saved. A
    // component set to 0 by other code stays at 0 after the first stop.
    if (m_period > 0 && m_sci->SendScintilla(Sc::SCI_GETCARETPERIOD) == 0)
        m_sci->SendScintilla(Sc::SCI_SETCARETPERIOD, static_cast<unsigned long>(m_period));
    m_timeout.start();
}

void CaretBlinkTimeout::stopBlinking()
{
    // The period is saved again before it is zeroed, so a period changed while blinking is the one
    // restored. A second stop in a row keeps the old saved value.
    const long period = m_sci->SendScintilla(Sc::SCI_GETCARETPERIOD);
    if (period > 0)
        m_period = period;
    m_sci->SendScintilla(Sc::SCI_SETCARETPERIOD, 0UL);
}
