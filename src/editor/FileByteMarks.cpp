/** @file FileByteMarks.cpp
 *  The file-byte marks as a hidden indicator of the component. */
#include "FileByteMarks.h"

#include <Qsci/qsciscintillabase.h>

#include <QByteArrayView>
#include <QHash>

#include <cstring>

using Sc = QsciScintillaBase;

namespace {

/// The component's indicator for the marks, drawn as nothing.
constexpr int MarkIndicator = 30;
/// Marked text kept for undo and redo at most; older deletions give their marks up.
constexpr int DeletedKept = 256;

/// The clipboard's last text copied by the program, with its marks; shared by every editor.
struct CopiedMarks {
    // -1 matches no insertion, since inserted returns early for any length of 0 or less; a refused
    // or never-made copy therefore carries no marks.
    qint64 length = -1;
    // The hash of the whole copied bytes; together with the length it decides whether a paste is
    // the same text.
    size_t hash = 0;
    // Offsets of marked characters from the start of the copied text.
    QVector<qint64> offsets;
};
CopiedMarks &copied()
{
    // A function-local static: one instance for the program, built on first use.
    static CopiedMarks c;
    return c;
}

/// U+F780 to U+F7FF in UTF-8: EF 9E 80 to EF 9F BF.
inline bool isPrivateRangeAt(const unsigned char *p, const unsigned char *end)
{
    // p + 2 < end keeps all three bytes inside the buffer, and the mask requires the third byte to
    // be a continuation byte (10xxxxxx), so EF 9E 41 does not match.
    return p + 2 < end && p[0] == 0xEF && (p[1] == 0x9E || p[1] == 0x9F) && (p[2] & 0xC0) == 0x80;
}

} // namespace

bool FileByteMarks::holdsPrivateRange(const char *utf8, qint64 length)
{
    const auto *p = reinterpret_cast<const unsigned char *>(utf8);
    const auto *end = p + length;
    // memchr jumps to the next EF lead byte and returns null once none remains, which ends the
    // loop; a length of 0 searches nothing.
    while ((p = static_cast<const unsigned char *>(std::memchr(p, 0xEF, size_t(end - p))))) {
        if (isPrivateRangeAt(p, end))
            return true;
        ++p;
    }
    return false;
}

const char *FileByteMarks::range(qint64 position, qint64 length) const
{
    // The pointer points into the component's text, so it is read before the document changes
    // again.
    return reinterpret_cast<const char *>(
        m_sci->SendScintilla(Sc::SCI_GETRANGEPOINTER, static_cast<unsigned long>(position), static_cast<long>(length)));
}

void FileByteMarks::markNone()
{
    // Marks are gone, so earlier deleted text can no longer bring any back.
    m_deleted.clear();
    m_sci->SendScintilla(Sc::SCI_INDICSETSTYLE, MarkIndicator, Sc::INDIC_HIDDEN);
    // INDICATORCLEARRANGE and INDICATORFILLRANGE act on the current indicator, so it is set first.
    m_sci->SendScintilla(Sc::SCI_SETINDICATORCURRENT, MarkIndicator);
    m_sci->SendScintilla(Sc::SCI_INDICATORCLEARRANGE, 0ul, long(m_sci->SendScintilla(Sc::SCI_GETLENGTH)));
}

void FileByteMarks::markWholeDocument()
{
    markNone();
    const qint64 length = m_sci->SendScintilla(Sc::SCI_GETLENGTH);
    if (length <= 0)
        return;
    const auto *start =
        reinterpret_cast<const unsigned char *>(m_sci->SendScintillaPtrResult(Sc::SCI_GETCHARACTERPOINTER));
    const auto *end = start + length;
    for (const unsigned char *p = start;
         (p = static_cast<const unsigned char *>(std::memchr(p, 0xEF, size_t(end - p))));) {
        if (isPrivateRangeAt(p, end)) {
            // Three bytes is the UTF-8 length of one private-range character; stepping p by 3
            // keeps its trailing bytes from being examined again.
            m_sci->SendScintilla(Sc::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(p - start), 3l);
            p += 3;
        } else {
            ++p;
        }
    }
}

void FileByteMarks::setMarks(const QVector<qint64> &positions)
{
    // markWholeDocument sets the indicator's style, makes it current and clears m_deleted; the
    // clear below then drops every mark, so only the given positions end up marked.
    markWholeDocument();
    const qint64 length = m_sci->SendScintilla(Sc::SCI_GETLENGTH);
    m_sci->SendScintilla(Sc::SCI_INDICATORCLEARRANGE, 0ul, long(length));
    apply(0, positions);
}

QVector<qint64> FileByteMarks::markedPositions() const
{
    QVector<qint64> positions;
    const qint64 length = m_sci->SendScintilla(Sc::SCI_GETLENGTH);
    qint64 at = 0;
    while (at < length) {
        // INDICATOREND gives the end of the run of equal indicator value that holds at, and the
        // value at at tells whether that run is marked.
        const qint64 end = m_sci->SendScintilla(Sc::SCI_INDICATOREND, MarkIndicator, long(at));
        if (m_sci->SendScintilla(Sc::SCI_INDICATORVALUEAT, MarkIndicator, long(at)) != 0) {
            // A run of marks: each private-range character in it.
            const auto *p = reinterpret_cast<const unsigned char *>(range(at, end - at));
            // i + 2 < end - at only looks where a whole three-byte character fits inside the run.
            for (qint64 i = 0; i + 2 < end - at; ++i)
                if (isPrivateRangeAt(p + i, p + (end - at))) {
                    positions << at + i;
                    i += 2;
                }
        }
        // If the end does not move past at, the loop would never finish, so it stops.
        if (end <= at)
            break;
        at = end;
    }
    return positions;
}

