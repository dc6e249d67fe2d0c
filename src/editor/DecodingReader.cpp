/** @file DecodingReader.cpp
 *  Reading and converting a file on a thread of its own. */
#include "DecodingReader.h"

#include "platform/Cp936Codec.h"

#include <QFile>

#include <new>

namespace {

/// Pieces converted ahead of the inserting thread: enough to keep it busy, few enough that the
/// memory they take beside the document stays small.
constexpr std::size_t PiecesAhead = 4;

} // namespace

// The thread starts here. It captures file by reference, so the file must outlive the reader.
DecodingReader::DecodingReader(QFile &file, qint64 size, qint64 pieceBytes)
    : m_thread([this, &file, size, pieceBytes] { run(file, size, pieceBytes); })
{}

DecodingReader::~DecodingReader()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // m_stop is set under the lock so that put(), waiting for room, sees it when woken. join()
        // then waits until run() has returned.
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

DecodingReader::Next DecodingReader::next(QByteArray &utf8)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Pieces queued before the end are all handed out first. The end status comes only once the
    // queue is empty.
    m_changed.wait(lock, [this] { return !m_ready.empty() || m_ended; });
    if (m_ready.empty())
        return m_end;
    utf8 = std::move(m_ready.front());
    m_ready.pop_front();
    lock.unlock();
    // Wakes put() when it is waiting for room in the queue.
    m_changed.notify_all();
    return Next::Piece;
}

qint64 DecodingReader::escapes()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Read under the lock because the reading thread writes it.
    return m_escapes;
}

void DecodingReader::run(QFile &file, qint64 size, qint64 pieceBytes)
{
    try {
        // One buffer is reused for every read. With size 0 the loop never runs, and the result is
        // End after finish().
        QByteArray piece(int(qMin(size, pieceBytes)), Qt::Uninitialized);
        Cp936::Decoder decoder;
        for (qint64 done = 0; done < size;) {
            const qint64 got = file.read(piece.data(), qMin(pieceBytes, size - done));
            // A read that fails or returns nothing before size bytes reports ReadFailed, for
            // example when the file has become shorter.
            if (got <= 0) {
                end(Next::ReadFailed);
                return;
            }
            done += got;
            QByteArray utf8;
            // The same decoder serves every piece, and finish() hands back what it still holds at
            // the end.
            decoder.decode(piece.constData(), got, utf8);
            // A false result means the destructor asked to stop. No one waits for an end status
            // any more.
            if (!put(std::move(utf8)))
                return;
        }
        QByteArray rest;
        decoder.finish(rest);
        if (!rest.isEmpty() && !put(std::move(rest)))
            return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Stored before end(), so a caller that sees End reads the final count.
            m_escapes = decoder.escapes();
        }
        end(Next::End);
    } catch (const std::bad_alloc &) {
        // A failed allocation on this thread becomes OutOfMemory instead of ending the process.
        end(Next::OutOfMemory);
    }
}

bool DecodingReader::put(QByteArray &&utf8)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // At most PiecesAhead (4) pieces are queued. A stop request wakes the wait at once.
    m_changed.wait(lock, [this] { return m_ready.size() < PiecesAhead || m_stop; });
    if (m_stop)
        return false;
    m_ready.push_back(std::move(utf8));
    lock.unlock();
    m_changed.notify_all();
    return true;
}

void DecodingReader::end(Next how)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Both values are set under one lock, so next() never sees an end without its status.
        m_ended = true;
        m_end = how;
    }
    m_changed.notify_all();
}
