/** @file tst_searchdialogs.cpp
 *  The find, replace and go-to dialogs opened by the editor wrapper and driven through their
 *  buttons and keys: start values, Enter and Esc, tab order, mnemonics, what each button does to
 *  the document, and the replace dialog's binding to a wrapper. */
#include "../main/ScriptedPrompt.h"
#include "CharacterPositions.h"
#include "dialogs/DialogSearchHost.h"
#include "editor/clsScintilla.h"
#include "dialogs/frmFind.h"
#include "dialogs/frmGoto.h"
#include "dialogs/frmReplace.h"

#include <Qsci/qsciscintillabase.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QGroupBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

/// The main window every editor's dialogs belong to, for the whole test run.
QWidget *g_mainWindow = nullptr;

/// A window holding a wrapper the way a document window does. The window also holds another control that has the focus at the start, so a test sees who
/// gives the editor the focus.
struct Editor {
    QWidget host;
    clsScintilla sci;
    QLineEdit other{&host};
    explicit Editor(const QString &text)
    {
        host.resize(500, 330);
        sci.CreateScintilla(&host, true, g_mainWindow);
        sci.SizeScintilla(0, 30, 500, 300);
        sci.SetText(text);
        host.show();
        host.activateWindow();
        other.setFocus();
    }
    bool editorFocused() { return host.focusWidget() == sci.SCI.data(); }
    // Tables speak in characters.
    QPair<int, int> selection() { return CharacterPositions::selection(sci); }
    void select(int from, int to) { CharacterPositions::select(sci, from, to); }
};

/// Runs act on the modal dialog of type D as soon as it shows; the dialog must be gone once act
/// is done, else ran is cleared and the dialog closed so the test does not hang.
template<typename D>
void whenShown(const std::function<void(D *)> &act, bool *ran)
{
    *ran = false;
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act, ran] {
        auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        // Mnemonics and the default button answer only in the active window.
        if (!QTest::qWaitForWindowActive(dialog))
            return dialog->reject();
        *ran = true;
        act(dialog);
        // A mnemonic clicks its button a moment after the key, as a person sees it pressed; a busy
        // machine may take far longer than that moment, and the wait ends as soon as it is gone.
        if (!QTest::qWaitFor([dialog] { return !dialog->isVisible(); }, 10000)) {
            *ran = false;
            dialog->reject();
        }
    });
    timer->start();
}

/// The widget that has the keyboard focus, taking a combo box's line edit for the combo box.
QWidget *focused(QWidget *dialog)
{
    QWidget *w = dialog->focusWidget();
    if (w && qobject_cast<QComboBox *>(w->parentWidget()))
        return w->parentWidget();
    return w;
}

void key(QWidget *dialog, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, k, m);
}

/// Leaves a modal dialog the way `how` names: "enter", a click on its action button, "alt" with the
/// button's mnemonic letter, "esc", a click on its cancel button, or anything else for the close box.
void leave(QDialog *d, const QString &how, QAbstractButton *action, Qt::Key mnemonic, QAbstractButton *cancel)
{
    if (how == "enter")
        key(d, Qt::Key_Return);
    else if (how == "button")
        QTest::mouseClick(action, Qt::LeftButton);
    else if (how == "alt")
        key(d, mnemonic, Qt::AltModifier);
    else if (how == "esc")
        key(d, Qt::Key_Escape);
    else if (how == "cancel")
        QTest::mouseClick(cancel, Qt::LeftButton);
    else
        d->close();
}

} // namespace

class TestSearchDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        DialogSearchHost::Install();
        g_mainWindow = new QWidget;
    }

    void cleanupTestCase() { delete g_mainWindow; }

    // ---- find ----------------------------------------------------------------------------

    void findIsLeftBy_data()
    {
        // clang-format off
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("searched");
        QTest::newRow("Enter in the search box") << "enter" << true;
        QTest::newRow("find button") << "button" << true;
        QTest::newRow("Alt+F") << "alt" << true;
        QTest::newRow("Esc") << "esc" << false;
        QTest::newRow("cancel button") << "cancel" << false;
        QTest::newRow("close box") << "close" << false;
        // clang-format on
    }

    void findIsLeftBy()
    {
        QFETCH(QString, how);
        QFETCH(bool, searched);
        Editor e(QStringLiteral("甲abc 乙abc 丙"));
        e.select(1, 4);
        bool ran = false;
        whenShown<frmFind>(
            [how](frmFind *d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("查找"));
                QCOMPARE(d->cmbFind->currentText(), QStringLiteral("abc"));
                QCOMPARE(focused(d), d->cmbFind);
                leave(d, how, d->cmdFind, Qt::Key_F, d->cmdCancel);
            },
            &ran);
        e.sci.DoFind();
        QVERIFY(ran);
        QCOMPARE(e.selection(), searched ? qMakePair(6, 9) : qMakePair(1, 4));
        QVERIFY(!QApplication::activeModalWidget());
    }

    void findOptionsStartFreshAndReachTheSearch()
    {
        Editor e(QStringLiteral("ABC abc ABC abc"));
        e.select(8, 8);
        bool ran = false;
        // Up, match case and no wrap chosen by mnemonics: backward from the caret for ABC.
        whenShown<frmFind>(
            [](frmFind *d) {
                QVERIFY(d->cmbFind->currentText().isEmpty());
                QVERIFY(d->optDown->isChecked());
                QVERIFY(d->chkWrap->isChecked());
                QVERIFY(!d->chkWhole->isChecked() && !d->chkCase->isChecked() && !d->chkRegExp->isChecked());
                QTest::keyClicks(d->cmbFind->lineEdit(), "ABC");
                key(d, Qt::Key_U, Qt::AltModifier);
                QTRY_VERIFY(d->optUp->isChecked());
                key(d, Qt::Key_S, Qt::AltModifier);
                QTRY_VERIFY(d->chkCase->isChecked());
                d->chkWrap->setChecked(false);
                QTest::keyClick(d->cmbFind->lineEdit(), Qt::Key_Return);
            },
            &ran);
        e.sci.DoFind();
        QVERIFY(ran);
        QCOMPARE(e.selection(), qMakePair(0, 3));
        QVERIFY(e.editorFocused());

        // The next opening starts from the start values again, and the search runs down.
        whenShown<frmFind>(
            [](frmFind *d) {
                QVERIFY(d->optDown->isChecked() && !d->optUp->isChecked());
                QVERIFY(d->chkWrap->isChecked() && !d->chkCase->isChecked());
                QCOMPARE(d->cmbFind->currentText(), QStringLiteral("ABC"));
                d->cmbFind->setEditText(QStringLiteral("abc"));
                key(d, Qt::Key_Return);
            },
            &ran);
        e.sci.DoFind();
        QVERIFY(ran);
        QCOMPARE(e.selection(), qMakePair(4, 7));

        // An empty search text searches nothing.
        e.select(2, 2);
        whenShown<frmFind>([](frmFind *d) { key(d, Qt::Key_Return); }, &ran);
        e.sci.DoFind();
        QVERIFY(ran);
        QCOMPARE(e.selection(), qMakePair(2, 2));
    }

    void findTabOrderFollowsTheTable()
    {
        frmFind d;
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        // The two direction options are one stop of the chain; the arrow keys move between them.
        const QList<QWidget *> expected{d.cmdFind,  d.cmdCancel, d.optUp,     d.chkWrap,
                                        d.chkWhole, d.chkCase,   d.chkRegExp, d.cmbFind};
        QCOMPARE(focused(&d), d.cmbFind);
        for (QWidget *w : expected) {
            key(&d, Qt::Key_Tab);
            QCOMPARE(focused(&d), w);
        }
        QCOMPARE(d.DoWhat, qint16(0));
    }

    // ---- go to ---------------------------------------------------------------------------

    void gotoLabelsCountFromZero()
    {
        Editor e(QStringLiteral("一\n二\n三\n四\n五\n六\n七\n八\n九\n十"));
        e.sci.GotoLineColumn(0, 0);
        bool ran = false;
        whenShown<frmGoto>(
            [](frmGoto *d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("转到"));
                QCOMPARE(d->lblCurLine->text(), QStringLiteral("当前行: 0"));
                QCOMPARE(d->lblColumn->text(), QStringLiteral("列: 0"));
                QCOMPARE(d->lblLineCount->text(), QStringLiteral("末尾行: 10"));
                QCOMPARE(d->focusWidget(), d->txtLine);
                for (QWidget *w : {static_cast<QWidget *>(d->txtColumn), static_cast<QWidget *>(d->cmdGo),
                                   static_cast<QWidget *>(d->cmdCancel), static_cast<QWidget *>(d->txtLine)}) {
                    key(d, Qt::Key_Tab);
                    QCOMPARE(d->focusWidget(), w);
                }
                key(d, Qt::Key_Escape);
            },
            &ran);
        e.sci.DoGoto();
        QVERIFY(ran);
    }

    void gotoBoxesTakeDigitsOnly()
    {
        frmGoto d;
        d.show();
        QTest::keyClicks(d.txtLine, "1a-.2 ");
        QKeyEvent wideDigit(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("３"));
        QApplication::sendEvent(d.txtLine, &wideDigit);
        QCOMPARE(d.txtLine->text(), QStringLiteral("12"));
        QTest::keyClick(d.txtLine, Qt::Key_Backspace);
        QCOMPARE(d.txtLine->text(), QStringLiteral("1"));
        QTest::keyClicks(d.txtColumn, "x9+");
        QCOMPARE(d.txtColumn->text(), QStringLiteral("9"));
    }

    void gotoMovesTheCaret_data()
    {
        // clang-format off
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("caret");
        // 第0 一1 行2 \n3 a4 b5 c6 \n7 末8 ; the caret starts at 5.
        QTest::newRow("empty boxes mean line 1, column 1") << "" << "" << "enter" << 0;
        QTest::newRow("line 1, column 1") << "1" << "1" << "enter" << 0;
        QTest::newRow("line 2, column 3 by the button") << "2" << "3" << "button" << 6;
        QTest::newRow("line only") << "3" << "" << "alt" << 8;
        QTest::newRow("column beyond the line") << "1" << "50" << "enter" << 3;
        QTest::newRow("zeros stay in the document") << "0" << "0" << "enter" << 0;
        QTest::newRow("Esc") << "1" << "1" << "esc" << 5;
        QTest::newRow("cancel button") << "1" << "1" << "cancel" << 5;
        QTest::newRow("close box") << "1" << "1" << "close" << 5;
        QTest::newRow("pasted text") << "abc" << "1" << "enter" << 5;
        QTest::newRow("too large") << "99999999999" << "1" << "enter" << 5;
        // clang-format on
    }

    void gotoMovesTheCaret()
    {
        QFETCH(QString, line);
        QFETCH(QString, column);
        QFETCH(QString, how);
        QFETCH(int, caret);
        Editor e(QStringLiteral("第一行\nabc\n末"));
        e.select(5, 5);
        bool ran = false;
        whenShown<frmGoto>(
            [&](frmGoto *d) {
                QVERIFY(d->txtLine->text().isEmpty() && d->txtColumn->text().isEmpty());
                // Typed where the filter lets it through, set as a paste would otherwise.
                d->txtLine->setText(line);
                d->txtColumn->setText(column);
                leave(d, how, d->cmdGo, Qt::Key_G, d->cmdCancel);
            },
            &ran);
        e.sci.DoGoto();
        QVERIFY(ran);
        QCOMPARE(e.selection(), qMakePair(caret, caret));
        QVERIFY(e.editorFocused());
    }

    // ---- replace -------------------------------------------------------------------------

    void replaceOpensBoundAndKeyboardReady()
    {
        Editor e(QStringLiteral("甲abc乙"));
        e.select(1, 4);
        e.sci.DoReplace();
        frmReplace *d = replaceDialog();
        QVERIFY(d);
        QVERIFY(!d->isModal());
        QCOMPARE(d->windowTitle(), QStringLiteral("替换"));
        QCOMPARE(d->cScintilla.data(), &e.sci);
        QCOMPARE(d->cmbFind->currentText(), QStringLiteral("abc"));
        QVERIFY(d->chkWrap->isChecked());
        QVERIFY(!d->chkWhole->isChecked() && !d->chkCase->isChecked() && !d->chkRegExp->isChecked());
        QCOMPARE(focused(d), d->cmbFind);
        const QList<QWidget *> order{d->cmbReplace,  d->chkWrap,    d->chkWhole,      d->chkCase,  d->chkRegExp,
                                     d->cmdFindNext, d->cmdReplace, d->cmdReplaceAll, d->cmdClose, d->cmbFind};
        for (QWidget *w : order) {
            key(d, Qt::Key_Tab);
            QCOMPARE(focused(d), w);
        }
        // Esc closes it and hands the focus back to the editor.
        key(d, Qt::Key_Escape);
        QTRY_VERIFY(!replaceDialog());
        QVERIFY(e.editorFocused());
    }

    void replacePressesReplaceOneEach_data()
    {
        // clang-format off
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QStringList>("texts");         // after each press
        QTest::addColumn<QList<int>>("selections");     // from, to after each press
        QTest::newRow("one character, wrapping round")
            << "a1 a2 a3" << "b" << 4 << QStringList{"a1 a2 b3", "b1 a2 b3", "b1 b2 b3", "b1 b2 b3"}
            << QList<int>{6, 7, 0, 1, 3, 4, 3, 4};
        QTest::newRow("longer, selection runs past it")
            << "甲x乙x丙丙" << "查找" << 0 << QStringList{"甲查找乙x丙丙", "甲查找乙查找丙丙"}
            << QList<int>{2, 4, 5, 7};
        QTest::newRow("replacement at the very end") << "ab x" << "yz" << 0 << QStringList{"ab yz"}
                                                     << QList<int>{4, 5};
        QTest::newRow("empty replacement deletes and selects the next")
            << "xa xb xc" << "" << 0 << QStringList{"a xb xc", "a xb c", "a b c", "a b c"}
            << QList<int>{2, 3, 2, 3, 2, 2, 2, 2};
        // clang-format on
    }

    void replacePressesReplaceOneEach()
    {
        QFETCH(QString, text);
        QFETCH(QString, replacement);
        QFETCH(int, caret);
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, selections);
        Editor e(text);
        e.select(caret, caret);
        e.sci.DoReplace();
        frmReplace *d = replaceDialog();
        QVERIFY(d);
        d->cmbFind->setEditText(text.startsWith(QLatin1Char('x')) || text.contains(QStringLiteral("甲"))
                                        || text.startsWith(QStringLiteral("ab"))
                                    ? QStringLiteral("x")
                                    : QStringLiteral("a"));
        d->cmbReplace->setEditText(replacement);
        for (int i = 0; i < texts.size(); ++i) {
            QTest::mouseClick(d->cmdReplace, Qt::LeftButton);
            QCOMPARE(e.sci.Text(), texts.at(i));
            QCOMPARE(e.selection(), qMakePair(selections.at(2 * i), selections.at(2 * i + 1)));
        }
        d->close();
    }

    void replaceAllAndItsReport()
    {
        ScriptedPrompt prompt;
        Editor e(QStringLiteral("甲a1c乙a2c丙abc"));
        e.sci.DoReplace();
        frmReplace *d = replaceDialog();
        QVERIFY(d);
        QVERIFY(QTest::qWaitForWindowActive(d));
        // A pattern search with a literal replacement, through its mnemonics.
        QTest::keyClicks(d->cmbFind->lineEdit(), "a[0-9]c");
        key(d, Qt::Key_Tab);
        QTest::keyClicks(d->cmbReplace->lineEdit(), "\\0$0");
        key(d, Qt::Key_E, Qt::AltModifier);
        QTRY_VERIFY(d->chkRegExp->isChecked());
        key(d, Qt::Key_A, Qt::AltModifier);
        QTRY_COMPARE(e.sci.Text(), QStringLiteral("甲\\0$0乙\\0$0丙abc"));
        QCOMPARE(d->lblReplace->text(), QStringLiteral("Replaced 2 times"));
        QVERIFY(prompt.shown.isEmpty());

        // Nothing left: the message, and the label keeps the last count through other presses.
        QTest::mouseClick(d->cmdReplaceAll, Qt::LeftButton);
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.shown.at(0).text, QStringLiteral("No instances of \"a[0-9]c\" were found in document"));
        QCOMPARE(prompt.shown.at(0).icon, QMessageBox::NoIcon);
        QTest::mouseClick(d->cmdFindNext, Qt::LeftButton);
        QTest::mouseClick(d->cmdReplace, Qt::LeftButton);
        QCOMPARE(d->lblReplace->text(), QStringLiteral("Replaced 2 times"));

        // An empty search text replaces nothing and shows the message with empty quotes.
        d->cmbFind->setEditText(QString());
        QTest::mouseClick(d->cmdReplaceAll, Qt::LeftButton);
        QCOMPARE(prompt.shown.last().text, QStringLiteral("No instances of \"\" were found in document"));
        QCOMPARE(e.sci.Text(), QStringLiteral("甲\\0$0乙\\0$0丙abc"));

        // One undo restores the document as it was before the replace-all.
        e.sci.Undo();
        QCOMPARE(e.sci.Text(), QStringLiteral("甲a1c乙a2c丙abc"));
        d->close();
    }

    void aLongReplaceCountShowsWhole()
    {
        Editor e(QString(1000, QLatin1Char('a')));
        e.sci.DoReplace();
        frmReplace *d = replaceDialog();
        QVERIFY(d);
        d->cmbFind->setEditText(QStringLiteral("a"));
        d->cmbReplace->setEditText(QStringLiteral("b"));
        QTest::mouseClick(d->cmdReplaceAll, Qt::LeftButton);
        QCOMPARE(d->lblReplace->text(), QStringLiteral("Replaced 1000 times"));
        QVERIFY(d->lblReplace->width() >= d->lblReplace->sizeHint().width());
        QVERIFY(d->rect().contains(d->lblReplace->geometry()));
        d->close();
    }

    void theDirectionOptionsSitBelowTheFrameCaption()
    {
        frmFind d;
        d.show();
        QStyleOptionGroupBox option;
        option.initFrom(d.frmDirection);
        option.text = d.frmDirection->title();
        const QRect caption =
            d.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, d.frmDirection);
        QVERIFY(d.optUp->y() > caption.bottom());
        QVERIFY(d.optDown->y() > d.optUp->y());
        QVERIFY(d.frmDirection->rect().contains(d.optDown->geometry()));
        QVERIFY(d.rect().contains(d.frmDirection->geometry()));
    }

    void enterFindsTheNext()
    {
        Editor e(QStringLiteral("abc abc"));
        e.select(0, 3);
        e.sci.DoReplace();
        frmReplace *d = replaceDialog();
        QVERIFY(d);
        QTest::keyClick(d->cmbFind->lineEdit(), Qt::Key_Return);
        QCOMPARE(e.selection(), qMakePair(4, 7));
        QTest::mouseClick(d->cmdClose, Qt::LeftButton);
        QTRY_VERIFY(!replaceDialog());
        QVERIFY(e.editorFocused());
    }

    void aLaterReplaceReusesAndRebindsTheDialog()
    {
        auto first = std::make_unique<Editor>(QStringLiteral("one abc"));
        Editor second(QStringLiteral("two abc def"));
        first->select(4, 7);
        first->sci.DoReplace();
        frmReplace *d = replaceDialog();
        QVERIFY(d);
        d->cmbReplace->setEditText(QStringLiteral("X"));

        // From another document with nothing selected: same dialog, rebound, search text kept.
        second.select(0, 0);
        second.sci.DoReplace();
        QCOMPARE(replaceDialog(), d);
        QCOMPARE(d->cScintilla.data(), &second.sci);
        QCOMPARE(d->cmbFind->currentText(), QStringLiteral("abc"));
        QTest::mouseClick(d->cmdReplace, Qt::LeftButton);
        QCOMPARE(second.sci.Text(), QStringLiteral("two X def"));
        QCOMPARE(first->sci.Text(), QStringLiteral("one abc"));

        second.select(6, 9);
        second.sci.DoReplace();
        QCOMPARE(d->cmbFind->currentText(), QStringLiteral("def"));

        // The wrapper it works on going away leaves buttons that do nothing.
        first->sci.DoReplace();
        first.reset();
        QVERIFY(!d->cScintilla);
        ScriptedPrompt prompt;
        for (QPushButton *b : {d->cmdFindNext, d->cmdReplace, d->cmdReplaceAll})
            QTest::mouseClick(b, Qt::LeftButton);
        QVERIFY(prompt.shown.isEmpty());
        d->close();
        QTRY_VERIFY(!replaceDialog());
    }

private:
    static frmReplace *replaceDialog()
    {
        auto *host = static_cast<DialogSearchHost *>(SearchDialogs::installed());
        return host ? host->ReplaceDialog() : nullptr;
    }
};

QTEST_MAIN(TestSearchDialogs)
#include "tst_searchdialogs.moc"
