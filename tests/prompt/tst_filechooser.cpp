/** @file tst_filechooser.cpp
 *  The desktop prompt's open and folder dialogs, driven from the keyboard: names in GBK bytes are
 *  listed as code page 936 text, a folder named so shows its contents, and what is chosen names the
 *  entry by its bytes; hidden entries and the file type's patterns leave entries out. */
#include "prompt/FileChooser.h"
#include "platform/FileName.h"
#include "TestFiles.h"
#include "prompt/UserPrompt.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray Script = "\xbd\xc5\xb1\xbe.txt"; // 脚本.txt in code page 936
const QByteArray New = "\xd0\xc2";                // 新

QStringList listed(const FileChooser &chooser)
{
    QStringList texts;
    for (int i = 0; i < chooser.list()->count(); ++i)
        texts << chooser.list()->item(i)->text();
    return texts;
}

/// Types text into the widget with the focus: letters as keys, Chinese as an input method commits it.
void type(const QString &text)
{
    QWidget *focus = QApplication::focusWidget();
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(focus, c.toLatin1());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(focus, &commit);
        }
    }
}

/// Once a message box is up (the replace question), presses Alt+key in it and notes that it came.
void answerQuestion(QObject *watcher, Qt::Key key, bool *came, int triesLeft = 300)
{
    QTimer::singleShot(10, watcher, [=] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            *came = true;
            QTest::keyClick(box, key, Qt::AltModifier);
        } else if (triesLeft > 0) {
            answerQuestion(watcher, key, came, triesLeft - 1);
        }
    });
}

} // namespace

class tst_FileChooser : public QObject
{
    Q_OBJECT

    TestFiles::TemporaryFolder m_dir;
    QByteArray m_root;

private slots:
    void initTestCase();
    void listsWhatTheFileBrowserShows_data();
    void listsWhatTheFileBrowserShows();
    void choosesByKeys_data();
    void choosesByKeys();
    void savesByKeys_data();
    void savesByKeys();

private:
    void driveChooser(const QStringList &steps, bool *questionCame = nullptr);
};

/// Once the dialog about to open is up, takes the steps in it: "list:a|b" checks the list; keys by
/// name; "Return:Yes" / "Return:No" press Return and answer the question it raises (noted in
/// questionCame); anything else is typed, "<root>" as the root's path. A dialog still open after
/// the last step is cancelled.
void tst_FileChooser::driveChooser(const QStringList &steps, bool *questionCame)
{
    QTimer::singleShot(0, this, [this, &steps, questionCame] {
        const QHash<QString, QKeyCombination> keys{{"Down", Qt::Key_Down},
                                                   {"Return", Qt::Key_Return},
                                                   {"Esc", Qt::Key_Escape},
                                                   {"Backspace", Qt::Key_Backspace},
                                                   {"Alt+N", Qt::ALT | Qt::Key_N},
                                                   {"Ctrl+A", Qt::CTRL | Qt::Key_A},
                                                   {"Backtab", Qt::SHIFT | Qt::Key_Backtab}};
        auto *chooser = qobject_cast<FileChooser *>(QApplication::activeModalWidget());
        QVERIFY(chooser);
        QTRY_VERIFY(QApplication::focusWidget() == chooser->nameBox());
        for (const QString &step : steps) {
            if (!chooser->isVisible())
                QFAIL(qPrintable("closed before " + step));
            QWidget *focus = QApplication::focusWidget();
            if (step.startsWith("list:")) {
                QCOMPARE(listed(*chooser), step.mid(5).split('|'));
            } else if (step.startsWith("Return:")) {
                QVERIFY(questionCame);
                answerQuestion(this, step.endsWith("Yes") ? Qt::Key_Y : Qt::Key_N, questionCame);
                QTest::keyClick(focus, Qt::Key_Return);
                // Not replaced: the name box has the keys again, for another name.
                if (chooser->isVisible())
                    QTRY_VERIFY(QApplication::focusWidget() == chooser->nameBox());
            } else if (keys.contains(step)) {
                const QKeyCombination key = keys.value(step);
                QTest::keyClick(focus, key.key(), key.keyboardModifiers());
            } else {
                type(QString(step).replace("<root>", m_dir.path()));
            }
        }
        if (chooser->isVisible())
            chooser->reject(); // a key that did nothing still ends the test
    });
}

void tst_FileChooser::initTestCase()
{
    // plain/, 新/ (x/, a.txt), .hidden/, b.ini, readme.md, 脚本.txt, .hidden.txt
    m_root = QFile::encodeName(m_dir.path());
    for (const QByteArray &folder : {QByteArray("plain"), New, New + "/x", QByteArray(".hidden")})
        QCOMPARE(::mkdir(m_root + '/' + folder, 0700), 0);
    for (const QByteArray &file :
         {New + "/a.txt", QByteArray("b.ini"), QByteArray("readme.md"), Script, QByteArray(".hidden.txt")}) {
        const int fd = ::open(m_root + '/' + file, O_CREAT | O_WRONLY, 0600);
        QVERIFY(fd >= 0);
        ::close(fd);
    }
}

void tst_FileChooser::listsWhatTheFileBrowserShows_data()
{
    // clang-format off
    QTest::addColumn<bool>("folders");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("every file") << false << "全部 (*)" << QStringList{"plain", "新", "b.ini", "readme.md", "脚本.txt"};
    QTest::newRow("scripts") << false << "Zor script (*.txt *.INI)" << QStringList{"plain", "新", "b.ini", "脚本.txt"};
    QTest::newRow("folders") << true << "" << QStringList{"plain", "新"};
    // clang-format on
}

