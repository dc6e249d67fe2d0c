/** @file clsScintillaPrint.cpp
 *  The editor wrapper's printing: the component lays out and draws the document page by page onto
 *  a printer, so the print carries the document's styles. */
#include "clsScintilla.h"

#include "DocumentColouring.h"
#include "PageArea.h"

#include <Qsci/qsciscintillabase.h>

#include <QPageRanges>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

#include <climits>
#include <cmath>

using Sc = QsciScintillaBase;

namespace {

/// One inch, in the thousandths of an inch that margins are given in.
constexpr long OneInch = 1000;

qint32 toMargin(double value)
{
    if (!std::isfinite(value))
        return 0;
    return qint32(std::lround(qBound(-2147483648.0, value, 2147483647.0)));
}

} // namespace

bool clsScintilla::PrintDoc(QPrinter *printer, const PrintProgress &progress)
{
    m_lastError.clear();
    if (printer)
        return PrintSCI(*printer, SCI, GetLen(), OneInch, OneInch, OneInch, OneInch, progress);
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        m_lastError = QStringLiteral("没有找到默认打印机, 无法打印.");
        return false;
    }
    QPrinter defaultPrinter(info, QPrinter::HighResolution);
    if (!defaultPrinter.isValid()) {
        m_lastError = QStringLiteral("默认打印机 %1 不可用, 无法打印.").arg(info.printerName());
        return false;
    }
    if (m_host)
        defaultPrinter.setDocName(m_host->windowTitle()); // what the print queue shows
    return PrintSCI(defaultPrinter, SCI, GetLen(), OneInch, OneInch, OneInch, OneInch, progress);
}

bool clsScintilla::PrintSCI(QPrinter &printer, QsciScintillaBase *sciHwnd, long txtLen, long LeftMarginWidth,
                            double TopMarginHeight, double RightMarginWidth, double BottomMarginHeight,
                            const PrintProgress &progress)
{
    m_lastError.clear();
    m_printStopped = false;
    if (!sciHwnd) {
        m_lastError = QStringLiteral("没有可打印的文档.");
        return false;
    }
    // Past the end the component has nothing left to give, and the page loop would never end.
    txtLen = qBound(0L, txtLen, sciHwnd->SendScintilla(Sc::SCI_GETLENGTH));
    // Pages show the colours of the whole document, not those of a view coloured ahead of it.
    if (DocumentColouring *colouring = DocumentColouring::of(sciHwnd); colouring && txtLen > 0)
        colouring->colourThrough(txtLen - 1);
    QPainter painter;
    if (!painter.begin(&printer)) {
        m_lastError = QStringLiteral("无法开始打印: 打印机不可用或拒绝了打印任务.");
        return false;
    }
    const QRect area = PageArea(PrinterMetrics::of(printer), toMargin(double(LeftMarginWidth)),
                                toMargin(TopMarginHeight), toMargin(RightMarginWidth), toMargin(BottomMarginHeight));

    // The pages and copies chosen in a print dialog; without one, every page once. Pages outside
    // the range are laid out without drawing, to know where the next one starts.
    const QPageRanges ranges = printer.printRange() == QPrinter::PageRange ? printer.pageRanges() : QPageRanges();
    const int lastPage = ranges.isEmpty() ? INT_MAX : ranges.lastPage();
    // A printer that cannot make copies itself (a PDF file) gets each copy drawn.
    const int copies = printer.supportsMultipleCopies() ? 1 : qMax(1, printer.copyCount());
    const bool collate = printer.collateCopies();
    bool tooSmall = area.isEmpty();
    bool failed = false;
    bool stopped = false;
    int pagesDrawn = 0;
    long firstPageLength = 0; ///< the document's bytes on its first page: what the estimate goes by
    // The pages the whole print will take, from the first page's share of the document.
    const auto estimatedPages = [&] {
        const long perPage = qMax(1L, firstPageLength);
        long pages = (txtLen + perPage - 1) / perPage;
        if (!ranges.isEmpty())
            pages = qMin<long>(pages, ranges.lastPage());
        return int(qBound(1L, pages * copies, long(INT_MAX)));
    };
    for (int copy = 0; copy < (collate ? copies : 1) && !tooSmall && !failed && !stopped; ++copy) {
        long next = 0;
        for (int page = 1; page <= lastPage; ++page) {
            long answer = next;
            if (ranges.isEmpty() || ranges.contains(page)) {
                for (int again = 0; again < (collate ? 1 : copies); ++again) {
                    if (pagesDrawn++ > 0 && !printer.newPage()) {
                        failed = true;
                        break;
                    }
                    answer = sciHwnd->SendScintilla(Sc::SCI_FORMATRANGE, 1ul, &painter, area, next, txtLen);
                    if (page == 1)
                        firstPageLength = answer;
                    if (progress && !progress(pagesDrawn, estimatedPages())) {
                        stopped = true;
                        break;
                    }
                }
            } else {
                answer = sciHwnd->SendScintilla(Sc::SCI_FORMATRANGE, 0ul, &painter, area, next, txtLen);
                if (page == 1)
                    firstPageLength = answer;
            }
            if (failed || stopped || answer >= txtLen)
                break;
            // A page that takes nothing would make the loop print empty pages for ever.
            if (answer <= next) {
                tooSmall = true;
                break;
            }
            next = answer;
        }
    }
    if (tooSmall || stopped)
        printer.abort();
    painter.end();
    // Lets the component drop the layout it kept for the printer.
    sciHwnd->SendScintilla(Sc::SCI_FORMATRANGE, 0ul, 0L);

    if (tooSmall) {
        m_lastError = QStringLiteral("页边距太大, 一页放不下一行文字, 打印已取消.");
        return false;
    }
    if (stopped) {
        m_printStopped = true;
        m_lastError = QStringLiteral("打印已停止.");
        return false;
    }
    if (failed || printer.printerState() == QPrinter::Error) {
        m_lastError = QStringLiteral("打印时出错, 打印的内容可能不完整.");
        return false;
    }
    return true;
}
