/** @file MarkupFragments.h
 *  Finished pieces of the preview's HTML that the replacement steps must not see. A piece stands
 *  in the text as a short token of private-use characters and digits, which no step matches, and
 *  is put back once every step has run: the choice step's lazy pattern then never runs on through
 *  the markup of a picture or a text element, and a colour code never lands inside an attribute. */
#pragma once

#include <QString>
#include <QVector>

class MarkupFragments
{
public:
    static constexpr QChar Open = QChar(0xE000);
    static constexpr QChar Close = QChar(0xE001);

    /// Keeps html and returns its token; source is what the script wrote there.
    QString add(const QString &html, const QString &source);
    /// text with every token replaced by its HTML.
    QString restore(const QString &text) const;
    /// text with every token replaced by the script text it stands for.
    QString restoreSource(const QString &text) const;

private:
    QString restoreWith(const QString &text, bool html) const;

    struct Piece {
        QString html;
        QString source;
    };
    QVector<Piece> m_pieces;
};

/// text with &, <, >, " and ' written as entities, for element content and attribute values.
QString EscapeHtml(const QString &text);
