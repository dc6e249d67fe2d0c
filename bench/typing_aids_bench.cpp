/** @file typing_aids_bench.cpp
 *  How much the typing aids add to a key press in a large script, and how fast printing goes.
 *  Prints figures and ratios; not a test. */
#include "BenchHelpers.h"
#include "EditorHost.h"
#include "ScriptFileGenerator.h"
#include "editor/clsScintilla.h"

#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>

using Sc = QsciScintillaBase;

namespace {

constexpr int Runs = 5;
/// What the aids may add to a key press or caret move before it is felt.
constexpr double AidsTarget = 0.020;

using BenchHelpers::timed;

double best(const std::function<double()> &run) { return BenchHelpers::best(Runs, run); }

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "zor_typing_aids_bench: %s\n", what);
    std::exit(2);
}

/// An editor set up the way a document window sets up its own, with call tips and the new line's
/// indentation on.
struct DocumentEditor : EditorHost {
    DocumentEditor()
        : EditorHost({QSize(800, 600), true, [](clsScintilla &sci) {
                          sci.ShowCallTips(true);
                          sci.AutoIndent(true);
                      }})
    {
        QCoreApplication::processEvents();
    }

    /// One key press through the component, its notifications and a repaint (which brings UpdateUI).
    double press(Qt::Key key, const QString &text = QString())
    {
        return timed([this, key, &text] {
            if (text.isEmpty())
                QTest::keyClick(sci.SCI, key);
            else
                QTest::sendKeyEvent(QTest::Click, sci.SCI, key, text, Qt::NoModifier);
            sci.SCI->viewport()->repaint();
        });
    }
};

void row(const char *label, double secs) { std::printf("  %-58s %10.3f ms\n", label, secs * 1000); }

void ratioRow(const char *label, double aid, double plain)
{
    std::printf("  %-58s %10.4f x   (target under %.0f ms: %s)\n", label, aid / plain, AidsTarget * 1000,
                aid < AidsTarget ? "met" : "NOT met");
}

void targetRow(const char *label, double secs)
{
    std::printf("  %-58s %10.3f ms  (target under %.0f ms: %s)\n", label, secs * 1000, AidsTarget * 1000,
                secs < AidsTarget ? "met" : "NOT met");
}

} // namespace

