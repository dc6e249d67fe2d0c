/** @file tst_stylefonts.cpp
 *  The face each style is drawn with: character set 134 draws with the system's Chinese font,
 *  any other keeps the style's own face, and asking for a style's face answers its own. */
#include "editor/StyleFontMapper.h"
#include "editor/clsScintilla.h"

#include <Qsci/qsciscintillabase.h>

#include <QWidget>
#include <QtTest>

using Sc = QsciScintillaBase;

class tst_StyleFonts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (StyleFontMapper::ChineseFamily().isEmpty())
            QSKIP("no font with Simplified Chinese on this system (fonts-wqy-microhei)");
    }

    void facesFollowTheCharacterSet_data()
    {
        // clang-format off
        QTest::addColumn<int>("clearCharset"); // CharsetCode when the styles are cleared
        QTest::addColumn<int>("setChar");      // SetChar afterwards; 0 for none
        QTest::addColumn<bool>("chinese");     // whether every style ends up drawn in the Chinese font
        QTest::newRow("cleared in 134") << 134 << 0 << true;
        QTest::newRow("cleared in 0") << 0 << 0 << false;
        QTest::newRow("cleared in 134, then large characters") << 134 << 1 << false;
        QTest::newRow("cleared in 0, then small characters") << 0 << 134 << true;
        QTest::newRow("large, then small again") << 1 << 134 << true;
        // clang-format on
    }

    void facesFollowTheCharacterSet()
    {
        QFETCH(int, clearCharset);
        QFETCH(int, setChar);
        QFETCH(bool, chinese);
        QWidget host;
        clsScintilla sci;
        sci.CharsetCode = clearCharset;
        sci.CreateScintilla(&host, false, nullptr);
        sci.StyleClearALL();
        sci.SetStyleFont(5, QStringLiteral("Arial"));
        if (setChar)
            sci.SetChar(setChar);

        const auto asked = [&sci](int style) {
            char face[128] = {};
            sci.SendEditor(Sc::SCI_STYLEGETFONT, style, reinterpret_cast<long>(face));
            return QString::fromUtf8(face);
        };
        const auto drawn = [&sci](int style) {
            char face[128] = {};
            sci.SCI->SendScintilla(Sc::SCI_STYLEGETFONT, style, face);
            return QString::fromUtf8(face);
        };
        const QString chineseFace = StyleFontMapper::ChineseFamily();
        for (int style : {0, 5, 32, 127}) {
            const QString own = style == 5 ? QStringLiteral("Arial") : QStringLiteral("Courier New");
            QCOMPARE(asked(style), own);
            QCOMPARE(drawn(style), chinese ? chineseFace : own);
        }
        QCOMPARE(sci.SendEditor(Sc::SCI_STYLEGETCHARACTERSET, 5), long(setChar ? setChar : clearCharset));
        QCOMPARE(sci.CharsetCode, clearCharset);
    }
};

QTEST_MAIN(tst_StyleFonts)
#include "tst_stylefonts.moc"
