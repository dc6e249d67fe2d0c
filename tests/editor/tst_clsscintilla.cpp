/** @file tst_clsscintilla.cpp
 *  The editor wrapper: the notification dispatch into events, plain members, text and files. */
#include "EditorHost.h"
#include "editor/CaretBlinkTimeout.h"
#include "editor/GSubclass.h"
#include "editor/NotificationRecord.h"
#include "editor/NumberedError.h"
#include "editor/WindowMessage.h"
#include "TestFiles.h"
#include "editor/clsScintilla.h"

#include <Qsci/qsciscintillabase.h>

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using Sc = QsciScintillaBase;
using TestFiles::readAll;

namespace {

/// Bytes of address space the process uses now.
rlim_t currentAddressSpace()
{
    // Reads Linux's per-process memory status; when it cannot be opened the function returns 0, so
    // a caller's limit becomes only the headroom it adds.
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The first space-separated field of statm is the whole virtual size in pages; multiplying by
    // the page size gives bytes, and an empty read parses to 0.
    return rlim_t(status.readAll().split(' ').value(0).toULongLong()) * rlim_t(::sysconf(_SC_PAGESIZE));
}

} // namespace

// A QtTest object: each private slot is one test, and each slot ending in _data supplies the rows
// that its namesake reads with QFETCH.
class TestClsScintilla : public QObject
{
    Q_OBJECT

private slots:
    void theCaretStopsBlinkingWhenLeftAlone()
    {
        // A blinking caret wakes the program twice a second. Left alone, the caret shows steadily;
        // a key or a click makes it blink again, and the next pause stops it again.
        QWidget host;
        host.resize(300, 200);
        auto *sci = new QsciScintillaBase(&host);
        sci->resize(300, 200);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // The component's own period is kept so that the restored value can be compared exactly
        // rather than against some default.
        const long period = sci->SendScintilla(QsciScintillaBase::SCI_GETCARETPERIOD);
        QVERIFY(period > 0);
        CaretBlinkTimeout blink(sci, 200);
        // Blinking is checked before any event loop has run, so the stop that follows can only
        // come from the timeout firing during QTRY_VERIFY's polling.
        QVERIFY(blink.isBlinking());
        QTRY_VERIFY(!blink.isBlinking());
        QCOMPARE(sci->SendScintilla(QsciScintillaBase::SCI_GETCARETPERIOD), 0L);

        QTest::keyClick(sci, Qt::Key_A);
        // A key press must bring back the saved period itself, not just any non-zero one.
        QCOMPARE(sci->SendScintilla(QsciScintillaBase::SCI_GETCARETPERIOD), period);
        QTRY_VERIFY(!blink.isBlinking());
        // A click at (20, 10), inside the 300 by 200 viewport, counts as activity just as a key
        // does.
        QTest::mouseClick(sci->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        QVERIFY(blink.isBlinking());
        QTRY_VERIFY(!blink.isBlinking());
    }

    void eachNotificationRaisesItsEvent_data()
    {
        // clang-format off
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("signal");
        // QSignalSpy is given a signature string, so each row holds SIGNAL()'s text for the event
        // that its notification code must raise.
        QTest::newRow("modified") << Sci::SCN_MODIFIED << QByteArray(SIGNAL(OnModified()));
        QTest::newRow("style needed") << Sci::SCN_STYLENEEDED << QByteArray(SIGNAL(StyleNeeded()));
        QTest::newRow("char added") << Sci::SCN_CHARADDED << QByteArray(SIGNAL(CharAdded()));
        QTest::newRow("save point reached") << Sci::SCN_SAVEPOINTREACHED << QByteArray(SIGNAL(SavePointReached()));
        QTest::newRow("save point left") << Sci::SCN_SAVEPOINTLEFT << QByteArray(SIGNAL(SavePointLeft()));
        QTest::newRow("double click") << Sci::SCN_DOUBLECLICK << QByteArray(SIGNAL(DoubleClick()));
        QTest::newRow("update ui") << Sci::SCN_UPDATEUI << QByteArray(SIGNAL(UpdateUI()));
        QTest::newRow("margin click") << Sci::SCN_MARGINCLICK << QByteArray(SIGNAL(MarginClick()));
        QTest::newRow("painted") << Sci::SCN_PAINTED << QByteArray(SIGNAL(Paint()));
        QTest::newRow("user list") << Sci::SCN_USERLISTSELECTION << QByteArray(SIGNAL(UserListSelection()));
        // clang-format on
    }

    void eachNotificationRaisesItsEvent()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, signal);
        EditorHost e;
        QSignalSpy spy(&e.sci, signal.constData());
        NotificationRecord r;
        // The record poses as the component's own notice; the second half of the test shows that
        // the hook dispatches only records whose sender is this component.
        r.hwndFrom = e.sci.SCI;
        r.code = code;
        // The host's answer is 0 for every code, so nothing in the reply shows which event was
        // raised.
        QCOMPARE(SendMessage(&e.host, WindowMessage::WM_NOTIFY, 0, reinterpret_cast<qintptr>(&r)), qintptr(0));
        QCOMPARE(spy.count(), 1);

