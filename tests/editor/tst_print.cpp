/** @file tst_print.cpp
 *  Printing: the margin arithmetic, and whole documents printed to PDF files, counted in pages. */
#include "editor/PageArea.h"
#include "TestFiles.h"
#include "editor/clsScintilla.h"

#include <Qsci/qsciscintillabase.h>

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using Sc = QsciScintillaBase;

namespace {

// A bare editor on a hidden host widget: code page 936 is set before the component is created and
// attached, and no file is loaded.
struct Editor {
    QWidget host;
    clsScintilla sci;
    Editor()
    {
        sci.CodePage = 936;
        sci.CreateScintilla(&host, false, nullptr);
        sci.Attach(&host);
    }
};

/// An A4 PDF printer at 1200 dpi whose unprintable border is `border` inches on every side.
void setUp(QPrinter &printer, const QString &path, double border)
{
    // PDF output keeps every test on local files; the same page margins on all four sides stand
    // for the printer's unprintable border.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(border, border, border, border), QPageLayout::Inch);
}

/// The page count a PDF file declares in its page tree.
int pagesOf(const QString &path)
{
    // The lazy [^>]*? stops at the first '>', so /Count is taken from the /Pages dictionary
    // itself. Reading the file as Latin-1 maps each byte to one character, so binary streams do
    // not break the match. A file without a page tree gives -1.
    static const QRegularExpression count(QStringLiteral("/Type\\s*/Pages\\b[^>]*?/Count\\s+(\\d+)"));
    const QRegularExpressionMatch m = count.match(QString::fromLatin1(TestFiles::readAll(path)));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

/// How many lines of e's document one page takes with one-inch margins on such a printer.
long linesPerPage(Editor &e, const QString &scratch, double border)
{
    QPrinter printer(QPrinter::HighResolution);
    setUp(printer, scratch, border);
    QPainter painter(&printer);
    const QRect area = PageArea(PrinterMetrics::of(printer), 1000, 1000, 1000, 1000);
    const long end = e.sci.SCI->SendScintilla(Sc::SCI_FORMATRANGE, 0ul, &painter, area, 0, e.sci.GetLen());
    painter.end();
    return e.sci.SendEditor(Sc::SCI_LINEFROMPOSITION, end);
}

// Lines are numbered from 1 and joined by CR LF. With the flag set, a trailing CR LF adds an empty
// last line.
QString numberedLines(long count, bool lineEndAtTheEnd)
{
    QStringList lines;
    for (long i = 0; i < count; ++i)
        lines << QStringLiteral("#SAY 第%1行 <$USERNAME>").arg(i + 1);
    return lines.join(QStringLiteral("\r\n")) + (lineEndAtTheEnd ? QStringLiteral("\r\n") : QString());
}

} // namespace

class TestPrint : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Test mode keeps standard paths away from the user's own settings while printing runs.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // No print server, so no real printer can be reached from a test.
        qputenv("CUPS_SERVER", m_dir.filePath("no-cups.sock").toUtf8());
    }

    // Each row describes a letter sheet at the given resolutions. Borders are in pixels and
    // margins in thousandths of an inch, and the expected area is relative to the printable area.
    void marginsAreWidenedToTheUnprintableBorder_data()
    {
        // clang-format off
        QTest::addColumn<int>("dpiX");
        QTest::addColumn<int>("dpiY");
        QTest::addColumn<QMargins>("borders"); // unprintable border on each side, in pixels
        QTest::addColumn<QMargins>("margins"); // requested, in thousandths of an inch
        QTest::addColumn<QRect>("area");
        // A letter sheet (8.5 × 11 inches) at 600 dpi: 5100 × 6600 pixels.
        const QMargins quarterInch(150, 150, 150, 150);
        // At 600 dpi, 1000 thousandths is 600 pixels from the paper edge, 450 past the 150-pixel
        // border. The printable area is 4800 × 6300, so the result is 4800 − 900 = 3900 wide and
        // 6300 − 900 = 5400 high.
        QTest::newRow("one inch") << 600 << 600 << quarterInch << QMargins(1000, 1000, 1000, 1000)
                                  << QRect(450, 450, 3900, 5400);
        QTest::newRow("zero margins fill the printable area")
            << 600 << 600 << quarterInch << QMargins(0, 0, 0, 0) << QRect(0, 0, 4800, 6300);
        // Each margin is below the 150-pixel border: 100 is 60, 200 is 120 and 249 is 149.4
        // pixels. So none moves the area off the printable edge.
        QTest::newRow("below the border") << 600 << 600 << quarterInch << QMargins(100, 200, 249, 0)
                                          << QRect(0, 0, 4800, 6300);
        QTest::newRow("uneven borders") << 600 << 600 << QMargins(100, 50, 200, 300) << QMargins(0, 0, 0, 0)
                                        << QRect(0, 0, 4800, 6250);
        // A left margin of 500 is 300 pixels, 200 past its 100-pixel border. A bottom margin of
        // 1000 is 600 pixels, 300 past its border. That gives 4800 − 200 = 4600 wide and 6250 −
        // 300 = 5950 high.
        QTest::newRow("one side wider than its border")
            << 600 << 600 << QMargins(100, 50, 200, 300) << QMargins(500, 0, 0, 1000)
            << QRect(200, 0, 4600, 5950);
        // At 300 dpi down, the sheet is 3300 pixels high and one inch is 300 pixels. The height is
        // 3300 − 600 = 2700, while across it stays 5100 − 1200 = 3900.
        QTest::newRow("different resolutions across and down")
            << 600 << 300 << QMargins(0, 0, 0, 0) << QMargins(1000, 1000, 1000, 1000) << QRect(600, 300, 3900, 2700);
        // Left and right margins of 4250 add up to the full 8.5-inch width and leave no room, so
        // an empty rectangle is expected.
        QTest::newRow("margins meeting in the middle") << 600 << 600 << quarterInch
                                                       << QMargins(4250, 1000, 4250, 1000) << QRect();
        // clang-format on
    }

    void marginsAreWidenedToTheUnprintableBorder()
    {
        QFETCH(int, dpiX);
        QFETCH(int, dpiY);
        QFETCH(QMargins, borders);
        QFETCH(QMargins, margins);
        QFETCH(QRect, area);
        PrinterMetrics m;
        m.logPixelsX = dpiX;
        m.logPixelsY = dpiY;
        // Physical sizes scale the 600-dpi letter sheet to each resolution; horzRes and vertRes
        // are the printable size left after the borders.
        m.physicalWidth = 5100 * dpiX / 600;
        m.physicalHeight = 6600 * dpiY / 600;
        m.physicalOffsetX = borders.left();
        m.physicalOffsetY = borders.top();
        m.horzRes = m.physicalWidth - borders.left() - borders.right();
        m.vertRes = m.physicalHeight - borders.top() - borders.bottom();
        QCOMPARE(PageArea(m, margins.left(), margins.top(), margins.right(), margins.bottom()), area);
    }

    void documentsPrintOnAsManyPagesAsTheyFill_data()
    {
        // clang-format off
        QTest::addColumn<QString>("what"); // "empty", or pages × page + extra lines
        QTest::addColumn<int>("fullPages");
        QTest::addColumn<int>("extraLines");
        QTest::addColumn<bool>("lineEndAtTheEnd");
        QTest::addColumn<int>("pages");
        // A document with no text still makes one page, not zero.
        QTest::newRow("empty document") << "empty" << 0 << 0 << false << 1;
        QTest::newRow("one line") << "lines" << 0 << 1 << false << 1;
        QTest::newRow("exactly one page") << "lines" << 1 << 0 << false << 1;
        QTest::newRow("exactly three pages") << "lines" << 3 << 0 << false << 3;
        // The final line end adds an empty last line, which must not start a third page.
        QTest::newRow("exactly two pages and a final line end") << "lines" << 2 << 0 << true << 2;
        QTest::newRow("one line more than two pages") << "lines" << 2 << 1 << false << 3;
        // clang-format on
    }

    // The page capacity is measured first on 400 lines. The bounds check confirms that one page is
    // both filled and exceeded by that sample, so the measured count is a real page's worth.
    void documentsPrintOnAsManyPagesAsTheyFill()
    {
        QFETCH(QString, what);
        QFETCH(int, fullPages);
        QFETCH(int, extraLines);
        QFETCH(bool, lineEndAtTheEnd);
        QFETCH(int, pages);
        Editor e;
        if (what == "lines") {
            e.sci.Text(numberedLines(400, false));
            const long perPage = linesPerPage(e, m_dir.filePath("measure.pdf"), 0.25);
            QVERIFY(perPage > 10 && perPage < 400);
            e.sci.Text(numberedLines(fullPages * perPage + extraLines, lineEndAtTheEnd));
        }
        const QString pdf = m_dir.filePath("out.pdf");
        QPrinter printer(QPrinter::HighResolution);
        setUp(printer, pdf, 0.25);
        QVERIFY2(e.sci.PrintDoc(&printer), qPrintable(e.sci.LastError()));
        QCOMPARE(pagesOf(pdf), pages);
    }

    // With a 2-inch border, the one-inch margins are widened to the border, so a page's worth
    // measured at 0.25 inch overflows onto a second page.
    void aWiderUnprintableBorderTakesLinesOffEachPage()
    {
        // One page's worth of lines with a narrow border fills more than a page with a border
        // of 2 inches, which the one-inch margins grow to.
        Editor e;
        e.sci.Text(numberedLines(400, false));
        const long narrow = linesPerPage(e, m_dir.filePath("measure.pdf"), 0.25);
        e.sci.Text(numberedLines(narrow, false));
        const QString pdf = m_dir.filePath("wide.pdf");
        QPrinter printer(QPrinter::HighResolution);
        setUp(printer, pdf, 2.0);
        QVERIFY(e.sci.PrintDoc(&printer));
        QCOMPARE(pagesOf(pdf), 2);
    }

    // The length passed is 1000 past the end of the text, and the print must still cover just the
    // three lines, on one page.
    void aLengthBeyondTheDocumentPrintsTheWholeDocument()
    {
        Editor e;
        e.sci.Text(numberedLines(3, true));
        const QString pdf = m_dir.filePath("beyond.pdf");
        QPrinter printer(QPrinter::HighResolution);
        setUp(printer, pdf, 0.25);
        QVERIFY2(e.sci.PrintSCI(printer, e.sci.SCI, e.sci.GetLen() + 1000, 1000, 1000, 1000, 1000),
                 qPrintable(e.sci.LastError()));
        QCOMPARE(pagesOf(pdf), 1);
    }

    // The value is the room left between the top and bottom margins in thousandths of an inch; a
    // negative value makes the margins overlap.
    void aPageTooSmallForOneLineEndsWithAnError_data()
    {
        // clang-format off
        QTest::addColumn<double>("roomInThousandths");
        QTest::newRow("a sliver of a line") << 5.0;
        QTest::newRow("no room at all") << -100.0;
        // clang-format on
    }

    void aPageTooSmallForOneLineEndsWithAnError()
    {
        QFETCH(double, roomInThousandths);
        Editor e;
        e.sci.Text(numberedLines(5, false));
        QPrinter printer(QPrinter::HighResolution);
        setUp(printer, m_dir.filePath("small.pdf"), 0.25);
        // The paper height in thousandths is split evenly, so room is what is left between the
        // margins. For A4, about 11693, and room 5, each margin is about 5844.
        const double height = printer.paperRect(QPrinter::Inch).height() * 1000;
        const double margin = (height - roomInThousandths) / 2;
        QVERIFY(!e.sci.PrintSCI(printer, e.sci.SCI, e.sci.GetLen(), 1000, margin, 1000, margin));
        QVERIFY(!e.sci.LastError().isEmpty());
    }

    // Progress after each page: the estimate from the first page is the page count of a
    // document of even lines, and a stop ends the print there, said as a stop, not a failure.
    void progressEstimatesThePagesAndCanStop()
    {
        Editor e;
        // Zero-padded six-digit numbers give every line the same width, so each page holds the
        // same count and the first page's estimate can be exact.
        const auto evenLines = [](long count) {
            QStringList lines;
            for (long i = 0; i < count; ++i)
                lines << QStringLiteral("#SAY 第%1行").arg(i, 6, 10, QLatin1Char('0'));
            return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        };
        e.sci.Text(evenLines(400));
        const long perPage = linesPerPage(e, m_dir.filePath("measure.pdf"), 0.25);
        // Exactly seven pages' worth of lines. The callback runs once per page with the pages
        // drawn and the estimated total, and the first call must already estimate 7.
        e.sci.Text(evenLines(7 * perPage));
        QPrinter whole(QPrinter::HighResolution);
        setUp(whole, m_dir.filePath("whole.pdf"), 0.25);
        QList<QPair<int, int>> told;
        QVERIFY(e.sci.PrintDoc(&whole, [&told](int drawn, int estimated) {
            told << qMakePair(drawn, estimated);
            return true;
        }));
        QCOMPARE(pagesOf(m_dir.filePath("whole.pdf")), 7);
        QCOMPARE(told.size(), 7);
        QCOMPARE(told.first(), qMakePair(1, 7));
        QCOMPARE(told.last(), qMakePair(7, 7));
        QVERIFY(!e.sci.PrintStopped());

        QPrinter stopped(QPrinter::HighResolution);
        setUp(stopped, m_dir.filePath("stopped.pdf"), 0.25);
        int pages = 0;
        // The callback allows page 1 and refuses at page 2, so printing ends after two pages.
        // PrintDoc then returns false and marks the result as a stop, with its own message rather
        // than a failure.
        QVERIFY(!e.sci.PrintDoc(&stopped, [&pages](int drawn, int) {
            pages = drawn;
            return drawn < 2;
        }));
        QCOMPARE(pages, 2);
        QVERIFY(e.sci.PrintStopped());
        QCOMPARE(e.sci.LastError(), QStringLiteral("打印已停止."));
    }

    void withoutAPrinterPrintingSaysSo()
    {
        // Without a printer argument, PrintDoc would print on a default printer, so the test runs
        // only where none exists.
        if (!QPrinterInfo::defaultPrinter().isNull())
            QSKIP("this machine has a default printer");
        Editor e;
        e.sci.Text("#SAY 你好");
        QVERIFY(!e.sci.PrintDoc());
        QVERIFY(!e.sci.LastError().isEmpty());
    }
};

QTEST_MAIN(TestPrint)
#include "tst_print.moc"
