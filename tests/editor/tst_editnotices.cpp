/** @file tst_editnotices.cpp
 *  What the host hears of edits, whether or not an assistive technology listens, and what such a
 *  technology is offered. Without one the wrapper raises the component's after-notices of
 *  insertions and deletions itself; the host must not be able to tell the difference. */
#include "editor/ISubclass.h"
#include "editor/MSubclass.h"
#include "editor/NotificationRecord.h"
#include "editor/WindowMessage.h"
#include "editor/clsScintilla.h"

#include <Qsci/qsciscintillabase.h>

#include <QAccessible>
#include <QTest>
#include <QWidget>

using Sc = QsciScintillaBase;

namespace {

/// A second client of the host's notify messages: writes down each edit notice as the host sees it.
class NoticeLog : public ISubclass
{
public:
    // One text line per notice, in arrival order; the test compares the whole list between two
    // runs.
    QStringList lines;
    int MsgResponse() override { return MsgConsume; }
    void MsgResponse(int) override {}
    qintptr WindowProc(QWidget *, int, qintptr, qintptr lParam) override
    {
        const NotificationRecord &r = *reinterpret_cast<const NotificationRecord *>(lParam);
        constexpr int editBits =
            Sc::SC_MOD_INSERTTEXT | Sc::SC_MOD_DELETETEXT | Sc::SC_MOD_BEFOREINSERT | Sc::SC_MOD_BEFOREDELETE;
        // The origin bits stay in the printed mask, so a user edit reported as an undo would
        // differ; all other flags are dropped.
        constexpr int performed = Sc::SC_PERFORMED_USER | Sc::SC_PERFORMED_UNDO | Sc::SC_PERFORMED_REDO;
        switch (r.code) {
        case Sci::SCN_MODIFIED:
            if (r.modificationType & editBits) {
                // Only after-notices print their text, read as r.length bytes of UTF-8 starting at
                // r.text.
                const bool after = r.modificationType & (Sc::SC_MOD_INSERTTEXT | Sc::SC_MOD_DELETETEXT);
                lines << QStringLiteral("modified %1 at %2 +%3 lines %4 \"%5\"")
                             .arg(r.modificationType & (editBits | performed), 0, 16)
                             .arg(r.position)
                             .arg(r.length)
                             .arg(r.linesAdded)
                             .arg(after ? QString::fromUtf8(r.text, r.length) : QString());
            }
            break;
        // r.ch is the code of the character added.
        case Sci::SCN_CHARADDED: lines << QStringLiteral("char %1").arg(r.ch); break;
        case Sci::SCN_SAVEPOINTLEFT: lines << QStringLiteral("save point left"); break;
        case Sci::SCN_SAVEPOINTREACHED: lines << QStringLiteral("save point reached"); break;
        default: break;
        }
        return 0;
    }
};

enum class Edit { Typing, EnterAndBackspace, DeleteSelection, ReplaceSelection, UndoRedo, WholeText };

/// Runs one edit on a fresh editor and returns the notices its host saw.
QStringList noticesOf(Edit edit)
{
    QWidget host;
    clsScintilla sci;
    sci.CodePage = 936;
    sci.CreateScintilla(&host, false, nullptr);
    sci.Attach(&host);
    sci.SizeScintilla(0, 0, 400, 300);
    host.resize(400, 300);
    host.show();
    sci.SetText(QStringLiteral("line one\r\nline two\r\n"));
    // The save point is set after the initial text, so the first edit leaves it and produces that
    // notice.
    sci.SetSavePoint();
    sci.SetSel(0, 0);
    // Notices from the setup are delivered here, before the log is attached, so they stay out of
    // the list.
    QCoreApplication::processEvents();

    NoticeLog log;
    MSubclass::AttachMessage(&log, &host, WindowMessage::WM_NOTIFY);
    switch (edit) {
    case Edit::Typing: QTest::keyClicks(sci.SCI, "ab"); break;
    case Edit::EnterAndBackspace:
        QTest::keyClick(sci.SCI, Qt::Key_Return);
        QTest::keyClick(sci.SCI, Qt::Key_Backspace);
        break;
    case Edit::DeleteSelection:
        // "line one\r\n" is 10 bytes, so 2 to 12 runs from inside line one across its line end to
        // after "li" on line two.
        sci.SetSel(2, 12);
        QTest::keyClick(sci.SCI, Qt::Key_Delete);
        break;
    case Edit::ReplaceSelection:
        sci.SetSel(0, 4);
        // The replacement carries a line end and non-ASCII characters, so the notices must report
        // added lines and multibyte text.
        sci.ReplaceSel(QStringLiteral("中文\r\nx"));
        break;
    case Edit::UndoRedo:
        QTest::keyClicks(sci.SCI, "x");
        QTest::keyClick(sci.SCI, Qt::Key_Delete);
        sci.Undo();
        sci.Undo();
        sci.Redo();
        break;
    case Edit::WholeText: sci.SetText(QStringLiteral("new\ntext")); break;
    }
    QCoreApplication::processEvents();
    // Detaching before returning keeps the host from holding a pointer to the log, which is
    // destroyed on return.
    MSubclass::DetachMessage(&log, &host, WindowMessage::WM_NOTIFY);
    return log.lines;
}

} // namespace

