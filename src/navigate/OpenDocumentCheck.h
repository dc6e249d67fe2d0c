/** @file OpenDocumentCheck.h
 *  The script check of one open document: a moment after typing pauses, the document's reading
 *  (read in slices between events, shared with the outline, jumps and completion) is checked on a
 *  pool thread, so the window is never held for long, also in a 100 MB script. Findings are drawn as squiggles (the component's
 *  indicators: red for errors, orange for warnings), told as a tip when the mouse rests on them,
 *  and reached with F8 / Shift+F8. The callers of the document come from the index of its
 *  script folder; until that is ready, references only a caller could answer are not reported. */
#pragma once

#include "platform/BackgroundJob.h"
#include "check/ScriptFinding.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class LabelOutline;
class QsciScintillaBase;

class OpenDocumentCheck : public QObject
{
    Q_OBJECT

public:
    static constexpr int PauseMs = 500;
    /// Squiggles drawn per slice.
    static constexpr int DrawPerSlice = 2000;
    static constexpr int ErrorIndicator = 20;
    static constexpr int WarningIndicator = 21;
    /// A document at least this large is first checked PauseMs after it is opened, not at once:
    /// its reading and check would take the processor from the window's first paints and answers.
    static constexpr qsizetype LargeBytes = 4 << 20;

    /// Checks a component's document as reading reads it; the first check starts at once (a large
    /// one's after a pause).
    OpenDocumentCheck(QsciScintillaBase *sci, LabelOutline *reading, QObject *parent = nullptr);
    ~OpenDocumentCheck() override;
    OpenDocumentCheck(const OpenDocumentCheck &) = delete;
    OpenDocumentCheck &operator=(const OpenDocumentCheck &) = delete;

    /// Where the document's file is (for its script folder); checked again at once.
    void setPathSource(std::function<QString()> source);
    /// Checks again now (a save, a new index).
    void recheck();

    /// The text changed in a way the component did not report (its notices were masked for a bulk
    /// change): checked again once typing pauses.
    void textChanged();

    const ScriptFindings &findings() const { return m_findings; }
    /// Checks started since the document was opened (a document at rest starts none).
    int checksStarted() const { return m_checksStarted; }
    /// No check is pending or running, and every squiggle is drawn.
    bool isCurrent() const;

    /// Moves to the next finding after the caret (or the previous one before it), wrapping round,
    /// and selects it; false when there is none.
    bool goToFinding(bool forward);
    /// The messages of the findings under a position, one a line; empty when none.
    QString messagesAt(long position) const;

signals:
    void findingsChanged();

private:
    /// The first check of a document, or of it under a new path.
    void checkSoon();
    /// The running check's result will not be taken: it stops at its next look, so that neither
    /// the processor nor the program's exit waits for it.
    void abandonRunning();
    /// Asks the reading to be current; the check starts when it is.
    void checkWhenRead();
    void startCheck();
    void takeFindings(const ScriptFindings &findings);
    void drawSlice();
    long positionOf(const ScriptFinding &finding, long *end = nullptr) const;

    QPointer<QsciScintillaBase> m_sci;
    std::function<QString()> m_pathSource;
    QPointer<LabelOutline> m_reading;
    QTimer m_pause;
    QTimer m_drawTimer;
    bool m_waitingForReading = false;
    BackgroundJob m_check;
    bool m_changedSinceSave = false;
    ScriptFindings m_findings;
    int m_drawn = 0;
    int m_checksStarted = 0;
};
