/** @file MSubclass.cpp
 *  The message hook: a registration store in the window's own properties and the replacement
 *  handler, an event filter that sees every numbered message before the window does. */
#include "MSubclass.h"

#include "NumberedError.h"
#include "WindowMessage.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace MSubclass {
namespace {

// Set before each client runs and before the previous procedure runs after the clients;
// CurrentMessage answers it.
int g_currentMessage = 0;

// ---- the property store -------------------------------------------------------------------

QByteArray previousProcKey(QWidget *w) { return QByteArray::number(WindowHandle(w)); }
// With a window number of 1234, the keys are "1234" for the previous procedure, "C1234" for the
// hook count, "1234#15C" for message 15's client count, and "1234#15#2" for its second client.
QByteArray hookCountKey(QWidget *w) { return "C" + previousProcKey(w); }
QByteArray clientCountKey(QWidget *w, int m) { return previousProcKey(w) + '#' + QByteArray::number(m) + 'C'; }
QByteArray clientKey(QWidget *w, int m, int i)
{
    return previousProcKey(w) + '#' + QByteArray::number(m) + '#' + QByteArray::number(i);
}

// A property never set reads as an invalid QVariant, which yields 0.
quintptr getProp(QWidget *w, const QByteArray &name) { return w->property(name.constData()).value<quintptr>(); }

/// Writes a property; 0 removes it. Answers whether the write took (Qt's store does not refuse).
bool setProp(QWidget *w, const QByteArray &name, quintptr value)
{
    // Setting an invalid QVariant removes a dynamic property from Qt's store.
    w->setProperty(name.constData(), value ? QVariant::fromValue(value) : QVariant());
    return true;
}

ISubclass *client(QWidget *w, int m, int i) { return reinterpret_cast<ISubclass *>(getProp(w, clientKey(w, m, i))); }

// ---- the previous procedure ---------------------------------------------------------------

using WindowProcedure = qintptr (*)(QWidget *, int, qintptr, qintptr);

qintptr callPrevious(QWidget *w, quintptr prev, int iMsg, qintptr wParam, qintptr lParam)
{
    // With no previous procedure, the answer is 0 and nothing is called.
    return prev ? reinterpret_cast<WindowProcedure>(prev)(w, iMsg, wParam, lParam) : 0;
}

[[noreturn]] void raiseHookError(int n)
{
    // Numbers up to 1000 are raised bare. Higher codes add 0x80040000, and the table is indexed
    // from CantSubclass, so the four codes from there on index it in order.
    if (n <= 1000)
        throw NumberedError(quint32(n), QString(), QString());
    static const char *const descriptions[] = {"Can't subclass window", "Message already handled by another class",
                                               "Invalid window", "Can't modify external window"};
    const QString source =
        QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".WindowProc");
    throw NumberedError(0x80040000u + quint32(n), source, QString::fromLatin1(descriptions[n - CantSubclass]));
}

qintptr hookWindowProc(QWidget *w, int iMsg, qintptr wParam, qintptr lParam);
void unhookWindow(QWidget *w);

class HookFilter;

/// The filter of each hooked window, kept by pointer: a search among the window's children could
/// answer some other child and delete it in the filter's place.
QHash<const QWidget *, HookFilter *> g_filters;

/// The replacement handler: every numbered message reaches the hook before the window.
class HookFilter : public QObject
{
public:
    explicit HookFilter(QWidget *w) : QObject(w), m_window(w)
    {
        g_filters.insert(w, this);
        // Tied to the filter, so that unhooking also ends it.
        connect(w, &QObject::destroyed, this, [w] { hookWindowProc(w, WindowMessage::WM_DESTROY, 0, 0); });
    }
    ~HookFilter() override
    {
        // restoreProcedure may already have removed or replaced the entry, so only this filter's
        // own entry is removed.
        if (g_filters.value(m_window) == this)
            g_filters.remove(m_window);
    }
    HookFilter(const HookFilter &) = delete;
    HookFilter &operator=(const HookFilter &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Other objects and other event types pass on untouched.
        if (watched != m_window || event->type() != WindowMessageEvent::eventType())
            return false;
        auto *message = static_cast<WindowMessageEvent *>(event);
        // The answer rides back in the event, and returning true keeps the window from handling it
        // itself.
        message->setResult(hookWindowProc(m_window, message->msg(), message->wParam(), message->lParam()));
        return true;
    }

private:
    QWidget *m_window;
};

HookFilter *filterOf(QWidget *w) { return g_filters.value(w); }

/// Replaces the window's handling; answers the previous procedure (0 when it cannot hook).
quintptr installHook(QWidget *w)
{
    // The filter is the window's child, so the window's destruction deletes it.
    w->installEventFilter(new HookFilter(w));
    return reinterpret_cast<quintptr>(&DefWindowProc);
}

/// Puts the window's own handling back. A dying window deletes the filter with its children.
void restoreProcedure(QWidget *w, bool windowDying = false)
{
    if (HookFilter *filter = filterOf(w)) {
        // When the window is dying, its destruction deletes the filter as a child, so it is not
        // deleted here as well.
        w->removeEventFilter(filter);
        g_filters.remove(w);
        if (!windowDying)
            delete filter;
    }
}

void unhookWindow(QWidget *w)
{
    // A window that was never hooked has nothing to clear.
    if (getProp(w, hookCountKey(w)) == 0)
        return;
    if (getProp(w, previousProcKey(w)))
        restoreProcedure(w, true);
    setProp(w, previousProcKey(w), 0);
    setProp(w, hookCountKey(w), 0);
}

