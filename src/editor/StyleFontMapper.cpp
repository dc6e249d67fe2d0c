/** @file StyleFontMapper.cpp
 *  Style faces and character sets, and the face each style is drawn with. */
#include "StyleFontMapper.h"

#include <Qsci/qsciscintillabase.h>

#include <QFontDatabase>

#include <cstring>

using Sc = QsciScintillaBase;

QString StyleFontMapper::ChineseFamily()
{
    // Worked out once, on the first call, and kept for the life of the process, so fonts installed
    // later are not seen. The general system font is kept when it covers Simplified Chinese;
    // otherwise the first such family is used, and value(0) gives "" when there is none.
    static const QString family = [] {
        const QStringList chinese = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
        const QString general = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        return chinese.contains(general) ? general : chinese.value(0);
    }();
    return family;
}

bool StyleFontMapper::handles(unsigned int msg)
{
    return msg == Sc::SCI_STYLESETFONT || msg == Sc::SCI_STYLEGETFONT || msg == Sc::SCI_STYLESETCHARACTERSET
        || msg == Sc::SCI_STYLECLEARALL || msg == Sc::SCI_STYLERESETDEFAULT;
}

StyleFontMapper::StyleFont &StyleFontMapper::learn(QsciScintillaBase &sci, unsigned long style)
{
    StyleFont &font = m_styles[style];
    if (!font.known) {
        // Room for the terminating NUL the component writes as well.
        QByteArray face(int(sci.SendScintilla(Sc::SCI_STYLEGETFONT, style, 0L)) + 1, '\0');
        // The first request, with no buffer, answered the face's length. This one fills the buffer
        // and answers the same length, so the resize drops the NUL.
        face.resize(int(sci.SendScintilla(Sc::SCI_STYLEGETFONT, style, reinterpret_cast<long>(face.data()))));
        font.face = face;
        font.charset = sci.SendScintilla(Sc::SCI_STYLEGETCHARACTERSET, style);
        font.known = true;
    }
    return font;
}

void StyleFontMapper::draw(QsciScintillaBase &sci, unsigned long style)
{
    const StyleFont &font = m_styles[style];
    const QString chinese = ChineseFamily();
    // Only character set 134 with an installed Chinese family draws another face. The stored face
    // stays as given either way.
    const QByteArray drawn = font.charset == ChineseCharset && !chinese.isEmpty() ? chinese.toUtf8() : font.face;
    sci.SendScintilla(Sc::SCI_STYLESETFONT, style, drawn.constData());
}

long StyleFontMapper::send(QsciScintillaBase &sci, unsigned int msg, unsigned long wParam, long lParam)
{
    // Style numbers past the 256 kept records fall through to the component untouched, and so does
    // a null face.
    const bool aStyle = wParam < m_styles.size();
    switch (msg) {
    case Sc::SCI_STYLESETFONT:
        if (!aStyle || !lParam)
            break;
        // Learning first keeps the component's character set in the record. The given face is
        // stored, and draw sends the face actually used.
        learn(sci, wParam).face = QByteArray(reinterpret_cast<const char *>(lParam));
        draw(sci, wParam);
        return 0;
    case Sc::SCI_STYLESETCHARACTERSET:
        if (!aStyle)
            break;
        learn(sci, wParam).charset = lParam;
        // The component gets the character set before draw, which may swap the face for the
        // Chinese family.
        sci.SendScintilla(msg, wParam, lParam);
        draw(sci, wParam);
        return 0;
    case Sc::SCI_STYLEGETFONT: {
        if (!aStyle)
            break;
        const QByteArray &face = learn(sci, wParam).face;
        // Answers the stored face, not the drawn one. For "Arial" it copies 6 bytes with the NUL
        // and returns 5; a null buffer gets only the length.
        if (lParam)
            std::memcpy(reinterpret_cast<char *>(lParam), face.constData(), size_t(face.size()) + 1);
        return long(face.size());
    }
    case Sc::SCI_STYLECLEARALL: {
        // Every style becomes a copy of the default style, its face and character set included.
        const StyleFont standard = learn(sci, Sc::STYLE_DEFAULT);
        sci.SendScintilla(msg, wParam, lParam);
        m_styles.fill(standard);
        return 0;
    }
    // Only the default record is forgotten, so its next learn reads the component's reset face.
    // The message still goes on to the component.
    case Sc::SCI_STYLERESETDEFAULT: m_styles[Sc::STYLE_DEFAULT].known = false; break;
    default: break;
    }
    return sci.SendScintilla(msg, wParam, lParam);
}
