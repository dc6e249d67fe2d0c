// Before the preview's engine first starts, a root user is asked whether it may run without its
// sandbox; without the question the engine ends the whole process.
#include "PreviewSandbox.h"
#include "UserPrompt.h"

#include <QtTest>

namespace {

// Answers every prompt with the one button in answer and records each title asked. question
// forwards to message, so a question is recorded once and gets the same answer; only question sets
// defaultButton.
class AnsweringPrompt : public UserPrompt
{
public:
    // Starts at No, so a row that expects no question still gets a refusal if one is asked.
    QMessageBox::StandardButton answer = QMessageBox::No;
    QStringList asked;
    // Stays NoButton unless question is called, so a plain message cannot pass the Yes check
    // below.
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;

    QMessageBox::StandardButton message(const QString &, const QString &title, QMessageBox::StandardButtons,
                                        QMessageBox::Icon) override
    {
        asked << title;
        return answer;
    }
    QMessageBox::StandardButton question(const QString &text, const QString &title, QMessageBox::StandardButtons buttons,
                                         QMessageBox::Icon icon, QMessageBox::StandardButton defaultButton,
                                         QMessageBox::StandardButton) override
    {
        this->defaultButton = defaultButton;
        return message(text, title, buttons, icon);
    }
    QString openFileName(const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
};

} // namespace

class tst_PreviewSandbox : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives whether the user is root, QTWEBENGINE_DISABLE_SANDBOX and
    // QTWEBENGINE_CHROMIUM_FLAGS before the call, the answer given, and the expected outcome. For
    // example, in "root says yes" neither variable is set, the question is asked, Yes lets the
    // engine start, and the variable is afterwards "1".
    void askedOnlyAsRoot_data()
    {
        QTest::addColumn<bool>("root");
        QTest::addColumn<QByteArray>("disable");
        QTest::addColumn<QByteArray>("flags");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("mayStart");
        QTest::addColumn<QByteArray>("disableAfter");
        QTest::newRow("another user") << false << QByteArray() << QByteArray() << int(QMessageBox::No) << false << true << QByteArray();
        QTest::newRow("root says yes") << true << QByteArray() << QByteArray() << int(QMessageBox::Yes) << true << true << QByteArray("1");
        QTest::newRow("root says no") << true << QByteArray() << QByteArray() << int(QMessageBox::No) << true << false << QByteArray();
        QTest::newRow("root, sandbox off already") << true << QByteArray("1") << QByteArray() << int(QMessageBox::No) << false << true << QByteArray("1");
        // --no-sandbox among the flags counts as the sandbox already being off: no question, and
        // the variable stays unset.
        QTest::newRow("root, turned off by a flag") << true << QByteArray() << QByteArray("--single-process --no-sandbox")
                                                    << int(QMessageBox::No) << false << true << QByteArray();
        // "0" does not count as off: the question is still asked, No refuses, and the variable
        // keeps "0".
        QTest::newRow("root, variable set to 0") << true << QByteArray("0") << QByteArray() << int(QMessageBox::No) << true << false << QByteArray("0");
    }

    void askedOnlyAsRoot()
    {
        QFETCH(bool, root);
        QFETCH(QByteArray, disable);
        QFETCH(QByteArray, flags);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, mayStart);
        QFETCH(QByteArray, disableAfter);
        // An empty value unsets the variable instead of setting it to "". The environment belongs
        // to the process, so every row sets both variables to avoid inheriting the previous row's
        // values.
        const auto set = [](const char *name, const QByteArray &value) {
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value);
        };
        set("QTWEBENGINE_DISABLE_SANDBOX", disable);
        set("QTWEBENGINE_CHROMIUM_FLAGS", flags);
        AnsweringPrompt prompt;
        prompt.answer = QMessageBox::StandardButton(answer);
        QCOMPARE(PreviewEngineMayStart(prompt, root), mayStart);
        QCOMPARE(!prompt.asked.isEmpty(), asked);
        if (asked) {
            // Exactly one question, under the fixed title, with Yes offered as the default.
            QCOMPARE(prompt.asked, QStringList{QStringLiteral("模拟显示")});
            QCOMPARE(prompt.defaultButton, QMessageBox::Yes);
        }
        // Checked even when nothing was asked, so a refusal or a non-root run must leave the
        // variable as it was.
        QCOMPARE(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), disableAfter);
    }
};

QTEST_GUILESS_MAIN(tst_PreviewSandbox)
#include "tst_previewsandbox.moc"
