/** @file tst_msubclass.cpp
 *  The message hook: registration store, call order, the three responses, failures, unhooking. */
#include "editor/GSubclass.h"
#include "editor/NumberedError.h"
#include "editor/WindowMessage.h"

#include <QPointer>
#include <QTest>
#include <QWidget>

namespace {

// Message 0x400 is 1024, which is why the previous window procedure shows up in the expected logs
// as "prev1024".
constexpr int WM_USER_TEST = 0x400;

// Shared trace of every handler call, filled in call order by both HostWindow and Client; init()
// clears it before each test function, so each comparison sees only that test's calls.
QStringList g_log;

/// A window whose own handling of numbered messages answers 99 and leaves a trace.
class HostWindow : public QWidget
{
protected:
    // Answering 99 lets the tests tell the window's own result apart from a client's answer, which
    // is 1 or 2; every other event goes on to QWidget unchanged.
    bool event(QEvent *e) override
    {
        if (e->type() == WindowMessageEvent::eventType()) {
            auto *m = static_cast<WindowMessageEvent *>(e);
            g_log << QStringLiteral("prev%1").arg(m->msg());
            m->setResult(99);
            return true;
        }
        return QWidget::event(e);
    }
};

class Client : public ISubclass
{
public:
    Client(QString name, int response, qintptr answer) : m_name(std::move(name)), m_response(response), m_answer(answer)
    {}
    int MsgResponse() override { return m_response; }
    void MsgResponse(int value) override { m_response = value; }
    qintptr WindowProc(QWidget *, int iMsg, qintptr, qintptr) override
    {
        g_log << m_name;
        // A fresh GSubclass is asked here, not the hook that attached the client, so the test at
        // the end of the response test shows the current message can be read from any instance
        // during a dispatch.
        seenCurrent = GSubclass().CurrentMessage();
        lastMessage = iMsg;
        return m_answer;
    }
    int seenCurrent = 0;
    int lastMessage = 0;

private:
    QString m_name;
    int m_response;
    qintptr m_answer;
};

// Sorting makes the comparison independent of the order in which properties were created; the
// "zorHandle" property is left out, so only the hook's registration properties are compared.
QStringList hookProperties(QWidget *w)
{
    QStringList names;
    for (const QByteArray &name : w->dynamicPropertyNames())
        if (name != "zorHandle")
            names << QString::fromLatin1(name);
    names.sort();
    return names;
}

} // namespace

class TestMSubclass : public QObject
{
    Q_OBJECT

private slots:
    void init() { g_log.clear(); }

    // One client on message 78 leaves four properties named from the window handle h; with a
    // single client on a single message, both "#78C" and "C" entries hold 1, and detaching removes
    // all four.
    void registrationLivesInNamedWindowProperties()
    {
        HostWindow w;
        Client c("c1", MsgConsume, 1);
        GSubclass hook;
        hook.AttachMessage(&c, &w, 78);
        const QString h = QString::number(WindowHandle(&w));
        QCOMPARE(hookProperties(&w), QStringList({h, h + "#78#1", h + "#78C", "C" + h}));
        QCOMPARE(w.property(qPrintable(h + "#78C")).value<quintptr>(), quintptr(1));
        QCOMPARE(w.property(qPrintable("C" + h)).value<quintptr>(), quintptr(1));
        hook.DetachMessage(&c, &w, 78);
        QVERIFY(hookProperties(&w).isEmpty());
    }

    // c1 is attached first and c2 second, yet c2 is called first. c1's response decides where the
    // previous procedure runs. With consume it never runs and c1's 1 is returned. Run after, its
    // 99 comes last and is the result. Run before, it runs between the two and c1's 1 is still the
    // result.
    void theResponseOfTheFirstClientPlacesThePreviousProcedure_data()
    {
        // clang-format off
        QTest::addColumn<int>("response");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<qintptr>("result");
        QTest::newRow("consume") << int(MsgConsume) << QStringList({"c2", "c1"}) << qintptr(1);
        QTest::newRow("call old after") << int(MsgCallOldAfter) << QStringList({"c2", "c1", "prev1024"}) << qintptr(99);
        QTest::newRow("call old before") << int(MsgCallOldBefore) << QStringList({"c2", "prev1024", "c1"}) << qintptr(1);
        // clang-format on
    }

    void theResponseOfTheFirstClientPlacesThePreviousProcedure()
    {
        QFETCH(int, response);
        QFETCH(QStringList, calls);
        QFETCH(qintptr, result);
        HostWindow w;
        Client c1("c1", response, 1), c2("c2", MsgConsume, 2);
        GSubclass hook;
        hook.AttachMessage(&c1, &w, WM_USER_TEST);
        hook.AttachMessage(&c2, &w, WM_USER_TEST);
        QCOMPARE(SendMessage(&w, WM_USER_TEST, 0, 0), result);
        QCOMPARE(g_log, calls);
        QCOMPARE(c1.seenCurrent, WM_USER_TEST);
    }

