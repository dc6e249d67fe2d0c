/** @file tst_startlibraries.cpp
 *  A start, the open of a large script and the conversation map leave the multimedia libraries
 *  unmapped, and the buttons' first sound in the preview loads the sound library. The preview draws
 *  with Qt's own rich text: it works, from the toolbar and from the map, and no browser engine, Qt
 *  Quick or QML library is mapped at any point. */
#include "main/ConversationTools.h"
#include "main/LastSession.h"
#include "startup/Module1.h"
#include "platform/ProgramFolder.h"
#include "ScriptedPrompt.h"
#include "TestFiles.h"
#include "editor/clsScintilla.h"
#include "main/frmDoc.h"
#include "main/frmMain.h"

#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

/// The libraries only the buttons' sounds need.
const QRegularExpression LoadedOnFirstUse(QStringLiteral("/lib(Qt6Multimedia\\w*)\\.so"));
/// A browser engine and what it draws with: the program needs none of them.
const QRegularExpression NeverLoaded(QStringLiteral("/lib(Qt6(WebEngine|Quick|Qml)\\w*)\\.so"));

/// The names of the libraries of kind mapped into this process now.
QStringList mappedLibraries(const QRegularExpression &kind)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("<no /proc/self/maps>")};
    QSet<QString> names;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const QRegularExpressionMatch m = kind.match(QString::fromUtf8(line));
        if (m.hasMatch())
            names.insert(m.captured(1));
    }
    QStringList sorted(names.begin(), names.end());
    sorted.sort();
    return sorted;
}

/// A silent eight-bit wave file.
QByteArray silentWave()
{
    const QByteArray samples(800, '\x80');
    auto le32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); };
    auto le16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char *>(&v), 2); };
    return "RIFF" + le32(36 + samples.size()) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(8000) + le32(8000)
        + le16(1) + le16(8) + "data" + le32(samples.size()) + samples;
}

const QByteArray Block =
    "[@main]\r\n#SAY\r\n\xc4\xe3\xba\xc3\xa3\xac<$USERNAME>\\\r\n<\xc0\xeb\xbf\xaa/@exit>\r\n"
    "#ACT\r\ngive \xbd\xf0\xb4\xb4\xd2\xa9 1\r\n";

/// Runs act, which opens the modal preview; once the preview shows its selection, answer gets
/// its script box and its buttons ("更新编辑区", "退  出"), which must close it. The window is known
/// by its controls' names.
void whilePreviewShows(const std::function<void()> &act,
                       const std::function<void(QPlainTextEdit *, QWidget *, QWidget *)> &answer)
{
    bool answered = false;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *form = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        auto *text = form ? form->findChild<QPlainTextEdit *>(QStringLiteral("Text1")) : nullptr;
        auto *update = form ? form->findChild<QWidget *>(QStringLiteral("Command1")) : nullptr;
        auto *leave = form ? form->findChild<QWidget *>(QStringLiteral("Command3")) : nullptr;
        // The write-back comes on once the selection is in the script box.
        if (answered || !text || !update || !leave || !update->isEnabled())
            return;
        answered = true;
        answer(text, update, leave);
    });
    watch.start();
    act();
    QVERIFY2(answered, "the preview did not show");
}

} // namespace

class tst_StartLibraries : public QObject
{
    Q_OBJECT

    QTemporaryDir m_program;
    QTemporaryDir m_files;
    ScriptedPrompt m_prompt; // nothing is asked: a question would show here
    std::unique_ptr<frmMain> m_window;

    frmDoc *openSmallScript(const QString &name, const QByteArray &script)
    {
        const QString path = m_files.filePath(name);
        if (!TestFiles::writeAll(path, script))
            return nullptr;
        m_window->OpenDoc(path);
        return m_window->ActiveForm();
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        qputenv("HOME", m_files.path().toUtf8());
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qputenv(name, m_files.filePath(QString::fromLatin1(name)).toUtf8());
        SetProgramFolder(m_program.path());
        DeployCarriedFiles(CarriedFiles(), m_program.path());
        LastSession::setReopenAtStart(false);
        // The libraries are built beside the program, not beside the tests.
        QCoreApplication::addLibraryPath(QStringLiteral(ZOR_PROGRAM_DIR));
        // The preview's buttons play ".\resources\click.wav" from the working folder.
        QVERIFY(QDir(m_files.path()).mkpath(QStringLiteral("resources")));
        QVERIFY(TestFiles::writeAll(m_files.filePath(QStringLiteral("resources/click.wav")), silentWave()));
        QVERIFY(QDir::setCurrent(m_files.path()));
    }

