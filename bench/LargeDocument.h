/** @file LargeDocument.h
 *  A generated script of a given size open in a shown editing component, for the benchmarks that
 *  time work on a large open document. */
#pragma once

#include <QByteArray>
#include <QString>
#include <Qsci/qsciscintillabase.h>

class LargeDocument
{
public:
    LargeDocument() = default;
    LargeDocument(const LargeDocument &) = delete;
    LargeDocument &operator=(const LargeDocument &) = delete;

    /// Writes a generated script of megabytes MB to path and puts its text in the component
    /// (UTF-8, no undo), 800 by 600 and shown; false, and a line printed, when the file cannot be
    /// written.
    bool open(const QString &path, qint64 megabytes);

    const QByteArray &utf8() const { return m_utf8; }
    QsciScintillaBase &editor() { return m_sci; }

private:
    QByteArray m_utf8;
    QsciScintillaBase m_sci;
};
