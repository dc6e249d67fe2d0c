/** @file DecodingReader.h
 *  Reads a code page 936 file and converts it to UTF-8 piece by piece on a thread of its own, a
 *  few pieces ahead of the thread that hands them to the editing component, so that converting
 *  and inserting a large file overlap instead of taking turns. */
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class QFile;

class DecodingReader
{
public:
    enum class Next { Piece, End, ReadFailed, OutOfMemory };

    /// Starts reading size bytes of file from its current position; the file is not to be used
    /// elsewhere until the reader is gone.
    DecodingReader(QFile &file, qint64 size, qint64 pieceBytes);
    /// Stops the reading thread, also in the middle of the file.
    ~DecodingReader();
    DecodingReader(const DecodingReader &) = delete;
    DecodingReader &operator=(const DecodingReader &) = delete;

    /// The next converted piece into utf8 (Piece), or how the file ended.
    Next next(QByteArray &utf8);
    /// Once next() has told the end: how many bytes did not decode and were written as escapes.
    qint64 escapes();

private:
    void run(QFile &file, qint64 size, qint64 pieceBytes);
    /// Queues a converted piece, waiting while enough are ahead; false once asked to stop.
    bool put(QByteArray &&utf8);
    void end(Next how);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_ready;
    bool m_ended = false;
    Next m_end = Next::End;
    qint64 m_escapes = 0;
    bool m_stop = false;
    std::thread m_thread; ///< last: starts once everything it uses exists
};