    // Only WM_NOTIFY is registered, so message 1024 skips the client and reaches the window, which
    // answers 99.
    void messagesWithoutClientsReachTheWindow()
    {
        HostWindow w;
        Client c("c1", MsgConsume, 1);
        GSubclass hook;
        hook.AttachMessage(&c, &w, WindowMessage::WM_NOTIFY);
        QCOMPARE(SendMessage(&w, WM_USER_TEST, 0, 0), qintptr(99));
        QCOMPARE(g_log, QStringList({"prev1024"}));
    }

    // The second attach throws, and a send still logs "c1" only once, so the failed attach added
    // no second registration.
    void attachingTheSameClientTwiceFailsAndKeepsOneRegistration()
    {
        HostWindow w;
        Client c("c1", MsgConsume, 1);
        GSubclass hook;
        hook.AttachMessage(&c, &w, WM_USER_TEST);
        try {
            hook.AttachMessage(&c, &w, WM_USER_TEST);
            QFAIL("no failure");
        } catch (const NumberedError &e) {
            QCOMPARE(e.number(), 0x8004331Au);
            QCOMPARE(e.description(), QStringLiteral("Message already handled by another class"));
            QVERIFY(e.source().endsWith(".WindowProc"));
        }
        SendMessage(&w, WM_USER_TEST, 0, 0);
        QCOMPARE(g_log, QStringList({"c1"}));
    }

    // A null window throws on attach, but detaching with the same null window must return quietly.
    void anInvalidWindowFailsToAttachAndIsIgnoredOnDetach()
    {
        Client c("c1", MsgConsume, 1);
        GSubclass hook;
        try {
            hook.AttachMessage(&c, nullptr, WM_USER_TEST);
            QFAIL("no failure");
        } catch (const NumberedError &e) {
            QCOMPARE(e.number(), 0x8004331Bu);
            QCOMPARE(e.description(), QStringLiteral("Invalid window"));
        }
        hook.DetachMessage(&c, nullptr, WM_USER_TEST);
    }

    // The window stays hooked while b's WM_NOTIFY registration remains, and b answers 2. After the
    // last detach the properties are gone and the window answers 99 itself. A third detach of a
    // registration that no longer exists is ignored.
    void theLastDetachUnhooksTheWindow()
    {
        HostWindow w;
        Client a("a", MsgConsume, 1), b("b", MsgConsume, 2);
        GSubclass hook;
        hook.AttachMessage(&a, &w, WM_USER_TEST);
        hook.AttachMessage(&b, &w, WindowMessage::WM_NOTIFY);
        hook.DetachMessage(&a, &w, WM_USER_TEST);
        QVERIFY(MSubclass::IsHooked(&w));
        QCOMPARE(SendMessage(&w, WindowMessage::WM_NOTIFY, 0, 0), qintptr(2));
        hook.DetachMessage(&b, &w, WindowMessage::WM_NOTIFY);
        QVERIFY(!MSubclass::IsHooked(&w));
        QVERIFY(hookProperties(&w).isEmpty());
        QCOMPARE(SendMessage(&w, WindowMessage::WM_NOTIFY, 0, 0), qintptr(99));
        hook.DetachMessage(&b, &w, WindowMessage::WM_NOTIFY); // not registered: ignored
    }

    // Deleting a window with only a WM_NOTIFY client logs nothing. A WM_DESTROY client is called
    // exactly once, with WM_DESTROY, while the window is deleted.
    void destroyingAHookedWindowUnhooksItWithoutCallingNotifyClients()
    {
        Client notify("notify", MsgConsume, 1), destroy("destroy", MsgConsume, 2);
        GSubclass hook;
        auto *w = new HostWindow;
        hook.AttachMessage(&notify, w, WindowMessage::WM_NOTIFY);
        delete w;
        QVERIFY(g_log.isEmpty());

        auto *v = new HostWindow;
        hook.AttachMessage(&destroy, v, WindowMessage::WM_DESTROY);
        delete v;
        QCOMPARE(g_log, QStringList({"destroy"}));
        QCOMPARE(destroy.lastMessage, WindowMessage::WM_DESTROY);
    }

    // A window that was never hooked has no previous procedure to call: the result is 0 and
    // HostWindow's handler is not reached.
    void callOldWindowProcOnAWindowNeverHookedAnswersZero()
    {
        HostWindow w;
        QCOMPARE(GSubclass().CallOldWindowProc(&w, WM_USER_TEST, 0, 0), qintptr(0));
        QVERIFY(g_log.isEmpty());
    }
};

QTEST_MAIN(TestMSubclass)
#include "tst_msubclass.moc"
