/** @file LabelOutline.h
 *  The reading of one editing component's document (its sections, labels, references and calls),
 *  kept up to date in the background: after the text changes and typing pauses, the document is
 *  read again in slices between the events of the message loop, so a large script never stops the
 *  typist. A document larger than ReadAtOnceBytes is copied out in slices and read on a worker
 *  thread: reading it in slices here took seconds of the window's time after every pause. */
#pragma once

#include "platform/BackgroundJob.h"
#include "script/ScriptLabelTable.h"
#include "script/ScriptReader.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class QsciScintillaBase;

class LabelOutline : public QObject
{
    Q_OBJECT

public:
    /// Bytes read per slice: a few milliseconds of work, so the window answers between slices even
    /// on a busy machine.
    static constexpr qsizetype SliceBytes = 1 << 18;
    /// Labels the table makes room for before reading a document of this many bytes: growing a
    /// table of a hundred thousand labels in one step held the window for 50 ms.
    static qsizetype labelRoomFor(qsizetype bytes) { return bytes / 512 + 64; }
    /// How long typing must pause before the labels are read again.
    static constexpr int PauseMs = 400;
    /// Documents up to this size are read at once when a command needs them; a larger one is read
    /// in slices between events first.
    static constexpr qsizetype ReadAtOnceBytes = 4 << 20;
    /// Bytes copied out of a large document per slice (about a millisecond).
    static constexpr qsizetype CopyBytes = 2 << 20;

    explicit LabelOutline(QObject *parent = nullptr);

    /// Follows another component's document (null: none). The labels are read again at once.
    void setEditor(QsciScintillaBase *sci);
    QsciScintillaBase *editor() const;
    /// Reading stops while not wanted (the pane hidden) and starts again, if stale, when wanted.
    void setWanted(bool wanted);
    /// Reads in slices until the reading is current once (a command waits for it), whether wanted
    /// or not; labelsChanged tells when.
    void readInSlices();

    /// The last whole reading, and the labels it defines.
    const ScriptReading &reading() const { return m_reading; }
    const ScriptLabelTable &table() const { return m_table; }
    const QVector<ScriptSection> &sections() const { return m_reading.sections; }
    bool isCurrent() const { return !m_stale && !m_scanning; }
    /// Reads the whole document now, when it is not current (for a short document that a command
    /// needs read at once).
    void readNow();
    /// Reads the document now if it is stale and at most ReadAtOnceBytes long; whether the reading
    /// is current.
    bool readNowIfShort();
    /// The text changed in a way the component did not report (its notices were masked for a bulk
    /// change): read again once typing pauses.
    void textChanged();

signals:
    /// A new reading is ready.
    void labelsChanged();

private:
    /// Starts reading; a large document off this thread unless here is wanted (a command waits).
    void startScan(bool offThreadAllowed = true);
    void scanSlice();
    void copySlice();
    void stopScan();
    bool reads() const { return m_wanted || m_asked; }

    QPointer<QsciScintillaBase> m_sci;
    QMetaObject::Connection m_modifiedConnection;
    QTimer m_pause;
    QTimer m_slice;
    ScriptReader m_scanner;
    ScriptLabelTable m_scanTable; ///< grows with the reading, slice by slice
    qsizetype m_scanned = 0;
    ScriptReading m_reading;
    ScriptLabelTable m_table;
    bool m_wanted = true;
    bool m_asked = false; ///< a command waits for a current reading
    bool m_stale = true;
    bool m_scanning = false;
    bool m_offThread = false; ///< the scan copies the text for a worker, which reads it
    QByteArray m_copy;
    BackgroundJob m_job;
};

/// Moves the caret to the start of a line and scrolls so that the line sits in the upper third.
void showLineInUpperThird(QsciScintillaBase *sci, int line);