void tst_FileChooser::listsWhatTheFileBrowserShows()
{
    QFETCH(bool, folders);
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    FileChooser chooser(folders ? FileChooser::Mode::Folder : FileChooser::Mode::OpenFile, "t", filter,
                        FileNameFromBytes(m_root));
    QCOMPARE(listed(chooser), expected);
    QVERIFY(chooser.showFolder(FileNameFromBytes(m_root + '/' + New)));
    QCOMPARE(listed(chooser), folders ? QStringList{"x"} : (QStringList{"x", "a.txt"}));
    QCOMPARE(chooser.locationBox()->text(), m_dir.path() + QStringLiteral("/新"));
}

void tst_FileChooser::choosesByKeys_data()
{
    // clang-format off
    QTest::addColumn<bool>("folders");
    QTest::addColumn<QStringList>("steps"); ///< "<root>" typed as the root's path; keys by name; "list:a|b" a check
    QTest::addColumn<QByteArray>("chosen"); ///< below the root; "-" when cancelled

    QTest::newRow("shown name typed") << false << QStringList{"<root>/脚本.txt", "Return"} << Script;
    QTest::newRow("arrows from the name box")
        << false << QStringList{"<root>", "Return", "Down", "Down", "Down", "Down", "Down", "Return"} << Script;
    QTest::newRow("into a GBK folder")
        << false << QStringList{"<root>", "Return", "Down", "Down", "Return", "list:x|a.txt", "Down", "Down", "Return"}
        << New + "/a.txt";
    QTest::newRow("a missing name") << false << QStringList{"<root>/none.txt", "Return"} << QByteArray("none.txt");
    QTest::newRow("cancelled") << false << QStringList{"<root>/脚本.txt", "Esc"} << QByteArray("-");
    // Folders, starting at the root: into one from the list, Backspace back out with the list on
    // it, in again, and the folder one is in chosen from the empty name box (Alt+N).
    QTest::newRow("folder from the list")
        << true
        << QStringList{"Backtab", "Down", "Return", "list:x", "Backspace", "list:plain|新", "Return", "Alt+N", "Return"}
        << New;
    QTest::newRow("folder typed") << true << QStringList{"<root>/新", "Return"} << New;
    // clang-format on
}

void tst_FileChooser::choosesByKeys()
{
    QFETCH(bool, folders);
    QFETCH(QStringList, steps);
    QFETCH(QByteArray, chosen);
    driveChooser(steps);
    DesktopPrompt prompt;
    const QString path = folders ? prompt.folderName("检查脚本文件夹", FileNameFromBytes(m_root))
                                 : prompt.openFileName("打开文档", "全部 (*)");
    QCOMPARE(FileNameBytes(path), chosen == "-" ? QByteArray() : m_root + '/' + chosen);
}

void tst_FileChooser::savesByKeys_data()
{
    // clang-format off
    QTest::addColumn<QString>("proposed"); ///< "<root>" stands for the root's path
    QTest::addColumn<QStringList>("steps"); ///< as choosesByKeys; "Return:Yes" / "Return:No" answer the question
    QTest::addColumn<QByteArray>("chosen"); ///< below the root; "-" when cancelled
    QTest::addColumn<bool>("asked");        ///< whether the replace question came

    QTest::newRow("the proposed name") << "<root>/新文件.txt" << QStringList{"Return"} << QByteArray("\xe6\x96\xb0\xe6\x96\x87\xe4\xbb\xb6.txt") << false;
    QTest::newRow("a name typed over the proposed one") << "<root>/x.txt" << QStringList{"y", "Return"} << QByteArray("y.txt") << false;
    QTest::newRow("a GBK name replaced") << "<root>/x.txt" << QStringList{"Ctrl+A", "脚本.txt", "Return:Yes"} << Script << true;
    QTest::newRow("not replaced, another name") << "<root>/脚本.txt" << QStringList{"Return:No", "c.txt", "Return"} << QByteArray("c.txt") << true;
    QTest::newRow("into a GBK folder") << "<root>/a.txt" << QStringList{"Ctrl+A", "新", "Return", "list:x|a.txt", "a.txt", "Return:Yes"} << New + "/a.txt" << true;
    QTest::newRow("an existing file from the list") << "<root>/x.txt" << QStringList{"Backtab", "Down", "Down", "Down", "Down", "Down", "Return:Yes"} << Script << true;
    QTest::newRow("cancelled") << "<root>/x.txt" << QStringList{"Esc"} << QByteArray("-") << false;
    // clang-format on
}

void tst_FileChooser::savesByKeys()
{
    // The save dialog starts in the proposed path's folder with its name in the box, and asks
    // before it gives the name of an existing file, which it names by its bytes.
    QFETCH(QString, proposed);
    QFETCH(QStringList, steps);
    QFETCH(QByteArray, chosen);
    QFETCH(bool, asked);
    bool questionCame = false;
    driveChooser(steps, &questionCame);
    DesktopPrompt prompt;
    const QString path =
        prompt.saveFileName("另存为", "Zor script (*.txt)", QString(proposed).replace("<root>", m_dir.path()));
    QCOMPARE(FileNameBytes(path), chosen == "-" ? QByteArray() : m_root + '/' + chosen);
    QCOMPARE(questionCame, asked);
}

QTEST_MAIN(tst_FileChooser)
#include "tst_filechooser.moc"
