/** @file AccessibilityGate.h
 *  Whether an assistive technology is listening, and what the editing components offer it. While
 *  none listens, an editing component gets a plain accessible object instead of the component's own
 *  text interface: that interface counts characters from the start of the document on every caret
 *  move, which costs a large script half a second per key. */
#pragma once

#include <QAccessible>
#include <QList>
#include <QObject>
#include <QPointer>

class QsciScintillaBase;

class AccessibilityGate : public QObject, private QAccessible::ActivationObserver
{
    Q_OBJECT

public:
    /// The one gate of the process; installs its accessible-object factory on first use, which
    /// must come after the first editing component was made (the component installs its own).
    static AccessibilityGate &instance();

    /// True while an assistive technology listens.
    bool active() const { return m_active; }
    /// Keeps the editing component's accessible object in step with active().
    void watch(QsciScintillaBase *sci);

signals:
    void activeChanged(bool active);

private:
    AccessibilityGate();
    ~AccessibilityGate() override;
    void accessibilityActiveChanged(bool active) override;
    static QAccessibleInterface *plainInterface(const QString &className, QObject *object);

    bool m_active = false;
    QList<QPointer<QsciScintillaBase>> m_watched;
};