Q_DECLARE_METATYPE(Edit)

class TestEditNotices : public QObject
{
    Q_OBJECT

private slots:
    // cleanup runs after each test row, so a check that fails while accessibility is active cannot
    // leave it on for later tests.
    void cleanup() { QAccessible::setActive(false); }

    void theHostHearsEditsAsTheComponentReportsThem_data()
    {
        // clang-format off
        QTest::addColumn<Edit>("edit");
        QTest::newRow("typing") << Edit::Typing;
        QTest::newRow("Enter, then Backspace") << Edit::EnterAndBackspace;
        QTest::newRow("Delete over a selection") << Edit::DeleteSelection;
        QTest::newRow("replacing the selection") << Edit::ReplaceSelection;
        QTest::newRow("undo and redo") << Edit::UndoRedo;
        QTest::newRow("the whole text") << Edit::WholeText;
        // clang-format on
    }

    void theHostHearsEditsAsTheComponentReportsThem()
    {
        QFETCH(Edit, edit);
        // With an assistive technology listening, the component sends every notice itself.
        QAccessible::setActive(true);
        const QStringList fromComponent = noticesOf(edit);
        QAccessible::setActive(false);
        // A second run with no listener, in which the wrapper raises the after-notices itself.
        const QStringList relayed = noticesOf(edit);
        // At least two modified lines are required so that two empty lists cannot pass the
        // comparison.
        QVERIFY(fromComponent.filter(QStringLiteral("modified")).size() >= 2);
        // The lists must match entirely, order and text included.
        QCOMPARE(relayed, fromComponent);
    }

    void anAssistiveTechnologyGetsTheEditorsText()
    {
        QWidget host;
        clsScintilla sci;
        sci.CreateScintilla(&host, false, nullptr);
        sci.Attach(&host);
        host.show();
        sci.SetText(QStringLiteral("ab中\r\n"));
        QAccessibleInterface *plain = QAccessible::queryAccessibleInterface(sci.SCI);
        QVERIFY(plain);
        QVERIFY(!plain->textInterface()); // nobody listens: no text to count through

        QAccessible::setActive(true);
        // Byte 7 is the end of "ab中\r\n" in UTF-8 (1 + 1 + 3 + 2), so x is appended.
        sci.SetSel(7, 7);
        QTest::keyClicks(sci.SCI, "x");
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(sci.SCI);
        QVERIFY(iface && iface->textInterface());
        // The accessible text counts characters, not bytes: a, b, 中, \r, \n and x make 6, with x
        // at index 5.
        QCOMPARE(iface->textInterface()->characterCount(), 6);
        QCOMPARE(iface->textInterface()->text(5, 6), QStringLiteral("x"));

        QAccessible::setActive(false);
        iface = QAccessible::queryAccessibleInterface(sci.SCI);
        // Once the listener is gone the interface again offers no text.
        QVERIFY(iface && !iface->textInterface());
    }
};

QTEST_MAIN(TestEditNotices)
#include "tst_editnotices.moc"
