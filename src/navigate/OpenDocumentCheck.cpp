/** @file OpenDocumentCheck.cpp
 *  Checking the document's reading off the interface thread, drawing in slices. */
#include "OpenDocumentCheck.h"

#include "LabelOutline.h"
#include "check/ScriptFileCheck.h"
#include "script/ScriptFolder.h"
#include "check/ScriptFolderIndexes.h"

#include <QCoreApplication>
#include <QToolTip>
#include <Qsci/qsciscintillabase.h>

using Sc = QsciScintillaBase;

namespace {

constexpr int DwellMs = 500;
/// The component's notices of an insertion or deletion, before and after (the after-notices are
/// masked while a large document is edited).
constexpr int TextModifications =
    Sc::SC_MOD_INSERTTEXT | Sc::SC_MOD_DELETETEXT | Sc::SC_MOD_BEFOREINSERT | Sc::SC_MOD_BEFOREDELETE;

/// The findings of a reading, with what the script folder's index knows; none once abandoned.
ScriptFindings checkReading(const QString &path, const ScriptReading &reading, const std::atomic<bool> &abandoned)
{
    if (reading.sections.isEmpty() || abandoned.load(std::memory_order_relaxed))
        return {}; // no script: a note's "@name" is no reference
    const ScriptFileCheck check(path, reading);
    if (abandoned.load(std::memory_order_relaxed))
        return {};
    const QString root = ScriptFolder::of(path);
    if (root.isEmpty()) {
        ScriptCheckContext alone;
        alone.callersKnown = true;
        return check.findings(alone);
    }
    if (const std::shared_ptr<const ScriptCallIndex> index = ScriptFolderIndexes::instance().index(root))
        return check.findings(index->context(path));
    return check.findings(ScriptCheckContext()); // callers not known yet
}

} // namespace

OpenDocumentCheck::OpenDocumentCheck(QsciScintillaBase *sci, LabelOutline *reading, QObject *parent)
    : QObject(parent),
      m_sci(sci),
      m_reading(reading)
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(PauseMs);
    connect(&m_pause, &QTimer::timeout, this, &OpenDocumentCheck::checkWhenRead);
    connect(reading, &LabelOutline::labelsChanged, this, [this] {
        if (m_waitingForReading && m_reading->isCurrent())
            startCheck();
    });
    m_drawTimer.setInterval(0);
    connect(&m_drawTimer, &QTimer::timeout, this, &OpenDocumentCheck::drawSlice);

    sci->SendScintilla(Sc::SCI_INDICSETSTYLE, ErrorIndicator, Sc::INDIC_SQUIGGLE);
    sci->SendScintilla(Sc::SCI_INDICSETFORE, ErrorIndicator, 0x0000E0L); // red (0xBBGGRR)
    sci->SendScintilla(Sc::SCI_INDICSETSTYLE, WarningIndicator, Sc::INDIC_SQUIGGLE);
    sci->SendScintilla(Sc::SCI_INDICSETFORE, WarningIndicator, 0x0090F0L); // orange
    if (sci->SendScintilla(Sc::SCI_GETMOUSEDWELLTIME) >= 10000000)
        sci->SendScintilla(Sc::SCI_SETMOUSEDWELLTIME, static_cast<unsigned long>(DwellMs));
    connect(sci, &Sc::SCN_DWELLSTART, this, [this](int position, int x, int y) {
        const QString text = position < 0 ? QString() : messagesAt(position);
        if (!text.isEmpty())
            QToolTip::showText(m_sci->viewport()->mapToGlobal(QPoint(x, y + 16)), text, m_sci->viewport());
    });
    connect(sci, &Sc::SCN_DWELLEND, this, [] { QToolTip::hideText(); });
    // Only a change of the text starts a check: the component also reports its styling and the
    // check's own squiggles as changed content, and taking those for edits checked again forever.
    connect(sci, &Sc::SCN_MODIFIED, this,
            [this](int, int modificationType, const char *, int, int, int, int, int, int, int) {
                if (modificationType & TextModifications)
                    textChanged();
            });
    // A changed script saved: what it tells its callers and called files is read again.
    connect(sci, &Sc::SCN_SAVEPOINTLEFT, this, [this] { m_changedSinceSave = true; });
    connect(sci, &Sc::SCN_SAVEPOINTREACHED, this, [this] {
        if (m_changedSinceSave && m_pathSource)
            ScriptFolderIndexes::instance().refresh(ScriptFolder::of(m_pathSource()));
        m_changedSinceSave = false;
    });
    connect(&ScriptFolderIndexes::instance(), &ScriptFolderIndexes::ready, this, [this](const QString &root) {
        if (m_pathSource && ScriptFolder::of(m_pathSource()) == root)
            recheck();
    });
    // The windows are torn down after the event loop ends; the check stops before that.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &OpenDocumentCheck::abandonRunning);
    checkSoon();
}

OpenDocumentCheck::~OpenDocumentCheck() { abandonRunning(); }

void OpenDocumentCheck::setPathSource(std::function<QString()> source)
{
    m_pathSource = std::move(source);
    checkSoon();
}

void OpenDocumentCheck::checkSoon()
{
    m_waitingForReading = false;
    const bool large = m_sci && m_sci->SendScintilla(Sc::SCI_GETLENGTH) >= LargeBytes;
    m_pause.start(large ? PauseMs : 0);
}

void OpenDocumentCheck::abandonRunning() { m_check.abandon(); }

void OpenDocumentCheck::recheck()
{
    m_waitingForReading = false;
    m_pause.start(0);
}

