/** @file zor_first_preview_bench.cpp
 *  How long the first dialogue preview of a session takes, from the request until the page shows
 *  the selection, each run in a fresh process started as the program starts. Built twice: as the
 *  program does it (the preview's library loaded on that first request) and, for comparison, with
 *  the preview linked into the executable (its libraries mapped at start). Prints the median. */
#include "BenchHelpers.h"
#include "Module1.h"
#include "PreviewEngineStart.h"
#include "PreviewHost.h"
#include "UserPrompt.h"

#ifdef ZOR_PREVIEW_LINKED
#include "ZorForm.h"
#endif

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

class FixedSelection : public PreviewSelection
{
public:
    QString selectedText() const override { return QStringLiteral("#SAY\r\n欢迎你，<$USERNAME>！\\\r\n<离开/@exit>\r\n"); }
    int selectionLine() const override { return 1; }
    QByteArray documentText() const override { return "[@main]\r\n" + selectedText().toUtf8(); }
    QString lineEnd() const override { return QStringLiteral("\r\n"); }
    void replaceSelection(const QString &) override {}
};

// One first preview in this process: milliseconds until the library is in, and until the page shows.
int runOnce(int argc, char *argv[])
{
    QTemporaryDir home;
    BenchHelpers::isolateHome(home.path());
    PreviewEngineStart previewEngine;
    QApplication app(argc, argv);
    previewEngine.applicationCreated();
    QTemporaryDir program;
    DeployCarriedFiles(CarriedFiles(), program.path());
    FixedSelection selection;

    QElapsedTimer clock;
    clock.start();
#ifdef ZOR_PREVIEW_LINKED
    auto form = std::make_unique<ZorForm>(&selection, nullptr, program.filePath(QStringLiteral("TEMP")));
#else
    QString error;
    // The library is built beside the program, not beside the benchmarks.
    QCoreApplication::addLibraryPath(QStringLiteral(ZOR_PROGRAM_DIR));
    PreviewHost *host = LoadPreviewHost(&error);
    if (!host) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::unique_ptr<QDialog> form(host->createPreview(&selection, PreviewWalkHost(), &UserPrompt::current(), nullptr,
                                                      program.filePath(QStringLiteral("TEMP"))));
#endif
    const double made = clock.nsecsElapsed() / 1e6;
    form->show();
    auto *text = form->findChild<QPlainTextEdit *>(QStringLiteral("Text1"));
    if (!QTest::qWaitFor([text] { return !text->toPlainText().isEmpty(); }, 60000))
        return 1;
    std::printf("%.1f %.1f\n", made, clock.nsecsElapsed() / 1e6);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    BenchHelpers::headlessUnlessSet();
    if (argc > 1 && QByteArray(argv[1]) == "--once")
        return runOnce(argc, argv);

    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    QCoreApplication app(argc, argv);
    QList<double> made, shown;
    for (int i = 0; i < runs; ++i) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--once")});
        if (!child.waitForFinished(120000) || child.exitCode() != 0) {
            std::printf("a run failed: %s\n", child.readAllStandardError().constData());
            return 1;
        }
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        made << figures.value(0).toDouble();
        shown << figures.value(1).toDouble();
    }
    std::sort(made.begin(), made.end());
    std::sort(shown.begin(), shown.end());
#ifdef ZOR_PREVIEW_LINKED
    const char *how = "preview linked into the executable";
#else
    const char *how = "preview library loaded on first use";
#endif
    std::printf("first preview, %s, median of %d fresh processes:\n", how, runs);
    std::printf("  window made (library loaded, engine classes created): %7.1f ms\n", made.at(runs / 2));
    std::printf("  until the page shows the selection:                   %7.1f ms\n", shown.at(runs / 2));
    return 0;
}
