/** @file MarkupFragments.cpp
 *  Finished HTML pieces kept out of the replacement steps. */
#include "MarkupFragments.h"

QString MarkupFragments::add(const QString &html, const QString &source)
{
    m_pieces.append({html, source});
    // The token is Open, the piece's index in decimal, then Close: the first piece added gives
    // U+E000 "0" U+E001, the third "2". Each add appends, so an index names one piece only.
    return Open + QString::number(m_pieces.size() - 1) + Close;
}

QString MarkupFragments::restore(const QString &text) const { return restoreWith(text, true); }

QString MarkupFragments::restoreSource(const QString &text) const { return restoreWith(text, false); }

QString MarkupFragments::restoreWith(const QString &text, bool html) const
{
    // With no pieces kept or no Open in the text there is nothing to put back, and the text is
    // returned without a copy.
    if (m_pieces.isEmpty() || !text.contains(Open))
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    for (qsizetype at = text.indexOf(Open); at >= 0; at = text.indexOf(Open, copied)) {
        // An Open with no Close after it ends the scan; everything from copied on is appended
        // unchanged after the loop.
        const qsizetype end = text.indexOf(Close, at + 1);
        if (end < 0)
            break;
        bool ok = false;
        const int index = QStringView(text).mid(at + 1, end - at - 1).toInt(&ok);
        out += QStringView(text).mid(copied, at - copied);
        // A token whose digits do not parse, or that names no kept piece, is dropped: the text
        // before it is copied but the token adds nothing.
        if (ok && index >= 0 && index < m_pieces.size()) {
            const Piece &piece = m_pieces.at(index);
            out += html ? piece.html : piece.source;
        }
        copied = end + 1;
    }
    out += QStringView(text).mid(copied);
    return out;
}

QString EscapeHtml(const QString &text)
{
    QString out;
    // One eighth more room is reserved for the entities, which are longer than the characters they
    // replace.
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}
