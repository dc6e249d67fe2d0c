/** @file TextSnapshot.h
 *  A copy of an editor's whole text taken without holding the window: a slice per turn of the
 *  event loop (a slice costs about a millisecond where the whole of a 100 MB text would hold the
 *  window for a tenth of a second), started again when the text changes in between, so that the
 *  copy is always one state of the document. */
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QVector>

class clsScintilla;

class TextSnapshot : public QObject
{
    Q_OBJECT

public:
    /// Bytes copied per turn of the event loop.
    static constexpr qint64 SliceBytes = qint64(1) << 20;

    explicit TextSnapshot(clsScintilla *editor, QObject *parent = nullptr);

    /// Starts taking the text (again, when it is being taken).
    void start();
    void cancel();
    bool running() const { return m_running; }
    /// The longest time one turn held the window, in nanoseconds, since the last start.
    qint64 longestHoldNs() const { return m_longestHoldNs; }

signals:
    /// The whole text, with the caret, the first visible line and the file-byte marks of that moment.
    void taken(const QByteArray &utf8, qint64 caret, qint64 firstVisibleLine, const QVector<qint64> &fileBytes);

private:
    void step();
    void changed();

    QPointer<clsScintilla> m_editor;
    QByteArray m_text;
    qint64 m_length = 0;
    bool m_running = false;
    bool m_stepQueued = false;
    qint64 m_longestHoldNs = 0;
};
