/** @file tst_sayconversion.cpp
 *  Tests of the "#SAY" conversion: line collection, every replacement step and the colour codes'
 *  one-character rule, nested and unterminated markup, long lines, the newer servers' markup read
 *  before the table, and the replacement operation. */
#include "preview/SayConversion.h"

#include <QtTest>

// Exercises ConvertSay on whole scripts, ConvertMarkup on the markup of one dialogue, and
// RegexReplace on its own.
class tst_SayConversion : public QObject
{
    Q_OBJECT

private slots:
    void convertsScripts_data();
    void convertsScripts();
    void colourCodes_data();
    void colourCodes();
    void serverMarkup_data();
    void serverMarkup();
    void veryLongLines();
    void regexReplaceSubstitutions_data();
    void regexReplaceSubstitutions();
};

void tst_SayConversion::convertsScripts_data()
{
    // clang-format off
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("html");

    // Every choice becomes this link: %1 is the shown text and %2 the label kept in data-label.
    const QString link = QStringLiteral("<a href=\"javascript:\" data-label=\"%2\">%1</a>");
    // A trailing backslash becomes a line break, and "<text/@label>" becomes a choice link. The
    // CRLF between lines adds nothing.
    QTest::newRow("line break and choice") << "#SAY\r\nHello\\\r\n<Go on/@next>"
                                           << QStringLiteral("Hello<br>") + link.arg("Go on", "next");
    QTest::newRow("red then ended") << "#SAY\r\n{FCOLOR/1}Warning{FCOLOR/12}done"
                                    << "<font color=red>Warning</font>done";
    // A variable becomes a placeholder with a blank on each side, so "Hi " ends up with two blanks
    // before it.
    QTest::newRow("variable") << "#SAY\r\nHi <$USERNAME>!" << QString::fromUtf8("Hi  [变量] !");
    // Two blanks become one ideographic space (U+3000), and an underscore becomes a hard blank.
    QTest::newRow("two blanks, hard blank") << "#SAY\r\na  b_c" << QString::fromUtf8("a\u3000b&nbsp;c");
    // Blanks are taken in pairs: of three blanks, the first two become U+3000 and the third stays.
    QTest::newRow("three blanks") << "#SAY\r\na   b" << QString::fromUtf8("a\u3000 b");
    // Each line is trimmed, then the lines are joined with nothing between them.
    QTest::newRow("lines trimmed and joined") << "#SAY\r\n  one  \r\ntwo" << "onetwo";
    QTest::newRow("comment line left out") << "#SAY\r\na\r\n;note\r\nb" << "ab";
    // #ACT ends the shown text, so the later #SAY block is never reached.
    QTest::newRow("#ACT ends the text") << "#SAY\r\na\r\n#ACT\r\ngive\r\n#SAY\r\nb" << "a";
    QTest::newRow("label ends the text") << "#SAY\r\na\r\n[@next]\r\nb" << "a";
    QTest::newRow("lines before #SAY not shown") << "[@main]\r\n#IF\r\ncheck\r\n#SAY\r\nshown" << "shown";
    QTest::newRow("#SAY then #ELSESAY is one text") << "#SAY\r\na\r\n#ELSESAY\r\nb" << "ab";
    QTest::newRow("#ELSESAY alone") << "#elsesay\r\nb" << "b";
    // The #SAY line matches in any letter case with blanks around it, but the next two rows show
    // that other text on the line, or a tab, keeps it from starting a text.
    QTest::newRow("any case, blanks around") << "   #Say  \r\nx" << "x";
    QTest::newRow("#SAY with more on its line") << "#SAY ;greeting\r\nx" << "";
    QTest::newRow("tab before #SAY") << "\t#SAY\r\nx" << "";
    QTest::newRow("no #SAY") << "plain text\\" << "";
    QTest::newRow("empty") << "" << "";
    // Lines are joined before markup is read, so a choice split across lines becomes "Goon".
    QTest::newRow("choice split over lines") << "#SAY\r\n<Go\r\non/@next>" << link.arg("Goon", "next");
    QTest::newRow("two choices") << "#SAY\r\n<A/@a> <B/@b>" << link.arg("A", "a") + " " + link.arg("B", "b");
    QTest::newRow("variable inside a choice") << "#SAY\r\n<Hi <$NAME>/@l>" << link.arg(QString::fromUtf8("Hi  [变量] "), "l");
    QTest::newRow("colour inside a choice") << "#SAY\r\n<{FCOLOR/1}Go/@l>"
                                            << link.arg("<font color=red>Go", "l");
    // Brackets that no step takes are text: a browser would swallow what follows "<G" as a tag.
    QTest::newRow("unterminated choice") << "#SAY\r\n<Go on/@next" << "&lt;Go on/@next";
    QTest::newRow("unterminated variable") << "#SAY\r\n<$NAME" << "&lt;$NAME";
    // Brackets that no step recognises are escaped and wrapped in a zor-raw span.
    QTest::newRow("angle brackets without markup")
        << "#SAY\r\n<b>bold</b>"
        << "<span class=\"zor-raw\">&lt;b&gt;</span>bold<span class=\"zor-raw\">&lt;/b&gt;</span>";
    QTest::newRow("label keeps its hard blanks") << "#SAY\r\n<Go/@_go_on>" << link.arg("Go", "_go_on");
    QTest::newRow("label with arguments") << "#SAY\r\n<Buy/@buy(1,2)>" << link.arg("Buy", "buy(1,2)");
    // The label goes into an attribute: its quote becomes &quot;, and neither the colour code nor
    // the backslash inside it is converted.
    QTest::newRow("label is an attribute, not markup")
        << "#SAY\r\n<x/@a\"b{FCOLOR/1}c\\>" << link.arg("x", "a&quot;b{FCOLOR/1}c\\");
    // A code that opens a colour is converted only when a character follows it. At the very end it
    // stays as written, while 12, the closing code, still becomes </font>.
    QTest::newRow("colour code at the very end stays") << "#SAY\r\nx{FCOLOR/1}" << "x{FCOLOR/1}";
    QTest::newRow("other code at the very end stays") << "#SAY\r\nx{FCOLOR/99}" << "x{FCOLOR/99}";
    QTest::newRow("end code at the very end") << "#SAY\r\nx{FCOLOR/12}" << "x</font>";
    // Each 12 closes the innermost colour still open.
    QTest::newRow("nested colours") << "#SAY\r\n{FCOLOR/1}a{FCOLOR/2}b{FCOLOR/12}c{FCOLOR/12}"
                                    << "<font color=red>a<font color=#008200>b</font>c</font>";
    // The following character may itself be markup: here the backslash still turns into a break
    // after the colour opens.
    QTest::newRow("code only changes the next character") << "#SAY\r\n{FCOLOR/1}\\x"
                                                          << "<font color=red><br>x";
    QTest::newRow("Chinese text") << QString::fromUtf8("#SAY\r\n欢迎来到{FCOLOR/14}小镇\\")
                                  << QString::fromUtf8("欢迎来到<font color=#00FFFF>小镇<br>");
    // An element's parameters on a line of their own, starting with "#", go on with the element;
    // a command still ends the text.
    QTest::newRow("element closed on a later line")
        << "#SAY\r\n<MText:\r\n#L02~:0:0:255:欢迎>\r\n#ACT\r\ngive" << QString::fromUtf8("欢迎");
    // A command ends the text even inside an open element; the "<" left open is escaped.
    QTest::newRow("command in an open element ends the text") << "#SAY\r\n<去\r\n#ACT\r\n/@go>" << "&lt;去";
    // A line starting with "#" continues the text only while an element is open; otherwise it ends
    // the text, so "b" is not shown.
    QTest::newRow("parameters without an open element end the text") << "#SAY\r\na\r\n#L02~:0\r\nb" << "a";
    // clang-format on
}

