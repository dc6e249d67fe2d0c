/** @file LabelOutline.h
 *  The labels of one editing component's document, kept up to date in the background: after the
 *  text changes and typing pauses, the document is read again in slices between the events of the
 *  message loop, so a large script never stops the typist. */
#pragma once

#include "ScriptLabels.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class QsciScintillaBase;

class LabelOutline : public QObject
{
    Q_OBJECT

public:
    /// Bytes read per slice; a slice takes about a millisecond.
    static constexpr qsizetype SliceBytes = 1 << 20;
    /// How long typing must pause before the labels are read again.
    static constexpr int PauseMs = 400;

    explicit LabelOutline(QObject *parent = nullptr);

    /// Follows another component's document (null: none). The labels are read again at once.
    void setEditor(QsciScintillaBase *sci);
    QsciScintillaBase *editor() const;
    /// Reading stops while not wanted (the pane hidden) and starts again, if stale, when wanted.
    void setWanted(bool wanted);

    const QVector<ScriptLabel> &labels() const { return m_labels; }
    bool isCurrent() const { return !m_stale && !m_scanning; }

signals:
    /// A new list of labels is ready.
    void labelsChanged();

private:
    void textChanged();
    void startScan();
    void scanSlice();

    QPointer<QsciScintillaBase> m_sci;
    QMetaObject::Connection m_updateConnection;
    QTimer m_pause;
    QTimer m_slice;
    LabelScanner m_scanner;
    qsizetype m_scanned = 0;
    QVector<ScriptLabel> m_labels;
    bool m_wanted = true;
    bool m_stale = true;
    bool m_scanning = false;
};

/// Moves the caret to the start of a line and scrolls so that the line sits in the upper third.
void showLineInUpperThird(QsciScintillaBase *sci, int line);

/// The line of the label "[@name]" in a component's document, or -1.
int findLabelLine(QsciScintillaBase *sci, const QString &name);
