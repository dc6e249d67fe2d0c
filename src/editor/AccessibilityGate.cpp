/** @file AccessibilityGate.cpp
 *  The accessible-object factory for editing components and the switch when an assistive
 *  technology starts or stops listening. */
#include "AccessibilityGate.h"

#include <Qsci/qsciscintillabase.h>

#include <QAccessibleWidget>

AccessibilityGate &AccessibilityGate::instance()
{
    static AccessibilityGate *gate = new AccessibilityGate; // lives as long as the process
    return *gate;
}

AccessibilityGate::AccessibilityGate() : m_active(QAccessible::isActive())
{
    // Factories installed later are asked first.
    QAccessible::installFactory(&AccessibilityGate::plainInterface);
    QAccessible::installActivationObserver(this);
}

AccessibilityGate::~AccessibilityGate()
{
    QAccessible::removeActivationObserver(this);
    QAccessible::removeFactory(&AccessibilityGate::plainInterface);
}

QAccessibleInterface *AccessibilityGate::plainInterface(const QString &className, QObject *object)
{
    // Asked for the object's own class first; answering only then leaves other classes alone.
    auto *sci = qobject_cast<QsciScintillaBase *>(object);
    if (!sci || instance().m_active || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    return new QAccessibleWidget(sci, QAccessible::EditableText);
}

void AccessibilityGate::watch(QsciScintillaBase *sci)
{
    m_watched.removeAll(nullptr);
    m_watched.append(sci);
}

void AccessibilityGate::accessibilityActiveChanged(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    // Objects made under the other state are dropped; the next request makes the right kind.
    m_watched.removeAll(nullptr);
    for (const QPointer<QsciScintillaBase> &sci : std::as_const(m_watched)) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(sci);
        if (iface && (iface->textInterface() != nullptr) != active)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    }
    emit activeChanged(active);
}
