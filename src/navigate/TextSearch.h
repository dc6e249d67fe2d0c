/** @file TextSearch.h
 *  Searching the bytes of one code page 936 file for a text, as the editor would find it: the file
 *  is read losslessly, so a Chinese search text finds Chinese text, and a hit never starts inside a
 *  double-byte character (many characters have an ASCII letter or "@" as their second byte). */
#pragma once

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QVector>

#include <atomic>

struct TextSearchOptions {
    bool matchCase = false;
    bool wholeWord = false;
    bool regularExpression = false;
};

/// One hit in a file.
struct TextHit {
    int line = 0;       ///< counted from 0 (LF, CR LF and a lone CR each end a line)
    int utf8Column = 0; ///< where the hit starts in the line, in bytes of the editor's UTF-8
    int utf8Length = 0; ///< the hit's length in those bytes
    QString shown;      ///< the line (or the part of a long line around the hit)
    int shownStart = 0; ///< the hit within shown, in characters
    int shownLength = 0;
};

class TextSearch
{
public:
    TextSearch(const QString &text, const TextSearchOptions &options);

    /// False for an empty text or a regular expression that does not compile.
    bool isValid() const { return m_valid; }
    QString errorString() const { return m_error; }

    /// Every hit in a file's bytes, in order. limit caps the hits kept (all are still counted);
    /// a kept hit costs about its shown text, however long its line. When stop (if given) turns
    /// true, the search ends soon after, inside the file too, with the hits found so far.
    QVector<TextHit> find(const QByteArray &cp936, int limit, qsizetype *count,
                          const std::atomic<bool> *stop = nullptr) const;

private:
    QVector<TextHit> findBytes(const QByteArray &cp936, int limit, qsizetype *count, const std::atomic<bool> *stop) const;
    QVector<TextHit> findDecoded(const QByteArray &cp936, int limit, qsizetype *count,
                                 const std::atomic<bool> *stop) const;

    TextSearchOptions m_options;
    bool m_valid = false;
    bool m_byteWise = false; ///< a plain text the byte search can find exactly
    QByteArray m_needle;     ///< the text in code page 936 (lower-cased ASCII when case is ignored)
    int m_needleUtf8Length = 0;
    int m_needleUtf16Length = 0;
    QRegularExpression m_expression;
    QString m_error;
};
