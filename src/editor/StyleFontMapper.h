/** @file StyleFontMapper.h
 *  The font each style of the component is drawn with. A style in character set 134 (Simplified
 *  Chinese) is drawn with the system's Chinese font whatever face it names, as the font mapper of
 *  the system the scripts come from does; every other character set keeps the style's own face.
 *  The component itself draws every face as named, so the style-font requests pass through here:
 *  a style keeps the face it was given, and asking for its face answers that one. */
#pragma once

#include <QByteArray>
#include <QString>

#include <array>

class QsciScintillaBase;

class StyleFontMapper
{
public:
    static constexpr long ChineseCharset = 134;

    /// The system's font for Simplified Chinese text; "" when none is installed.
    static QString ChineseFamily();
    /// Whether msg is one of the style-font requests that pass through the mapper.
    static bool handles(unsigned int msg);

    /// Sends msg to sci the way the mapper draws it, and answers what the component would.
    long send(QsciScintillaBase &sci, unsigned int msg, unsigned long wParam, long lParam);

private:
    struct StyleFont {
        bool known = false; ///< false until learnt from the component or set through here
        QByteArray face;
        long charset = 0;
    };

    StyleFont &learn(QsciScintillaBase &sci, unsigned long style);
    void draw(QsciScintillaBase &sci, unsigned long style);

    std::array<StyleFont, 256> m_styles;
};
