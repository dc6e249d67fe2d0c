/** @file DocumentColouring.cpp
 *  A view ahead is coloured by the lexer starting from the plain style, which is right for nearly
 *  every line of a script; the colouring in order passes over those lines later and puts right
 *  anything that depended on the lines before them. Each idle step colours whole lines, and the
 *  number of lines in the next step follows how long this one took. The steps stop when the
 *  document is coloured to its end (a coloured document costs nothing at rest) and when a step does
 *  not move the colouring on (a document without a lexer). */
#include "DocumentColouring.h"

#include <Qsci/qsciscintillabase.h>

#include <QElapsedTimer>

#include <algorithm>

using Sc = QsciScintillaBase;

namespace {

constexpr long FewestLinesPerStep = 16;
constexpr long MostLinesPerStep = 1L << 20;

} // namespace

DocumentColouring::DocumentColouring(QsciScintillaBase *sci) : QObject(sci), m_sci(sci)
{
    setObjectName(QStringLiteral("DocumentColouring"));
    m_nextStep.setSingleShot(true);
    m_nextStep.setInterval(0);
    connect(&m_nextStep, &QTimer::timeout, this, &DocumentColouring::colourNextStep);
    connect(sci, &Sc::SCN_UPDATEUI, this, &DocumentColouring::colourView);
    // Every edit and every scroll ends in a paint; a paint is where an uncoloured rest shows up.
    connect(sci, &Sc::SCN_PAINTED, this, &DocumentColouring::startStepsIfNeeded);
}

DocumentColouring *DocumentColouring::of(const QsciScintillaBase *sci)
{
    return sci ? sci->findChild<DocumentColouring *>(QStringLiteral("DocumentColouring"), Qt::FindDirectChildrenOnly)
               : nullptr;
}

long DocumentColouring::send(unsigned int message, unsigned long wParam, long lParam) const
{
    return m_sci->SendScintilla(message, wParam, lParam);
}

bool DocumentColouring::hasLexer() const
{
    const long lexer = send(Sc::SCI_GETLEXER);
    return lexer != Sc::SCLEX_CONTAINER && lexer != Sc::SCLEX_NULL;
}

long DocumentColouring::colouredInOrderUpTo() const
{
    const long endStyled = send(Sc::SCI_GETENDSTYLED);
    return m_inOrderUpTo >= 0 ? std::min(m_inOrderUpTo, endStyled) : endStyled;
}

void DocumentColouring::forgetSkippedPartBehindEdits()
{
    // An edit sends the component's mark back to the edit; at or before the mark of the colouring
    // in order, that one goes on from there too.
    if (m_inOrderUpTo >= send(Sc::SCI_GETENDSTYLED))
        m_inOrderUpTo = -1;
}

void DocumentColouring::colourInOrder(long from, long to)
{
    // The lexer moves the component's mark to where it stopped; a view coloured ahead keeps it.
    const long endStyled = send(Sc::SCI_GETENDSTYLED);
    send(Sc::SCI_COLOURISE, static_cast<unsigned long>(from), to);
    if (to < endStyled && m_inOrderUpTo >= 0) {
        m_inOrderUpTo = to;
        send(Sc::SCI_STARTSTYLING, static_cast<unsigned long>(endStyled), 0);
    } else {
        m_inOrderUpTo = -1;
    }
}

long DocumentColouring::lineOf(long position) const
{
    return send(Sc::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
}

long DocumentColouring::startOfLine(long line) const
{
    return line >= send(Sc::SCI_GETLINECOUNT) ? send(Sc::SCI_GETLENGTH)
                                              : send(Sc::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
}

void DocumentColouring::colourThrough(long position)
{
    forgetSkippedPartBehindEdits();
    const long from = colouredInOrderUpTo();
    if (position < from || from >= send(Sc::SCI_GETLENGTH) || !hasLexer())
        return;
    colourInOrder(startOfLine(lineOf(from)), startOfLine(lineOf(position) + 1));
}

void DocumentColouring::colourView()
{
    forgetSkippedPartBehindEdits();
    const long inOrder = colouredInOrderUpTo();
    const long endStyled = send(Sc::SCI_GETENDSTYLED);
    const long firstVisible = send(Sc::SCI_GETFIRSTVISIBLELINE);
    const long firstLine = send(Sc::SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(firstVisible));
    const long start = send(Sc::SCI_POSITIONFROMLINE, static_cast<unsigned long>(firstLine));
    // Where the view starts inside or next to the part coloured in order, the component's own
    // colouring while painting reaches it.
    if (start <= inOrder || !hasLexer())
        return;
    const long lastLine =
        send(Sc::SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(firstVisible + send(Sc::SCI_LINESONSCREEN) + 1));
    const long end = send(Sc::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(lastLine));
    if (end <= start)
        return;
    // A view between the two marks may never have been coloured; the component's own colouring
    // does not reach it, as its mark lies beyond.
    m_inOrderUpTo = inOrder;
    send(Sc::SCI_COLOURISE, static_cast<unsigned long>(start), end);
    send(Sc::SCI_STARTSTYLING, static_cast<unsigned long>(std::max(end, endStyled)), 0);
    m_sci->viewport()->update();
    startStepsIfNeeded();
}

void DocumentColouring::startStepsIfNeeded()
{
    if (m_nextStep.isActive() || !hasLexer())
        return;
    forgetSkippedPartBehindEdits();
    if (colouredInOrderUpTo() < send(Sc::SCI_GETLENGTH))
        m_nextStep.start();
}

void DocumentColouring::colourNextStep()
{
    if (!hasLexer())
        return;
    forgetSkippedPartBehindEdits();
    const long from = colouredInOrderUpTo();
    if (from >= send(Sc::SCI_GETLENGTH))
        return;
    const long firstLine = lineOf(from);
    const long afterLine = std::min(firstLine + m_linesPerStep, send(Sc::SCI_GETLINECOUNT));

    QElapsedTimer clock;
    clock.start();
    colourInOrder(startOfLine(firstLine), startOfLine(afterLine));
    const double tookMs = std::max(static_cast<double>(clock.nsecsElapsed()) / 1e6, 0.05);
    // The rate measured on the lines just coloured sets the next step; it grows at most twofold, as
    // the last lines of a document, or a short step timed coarsely, say little about the next ones.
    const double fitting = static_cast<double>(afterLine - firstLine) * StepMilliseconds / tookMs;
    const double next = std::min(fitting, 2.0 * static_cast<double>(m_linesPerStep));
    m_linesPerStep = std::clamp(static_cast<long>(next), FewestLinesPerStep, MostLinesPerStep);

    if (colouredInOrderUpTo() > from)
        startStepsIfNeeded();
}