bool OpenDocumentCheck::isCurrent() const
{
    return !m_pause.isActive() && !m_waitingForReading && !m_check.isRunning() && !m_drawTimer.isActive();
}

void OpenDocumentCheck::textChanged()
{
    // What is being read or checked is out of date; the squiggles move with the text meanwhile.
    m_waitingForReading = false;
    abandonRunning();
    m_pause.start(PauseMs);
}

void OpenDocumentCheck::checkWhenRead()
{
    if (!m_sci || !m_reading)
        return;
    m_waitingForReading = true;
    // A short document is read at once, and its reading's notice has started the check already.
    m_reading->readInSlices();
    if (m_waitingForReading && m_reading->isCurrent())
        startCheck();
}

void OpenDocumentCheck::startCheck()
{
    m_waitingForReading = false;
    ++m_checksStarted;
    const QString path = m_pathSource ? m_pathSource() : QString();
    // The reading's lists are shared, not copied, until the document is read again.
    m_check.start([this, path, reading = m_reading->reading()](JobRun &run) {
        const ScriptFindings findings = checkReading(path, reading, run.stopFlag());
        run.finish([this, findings] { takeFindings(findings); });
    });
}

void OpenDocumentCheck::takeFindings(const ScriptFindings &findings)
{
    m_findings = findings;
    const long length = m_sci->SendScintilla(Sc::SCI_GETLENGTH);
    for (int indicator : {ErrorIndicator, WarningIndicator}) {
        m_sci->SendScintilla(Sc::SCI_SETINDICATORCURRENT, indicator);
        m_sci->SendScintilla(Sc::SCI_INDICATORCLEARRANGE, 0L, length);
    }
    m_drawn = 0;
    drawSlice();
    if (m_drawn < m_findings.size())
        m_drawTimer.start();
    emit findingsChanged();
}

long OpenDocumentCheck::positionOf(const ScriptFinding &finding, long *end) const
{
    const long lineStart = m_sci->SendScintilla(Sc::SCI_POSITIONFROMLINE, static_cast<unsigned long>(finding.line));
    const long lineEnd = m_sci->SendScintilla(Sc::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(finding.line));
    const long start = qMin(lineEnd, lineStart + finding.column);
    if (end)
        *end = qMax(start + 1, qMin(lineEnd, start + finding.length));
    return start;
}

void OpenDocumentCheck::drawSlice()
{
    const int until = qMin(int(m_findings.size()), m_drawn + DrawPerSlice);
    for (; m_drawn < until; ++m_drawn) {
        const ScriptFinding &finding = m_findings.at(m_drawn);
        if (finding.severity == ScriptFinding::Hint)
            continue;
        long end = 0;
        const long start = positionOf(finding, &end);
        m_sci->SendScintilla(Sc::SCI_SETINDICATORCURRENT,
                             finding.severity == ScriptFinding::Error ? ErrorIndicator : WarningIndicator);
        m_sci->SendScintilla(Sc::SCI_INDICATORFILLRANGE, start, end - start);
    }
    if (m_drawn >= m_findings.size())
        m_drawTimer.stop();
}

QString OpenDocumentCheck::messagesAt(long position) const
{
    const int line = int(m_sci->SendScintilla(Sc::SCI_LINEFROMPOSITION, position));
    const auto first = std::lower_bound(m_findings.cbegin(), m_findings.cend(), line,
                                        [](const ScriptFinding &f, int l) { return f.line < l; });
    QStringList messages;
    for (auto it = first; it != m_findings.cend() && it->line == line; ++it) {
        long end = 0;
        const long start = positionOf(*it, &end);
        if (position >= start && position < end && it->severity != ScriptFinding::Hint)
            messages << QStringLiteral("%1: %2").arg(ScriptFinding::severityText(it->severity), it->message);
    }
    return messages.join(QLatin1Char('\n'));
}

bool OpenDocumentCheck::goToFinding(bool forward)
{
    if (m_findings.isEmpty())
        return false;
    const long caret = m_sci->SendScintilla(Sc::SCI_GETCURRENTPOS);
    const long anchor = m_sci->SendScintilla(Sc::SCI_GETANCHOR);
    // From the selection's start: the finding the caret stands at, or that the last F8 selected,
    // is passed over, so every F8 moves.
    const long from = qMin(caret, anchor);
    int chosen = -1;
    for (int i = 0; i < m_findings.size(); ++i) {
        const long start = positionOf(m_findings.at(i));
        if (forward ? start > from : start < from) {
            chosen = i;
            if (forward)
                break;
        }
    }
    if (chosen < 0) // round to the first or the last
        chosen = forward ? 0 : int(m_findings.size()) - 1;
    long end = 0;
    const long start = positionOf(m_findings.at(chosen), &end);
    m_sci->SendScintilla(Sc::SCI_ENSUREVISIBLEENFORCEPOLICY, static_cast<unsigned long>(m_findings.at(chosen).line));
    m_sci->SendScintilla(Sc::SCI_SETSEL, start, end);
    m_sci->SendScintilla(Sc::SCI_SCROLLCARET);
    const QString text = messagesAt(start);
    if (!text.isEmpty()) {
        const long x = m_sci->SendScintilla(Sc::SCI_POINTXFROMPOSITION, 0UL, start);
        const long y = m_sci->SendScintilla(Sc::SCI_POINTYFROMPOSITION, 0UL, start);
        QToolTip::showText(m_sci->viewport()->mapToGlobal(QPoint(int(x), int(y) + 16)), text, m_sci->viewport());
    }
    return true;
}
