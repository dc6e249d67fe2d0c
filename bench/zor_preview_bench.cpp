/** @file zor_preview_bench.cpp
 *  Benchmark of the dialogue preview: converting a 10 KB and a 1 MB "#SAY" block (the classic
 *  markup and the newer servers' elements) to the box's HTML, and in the real preview window one
 *  keystroke to its glyph painted in the script box and to the dialogue box updated, and one step
 *  of the walk through a large document's conversation. Prints times and their ratios to the
 *  targets; not a test. */
#include "BenchHelpers.h"
#include "preview/DialogueBox.h"
#include "preview/DialogueStops.h"
#include "preview/SayConversion.h"
#include "preview/ZorForm.h"
#include "startup/Module1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int Runs = 20;

/// A "#SAY" block of at least bytes UTF-8 bytes: Chinese dialogue with line breaks, choices,
/// variables, colours, hard blanks and comment lines, CR LF line ends, fixed seed.
QString sayBlock(qsizetype bytes)
{
    QRandomGenerator random(936);
    const QStringList pieces = {
        QStringLiteral("欢迎你，<$USERNAME>！"),
        QStringLiteral("今天想做点什么？\\"),
        QStringLiteral("<买点东西/@buy>  "),
        QStringLiteral("<卖点东西/@sell>\\"),
        QStringLiteral("{FCOLOR/1}注意{FCOLOR/12}：城外很危险。"),
        QStringLiteral("{fcolor/10}绿色{FCOLOR/99}白色"),
        QStringLiteral("金币_数量：<$GOLDCOUNT>\\"),
        QStringLiteral("<离开/@exit>"),
        QStringLiteral("A plain English line with some words. "),
        QStringLiteral("{FCOLOR/14}<任务/@quest1>{FCOLOR/12}\\"),
        // The newer servers' elements.
        QStringLiteral("<Text:{FCOLOR=251}传送到城里/@move>"),
        QStringLiteral("<Img:~#L1:0:<$STR(N1)>:0:64>"),
        QStringLiteral("<ItemShow:金创药:1:0>"),
        QStringLiteral("<NewLine:1><&Layout:0:0:300>"),
        QStringLiteral("{<$SERVERNAME>/SCOLOR=253}"),
        QStringLiteral("{FCOLOR=250}绿色的字<未知:1>"),
    };
    QString text = QStringLiteral("[@main]\r\n#SAY\r\n");
    while (text.toUtf8().size() < bytes) {
        QString line;
        for (int i = 0; i < 6; ++i)
            line += pieces.at(random.bounded(pieces.size()));
        text += line + QStringLiteral("\r\n");
        if (random.bounded(10) == 0)
            text += QStringLiteral(";a comment line the preview leaves out\r\n");
    }
    return text;
}

/// A conversation of at least bytes UTF-8 bytes: labels in a chain, each with a "#SAY" block of
/// choices and an "#ACT" block.
QByteArray conversation(qsizetype bytes)
{
    QByteArray text = "[@main]\r\n#SAY\r\n欢迎 <开始/@l0>\r\n";
    for (int i = 0; text.size() < bytes; ++i) {
        const QByteArray n = QByteArray::number(i);
        text += "[@l" + n + "]\r\n#SAY\r\n对话第" + n + "段，勇士。\\\r\n<下一步/@l" + QByteArray::number(i + 1)
            + "> <回去/@main>\r\n#ACT\r\ngive 金币 1\r\n";
    }
    return text;
}

double bestOf(int runs, const std::function<void()> &work)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

void row(const char *label, double ms, double targetMs)
{
    if (targetMs > 0)
        std::printf("  %-52s %9.3f ms  target <= %6.1f ms  ratio %.2f  %s\n", label, ms, targetMs, ms / targetMs,
                    ms <= targetMs ? "PASS" : "MISS");
    else
        std::printf("  %-52s %9.3f ms\n", label, ms);
}

// Paint events of a widget, counted.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

struct Keystroke {
    double glyphMs = 0;  ///< the key to the script box painted with it
    double renderMs = 0; ///< the key to the box showing the text with it
};