bool FileByteMarks::isMarked(qint64 position) const
{
    return m_sci->SendScintilla(Sc::SCI_INDICATORVALUEAT, MarkIndicator, long(position)) != 0;
}

FileByteMarks::Taken FileByteMarks::take(qint64 position, qint64 length) const
{
    Taken t{length, 0, {}};
    const char *text = range(position, length);
    // The hash covers every byte, not just the marked ones, so marks come back only with the same
    // text.
    t.hash = qHash(QByteArrayView(text, length));
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    // For text a, EF 9E 80, b at position 10, the character matches at i = 1 and counts when
    // isMarked(11) holds; i += 2 with ++i then resumes after it.
    for (qint64 i = 0; i + 2 < length; ++i)
        if (isPrivateRangeAt(p + i, p + length) && isMarked(position + i)) {
            t.offsets << i;
            i += 2;
        }
    return t;
}

void FileByteMarks::clear(qint64 position, qint64 length)
{
    m_sci->SendScintilla(Sc::SCI_SETINDICATORCURRENT, MarkIndicator);
    m_sci->SendScintilla(Sc::SCI_INDICATORCLEARRANGE, static_cast<unsigned long>(position), long(length));
}

void FileByteMarks::apply(qint64 position, const QVector<qint64> &offsets)
{
    m_sci->SendScintilla(Sc::SCI_SETINDICATORCURRENT, MarkIndicator);
    for (const qint64 offset : offsets)
        m_sci->SendScintilla(Sc::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(position + offset), 3l);
}

void FileByteMarks::beforeDelete(qint64 position, qint64 length)
{
    // memchr finds most texts without private-range characters cheaply, before take asks the
    // component about each candidate.
    if (length <= 0 || !holdsPrivateRange(range(position, length), length))
        return;
    Taken t = take(position, length);
    if (t.offsets.isEmpty())
        return;
    m_deleted << t;
    // At most 256 deletions are kept; the oldest is dropped first.
    if (m_deleted.size() > DeletedKept)
        m_deleted.removeFirst();
}

void FileByteMarks::restore(qint64 position, qint64 length, const QList<Taken> &from)
{
    const size_t hash = qHash(QByteArrayView(range(position, length), length));
    // The newest deletion of equal length and hash wins. Its entry stays, so the same text can be
    // restored again later.
    for (auto it = from.crbegin(); it != from.crend(); ++it)
        if (it->length == length && it->hash == hash) {
            apply(position, it->offsets);
            return;
        }
}

void FileByteMarks::inserted(qint64 position, qint64 length, bool undoOrRedo)
{
    if (length <= 0 || !holdsPrivateRange(range(position, length), length))
        return;
    // Whatever the text inherited from a marked neighbour is not the file's.
    clear(position, length);
    if (undoOrRedo) {
        restore(position, length, m_deleted);
        return;
    }
    const CopiedMarks &c = copied();
    // Here length is positive, so a reset copy (length -1) never matches.
    if (c.length == length && c.hash == qHash(QByteArrayView(range(position, length), length)))
        apply(position, c.offsets);
}

void FileByteMarks::beginUndoRedo()
{
    m_events.clear();
    m_collecting = true;
    // The mask is saved here and put back by endUndoRedo, so each begin needs its end.
    m_mask = m_sci->SendScintilla(Sc::SCI_GETMODEVENTMASK);
    // Only the before-notices: the after-notices are what costs the component time.
    m_sci->SendScintilla(Sc::SCI_SETMODEVENTMASK, Sc::SC_MOD_BEFOREINSERT | Sc::SC_MOD_BEFOREDELETE);
}

void FileByteMarks::collect(qint64 position, int modificationType, qint64 length)
{
    if (modificationType & Sc::SC_MOD_BEFOREDELETE) {
        // The text is still present before the deletion, so its marks are taken now.
        beforeDelete(position, length);
        m_events << Event{false, position, length};
    } else if (modificationType & Sc::SC_MOD_BEFOREINSERT) {
        // The text is not there yet; only its place is kept, to be examined in endUndoRedo.
        m_events << Event{true, position, length};
    }
}

void FileByteMarks::endUndoRedo()
{
    m_sci->SendScintilla(Sc::SCI_SETMODEVENTMASK, m_mask);
    m_collecting = false;
    // Each insertion's place, moved by the changes that came after it in the same step.
    for (int i = 0; i < m_events.size(); ++i) {
        if (!m_events[i].insert)
            continue;
        qint64 position = m_events[i].position;
        const qint64 length = m_events[i].length;
        bool gone = false;
        for (int j = i + 1; j < m_events.size() && !gone; ++j) {
            const Event &e = m_events[j];
            // Insert at 10, length 5: a later insert at 3, length 2 moves it to 12; a later delete
            // at 0, length 2 moves it back to 10; a later delete at 11, length 1 overlaps [10, 15)
            // and ends it.
            if (e.insert && e.position <= position)
                position += e.length;
            else if (!e.insert && e.position + e.length <= position)
                position -= e.length;
            else if (!e.insert && e.position < position + length)
                gone = true; // later taken away again in the same step
        }
        if (!gone)
            inserted(position, length, true);
    }
    m_events.clear();
}

void FileByteMarks::copying(qint64 start, qint64 end)
{
    CopiedMarks &c = copied();
    // Reset first, so any copy refused below leaves nothing for a paste to match.
    c = CopiedMarks();
    // A copy of several selections or of a rectangle carries no marks.
    if (end <= start || m_sci->SendScintilla(Sc::SCI_GETSELECTIONS) != 1
        || m_sci->SendScintilla(Sc::SCI_SELECTIONISRECTANGLE))
        return;
    const Taken t = take(start, end - start);
    c.length = t.length;
    c.hash = t.hash;
    c.offsets = t.offsets;
}