    void startOpenAndMapMapNoneOfThem()
    {
        QCOMPARE(mappedLibraries(LoadedOnFirstUse), QStringList());
        // 8 MB of script, large enough that a load runs the message loop many times.
        QByteArray script;
        while (script.size() < 8'000'000)
            script += Block;
        const QString path = m_files.filePath(QStringLiteral("large.txt"));
        QVERIFY(TestFiles::writeAll(path, script));

        m_window = std::make_unique<frmMain>();
        m_window->show();
        m_window->Load(QLatin1Char('"') + path + QLatin1Char('"'));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(m_window->ActiveForm());
        QCOMPARE(m_window->ActiveForm()->sciMain->SendEditor(QsciScintillaBase::SCI_GETLINECOUNT, 0),
                 long(script.count('\n') + 1));
        QTest::qWait(200); // the idle colouring, the outline and the side panel run meanwhile
        QCOMPARE(mappedLibraries(LoadedOnFirstUse), QStringList());

        // The conversation map lays out in a child process of its own.
        QVERIFY(openSmallScript(QStringLiteral("map.txt"),
                                "[@main]\r\n#SAY\r\n<\xc2\xf2/@buy>\r\n\r\n[@buy]\r\n#SAY\r\nok\r\n"));
        m_window->Conversation()->ShowMap();
        ConversationMapWindow *map = m_window->Conversation()->mapWindow();
        QVERIFY(map);
        QTRY_VERIFY_WITH_TIMEOUT(map->isLaidOut(), 30000);
        QCOMPARE(mappedLibraries(LoadedOnFirstUse), QStringList());
    }

    void thePreviewWorksWithoutAnEngine()
    {
        frmDoc *doc = openSmallScript(QStringLiteral("hello.txt"), "[@main]\r\n#SAY\r\n\xc4\xe3\xba\xc3\r\n"); // "你好"
        QVERIFY(doc);
        clsScintilla *sci = doc->sciMain;
        sci->SetSel(9, sci->SendEditor(QsciScintillaBase::SCI_GETLENGTH, 0)); // "#SAY\r\n你好\r\n"

        // Once the preview shows the selection, edit it and write it back.
        QString previewed;
        QStringList whileShowing;
        whilePreviewShows([&] { m_window->ButtonClick(QStringLiteral("zor")); },
                          [&](QPlainTextEdit *text, QWidget *update, QWidget *) {
                              previewed = text->toPlainText();
                              whileShowing = mappedLibraries(LoadedOnFirstUse) + mappedLibraries(NeverLoaded);
                              text->moveCursor(QTextCursor::End);
                              QTest::keyClicks(text, QStringLiteral("!"));
                              QTest::mouseClick(update, Qt::LeftButton);
                          });

        QCOMPARE(previewed, QStringLiteral("#SAY\n你好\n"));
        QCOMPARE(whileShowing, QStringList());
        QCOMPARE(sci->Text(), QString::fromUtf8("[@main]\r\n#SAY\r\n你好\r\n!"));
        // The click on "更新编辑区" played its sound.
        QVERIFY2(mappedLibraries(LoadedOnFirstUse).contains(QStringLiteral("Qt6Multimedia")),
                 qPrintable(mappedLibraries(LoadedOnFirstUse).join(' ')));
    }

    void theMapsPreviewWorksToo()
    {
        frmDoc *doc =
            openSmallScript(QStringLiteral("shop.txt"),
                            "[@main]\r\n#SAY\r\n<\xc2\xf2/@buy>\r\n\r\n[@buy]\r\n#SAY\r\nok\r\n#ACT\r\ngive\r\n");
        QVERIFY(doc);
        m_window->Conversation()->ShowMap();
        ConversationMapWindow *map = m_window->Conversation()->mapWindow();
        QVERIFY(map);
        QString previewed;
        // A double click on the box of "[@buy]" (line 4) previews its dialogue.
        whilePreviewShows([&] { emit map->previewRequested(4); },
                          [&](QPlainTextEdit *text, QWidget *, QWidget *leave) {
                              previewed = text->toPlainText();
                              QTest::mouseClick(leave, Qt::LeftButton);
                          });
        QCOMPARE(previewed, QStringLiteral("#SAY\nok"));
    }

    void cleanup()
    {
        QCOMPARE(m_prompt.shown.size(), 0);
        QCOMPARE(mappedLibraries(NeverLoaded), QStringList());
    }

    void cleanupTestCase() { m_window.reset(); }
};

QTEST_MAIN(tst_StartLibraries)

#include "tst_startlibraries.moc"