qintptr hookWindowProc(QWidget *w, int iMsg, qintptr wParam, qintptr lParam)
{
    const quintptr prev = getProp(w, previousProcKey(w));
    // Without a previous procedure the window is not hooked.
    if (!prev)
        return 0;
    const int n = int(getProp(w, clientCountKey(w, iMsg)));
    if (n == 0) {
        // Reached from the destroyed connection: with no clients for WM_DESTROY, the window's hook
        // properties are cleared.
        if (iMsg == WindowMessage::WM_DESTROY)
            unhookWindow(w);
        return callPrevious(w, prev, iMsg, wParam, lParam);
    }
    qintptr result = 0;
    bool prevCalled = false;
    ISubclass *last = nullptr;
    // Clients run from the newest registration down to the first.
    for (int i = n; i >= 1; --i) {
        ISubclass *c = client(w, iMsg, i);
        if (!c)
            continue;
        g_currentMessage = iMsg;
        // Only the first client's response can put the previous procedure before the clients, and
        // that procedure's answer is not kept.
        if (i == 1 && c->MsgResponse() == MsgCallOldBefore && !prevCalled) {
            callPrevious(w, prev, iMsg, wParam, lParam);
            prevCalled = true;
        }
        // Each answer replaces the one before, so the lowest-numbered client present has the final
        // answer.
        result = c->WindowProc(w, iMsg, wParam, lParam);
        last = c;
    }
    if (last) {
        g_currentMessage = iMsg;
        // With call-after, the previous procedure's answer replaces the clients' answer.
        if (last->MsgResponse() == MsgCallOldAfter && !prevCalled)
            result = callPrevious(w, prev, iMsg, wParam, lParam);
    }
    return result;
}

bool isExternal(QWidget *w)
{
    const QWindow *native = w->window()->windowHandle();
    return native && native->type() == Qt::ForeignWindow;
}

} // namespace

void AttachMessage(ISubclass *iwp, QWidget *hWnd, int iMsg)
{
    if (!hWnd)
        raiseHookError(InvalidWindow);
    if (isExternal(hWnd))
        raiseHookError(ExternalWindow);
    const int n = int(getProp(hWnd, clientCountKey(hWnd, iMsg)));
    // Registering the same client twice for one message is refused.
    for (int i = 1; i <= n; ++i)
        if (client(hWnd, iMsg, i) == iwp)
            raiseHookError(AlreadyHandled);

    // Removes the new slot and puts the count back, for the failures below.
    const auto undoClient = [&] {
        setProp(hWnd, clientKey(hWnd, iMsg, n + 1), 0);
        setProp(hWnd, clientCountKey(hWnd, iMsg), quintptr(n));
    };
    if (!setProp(hWnd, clientCountKey(hWnd, iMsg), quintptr(n + 1)))
        raiseHookError(PropertyWriteFailed);
    if (!setProp(hWnd, clientKey(hWnd, iMsg, n + 1), reinterpret_cast<quintptr>(iwp))) {
        setProp(hWnd, clientCountKey(hWnd, iMsg), quintptr(n));
        raiseHookError(PropertyWriteFailed);
    }
    const quintptr hookCount = getProp(hWnd, hookCountKey(hWnd));
    // The hook count covers registrations for every message, so only the window's first
    // registration installs the filter.
    if (hookCount == 0) {
        const quintptr prev = installHook(hWnd);
        if (!prev) {
            undoClient();
            raiseHookError(CantSubclass);
        }
        if (!setProp(hWnd, previousProcKey(hWnd), prev)) {
            restoreProcedure(hWnd);
            undoClient();
            raiseHookError(PropertyWriteFailed);
        }
    }
    if (!setProp(hWnd, hookCountKey(hWnd), hookCount + 1)) {
        undoClient();
        if (hookCount == 0) {
            restoreProcedure(hWnd);
            setProp(hWnd, previousProcKey(hWnd), 0);
        }
        raiseHookError(PropertyWriteFailed);
    }
}

void DetachMessage(ISubclass *iwp, QWidget *hWnd, int iMsg)
{
    if (!hWnd || isExternal(hWnd))
        return;
    const int n = int(getProp(hWnd, clientCountKey(hWnd, iMsg)));
    if (n == 0)
        return;
    int k = 1;
    while (k <= n && client(hWnd, iMsg, k) != iwp)
        ++k;
    if (k > n)
        return;
    // Slots must stay contiguous from 1, as hookWindowProc reads 1 to count: removing B from A, B,
    // C moves C into slot 2, clears slot 3 and sets the count to 2.
    for (int i = k; i < n; ++i)
        setProp(hWnd, clientKey(hWnd, iMsg, i), getProp(hWnd, clientKey(hWnd, iMsg, i + 1)));
    setProp(hWnd, clientKey(hWnd, iMsg, n), 0);
    setProp(hWnd, clientCountKey(hWnd, iMsg), quintptr(n - 1));

    const quintptr hookCount = getProp(hWnd, hookCountKey(hWnd));
    // The window's last registration removes the filter and forgets the previous procedure.
    if (hookCount == 1 && getProp(hWnd, previousProcKey(hWnd))) {
        restoreProcedure(hWnd);
        setProp(hWnd, previousProcKey(hWnd), 0);
    }
    setProp(hWnd, hookCountKey(hWnd), hookCount ? hookCount - 1 : 0);
}

int CurrentMessage() { return g_currentMessage; }

qintptr CallOldWindowProc(QWidget *hWnd, int iMsg, qintptr wParam, qintptr lParam)
{
    // Calls the window's own handling directly, bypassing every client; the answer is 0 when the
    // window is not hooked.
    return hWnd ? callPrevious(hWnd, getProp(hWnd, previousProcKey(hWnd)), iMsg, wParam, lParam) : 0;
}

bool IsHooked(QWidget *hWnd) { return hWnd && getProp(hWnd, hookCountKey(hWnd)) > 0; }

} // namespace MSubclass
