/** @file TextSnapshot.cpp
 *  The editor's text in slices across turns of the event loop. */
#include "TextSnapshot.h"

#include "clsScintilla.h"

#include <Qsci/qsciscintillabase.h>

#include <QElapsedTimer>
#include <QTimer>

#include <cstring>

using Sc = QsciScintillaBase;

TextSnapshot::TextSnapshot(clsScintilla *editor, QObject *parent) : QObject(parent), m_editor(editor)
{
    // Any change of the text while a copy is under way restarts that copy through changed.
    connect(editor, &clsScintilla::TextChanged, this, &TextSnapshot::changed);
}

void TextSnapshot::start()
{
    if (!m_editor || !m_editor->SCI)
        return;
    m_longestHoldNs = 0;
    m_running = true;
    m_length = -1; // sized at the first step
    // A step already queued is reused, so two starts before it runs still copy only once. The -1
    // length makes that step throw away anything already taken.
    if (!m_stepQueued) {
        m_stepQueued = true;
        QTimer::singleShot(0, this, &TextSnapshot::step);
    }
}

void TextSnapshot::cancel()
{
    // A step already queued still runs, but it sees the flag and returns at once.
    m_running = false;
    m_text = QByteArray();
}

void TextSnapshot::changed()
{
    if (m_running)
        m_length = -1; // what was taken is of an older text: from the start again
}

void TextSnapshot::step()
{
    // Cleared first, so a start made from a slot of taken, which is emitted below, queues a new
    // step.
    m_stepQueued = false;
    if (!m_running)
        return;
    QsciScintillaBase *sci = m_editor ? m_editor->SCI.data() : nullptr;
    if (!sci) {
        cancel();
        return;
    }
    QElapsedTimer hold;
    hold.start();
    const qint64 length = sci->SendScintilla(Sc::SCI_GETLENGTH);
    // A text of another length, or one now shorter than what was taken, empties the copy and
    // starts again from offset 0.
    if (m_length != length || m_text.size() > length) {
        m_length = length;
        m_text.clear();
        m_text.reserve(length);
    }
    const qint64 at = m_text.size();
    // At most SliceBytes per turn: a 2.5 MiB text takes three turns of 1, 1 and 0.5 MiB. An empty
    // text finishes in the first turn with an empty copy.
    const qint64 n = qMin(SliceBytes, length - at);
    if (n > 0) {
        // The range pointer moves the component's gap only where the slice lies across it.
        const char *p = reinterpret_cast<const char *>(
            sci->SendScintilla(Sc::SCI_GETRANGEPOINTER, static_cast<unsigned long>(at), static_cast<long>(n)));
        const qsizetype old = m_text.size();
        m_text.resize(old + n);
        // The bytes are copied at once, within the same turn, before any later request can change
        // the text behind the pointer.
        std::memcpy(m_text.data() + old, p, size_t(n));
    }
    if (m_text.size() < length) {
        m_longestHoldNs = qMax(m_longestHoldNs, hold.nsecsElapsed());
        m_stepQueued = true;
        QTimer::singleShot(0, this, &TextSnapshot::step);
        return;
    }
    // Caret, first visible line and file-byte marks are read in the same turn as the last slice,
    // so they describe the same text.
    const qint64 caret = sci->SendScintilla(Sc::SCI_GETCURRENTPOS);
    const qint64 firstLine = sci->SendScintilla(Sc::SCI_GETFIRSTVISIBLELINE);
    const QVector<qint64> fileBytes = m_editor->FileBytePositions();
    // Stopped before the signal, so a slot may start a fresh copy.
    m_running = false;
    QByteArray text = std::move(m_text);
    m_text = QByteArray();
    m_longestHoldNs = qMax(m_longestHoldNs, hold.nsecsElapsed());
    emit taken(text, caret, firstLine, fileBytes);
}
