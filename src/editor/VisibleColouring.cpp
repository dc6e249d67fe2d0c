/** @file VisibleColouring.cpp
 *  The lines in view are coloured by the lexer on their own, starting from the plain style, and the
 *  component's mark of how far the document is coloured goes back to where it was: the idle
 *  colouring still passes over these lines in order and puts right anything that depended on the
 *  lines before them. */
#include "VisibleColouring.h"

#include <Qsci/qsciscintillabase.h>

using Sc = QsciScintillaBase;

VisibleColouring::VisibleColouring(QsciScintillaBase *sci) : QObject(sci), m_sci(sci)
{
    connect(sci, &Sc::SCN_UPDATEUI, this, &VisibleColouring::colourView);
}

void VisibleColouring::colourView()
{
    const auto send = [this](unsigned int message, unsigned long w = 0, long l = 0) {
        return m_sci->SendScintilla(message, w, l);
    };
    const long endStyled = send(Sc::SCI_GETENDSTYLED);
    const long firstVisible = send(Sc::SCI_GETFIRSTVISIBLELINE);
    const long firstLine = send(Sc::SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(firstVisible));
    const long start = send(Sc::SCI_POSITIONFROMLINE, static_cast<unsigned long>(firstLine));
    // Where the view starts inside or next to the coloured part, the component's own colouring
    // while painting reaches it.
    if (start <= endStyled)
        return;
    const long lexer = send(Sc::SCI_GETLEXER);
    if (lexer == Sc::SCLEX_CONTAINER || lexer == Sc::SCLEX_NULL)
        return;
    const long lastLine = send(Sc::SCI_DOCLINEFROMVISIBLE,
                               static_cast<unsigned long>(firstVisible + send(Sc::SCI_LINESONSCREEN) + 1));
    const long end = send(Sc::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(lastLine));
    if (end <= start)
        return;
    send(Sc::SCI_COLOURISE, static_cast<unsigned long>(start), end);
    send(Sc::SCI_STARTSTYLING, static_cast<unsigned long>(endStyled), 0);
    m_sci->viewport()->update();
}
