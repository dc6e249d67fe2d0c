/** @file VisibleColouring.h
 *  Colours what a jump far ahead brings into view at once. The component colours a large document
 *  in idle time from its start; a view beyond what is coloured so far would stay plain until that
 *  colouring arrives (seconds, in a 100 MB script). */
#pragma once

#include <QObject>

class QsciScintillaBase;

class VisibleColouring : public QObject
{
    Q_OBJECT

public:
    /// Watches sci's view for as long as sci lives.
    explicit VisibleColouring(QsciScintillaBase *sci);

private:
    void colourView();

    QsciScintillaBase *m_sci;
};
