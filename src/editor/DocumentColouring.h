/** @file DocumentColouring.h
 *  Colours what the component does not colour while painting: the lines a jump far ahead brings
 *  into view, at once, and the rest of the document, in order, in steps of a few milliseconds while
 *  the program is idle. The component's own idle colouring works in steps of about 20 ms and a key
 *  pressed meanwhile waits for the step in progress: at the top of a 100 MB script, where every key
 *  sends the colouring back to its line, each key felt it.
 *
 *  The component keeps one mark, how far the document is coloured, and paints lines beyond it only
 *  after colouring up to them. A view coloured ahead therefore moves that mark to the end of the
 *  view, and this class keeps a second one, where the colouring in order goes on: the lines between
 *  the two were not coloured, or were coloured before the text above them changed. */
#pragma once

#include <QObject>
#include <QTimer>

class QsciScintillaBase;

class DocumentColouring : public QObject
{
    Q_OBJECT

public:
    /// Colours sci's document for as long as sci lives.
    explicit DocumentColouring(QsciScintillaBase *sci);

    /// The colouring of sci, or null when sci has none.
    static DocumentColouring *of(const QsciScintillaBase *sci);

    /// Where the colouring in order has got to: every line before it is coloured as a colouring of
    /// the whole document from its start would colour it.
    long colouredInOrderUpTo() const;

    /// Colours in order at once, through the line that holds position.
    void colourThrough(long position);

    /// Whether idle steps are still to come.
    bool isColouring() const { return m_nextStep.isActive(); }

    /// How long one idle step aims to take.
    static constexpr double StepMilliseconds = 3.0;

private:
    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;
    bool hasLexer() const;
    long lineOf(long position) const;
    /// Where a line starts; the document's length past its last line.
    long startOfLine(long line) const;
    void forgetSkippedPartBehindEdits();
    void colourInOrder(long from, long to);
    void colourView();
    void colourNextStep();
    void startStepsIfNeeded();

    QsciScintillaBase *m_sci;
    QTimer m_nextStep;
    long m_linesPerStep = 256;
    /// Where the colouring in order goes on while a view is coloured ahead of it; -1 when it goes
    /// on at the component's own mark.
    long m_inOrderUpTo = -1;
};