        // The same record from another child window of the host raises nothing.
        QWidget other(&e.host);
        // A sibling widget under the same host sends the identical code; the count staying at 1
        // proves that the sender is filtered.
        r.hwndFrom = &other;
        QCOMPARE(SendMessage(&e.host, WindowMessage::WM_NOTIFY, 0, reinterpret_cast<qintptr>(&r)), qintptr(0));
        QCOMPARE(spy.count(), 1);
    }

    // The arrangement of a document window: the wrapper is the window's first child, the
    // component its second. The hook must touch neither, whatever is attached or detached.
    void attachAndDetachLeaveTheWindowsChildrenAlone_data()
    {
        // clang-format off
        QTest::addColumn<int>("attaches");
        QTest::addColumn<bool>("detach");
        QTest::newRow("attach twice") << 2 << false;
        QTest::newRow("attach, detach") << 1 << true;
        QTest::newRow("attach twice, detach") << 2 << true;
        // clang-format on
    }

    void attachAndDetachLeaveTheWindowsChildrenAlone()
    {
        QFETCH(int, attaches);
        QFETCH(bool, detach);
        QWidget host;
        QPointer<clsScintilla> sci = new clsScintilla(&host);
        sci->CreateScintilla(&host, false, nullptr);
        // QPointer becomes null if either object is deleted, which is how the check below detects
        // a hook that destroyed a child.
        QPointer<QsciScintillaBase> component = sci->SCI;
        for (int i = 0; i < attaches; ++i)
            sci->Attach(&host);
        if (detach)
            sci->Detach(&host);
        QVERIFY(sci && component);
        sci->SizeScintilla(0, 0, 300, 200);
        host.resize(300, 200);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        QSignalSpy painted(sci.data(), &clsScintilla::Paint);
        QSignalSpy left(sci.data(), &clsScintilla::SavePointLeft);
        // Typing "ab" leaves the save point only once, so an attached hook raises SavePointLeft
        // exactly once and not once per character.
        QTest::keyClicks(component, "ab");
        QCOMPARE(sci->Text(), QStringLiteral("ab"));
        // repaint() paints synchronously, so the component's paint notice is produced before the
        // spies are checked.
        component->viewport()->repaint();
        // Attached: each notification raises its event once; detached: none.
        QCOMPARE(left.count(), detach ? 0 : 1);
        QCOMPARE(painted.isEmpty(), detach);
        if (!detach) {
            QTRY_VERIFY(painted.count() > 0);
        }
        // IsHooked tells whether the host still carries a hook, which must match the attached or
        // detached state.
        QCOMPARE(MSubclass::IsHooked(&host), !detach);
    }

    void theHooksFacadeDetachesFromAWindowWithChildren()
    {
        struct Host : QWidget {
            bool event(QEvent *e) override
            {
                if (e->type() != WindowMessageEvent::eventType())
                    return QWidget::event(e);
                // 99 is the host's own answer, distinct from the client's 7, so each reply shows
                // who handled the message.
                static_cast<WindowMessageEvent *>(e)->setResult(99);
                return true;
            }
        } host;
        QPointer<QWidget> child = new QWidget(&host);
        struct Client : ISubclass {
            // With MsgConsume the client's return value is what SendMessage yields, as the 7 below
            // shows, instead of the host's 99.
            int MsgResponse() override { return MsgConsume; }
            void MsgResponse(int) override {}
            qintptr WindowProc(QWidget *, int, qintptr, qintptr) override { return 7; }
        } client;
        GSubclass hook;
        hook.AttachMessage(&client, &host, WindowMessage::WM_NOTIFY);
        QCOMPARE(SendMessage(&host, WindowMessage::WM_NOTIFY, 0, 0), qintptr(7));
        hook.DetachMessage(&client, &host, WindowMessage::WM_NOTIFY);
        QVERIFY(child);
        // After the only client detaches, no hook remains on the host and its child still exists.
        QVERIFY(!MSubclass::IsHooked(&host));
        // The window's own handling answers again, and other events still reach it.
        QCOMPARE(SendMessage(&host, WindowMessage::WM_NOTIFY, 0, 0), qintptr(99));
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // The child becoming visible shows that show events still pass through the host after
        // detaching.
        QVERIFY(child->isVisible());
    }

    void onlyAClickInMarginOneTogglesAFold()
    {
        EditorHost e;
        e.sci.SetText("[@main]\r\n{\r\nx\r\n}\r\n");
        e.sci.SendEditor(Sc::SCI_SETFOLDLEVEL, 0, Sc::SC_FOLDLEVELBASE | Sc::SC_FOLDLEVELHEADERFLAG);
        for (int line = 1; line < 4; ++line)
            e.sci.SendEditor(Sc::SCI_SETFOLDLEVEL, line, Sc::SC_FOLDLEVELBASE + 1);
        QSignalSpy spy(&e.sci, &clsScintilla::MarginClick);
        NotificationRecord r;
        r.hwndFrom = e.sci.SCI;
        r.code = Sci::SCN_MARGINCLICK;
        r.position = 0;
        r.margin = 0;
        SendMessage(&e.host, WindowMessage::WM_NOTIFY, 0, reinterpret_cast<qintptr>(&r));
        // A click in margin 0 raises MarginClick but leaves the fold expanded (1).
        QCOMPARE(e.sci.SendEditor(Sc::SCI_GETFOLDEXPANDED, 0), 1L);
        r.margin = 1;
        SendMessage(&e.host, WindowMessage::WM_NOTIFY, 0, reinterpret_cast<qintptr>(&r));
        // The same click in margin 1 collapses it (0); both clicks raise the event, hence a count
        // of 2.
        QCOMPARE(e.sci.SendEditor(Sc::SCI_GETFOLDEXPANDED, 0), 0L);
        QCOMPARE(spy.count(), 2);
    }

    void typingAndUndoMoveTheSavePointThroughTheHook()
    {
        EditorHost e;
        e.host.show();
        QSignalSpy left(&e.sci, &clsScintilla::SavePointLeft);
        QSignalSpy reached(&e.sci, &clsScintilla::SavePointReached);
        QSignalSpy ui(&e.sci, &clsScintilla::UpdateUI);
        QTest::keyClicks(e.sci.SCI, "ab");
        QCOMPARE(e.sci.Text(), QStringLiteral("ab"));
        // Two typed characters leave the save point once; SavePointLeft fires only on the change
        // from unmodified to modified.
        QCOMPARE(left.count(), 1);
        QVERIFY(e.sci.Modified());
        // UpdateUI comes through the event loop, not during the key press, so it is polled for.
        QTRY_VERIFY(ui.count() > 0);
        // A single Undo removes both characters, since the save point is reached again once and
        // the document is unmodified.
        e.sci.Undo();
        QCOMPARE(reached.count(), 1);
        QVERIFY(!e.sci.Modified());
    }

    void theMenuShortcutsNoLongerReachTheComponent()
    {
        EditorHost e;
        e.host.show();
        QTest::keyClicks(e.sci.SCI, "abc");
        // Ctrl+Z sent straight to the component must not undo: the text stays "abc".
        QTest::keyClick(e.sci.SCI, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(e.sci.Text(), QStringLiteral("abc"));
        e.sci.SelectAll();
        // Ctrl+X over a full selection must not cut either; both shortcuts are inert at the
        // component.
        QTest::keyClick(e.sci.SCI, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(e.sci.Text(), QStringLiteral("abc"));
    }

    void plainMembers()
    {
        EditorHost e;
        e.sci.SetText("ab\r\ncd");
        QCOMPARE(e.sci.GetLineCount(), 2L);
        // GetLastLine matches the line count (2) here, not the zero-based index of the last line
        // (1).
        QCOMPARE(e.sci.GetLastLine(), 2L);
        e.sci.SetSel(5, 5);
        QCOMPARE(e.sci.GetCurLine(), 1L);
        QCOMPARE(e.sci.GetColumn(), 1L);
        QCOMPARE(e.sci.GetCaretInLine(), 1L);
        e.sci.LineNumbers(true);
        // Turning line numbers on sets margin 0 to a width of 30; SetMarginWidth then overrides
        // it.
        QCOMPARE(e.sci.SendEditor(Sc::SCI_GETMARGINWIDTHN, 0), 30L);
        e.sci.SetMarginWidth(0, 50);
        QCOMPARE(e.sci.SendEditor(Sc::SCI_GETMARGINWIDTHN, 0), 50L);
        e.sci.SetChar(1);
        // Styles 0, 64 and 127 are sampled, so SetChar must set the character set on styles across
        // that whole range, not only the default style.
        for (int style : {0, 64, 127})
            QCOMPARE(e.sci.SendEditor(Sc::SCI_STYLEGETCHARACTERSET, style), 1L);
        QCOMPARE(e.sci.CharsetCode, 134);
    }

    void shifts_data()
    {
        // clang-format off
        QTest::addColumn<qint32>("value");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("direction");
        // A result of -1 marks a row in which both shift functions must throw.
        QTest::addColumn<qint64>("result"); // -1 for an overflow
        // 2 << 16 = 131072.
        QTest::newRow("ctrl modifier") << 2 << 16 << 1 << qint64(131072);
        QTest::newRow("right") << 131072 << 16 << 0 << qint64(2);
        // An arithmetic shift of -7 by 1 would give -4; the expected -3 means that Shift divides
        // and rounds toward zero.
        QTest::newRow("right toward zero") << -7 << 1 << 0 << qint64(-3);
        // 1 << 31 = 2147483648, one past the qint32 maximum of 2147483647.
        QTest::newRow("left overflow") << 1 << 31 << 1 << qint64(-1);
        // clang-format on
    }

    void shifts()
    {
        QFETCH(qint32, value);
        QFETCH(int, bits);
        QFETCH(int, direction);
        QFETCH(qint64, result);
        try {
            // A left shift is checked through both Shift and LShift, which must agree; a throw
            // skips the LShift check, so the block below covers it.
            QCOMPARE(qint64(clsScintilla::Shift(value, bits, direction)), result);
            if (direction)
                QCOMPARE(qint64(clsScintilla::LShift(value, bits)), result);
        } catch (const NumberedError &e) {
            QCOMPARE(result, qint64(-1));
            // Every overflow is error number 6; the source names the function that threw.
            QCOMPARE(e.number(), 6u);
            QCOMPARE(e.source(), QStringLiteral("Shift"));
        }
        if (result == -1) {
            try {
                // LShift is called alone because a throw from Shift above returned before LShift
                // ran.
                clsScintilla::LShift(value, bits);
                QFAIL("no overflow");
            } catch (const NumberedError &e) {
                QCOMPARE(e.source(), QStringLiteral("LShift"));
            }
        }
    }

    void textSelectionAndLines()
    {
        EditorHost e;
        // A fresh document gives empty text and an empty selection.
        QCOMPARE(e.sci.Text(), QString());
        QCOMPARE(e.sci.SelText(), QString());
        // The explicit byte length keeps the embedded zero byte, which a plain C string would end
        // at.
        e.sci.Text(QString::fromUtf8("你a\0b\r\n", 7));
        QCOMPARE(e.sci.Text(), QString::fromUtf8("你a\0b\r\n", 7));
        e.sci.SetSel(3, 3); // after 你, in UTF-8 bytes
        e.sci.SelText("X");
        // left(3) counts QString characters: 你, the inserted X, then a.
        QCOMPARE(e.sci.Text().left(3), QString::fromUtf8("你Xa"));
        e.sci.SetSel(0, 3);
        // Selection positions are bytes, so 0 to 3 covers exactly the three UTF-8 bytes of 你,
        // which SelText returns as one character.
        QCOMPARE(e.sci.SelText(), QString::fromUtf8("你"));
        e.sci.Text("ab\r\ncd");
        // GetLine includes the line's end characters.
        QCOMPARE(e.sci.GetLine(0), QStringLiteral("ab\r\n"));
    }

    void filesComeBackByteForByte_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("bytes");
        // A fixed seed makes the random rows identical on every run, so a failure can be
        // reproduced.
        QRandomGenerator random(2024);
        const auto randomBytes = [&random](qsizetype n) {
            // The uninitialized buffer is fine because every byte is overwritten in the loop.
            QByteArray b(n, Qt::Uninitialized);
            for (char &c : b)
                c = char(random.bounded(256));
            return b;
        };
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("1 byte") << QByteArray("a");
        QTest::newRow("2 bytes") << QByteArray("\xc4\xe3");
        QTest::newRow("3 bytes, lone lead last") << QByteArray("ab\xc4");
        QTest::newRow("mixed line ends") << QByteArray("a\r\nb\nc\rd\n\r");
        QTest::newRow("zero byte inside") << QByteArray("before\0after\xc4\xe3", 14);
        QTest::newRow("bom kept") << QByteArray("\xef\xbb\xbf" "text");
        QTest::newRow("10,000,000 bytes") << randomBytes(10000000);
        QTest::newRow("10,000,001 bytes") << randomBytes(10000001);
        // clang-format on
    }

    void filesComeBackByteForByte()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString in = dir.filePath("in.txt"), out = dir.filePath("out.txt");
        QVERIFY(TestFiles::writeAll(in, bytes));
        EditorHost e;
        // Text before loading leaves the document modified with undo history, so the checks after
        // loading prove that LoadFile clears both and marks a save point.
        e.sci.Text("earlier text");
        QSignalSpy reached(&e.sci, &clsScintilla::SavePointReached);
        QCOMPARE(e.sci.LoadFile(in), clsScintilla::LoadResult::Loaded);
        QVERIFY(!e.sci.Modified());
        QCOMPARE(e.sci.SendEditor(Sc::SCI_CANUNDO), 0L);
        QVERIFY(reached.count() >= 1);
        QCOMPARE(e.sci.SaveToFile(out), clsScintilla::SaveResult::Saved);
        // Whatever the rows contain — zero bytes, lone lead bytes, mixed line ends, a leading BOM
        // — the saved file must match the input exactly.
        QCOMPARE(readAll(out), bytes);
    }

    void aMissingFileLeavesTheDocumentAsItWas()
    {
        QTemporaryDir dir;
        EditorHost e;
        e.sci.Text("keep me");
        QCOMPARE(e.sci.LoadFile(dir.filePath("missing.txt")), clsScintilla::LoadResult::NoFile);
        // A directory path is reported like a missing file (NoFile), unlike the FIFO case later,
        // which gives ReadFailed.
        QCOMPARE(e.sci.LoadFile(dir.path()), clsScintilla::LoadResult::NoFile);
        QCOMPARE(e.sci.Text(), QStringLiteral("keep me"));
        // The earlier Text call made the document modified, and a failed load leaves that state
        // too.
        QVERIFY(e.sci.Modified());
    }

    void charactersWithoutACodeStopTheSaveUntilReplacementIsChosen()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.txt");
        QVERIFY(TestFiles::writeAll(path, "old"));
        EditorHost e;
        e.sci.Text(QString::fromUtf8("脚本😀"));
        QVERIFY(e.sci.HasUnencodableText());
        // By default the save refuses and writes nothing: the old file keeps "old" and the
        // document stays modified.
        QCOMPARE(e.sci.SaveToFile(path), clsScintilla::SaveResult::Unencodable);
        QCOMPARE(readAll(path), QByteArray("old"));
        QVERIFY(e.sci.Modified());
        QCOMPARE(e.sci.SaveToFile(path, clsScintilla::Unencodable::Replace), clsScintilla::SaveResult::Saved);
        QCOMPARE(readAll(path), QByteArray("\xbd\xc5\xb1\xbe?"));
        // After the replacing save the document is at its save point, showing that the replacement
        // was applied to the document before the save point was set.
        QVERIFY(!e.sci.Modified());
        // The editor shows what the file holds, and one undo brings the characters back.
        QCOMPARE(e.sci.Text(), QString::fromUtf8("脚本?"));
        // One Undo restores the original characters, so the replacement forms a single undo step
        // on top of the text.
        e.sci.Undo();
        QCOMPARE(e.sci.Text(), QString::fromUtf8("脚本😀"));
    }

    void unencodableCharactersBecomeQuestionMarksWhereTheyStand()
    {
        QTemporaryDir dir;
        EditorHost e;
        // The emoji is a surrogate pair in UTF-16 yet must become one '?', and each line end stays
        // where it was.
        e.sci.Text(QString::fromUtf8("😀a\r\n\u20ac\u0e01b\U0001F600\r\n\u0e02"));
        QCOMPARE(e.sci.SaveToFile(dir.filePath("a.txt"), clsScintilla::Unencodable::Replace),
                 clsScintilla::SaveResult::Saved);
        // The euro sign has a code (0x80); the others do not.
        QCOMPARE(e.sci.Text(), QString::fromUtf8("?a\r\n\u20ac?b?\r\n?"));
        // The file holds the same sequence as single bytes, with line ends unchanged.
        QCOMPARE(readAll(dir.filePath("a.txt")), QByteArray("?a\r\n\x80?b?\r\n?"));
    }

    void newLineEndsFollowTheDocument_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("saved");
        // A null QByteArray, not merely an empty one, marks the row in which no file is written or
        // loaded.
        QTest::newRow("new document") << QByteArray() << QByteArray("x\r\n");
        // The first line end in the file decides the mode: "a\r\nb\n" gives CRLF and "a\nb\r\n"
        // gives LF, and the later ends are saved as they were.
        QTest::newRow("cr lf file") << QByteArray("a\r\nb\n") << QByteArray("x\r\na\r\nb\n");
        QTest::newRow("lf file") << QByteArray("a\nb\r\n") << QByteArray("x\na\nb\r\n");
        QTest::newRow("cr file") << QByteArray("a\rb") << QByteArray("x\ra\rb");
        // A file with no line end, like a new document, gets CRLF even though LF was set
        // beforehand.
        QTest::newRow("file without a line end") << QByteArray("a") << QByteArray("x\r\na");
        // clang-format on
    }

    void newLineEndsFollowTheDocument()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, saved);
        QTemporaryDir dir;
        const QString path = dir.filePath("npc.txt");
        EditorHost e;
        if (!file.isNull()) {
            // The editor's mode is set beforehand to something the file does not use.
            e.sci.SetLineBreak(Sc::SC_EOL_LF);
            QVERIFY(TestFiles::writeAll(path, file));
            QCOMPARE(e.sci.LoadFile(path), clsScintilla::LoadResult::Loaded);
        }
        e.host.show();
        // The caret goes to 0 so that x and the inserted line end come before any loaded text, as
        // the expected bytes show.
        e.sci.SetCurrentPosition(0);
        e.sci.SetSel(0, 0);
        QTest::keyClick(e.sci.SCI, Qt::Key_X);
        // Return inserts the document's current line end, which the saved bytes then reveal.
        QTest::keyClick(e.sci.SCI, Qt::Key_Return);
        QCOMPARE(e.sci.SaveToFile(path), clsScintilla::SaveResult::Saved);
        QCOMPARE(readAll(path), saved);
    }

    void aFailedSaveNamesItsCause_data()
    {
        // clang-format off
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("cause");
        QTest::newRow("a folder") << "folder" << QStringLiteral("不是普通文件");
        QTest::newRow("a folder that does not exist") << "missing/a.txt" << QStringLiteral("文件夹不存在");
        QTest::newRow("beyond the file size limit") << "big.txt" << QStringLiteral("文件太大");
        // clang-format on
    }

    void aFailedSaveNamesItsCause()
    {
        QFETCH(QString, target);
        QFETCH(QString, cause);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        EditorHost e;
        // 100000 characters exceed the 1024-byte limit, so the "big.txt" row fails at the limit
        // while the other rows fail before writing.
        e.sci.Text(QString(100000, QLatin1Char('x')));
        clsScintilla::SaveResult result;
        {
            // The limit is scoped to this block so that it is lifted before the checks and before
            // later tests run.
            const TestFiles::FileSizeLimit limit(1024);
            result = e.sci.SaveToFile(dir.filePath(target));
        }
        QCOMPARE(result, clsScintilla::SaveResult::WriteFailed);
        QVERIFY2(e.sci.LastError().contains(cause), qPrintable(e.sci.LastError()));
        // The message must not also carry the other phrase tested here, so each cause is reported
        // under its own wording alone.
        QVERIFY(!e.sci.LastError().contains(QStringLiteral("磁盘")));
    }

    void whatIsNotARegularFileIsRefusedWithItsReason()
    {
        QTemporaryDir dir;
        const QString fifo = dir.filePath("pipe.txt");
        // mkfifo returns 0 on success; opening a FIFO for reading normally blocks until a writer
        // appears, which is what the load must avoid.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
        EditorHost e;
        e.sci.Text("keep me");
        QCOMPARE(e.sci.LoadFile(fifo), clsScintilla::LoadResult::ReadFailed); // at once, no hang
        QVERIFY(e.sci.LastError().contains(QStringLiteral("不是普通文件")));
        QCOMPARE(e.sci.Text(), QStringLiteral("keep me"));
        // Saving onto the FIFO is refused with the same cause, and the document stays modified.
        QCOMPARE(e.sci.SaveToFile(fifo), clsScintilla::SaveResult::WriteFailed);
        QVERIFY(e.sci.LastError().contains(QStringLiteral("不是普通文件")));
        QVERIFY(e.sci.Modified());
    }

    void aFileTooLargeForMemoryIsReportedAndLeavesTheDocument()
    {
#ifdef __SANITIZE_ADDRESS__
        QSKIP("the address checker's allocator ends the process where the normal one throws bad_alloc");
#endif
        QTemporaryDir dir;
        const QString path = dir.filePath("huge.txt");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A 1 MiB block written 200 times makes a 200 MiB file.
            const QByteArray block(1 << 20, 'a');
            for (int i = 0; i < 200; ++i)
                QVERIFY(f.write(block) == block.size());
        }
        EditorHost e;
        e.sci.Text("keep me");
        // In a child process whose address space the file cannot fit in.
        const pid_t child = ::fork();
        if (child == 0) {
            // getrlimit fills in the hard limit, so setrlimit lowers only the soft one.
            rlimit limit{};
            ::getrlimit(RLIMIT_AS, &limit);
            // 120 << 20 is 120 MiB of headroom, less than the 200 MiB file, so reading it all into
            // memory cannot succeed.
            limit.rlim_cur = currentAddressSpace() + (120 << 20);
            ::setrlimit(RLIMIT_AS, &limit);
            const auto result = e.sci.LoadFile(path);
            const bool reported =
                result == clsScintilla::LoadResult::ReadFailed && e.sci.LastError().contains(QStringLiteral("太大"));
            ::_exit(reported && e.sci.Text() == QStringLiteral("keep me") ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // A child killed by a signal, as by an abort on a failed allocation, fails here rather
        // than at the exit code.
        QVERIFY2(WIFEXITED(status), "the load ended the process");
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    void aFailedSaveKeepsTheOldFileAndTheModifiedState()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.txt");
        QVERIFY(TestFiles::writeAll(path, "the old content"));
        EditorHost e;
        // 300000 characters take at least that many bytes, far over the 64 KiB limit set below.
        e.sci.Text(QString(300000, QChar(u'字')));

        // A file size limit stands in for a full disk: writes beyond it come back short.
        clsScintilla::SaveResult result;
        {
            const TestFiles::FileSizeLimit limit(64 * 1024);
            result = e.sci.SaveToFile(path);
        }

        QCOMPARE(result, clsScintilla::SaveResult::WriteFailed);
        QVERIFY(!e.sci.LastError().isEmpty());
        QCOMPARE(readAll(path), QByteArray("the old content"));
        QVERIFY(e.sci.Modified());
        // No file other than a.txt remains, so nothing that the failed save wrote is left behind
        // in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"a.txt"}));

        // A folder that does not exist (a path under a regular file) fails too.
        QCOMPARE(e.sci.SaveToFile(path + "/b.txt"), clsScintilla::SaveResult::WriteFailed);
    }
};

QTEST_MAIN(TestClsScintilla)
#include "tst_clsscintilla.moc"
