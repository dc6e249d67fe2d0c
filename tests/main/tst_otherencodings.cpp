/** @file tst_otherencodings.cpp
 *  Files saved as UTF-8 or UTF-16 by another editor: opened after a question that shows a line
 *  both ways, converted to code page 936 on "是", kept byte for byte on Enter and Esc; code page
 *  936 scripts open without a question, short ones whose bytes are valid UTF-8 too. */
#include "platform/Cp936Codec.h"
#include "MainWindowTest.h"
#include "MenuActions.h"
#include "startup/Module1.h"
#include "platform/ProgramFolder.h"
#include "ScriptedPrompt.h"
#include "TestFiles.h"
#include "editor/clsScintilla.h"
#include "main/frmDoc.h"
#include "main/frmMain.h"
#include "highlight/modHighlighter.h"

#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using MenuActions::trigger;

namespace {

const QString Script = QString::fromUtf8("[@main]\r\n#SAY\r\n勇士, 欢迎来到比奇城.\r\n<离开/@exit>\r\n");

QByteArray utf16(const QString &text, bool little)
{
    QByteArray out(little ? "\xff\xfe" : "\xfe\xff");
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
        out += little ? low : high;
        out += little ? high : low;
    }
    return out;
}

/// Presses key on the next message box once it is shown, noting its text.
void pressOnNextBox(Qt::Key key, QString *text, int triesLeft = 3000)
{
    QTimer::singleShot(10, qApp, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            if (triesLeft > 0)
                pressOnNextBox(key, text, triesLeft - 1);
            return;
        }
        *text = box->text();
        QTest::keyClick(box, key);
    });
}

} // namespace

class tst_OtherEncodings : public QObject
{
    Q_OBJECT

    MainWindowTest::Folders m_folders;

    QString file(const char *name, const QByteArray &bytes)
    {
        const QString path = m_folders.file(QString::fromUtf8(name));
        [&] { QVERIFY(TestFiles::writeAll(path, bytes)); }();
        return path;
    }
    static QLabel *encodingPanel(frmMain &w) { return w.stbEncoding(); }
    static void save(frmMain &w)
    {
        // Ctrl+S on the document, as a person saves, once the question has given the focus back.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(w.ActiveForm()->sciMain->SCI, Qt::Key_S, Qt::ControlModifier);
    }
    static std::unique_ptr<frmMain> mainWindow()
    {
        auto w = MainWindowTest::activeMainWindow();
        [&] { QVERIFY(w->isActiveWindow()); }();
        return w;
    }

private slots:
    void initTestCase() { m_folders.setUp(); }
    void init()
    {
        m_folders.startFresh();
        ResetHighlighters();
    }

