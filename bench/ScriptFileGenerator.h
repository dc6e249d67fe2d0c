/** @file ScriptFileGenerator.h
 *  Writes a large, deterministic NPC script file in code page 936 for the benchmarks. */
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

class ScriptFileGenerator
{
public:
    ScriptFileGenerator();

    /// Writes at least bytes bytes of whole CR LF lines to path; false when the file cannot be written.
    bool write(const QString &path, qint64 bytes);
    qint64 writtenBytes() const { return m_written; }
    qint64 writtenLines() const { return m_lines; }

private:
    quint64 next();
    int below(int n) { return int(next() % quint64(n)); }
    const QByteArray &pick(const QVector<QByteArray> &list) { return list.at(below(list.size())); }
    void line(QByteArray &out, const QByteArray &text);
    void dialogue(QByteArray &out);
    void block(QByteArray &out);

    quint64 m_state = 0;
    qint64 m_written = 0;
    qint64 m_lines = 0;
    int m_labels = 0;
    // Encoded once; the file is assembled from these bytes.
    QVector<QByteArray> m_phrases, m_punctuation, m_items, m_places, m_choices, m_comments;
};