void tst_SayConversion::convertsScripts()
{
    QFETCH(QString, script);
    QFETCH(QString, html);
    QCOMPARE(ConvertSay(script), html);
}

void tst_SayConversion::colourCodes_data()
{
    // clang-format off
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("html");
    // Indexed by the code number 0 to 16. The null entry is code 12, which closes a colour instead
    // of opening one.
    const char *colours[] = {"#FFFFFF", "red",     "#008200", "#848200", "#848284", "#840000",
                             "#008284", "#000084", "#C6C3C6", "#840084", "#00FF00", "#0000FF",
                             nullptr,   "#FF00FF", "#00FFFF", "#FFFF00", "#FFFFFF"};
    for (int n = 0; n <= 16; ++n) {
        // Every expected result ends in "z" because the test appends "z" to each code.
        const QString html = colours[n] ? QStringLiteral("<font color=%1>z").arg(colours[n]) : QStringLiteral("</font>z");
        QTest::addRow("%d", n) << QStringLiteral("{FCOLOR/%1}").arg(n) << html;
    }
    // A number past the table gets #FFFFFF, the same as codes 0 and 16.
    QTest::newRow("99") << "{FCOLOR/99}" << "<font color=#FFFFFF>z";
    QTest::newRow("2 in lower case") << "{fcolor/2}" << "<font color=#008200>z";
    QTest::newRow("10 in mixed case") << "{FColor/10}" << "<font color=#00FF00>z";
    // With no number the braces are not a code and stay as written.
    QTest::newRow("no number") << "{FCOLOR/}" << "{FCOLOR/}z";
    // clang-format on
}

