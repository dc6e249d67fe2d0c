/** @file tst_userprompt.cpp
 *  The desktop's question box answered from the keyboard: Enter takes the default button, Esc
 *  the escape button. */
#include "prompt/UserPrompt.h"

#include <QApplication>
#include <QTimer>
#include <QtTest>

// Each row's key is pressed in the question box that DesktopPrompt::question opens with the row's
// default button and No as its escape button. A zero-delay timer reaches the box once question's
// modal loop is running, then the returned button and the box's first line of text are checked.
class tst_UserPrompt : public QObject
{
    Q_OBJECT

private slots:
    void keysAnswerQuestion_data()
    {
        // clang-format off
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<int>("answer");
        QTest::newRow("Enter, default Yes") << int(Qt::Key_Return) << int(QMessageBox::Yes) << int(QMessageBox::Yes);
        QTest::newRow("Enter, default No") << int(Qt::Key_Return) << int(QMessageBox::No) << int(QMessageBox::No);
        // Esc ignores the default: with Yes as default it still answers No, the escape button
        // passed below.
        QTest::newRow("Esc") << int(Qt::Key_Escape) << int(QMessageBox::Yes) << int(QMessageBox::No);
        // clang-format on
    }
    void keysAnswerQuestion()
    {
        QFETCH(int, key);
        QFETCH(int, defaultButton);
        QFETCH(int, answer);
        QString shownText;
        // The timer fires only inside question's blocking loop, so the reference captures stay
        // valid.
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            shownText = box->text();
            // Falls back to the box itself when no widget has the focus.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, Qt::Key(key));
            if (box->isVisible())
                box->reject(); // a key that did nothing still ends the test
        });
        DesktopPrompt prompt;
        const auto result = prompt.question(QStringLiteral("第一行\r\n第二行"), QStringLiteral("关联文件"),
                                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
                                            QMessageBox::StandardButton(defaultButton), QMessageBox::No);
        QCOMPARE(int(result), answer);
        // Only the start is compared, so the text must begin with the first line whatever the
        // "\r\n" break becomes.
        QVERIFY(shownText.startsWith(QStringLiteral("第一行")));
    }
};

QTEST_MAIN(tst_UserPrompt)
#include "tst_userprompt.moc"
