/** @file FileByteMarks.h
 *  Which characters of the private range U+F780-U+F7FF came from the file. The codec keeps a byte
 *  that does not decode as such a character, and writes it back as that byte; the same character
 *  typed or pasted from elsewhere is no byte of the file and must not silently become one. So the
 *  load marks each of them with a hidden indicator of the component, which moves with the text
 *  through edits. What indicators do not follow is mended here: text inserted from outside loses
 *  any mark it inherited from its neighbours; text that undo or redo brings back gets the marks it
 *  had when it went; and a copy inside the program carries its marks to where it is pasted. */
#pragma once

#include <QByteArray>
#include <QList>
#include <QVector>

class QsciScintillaBase;

class FileByteMarks
{
public:
    explicit FileByteMarks(QsciScintillaBase *sci) : m_sci(sci) {}

    /// Marks every private-range character of the whole document (after a load).
    void markWholeDocument();
    /// Drops every mark: after a load whose decoder wrote no escape, without looking at the text.
    void markNone();
    /// Marks the characters at these positions (a restored copy's marks); others lose theirs.
    void setMarks(const QVector<qint64> &positions);
    /// The positions of the marked characters, in order.
    QVector<qint64> markedPositions() const;
    bool isMarked(qint64 position) const;

    // The component's changes, as its notices tell them.
    void beforeDelete(qint64 position, qint64 length);
    void inserted(qint64 position, qint64 length, bool undoOrRedo);

    /// Undo and redo run with the component's notices muted; between these two calls only the
    /// cheap before-notices pass, and the inserted text is seen to once the step is done.
    void beginUndoRedo();
    void endUndoRedo();
    bool collecting() const { return m_collecting; }
    void collect(qint64 position, int modificationType, qint64 length);

    /// The selection is being copied by the program (Copy, Cut): its marks go with it.
    void copying(qint64 start, qint64 end);

    /// Whether bytes of the component's UTF-8 text hold a private-range character.
    static bool holdsPrivateRange(const char *utf8, qint64 length);

private:
    struct Taken {
        qint64 length;
        size_t hash;
        QVector<qint64> offsets; ///< marked characters, from the start of the text
    };
    struct Event {
        bool insert;
        qint64 position;
        qint64 length;
    };
    const char *range(qint64 position, qint64 length) const;
    Taken take(qint64 position, qint64 length) const;
    void clear(qint64 position, qint64 length);
    void apply(qint64 position, const QVector<qint64> &offsets);
    void restore(qint64 position, qint64 length, const QList<Taken> &from);

    QsciScintillaBase *m_sci;
    QList<Taken> m_deleted; ///< marked text that went, newest last, for undo and redo to bring back
    bool m_collecting = false;
    QList<Event> m_events;
    long m_mask = 0;
};