void tst_SayConversion::colourCodes()
{
    QFETCH(QString, code);
    QFETCH(QString, html);
    // The "z" gives each code a character to colour; without it the code would stay as written.
    QCOMPARE(ConvertMarkup(code + QLatin1Char('z')), html);
}

void tst_SayConversion::serverMarkup_data()
{
    // clang-format off
    QTest::addColumn<QString>("dialogue");
    QTest::addColumn<QString>("html");

    const QString link = QStringLiteral("<a href=\"javascript:\" data-label=\"%2\">%1</a>");
    const QString pic = QStringLiteral("<span class=\"zor-pic\">%1 <span class=\"zor-num\">%2</span></span>");
    const QString raw = QStringLiteral("<span class=\"zor-raw\">%1</span>");

    // Colour braces written with "=" colour exactly as those with "/".
    QTest::newRow("{FCOLOR=n}") << "{FCOLOR=1}Warning{FCOLOR=12}done" << "<font color=red>Warning</font>done";
    // The "=" form takes numbers the table lacks and gives them #FFFFFF, like the "/" form.
    QTest::newRow("{FCOLOR=n}, a number the table lacks") << "{fcolor=251}x" << "<font color=#FFFFFF>x";
    QTest::newRow("{FCOLOR=n} at the very end stays") << "x{FCOLOR=1}" << "x{FCOLOR=1}";

    // Text elements: their text, a choice where they carry a label, colours inside kept inside.
    QTest::newRow("text") << "<Text:欢迎光临>" << "欢迎光临";
    QTest::newRow("text, any case") << "<text:a>" << "a";
    QTest::newRow("text choice") << "<Text:买东西/@buy>" << link.arg("买东西", "buy");
    QTest::newRow("MText and &Text") << "<MText:甲><&Text:乙/@b>" << "甲" + link.arg("乙", "b");
    // A colour inside an element is written with a quoted value and is closed before the element
    // ends, so the </font> stays inside the link.
    QTest::newRow("colour inside a text choice")
        << "<Text:{FCOLOR=251}传送/@go>" << link.arg("<font color=\"#FFFFFF\">传送</font>", "go");
    // Colours opened inside the element close where it ends, so "c" and "e" are plain while "d"
    // keeps its colour.
    QTest::newRow("colours inside end with the element")
        << "<Text:a{FCOLOR=1}b{FCOLOR=12}c{FCOLOR/2}d>e" << "a<font color=\"red\">b</font>c<font color=\"#008200\">d</font>e";
    QTest::newRow("variable, blanks and hard blanks inside text")
        << "<Text:<$USERNAME>  好_友>" << QStringLiteral(" [变量] \u3000好&nbsp;友");
    // The element's own text is escaped: & becomes &amp; and " becomes &quot;.
    QTest::newRow("text element's own markup escaped") << "<Text:a&b\"c>" << "a&amp;b&quot;c";
    QTest::newRow("text element before a choice stays out of the link")
        << "<Text:欢迎><去/@go>" << "欢迎" + link.arg("去", "go");

    // Pictures and item icons of the game client: a framed placeholder with name and numbers.
    QTest::newRow("picture") << "<Img:12:3:40>" << pic.arg("Img", "12:3:40");
    QTest::newRow("picture with a variable inside")
        << "<Img:~#L1:0:<$STR(N1)>:0:64>" << pic.arg("Img", "~#L1:0: [变量] :0:64");
    QTest::newRow("ImgEx, &Img, ItemShow")
        << "<ImgEx:1:2><&Img:3><ItemShow:金创药:1>" << pic.arg("ImgEx", "1:2") + pic.arg("Img", "3") + pic.arg("ItemShow", "金创药:1");
    QTest::newRow("picture before a choice stays out of the link")
        << "<Img:1:2><去/@go>" << pic.arg("Img", "1:2") + link.arg("去", "go");
    QTest::newRow("picture as a choice") << "<Img:7:8/@shop>" << link.arg(pic.arg("Img", "7:8"), "shop");

    // Line breaks, layout, other colour forms.
    QTest::newRow("new line") << "a<NewLine:1>b<newline>c" << "a<br>b<br>c";
    QTest::newRow("layout left out") << "a<&Layout:0:0:300>b<Layout:1>c" << "abc";
    // Only the exact name Layout is dropped; a longer name is unknown markup.
    QTest::newRow("a longer name is not a layout") << "<Layouts:1>" << raw.arg("&lt;Layouts:1&gt;");
    QTest::newRow("<Color=name text>") << "<Color=orange 橙色的字>" << "<font color=\"orange\">橙色的字</font>";
    QTest::newRow("<Color=number text>") << "<Color=1 红>" << "<font color=\"red\">红</font>";
    // <Color=...> needs text after a blank; without it the tag is shown raw.
    QTest::newRow("<Color=…> without text") << "<Color=orange>" << raw.arg("&lt;Color=orange&gt;");
    QTest::newRow("{text=FCO=n}") << "{金币=FCO=2}" << "<font color=\"#008200\">金币</font>";
    QTest::newRow("{<$VAR>/SCOLOR=n}") << "{<$SERVERNAME>/SCOLOR=253}" << "<font color=\"#FFFFFF\"> [变量] </font>";
    // Code 12 in this form opens no colour, so the text stays plain.
    QTest::newRow("{text/FCOLOR=12} leaves it plain") << "{a/FCOLOR=12}" << "a";

    // A text element's place on the box left out, its style colouring it; one number is no place.
    QTest::newRow("text element's place and style") << "<Text:去城里:19:136{FCOLOR=7}>" << "<font color=\"#000084\">去城里</font>";
    QTest::newRow("text element's place") << "<Text:去城里:19:136>" << "去城里";
    QTest::newRow("text element's style, then place, as a choice")
        << "<Text:去城里{FCOLOR=1}:19:136/@go>" << link.arg("<font color=\"red\">去城里</font>", "go");
    QTest::newRow("a time is no place") << "<Text:时间 12:30>" << "时间 12:30";
    // The parameter fields before the text are dropped, and "|" joins the pieces without leaving a
    // mark.
    QTest::newRow("MText's parameters") << "<MText:#L02~:0:0:255:欢迎|光临>" << "欢迎光临";
    QTest::newRow("MText choice") << "<MText:#L02~:0:0:255:|传送/@move>" << link.arg("传送", "move");

    // Colour suffixes inside angle brackets: the text, coloured where a number is given.
    QTest::newRow("/SCOLOR=n") << "<勇士/SCOLOR=154>" << "<font color=\"#FFFFFF\">勇士</font>";
    QTest::newRow("/FCOLOR=n") << "<勇士/FCOLOR=1>" << "<font color=\"red\">勇士</font>";
    QTest::newRow("/AUTOCOLOR=list") << "<勇士/AUTOCOLOR=249,250,251>" << "勇士";
    // A colour suffix may follow the label; it colours the text inside the link.
    QTest::newRow("suffix on a choice") << "<勇士/@go/SCOLOR=2>" << link.arg("<font color=\"#008200\">勇士</font>", "go");
    QTest::newRow("suffix on a text element") << "<Text:勇士/FCOLOR=1>" << "<font color=\"red\">勇士</font>";

    // "{Color=…}" opens a colour as "{FCOLOR=n}" does, by number or by name.
    QTest::newRow("{Color=n}") << "{Color=1}Warning{FCOLOR=12}done" << "<font color=red>Warning</font>done";
    QTest::newRow("{Color=name}") << "{Color=orange}橙色{FCOLOR=12}完" << "<font color=\"orange\">橙色</font>完";
    QTest::newRow("{Color=…} at the very end stays") << "x{Color=red}" << "x{Color=red}";
    QTest::newRow("{Color=…} inside a text element") << "<Text:{Color=red}红>" << "<font color=\"red\">红</font>";

    // An "&" starting an element; markup that shows nothing.
    QTest::newRow("& before a choice") << "<&继续/@next>" << link.arg("继续", "next");
    QTest::newRow("& before text") << "<&继续>" << "继续";
    // "</@label>" pieces show nothing and are removed.
    QTest::newRow("hidden list of labels") << "前</@a></@b>后" << "前后";
    QTest::newRow("empty brackets") << "a<>b" << "ab";

    // Markup nobody knows: shown as written, dimmed; nothing of it vanishes.
    QTest::newRow("unknown tag") << "<Button:1:2>x" << raw.arg("&lt;Button:1:2&gt;") + "x";
    QTest::newRow("unknown before a choice") << "<b><去/@go>" << raw.arg("&lt;b&gt;") + link.arg("去", "go");
    // A lone bracket is escaped without the zor-raw span, which only wraps whole unknown tags.
    QTest::newRow("lone brackets") << "x > y < z" << "x &gt; y &lt; z";
    // "<a" is followed by another "<" instead of ">", so only "<b>" counts as a tag.
    QTest::newRow("bracket opening nothing") << "<a<b>" << "&lt;a" + raw.arg("&lt;b&gt;");
    // Private-use characters come out as numeric references.
    QTest::newRow("private-use characters kept") << QStringLiteral("\uE000x\uE001") << "&#xe000;x&#xe001;";
    // clang-format on
}

