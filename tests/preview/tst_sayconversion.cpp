/** @file tst_sayconversion.cpp
 *  Tests of the "#SAY" conversion: line collection, every replacement step and the colour codes'
 *  one-character rule, nested and unterminated markup, long lines, and the replacement operation. */
#include "SayConversion.h"

#include <QtTest>

class tst_SayConversion : public QObject
{
    Q_OBJECT

private slots:
    void convertsScripts_data();
    void convertsScripts();
    void colourCodes_data();
    void colourCodes();
    void veryLongLines();
    void regexReplaceSubstitutions_data();
    void regexReplaceSubstitutions();
};

void tst_SayConversion::convertsScripts_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("html");

    const QString link = QStringLiteral("<a href=\"javascript:\">%1</a>");
    QTest::newRow("line break and choice") << "#SAY\r\nHello\\\r\n<Go on/@next>"
                                           << QStringLiteral("Hello<br>") + link.arg("Go on");
    QTest::newRow("red then ended") << "#SAY\r\n{FCOLOR/1}Warning{FCOLOR/12}done"
                                    << "<font color=red>Warning</font>done";
    QTest::newRow("variable") << "#SAY\r\nHi <$USERNAME>!" << QString::fromUtf8("Hi  [变量] !");
    QTest::newRow("two blanks, hard blank") << "#SAY\r\na  b_c" << QString::fromUtf8("a\u3000b&nbsp;c");
    QTest::newRow("three blanks") << "#SAY\r\na   b" << QString::fromUtf8("a\u3000 b");
    QTest::newRow("lines trimmed and joined") << "#SAY\r\n  one  \r\ntwo" << "onetwo";
    QTest::newRow("comment line left out") << "#SAY\r\na\r\n;note\r\nb" << "ab";
    QTest::newRow("#ACT ends the text") << "#SAY\r\na\r\n#ACT\r\ngive\r\n#SAY\r\nb" << "a";
    QTest::newRow("label ends the text") << "#SAY\r\na\r\n[@next]\r\nb" << "a";
    QTest::newRow("lines before #SAY not shown") << "[@main]\r\n#IF\r\ncheck\r\n#SAY\r\nshown" << "shown";
    QTest::newRow("#SAY then #ELSESAY is one text") << "#SAY\r\na\r\n#ELSESAY\r\nb" << "ab";
    QTest::newRow("#ELSESAY alone") << "#elsesay\r\nb" << "b";
    QTest::newRow("any case, blanks around") << "   #Say  \r\nx" << "x";
    QTest::newRow("#SAY with more on its line") << "#SAY ;greeting\r\nx" << "";
    QTest::newRow("tab before #SAY") << "\t#SAY\r\nx" << "";
    QTest::newRow("no #SAY") << "plain text\\" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("choice split over lines") << "#SAY\r\n<Go\r\non/@next>" << link.arg("Goon");
    QTest::newRow("two choices") << "#SAY\r\n<A/@a> <B/@b>" << link.arg("A") + " " + link.arg("B");
    QTest::newRow("variable inside a choice") << "#SAY\r\n<Hi <$NAME>/@l>" << link.arg(QString::fromUtf8("Hi  [变量] "));
    QTest::newRow("colour inside a choice") << "#SAY\r\n<{FCOLOR/1}Go/@l>"
                                            << link.arg("<font color=red>Go");
    QTest::newRow("unterminated choice") << "#SAY\r\n<Go on/@next" << "<Go on/@next";
    QTest::newRow("unterminated variable") << "#SAY\r\n<$NAME" << "<$NAME";
    QTest::newRow("angle brackets without markup") << "#SAY\r\n<b>bold</b>" << "<b>bold</b>";
    QTest::newRow("colour code at the very end stays") << "#SAY\r\nx{FCOLOR/1}" << "x{FCOLOR/1}";
    QTest::newRow("other code at the very end stays") << "#SAY\r\nx{FCOLOR/99}" << "x{FCOLOR/99}";
    QTest::newRow("end code at the very end") << "#SAY\r\nx{FCOLOR/12}" << "x</font>";
    QTest::newRow("nested colours") << "#SAY\r\n{FCOLOR/1}a{FCOLOR/2}b{FCOLOR/12}c{FCOLOR/12}"
                                    << "<font color=red>a<font color=#008200>b</font>c</font>";
    QTest::newRow("code only changes the next character") << "#SAY\r\n{FCOLOR/1}\\x"
                                                          << "<font color=red><br>x";
    QTest::newRow("Chinese text") << QString::fromUtf8("#SAY\r\n欢迎来到{FCOLOR/14}小镇\\")
                                  << QString::fromUtf8("欢迎来到<font color=#00FFFF>小镇<br>");
}

void tst_SayConversion::convertsScripts()
{
    QFETCH(QString, script);
    QFETCH(QString, html);
    QCOMPARE(ConvertSay(script), html);
}

void tst_SayConversion::colourCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("html");
    const char *colours[] = {"#FFFFFF", "red",     "#008200", "#848200", "#848284", "#840000",
                             "#008284", "#000084", "#C6C3C6", "#840084", "#00FF00", "#0000FF",
                             nullptr,   "#FF00FF", "#00FFFF", "#FFFF00", "#FFFFFF"};
    for (int n = 0; n <= 16; ++n) {
        const QString html = colours[n] ? QStringLiteral("<font color=%1>z").arg(colours[n]) : QStringLiteral("</font>z");
        QTest::addRow("%d", n) << QStringLiteral("{FCOLOR/%1}").arg(n) << html;
    }
    QTest::newRow("99") << "{FCOLOR/99}" << "<font color=#FFFFFF>z";
    QTest::newRow("2 in lower case") << "{fcolor/2}" << "<font color=#008200>z";
    QTest::newRow("10 in mixed case") << "{FColor/10}" << "<font color=#00FF00>z";
    QTest::newRow("no number") << "{FCOLOR/}" << "{FCOLOR/}z";
}

void tst_SayConversion::colourCodes()
{
    QFETCH(QString, code);
    QFETCH(QString, html);
    QCOMPARE(ConvertMarkup(code + QLatin1Char('z')), html);
}

void tst_SayConversion::veryLongLines()
{
    const QString line = QString(200000, QLatin1Char('x'));
    QCOMPARE(ConvertSay("#SAY\r\n" + line + "\\\r\n" + line), line + "<br>" + line);

    // A choice whose closing bracket is far away still matches once.
    const QString far = "<" + line + "/@label>";
    QCOMPARE(ConvertMarkup(far), "<a href=\"javascript:\">" + line + "</a>");
}

void tst_SayConversion::regexReplaceSubstitutions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("result");
    QTest::newRow("group, every match") << "a1 b2" << "([a-z])\\d" << "<$1>" << "<a> <b>";
    QTest::newRow("ignores case") << "ABC abc" << "b" << "-" << "A-C a-c";
    QTest::newRow("whole match and dollar") << "x" << "x" << "$&$$" << "x$";
    QTest::newRow("missing group stays literal") << "x" << "(x)" << "$2" << "$2";
    QTest::newRow("no match") << "abc" << "z" << "-" << "abc";
    QTest::newRow("lazy run stops at the first end") << "<a><b>" << "<(.+?)>" << "[$1]" << "[a][b]";
}

void tst_SayConversion::regexReplaceSubstitutions()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(QString, replacement);
    QFETCH(QString, result);
    QCOMPARE(RegexReplace(text, pattern, replacement), result);
}

QTEST_GUILESS_MAIN(tst_SayConversion)
#include "tst_sayconversion.moc"