    void yesConverts_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("named");
        QTest::newRow("utf-8") << Script.toUtf8() << "UTF-8";
        QTest::newRow("utf-8 with a byte-order mark") << "\xef\xbb\xbf" + Script.toUtf8() << "UTF-8 BOM";
        QTest::newRow("utf-16 le") << utf16(Script, true) << "UTF-16 LE";
        QTest::newRow("utf-16 be") << utf16(Script, false) << "UTF-16 BE";
        // clang-format on
    }

    // The real message box: Y ("是") converts, the document is modified, Ctrl+S writes code page
    // 936; Undo goes back to the file's bytes at the save point.
    void yesConverts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, named);
        const QString path = file("converted.txt", bytes);
        const auto w = mainWindow();
        QString asked;
        pressOnNextBox(Qt::Key_Y, &asked);
        w->OpenDoc(path);
        QVERIFY2(asked.contains(named + QStringLiteral(" 编码")), qPrintable(asked));
        // A line both ways: as the file's encoding, and as GBK.
        QVERIFY2(asked.contains(QStringLiteral("按 %1 读: 勇士, 欢迎来到比奇城.").arg(named)), qPrintable(asked));
        QVERIFY2(asked.contains(QStringLiteral("按 GBK 读: ")), qPrintable(asked));
        frmDoc *doc = w->ActiveForm();
        QVERIFY(doc);
        QCOMPARE(doc->sciMain->GetText(), Script);
        QVERIFY(doc->sciMain->Modified());
        QCOMPARE(encodingPanel(*w)->text(), QStringLiteral("GBK"));
        QCOMPARE(w->stbPanel(2)->text(), QStringLiteral("已编辑"));

        doc->sciMain->Undo();
        QVERIFY(!doc->sciMain->Modified());
        QCOMPARE(Cp936::encode(doc->sciMain->GetText()), bytes);
        doc->sciMain->Redo();
        save(*w);
        QVERIFY(!doc->sciMain->Modified());
        QCOMPARE(TestFiles::readAll(path), Cp936::encode(Script));
    }

    // Enter and Esc keep the bytes: nothing modified, and a save writes them back unchanged.
    void enterAndEscapeKeepTheBytes_data()
    {
        // clang-format off
        QTest::addColumn<int>("key");
        QTest::newRow("enter") << int(Qt::Key_Return);
        QTest::newRow("escape") << int(Qt::Key_Escape);
        // clang-format on
    }
    void enterAndEscapeKeepTheBytes()
    {
        QFETCH(int, key);
        const QByteArray bytes = "\xef\xbb\xbf" + Script.toUtf8();
        const QString path = file("kept.txt", bytes);
        const auto w = mainWindow();
        QString asked;
        pressOnNextBox(Qt::Key(key), &asked);
        w->OpenDoc(path);
        QVERIFY(!asked.isEmpty());
        frmDoc *doc = w->ActiveForm();
        QVERIFY(!doc->sciMain->Modified());
        QCOMPARE(encodingPanel(*w)->text(), QStringLiteral("原字节 (UTF-8 BOM)"));
        QTest::keyClicks(doc->sciMain->SCI, QStringLiteral(";"));
        save(*w);
        QCOMPARE(TestFiles::readAll(path), ";" + bytes);

        // Another document shows its own encoding, and coming back shows this one's again.
        trigger(*w, CommandId::New);
        QCOMPARE(encodingPanel(*w)->text(), QStringLiteral("GBK"));
        w->OpenDoc(path);
        QCOMPARE(encodingPanel(*w)->text(), QStringLiteral("原字节 (UTF-8 BOM)"));
    }

    void noQuestion_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("code page 936") << Cp936::encode(Script);
        QTest::newRow("ascii") << QByteArray("[@main]\r\n#ACT\r\ngoto @exit\r\n");
        // "山" is C9 BD in code page 936, which is also a UTF-8 sequence: valid up to "勇".
        QTest::newRow("code page 936, valid utf-8 in part") << Cp936::encode(QString::fromUtf8("山") + Script);
        QTest::newRow("utf-8 cut inside a character") << (Script + QString::fromUtf8("城")).toUtf8().chopped(1);
        QTest::newRow("empty") << QByteArray();
        // Common characters whose code page 936 bytes are valid UTF-8 too ("Сдлл", "<Щ/@main>").
        QTest::newRow("short script that is valid utf-8 too")
            << Cp936::encode(QString::fromUtf8("[@main]\r\n#SAY\r\n小写谢谢\r\n<些/@main>\r\n"));
        QTest::newRow("one character that is valid utf-8 too") << Cp936::encode(QString::fromUtf8("[@main]\r\n#SAY\r\n小\r\n"));
        // clang-format on
    }

    void noQuestion()
    {
        QFETCH(QByteArray, bytes);
        const QString path = file("plain.txt", bytes);
        ScriptedPrompt prompt;
        const auto w = mainWindow();
        w->OpenDoc(path);
        QVERIFY(prompt.shown.isEmpty());
        frmDoc *doc = w->ActiveForm();
        QCOMPARE(doc->sciMain->GetText(), Cp936::decode(bytes));
        QVERIFY(!doc->sciMain->Modified());
        QCOMPARE(encodingPanel(*w)->text(), QStringLiteral("GBK"));
    }

    // The file's folder decides a file that reads about as well both ways: beside UTF-8 scripts a
    // short Cyrillic word in UTF-8 is asked about; beside code page 936 scripts it is not.
    void theFolderDecidesAFileThatReadsBothWays_data()
    {
        // clang-format off
        QTest::addColumn<bool>("utf8Neighbours");
        QTest::addColumn<int>("questions");
        QTest::newRow("beside utf-8 scripts") << true << 1;
        QTest::newRow("beside gbk scripts") << false << 0;
        // clang-format on
    }
    void theFolderDecidesAFileThatReadsBothWays()
    {
        QFETCH(bool, utf8Neighbours);
        QFETCH(int, questions);
        QTemporaryDir folder;
        const QString neighbour = QStringLiteral("[@main]\r\n#SAY\r\n勇士, 你好.\r\n");
        for (const char *name : {"a.txt", "b.txt"})
            QVERIFY(TestFiles::writeAll(folder.filePath(name),
                                        utf8Neighbours ? neighbour.toUtf8() : Cp936::encode(neighbour)));
        const QString path = folder.filePath("word.txt");
        QVERIFY(TestFiles::writeAll(path, QString::fromUtf8("[@main]\r\n#SAY\r\nмир\r\n").toUtf8()));
        ScriptedPrompt prompt;
        const auto w = mainWindow();
        w->OpenDoc(path);
        QCOMPARE(prompt.shown.size(), questions);
    }

    // The answer to the question holds for the document: a reload of the file in the same
    // encoding (changed by another program) does not ask again, and keeps the bytes again.
    void aReloadDoesNotAskAgain()
    {
        const QString path = file("reloaded.txt", Script.toUtf8());
        ScriptedPrompt prompt;
        prompt.answers = {QMessageBox::No}; // keep the bytes
        const auto w = mainWindow();
        w->OpenDoc(path);
        QCOMPARE(prompt.shown.size(), 1);
        frmDoc *doc = w->ActiveForm();
        QVERIFY(TestFiles::writeAll(path, (Script + QStringLiteral("#ACT\r\n")).toUtf8()));
        QVERIFY(w->ReloadDoc(doc));
        QCOMPARE(prompt.shown.size(), 1);
        QVERIFY(!doc->sciMain->Modified());
        QCOMPARE(encodingPanel(*w)->text(), QStringLiteral("原字节 (UTF-8)"));
        save(*w);
        QCOMPARE(TestFiles::readAll(path), (Script + QStringLiteral("#ACT\r\n")).toUtf8());
    }

    // A converted character that code page 936 cannot hold meets the save's own question, and
    // declining it leaves the file as it was.
    void convertedTextStillAskedOnSave()
    {
        const QByteArray bytes = (Script + QString::fromUtf8("😀")).toUtf8();
        const QString path = file("emoji.txt", bytes);
        ScriptedPrompt prompt;
        prompt.answers = {QMessageBox::Yes, QMessageBox::No};
        const auto w = mainWindow();
        w->OpenDoc(path);
        QCOMPARE(prompt.shown.size(), 1);
        save(*w);
        QCOMPARE(prompt.shown.size(), 2);
        QVERIFY(prompt.shown.at(1).text.contains(QStringLiteral("无法用简体中文编码")));
        QCOMPARE(TestFiles::readAll(path), bytes);
        QVERIFY(w->ActiveForm()->sciMain->Modified());
    }
};

QTEST_MAIN(tst_OtherEncodings)
#include "tst_otherencodings.moc"
