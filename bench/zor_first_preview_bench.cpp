/** @file zor_first_preview_bench.cpp
 *  How long a dialogue preview takes from the request until the dialogue box is painted with the
 *  selection's text: the first of a session, each in a fresh process started as the program starts,
 *  and a second one in the same process. Prints the medians and the process's peak memory. */
#include "BenchHelpers.h"
#include "preview/DialogueBox.h"
#include "startup/Module1.h"
#include "preview/PreviewSelection.h"
#include "ProcessMemory.h"
#include "preview/ZorForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

class FixedSelection : public PreviewSelection
{
public:
    QString selectedText() const override
    {
        return QStringLiteral("#SAY\r\n欢迎你，<$USERNAME>！\\\r\n<离开/@exit>\r\n");
    }
    int selectionLine() const override { return 1; }
    QByteArray documentText() const override { return "[@main]\r\n" + selectedText().toUtf8(); }
    QString lineEnd() const override { return QStringLiteral("\r\n"); }
    void replaceSelection(const QString &) override {}
};

// Ends loop once the box has been painted after the form's first render.
class PaintedWithText : public QObject
{
public:
    PaintedWithText(ZorForm *form, QEventLoop *loop) : m_form(form), m_loop(loop)
    {
        form->WebBrowser1()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Looked at once the paint is done and the event loop is free again.
        if (event->type() == QEvent::Paint && m_form->RenderCount() > 0)
            QTimer::singleShot(0, m_loop, &QEventLoop::quit);
        return false;
    }

private:
    ZorForm *m_form;
    QEventLoop *m_loop;
};

struct Shown {
    double made = 0;    ///< the window made
    double painted = 0; ///< the box painted with the selection's text
};

Shown previewOnce(const QString &folder, PreviewSelection *selection)
{
    Shown shown;
    QElapsedTimer clock;
    clock.start();
    auto form = std::make_unique<ZorForm>(selection, nullptr, folder);
    shown.made = clock.nsecsElapsed() / 1e6;
    QEventLoop loop;
    PaintedWithText painted(form.get(), &loop);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    form->show();
    loop.exec();
    shown.painted = form->RenderCount() > 0 ? clock.nsecsElapsed() / 1e6 : -1;
    return shown;
}

// One process: the first preview, then a second; milliseconds and the peak resident megabytes.
int runOnce(int argc, char *argv[])
{
    QTemporaryDir home;
    BenchHelpers::isolateHome(home.path());
    QApplication app(argc, argv);
    QTemporaryDir program;
    DeployCarriedFiles(CarriedFiles(), program.path());
    FixedSelection selection;
    const QString folder = program.filePath(QStringLiteral("TEMP"));
    const Shown first = previewOnce(folder, &selection);
    const Shown second = previewOnce(folder, &selection);
    if (first.painted < 0 || second.painted < 0)
        return 1;
    std::printf("%.1f %.1f %.1f %.1f %.1f\n", first.made, first.painted, second.made, second.painted,
                ProcessMemory::peakResident() / 1048576.0);
    return 0;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    BenchHelpers::headlessUnlessSet();
    if (argc > 1 && QByteArray(argv[1]) == "--once")
        return runOnce(argc, argv);

    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    QCoreApplication app(argc, argv);
    QList<QList<double>> figures(5);
    for (int i = 0; i < runs; ++i) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--once")});
        if (!child.waitForFinished(120000) || child.exitCode() != 0) {
            std::printf("a run failed: %s\n", child.readAllStandardError().constData());
            return 1;
        }
        const QList<QByteArray> values = child.readAllStandardOutput().trimmed().split(' ');
        for (int f = 0; f < figures.size(); ++f)
            figures[f] << values.value(f).toDouble();
    }
    auto row = [](const char *label, double ms) {
        std::printf("  %-44s %7.1f ms  target <= 100 ms  %s\n", label, ms, ms <= 100 ? "PASS" : "MISS");
    };
    std::printf("dialogue preview, median of %d fresh processes:\n", runs);
    std::printf("  first preview:  window made %.1f ms\n", median(figures.at(0)));
    row("first preview: request to box painted", median(figures.at(1)));
    std::printf("  second preview: window made %.1f ms\n", median(figures.at(2)));
    row("second preview: request to box painted", median(figures.at(3)));
    std::printf("  peak memory of the process: %.1f MB\n", median(figures.at(4)));
    return 0;
}