int main(int argc, char *argv[])
{
    BenchHelpers::headlessUnlessSet();
    QApplication app(argc, argv);
    qint64 megabytes = 20;
    const QStringList args = app.arguments();
    if (const int at = int(args.indexOf("--size")); at > 0 && at + 1 < args.size())
        megabytes = std::max<qint64>(1, args.at(at + 1).toLongLong());

    QTemporaryDir dir;
    const QString path = dir.filePath("script.txt");
    ScriptFileGenerator generator;
    if (!generator.write(path, megabytes * 1000000))
        fail("cannot write the script file");
    std::printf("Script of %lld bytes, %lld lines\n", static_cast<long long>(generator.writtenBytes()),
                static_cast<long long>(generator.writtenLines()));

    DocumentEditor e;
    if (e.sci.LoadFile(path) != clsScintilla::LoadResult::Loaded)
        fail("cannot load the script file");
    const long end = e.sci.GetLen();

    // Enter at the end of an indented last line, with and without the aids.
    e.sci.SetSel(end, end);
    e.sci.ReplaceSel(QStringLiteral("\r\n    #SAY 你好"));
    const auto enter = [&e](bool aids) {
        return best([&e, aids] {
            e.sci.AutoIndent(aids);
            const double s = e.press(Qt::Key_Return);
            e.sci.Undo();
            e.sci.Undo();
            const long at = e.sci.GetLen();
            e.sci.SetSel(at, at);
            return s;
        });
    };
    const double enterPlain = enter(false);
    const double enterAided = enter(true);
    // The indentation alone, on the empty line an Enter without the aids left.
    e.sci.AutoIndent(false);
    QTest::keyClick(e.sci.SCI, Qt::Key_Return);
    const double indentation = best([&e] {
        const double s = timed([&e] { e.sci.MaintainIndentation(); });
        e.sci.Undo();
        return s;
    });
    e.sci.Undo();
    e.sci.AutoIndent(true);

    // A caret beside a bracket with no match: at the start of the document the search stops at
    // its reach; near the end the component searches up to the end.
    e.sci.SetSel(0, 0);
    e.sci.ReplaceSel(QStringLiteral("("));
    const auto brace = [&e](long at) {
        return best([&e, at] {
            e.sci.SetSel(at, at);
            return timed([&e] { e.sci.HighlightBraces(); });
        });
    };
    const double braceStart = brace(0);
    const long nearEnd = e.sci.GetLen() - clsScintilla::BraceSearchLimit / 2;
    e.sci.SetSel(nearEnd, nearEnd);
    e.sci.ReplaceSel(QStringLiteral("("));
    const double braceEnd = brace(nearEnd);
    const double braceNone = brace(3);

    // A key press inside an open call tip on a line of a million characters.
    const QString api = dir.filePath("api.txt");
    {
        QFile f(api);
        if (!f.open(QIODevice::WriteOnly) || f.write("GIVE(item, count)\r\n") < 0)
            fail("cannot write the call-tip list");
    }
    if (e.sci.LoadAPIFile(api) != clsScintilla::LoadResult::Loaded)
        fail("cannot load the call-tip list");
    e.sci.SetSel(e.sci.GetLen(), e.sci.GetLen());
    e.sci.ReplaceSel(QStringLiteral("\r\n") + QString(1000000, QChar(u'字')) + QStringLiteral(" GIVE("));
    if (!e.sci.CallTipActive())
        e.sci.UpdateCallTip('(');
    const auto tipKey = [&e](bool tips) {
        return best([&e, tips] {
            e.sci.ShowCallTips(tips);
            const double s = e.press(Qt::Key_unknown, QStringLiteral("a"));
            e.sci.Undo();
            return s;
        });
    };
    const double keyPlain = tipKey(false);
    const double keyTip = tipKey(true);
    // The call tip's update alone, for a "," typed on that line.
    e.sci.ShowCallTips(true);
    const double tipUpdate = best([&e] { return timed([&e] { e.sci.UpdateCallTip(','); }); });

    // Printing: a hundred-odd pages of the script to a PDF file.
    e.sci.Text(QString());
    {
        QStringList lines;
        for (int i = 0; i < 6000; ++i)
            lines << QStringLiteral("    #SAY 第%1行, <$USERNAME> 你好\\ <离开/@exit>").arg(i);
        e.sci.Text(lines.join(QStringLiteral("\r\n")));
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("print.pdf"));
    printer.setPageSize(QPageSize(QPageSize::A4));
    bool printed = false;
    const double print = timed([&e, &printer, &printed] { printed = e.sci.PrintDoc(&printer); });
    if (!printed)
        fail("printing failed");
    int pages = 0;
    {
        static const QRegularExpression count(QStringLiteral("/Type\\s*/Pages\\b[^>]*?/Count\\s+(\\d+)"));
        const QByteArray pdf = BenchHelpers::readFile(dir.filePath("print.pdf"));
        pages = count.match(QString::fromLatin1(pdf)).captured(1).toInt();
        if (pages <= 0)
            fail("cannot count the printed pages");
    }

    std::printf("\nKey presses (best of %d, including the repaint that follows)\n", Runs);
    row("Enter, aids off", enterPlain);
    row("Enter, with the new line's indentation", enterAided);
    row("the indentation alone", indentation);
    ratioRow("indentation / Enter without the aids", indentation, enterPlain);
    row("key on a 1,000,000-character line, call tips off", keyPlain);
    row("key on that line with the call tip open", keyTip);
    row("the call tip's update alone", tipUpdate);
    ratioRow("call tip update / key without call tips", tipUpdate, keyPlain);
    std::printf("\nBracket highlighting on each caret move (best of %d)\n", Runs);
    row("unmatched bracket at the start (search stops at its reach)", braceStart);
    row("unmatched bracket half the reach before the end", braceEnd);
    row("no bracket at the caret", braceNone);
    targetRow("slowest bracket highlighting", std::max(braceStart, braceEnd));
    std::printf("\nPrinting 6000 lines (%d pages) to PDF\n", pages);
    row("whole print", print);
    row("per page", print / pages);
    return 0;
}