void tst_SayConversion::serverMarkup()
{
    QFETCH(QString, dialogue);
    QFETCH(QString, html);
    QCOMPARE(ConvertMarkup(dialogue), html);
}

// Each line is 200,000 characters; the break between them and the join must still come out
// exactly.
void tst_SayConversion::veryLongLines()
{
    const QString line = QString(200000, QLatin1Char('x'));
    QCOMPARE(ConvertSay("#SAY\r\n" + line + "\\\r\n" + line), line + "<br>" + line);

    // A choice whose closing bracket is far away still matches once.
    const QString far = "<" + line + "/@label>";
    QCOMPARE(ConvertMarkup(far), "<a href=\"javascript:\" data-label=\"label\">" + line + "</a>");
}

void tst_SayConversion::regexReplaceSubstitutions_data()
{
    // clang-format off
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("result");
    // $1 inserts the first group, and every match is replaced.
    QTest::newRow("group, every match") << "a1 b2" << "([a-z])\\d" << "<$1>" << "<a> <b>";
    QTest::newRow("ignores case") << "ABC abc" << "b" << "-" << "A-C a-c";
    // $& inserts the whole match, and $$ writes one "$".
    QTest::newRow("whole match and dollar") << "x" << "x" << "$&$$" << "x$";
    // The pattern has one group, so $2 refers to nothing and stays as written.
    QTest::newRow("missing group stays literal") << "x" << "(x)" << "$2" << "$2";
    QTest::newRow("no match") << "abc" << "z" << "-" << "abc";
    // The lazy run stops at the first ">", so each bracket pair matches separately.
    QTest::newRow("lazy run stops at the first end") << "<a><b>" << "<(.+?)>" << "[$1]" << "[a][b]";
    // clang-format on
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