// One keystroke at the end of the script box, with the box idle before it.
Keystroke keystroke(ZorForm &form, PaintCounter &painted, PaintCounter &boxPainted)
{
    (void)QTest::qWaitFor([&form] { return !form.IsRenderPending(); }, 120000);
    form.Text1()->moveCursor(QTextCursor::End);
    QCoreApplication::processEvents();
    const int paintsBefore = painted.paints;
    const int rendersBefore = form.RenderCount();
    QElapsedTimer t;
    t.start();
    QTest::keyClick(form.Text1(), Qt::Key_X);
    Keystroke k;
    while (painted.paints == paintsBefore && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    k.glyphMs = double(t.nsecsElapsed()) / 1e6;
    // The key's own render: the one that starts after it and ends with the box idle, then painted.
    while ((form.RenderCount() == rendersBefore || form.IsRenderPending()) && t.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    const int boxPaintsBefore = boxPainted.paints;
    while (boxPainted.paints == boxPaintsBefore && t.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    k.renderMs = double(t.nsecsElapsed()) / 1e6;
    return k;
}

} // namespace

int main(int argc, char *argv[])
{
    BenchHelpers::headlessUnlessSet();
    QTemporaryDir home;
    BenchHelpers::isolateHome(home.path());
    QApplication app(argc, argv);

    std::printf("zor_preview_bench: the \"#SAY\" conversion, best of %d runs\n", Runs);
    struct Case {
        const char *label;
        qsizetype bytes;
        double targetMs;
    };
    const Case cases[] = {{"10 KB block", 10 * 1000, 2.0}, {"1 MB block", 1000 * 1000, 200.0}};
    QList<QString> blocks;
    for (const Case &c : cases) {
        const QString block = sayBlock(c.bytes);
        blocks << block;
        QString html;
        const double ms = bestOf(Runs, [&] { html = ConvertSay(block); });
        std::printf("\n%s: %lld bytes UTF-8, %lld lines, %lld characters of HTML\n", c.label,
                    static_cast<long long>(block.toUtf8().size()),
                    static_cast<long long>(block.count(QLatin1Char('\n'))), static_cast<long long>(html.size()));
        const double collect = bestOf(Runs, [&] { (void)CollectDialogueText(block); });
        row("line collection", collect, 0);
        row("line collection + newer markup + 22 replacement steps", ms, c.targetMs);
    }

    // A click on a choice in a large document: the walk finds the label and reads its dialogue.
    {
        const QByteArray text = conversation(20 * 1000 * 1000);
        const QString path = QStringLiteral("npc.txt");
        const QString label = QStringLiteral("l5000");
        DialogueWalker walker({});
        std::printf("\none step of the walk in a %.0f MB document (best of 5)\n", text.size() / 1e6);
        DialogueStop stop;
        row("the document read again at each step", bestOf(5, [&] { stop = walker.follow(path, text, label); }), 0);
        std::shared_ptr<const ScriptFileCache::Script> document;
        row("the document read once, when the preview opens",
            bestOf(5, [&] { document = ScriptFileCache::read(path, text); }), 0);
        walker.setKnown(document);
        row("a step with the document read already",
            bestOf(5, [&] { stop = walker.follow(path, QByteArray(), label); }), 0);
        if (stop.blocks.isEmpty())
            std::printf("  the walk found no dialogue\n");
    }

    // The real window, as a user sees it: one keystroke at the end of the script box.
    std::printf("\none keystroke at the end of the preview's script box (best of 5)\n");
    QTemporaryDir program;
    DeployCarriedFiles(CarriedFiles(), program.path());
    for (int i = 0; i < 2; ++i) {
        ZorForm form(nullptr, nullptr, program.filePath(QStringLiteral("TEMP")));
        form.show();
        if (!QTest::qWaitFor([&form] { return form.IsShowing(); }, 60000)) {
            std::printf("  the preview did not show\n");
            return 1;
        }
        form.Text1()->setPlainText(QString(blocks.at(i)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        PaintCounter painted(form.Text1()->viewport());
        PaintCounter boxPainted(form.WebBrowser1());
        double glyph = 1e9;
        double render = 1e9;
        for (int run = 0; run < 5; ++run) {
            const Keystroke k = keystroke(form, painted, boxPainted);
            glyph = std::min(glyph, k.glyphMs);
            render = std::min(render, k.renderMs);
        }
        std::printf("%s\n", cases[i].label);
        row("key to its glyph in the script box", glyph, 30.0);
        row("key to the box updated (conversion, layout)", render, cases[i].bytes > 100000 ? 1000.0 : 0);
    }
    return 0;
}
