/** @file disk_check_bench.cpp
 *  The look at the documents' files on disk that runs each time the program becomes active
 *  again, with 100 documents open: nothing changed (the usual case) and one file changed.
 *  Target: at most 10 ms. Prints the best and the median of the runs. */
#include "BenchHelpers.h"
#include "main/DiskWatch.h"
#include "startup/Module1.h"
#include "platform/ProgramFolder.h"
#include "prompt/UserPrompt.h"
#include "main/frmDoc.h"
#include "main/frmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The count of documents the benchmark opens. The check further down ends the program with 1 if
// the window reports any other number of open documents.
constexpr int Documents = 100;
constexpr int Runs = 200;
constexpr double TargetMs = 10.0;

/// Answers every question No, so that a changed file is asked about but not read again.
class AnswerNo : public UserPrompt
{
public:
    // It returns No to every message, so a changed file is asked about once per check and is not
    // read in again. This keeps the "one file changed" runs from including a reload.
    QMessageBox::StandardButton message(const QString &, const QString &, QMessageBox::StandardButtons,
                                        QMessageBox::Icon) override
    {
        return QMessageBox::No;
    }
    // The file dialogs get an empty name, so nothing answered here picks a file.
    QString openFileName(const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
};

struct Figures {
    double bestMs;
    double medianMs;
};

// It calls before() outside the timer and times only CheckFiles. It then sorts the times and
// returns the fastest and the one at index size/2. With 200 runs that is index 100, the upper of
// the two middle values.
Figures measure(const std::function<void()> &before, DiskWatch &watch)
{
    std::vector<double> ms;
    for (int i = 0; i < Runs; ++i) {
        before();
        QElapsedTimer timer;
        timer.start();
        watch.CheckFiles();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms.front(), ms[ms.size() / 2]};
}

} // namespace

int main(int argc, char *argv[])
{
    // The temporary folder holds the isolated home, the program folder and all the generated
    // documents. It and everything in it are removed when main returns.
    QTemporaryDir home;
    BenchHelpers::headlessUnlessSet();
    BenchHelpers::isolateHome(home.path());
    QApplication app(argc, argv);
    AnswerNo prompt;
    // The prompt is installed before any document is opened, so every question goes to AnswerNo.
    // It is uninstalled again before the local prompt object goes away.
    UserPrompt::install(&prompt);
    SetProgramFolder(home.path());
    DeployCarriedFiles(CarriedFiles(), home.path());

    frmMain window;
    window.show();
    window.Load(QString());
    QByteArray script;
    for (int line = 0; line < 500; ++line)
        script += "[@main]\r\n#SAY\r\n\xc4\xe3\xba\xc3 <\xc1\xec\xc8\xa1/@get>\r\n";
    for (int i = 0; i < Documents; ++i) {
        const QString path = home.filePath(QStringLiteral("npc%1.txt").arg(i));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(script) != script.size())
            return 1;
        f.close();
        window.OpenDoc(path);
    }
    if (window.Documents().size() != Documents)
        return 1;
    DiskWatch *watch = window.diskWatch();
    if (!watch)
        return 1;
    // Events left pending from opening the documents are handled here, so they are not counted in
    // the first timed check.
    QCoreApplication::processEvents();

    const Figures unchanged = measure([] {}, *watch);
    int round = 0;
    const QString changing = home.filePath(QStringLiteral("npc50.txt"));
    // Before each run a growing number is appended to one document, so its file is different at
    // every check.
    const Figures oneChanged = measure(
        [&changing, &round] {
            QFile f(changing);
            if (f.open(QIODevice::Append))
                f.write(QByteArray::number(++round));
        },
        *watch);

    std::printf("Look at the files of %d open documents on activation (%d runs)\n", Documents, Runs);
    // The median is also shown as a share of the target. For example, a 2.5 ms median gives 25.0%.
    std::printf("  nothing changed: best %.3f ms, median %.3f ms (target <= %.0f ms: %.1f%% of it)\n", unchanged.bestMs,
                unchanged.medianMs, TargetMs, 100.0 * unchanged.medianMs / TargetMs);
    std::printf("  one file changed (asked, answered No): best %.3f ms, median %.3f ms (%.1f%% of the target)\n",
                oneChanged.bestMs, oneChanged.medianMs, 100.0 * oneChanged.medianMs / TargetMs);
    UserPrompt::install(nullptr);
    return 0;
}
