/** @file UnclaimedAltKeys.cpp
 *  Alt keys with a text are dropped before the component types them. */
#include "UnclaimedAltKeys.h"

#include <QKeyEvent>
#include <Qsci/qsciscintillabase.h>

UnclaimedAltKeys::UnclaimedAltKeys(QsciScintillaBase *sci) : QObject(sci) { sci->installEventFilter(this); }

bool UnclaimedAltKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Ctrl+Alt is how some keyboards type characters (AltGr on Windows): those are typed.
        // The component's own Alt keys (Alt+Shift+arrows, Alt+Backspace) carry no printable text.
        const Qt::KeyboardModifiers modifiers = key->modifiers();
        if ((modifiers & Qt::AltModifier) && !(modifiers & Qt::ControlModifier) && !key->text().isEmpty()
            && key->text().at(0).isPrint()) {
            key->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
