/** @file tst_scriptlabels.cpp
 *  Label lines and label references, line by line and through the piecewise scanner. */
#include "ScriptLabels.h"

#include <QTest>

class tst_ScriptLabels : public QObject
{
    Q_OBJECT

private slots:
    void labelLines_data();
    void labelLines();
    void scannerCountsLinesAsTheEditor_data();
    void scannerCountsLinesAsTheEditor();
    void references_data();
    void references();
};

// Rows give a label line's accepted forms and its rejections. Leading blanks or tabs and a
// trailing ; comment are accepted, and a second @ stays in the name. A leading ;, a command before
// the bracket, a choice, a bracket without @, an empty name or a missing ] each give an empty
// label.
void tst_ScriptLabels::labelLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("label");
    QTest::newRow("startup") << "[@_Startup]" << "_Startup";
    QTest::newRow("chinese name") << "[@领取奖励]" << "领取奖励";
    QTest::newRow("double at") << "[@@buy]" << "@buy";
    QTest::newRow("blanks before, comment after") << " \t[@main] ;入口" << "main";
    QTest::newRow("in a comment") << ";[@old]" << "";
    QTest::newRow("comment with blank") << "; [@old]" << "";
    QTest::newRow("command argument") << "GOTO [@main]" << "";
    QTest::newRow("choice") << "<离开/@exit>" << "";
    QTest::newRow("not a label bracket") << "[main]" << "";
    QTest::newRow("empty name") << "[@]" << "";
    QTest::newRow("unclosed") << "[@main" << "";
}

void tst_ScriptLabels::labelLines()
{
    QFETCH(QString, line);
    QFETCH(QString, label);
    QCOMPARE(labelDefinedBy(line), label);
    // The scanner reads the same line the same way.
    const QVector<ScriptLabel> scanned = scanLabels(line.toUtf8());
    // An empty scan becomes a null QString, which compares equal to the empty expected label, so
    // rows without a label pass for both readers.
    QCOMPARE(scanned.isEmpty() ? QString() : scanned.first().name, label);
}

void tst_ScriptLabels::scannerCountsLinesAsTheEditor_data()
{
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::newRow("CR LF") << QByteArray("\r\n");
    QTest::newRow("LF") << QByteArray("\n");
    QTest::newRow("CR") << QByteArray("\r");
}

void tst_ScriptLabels::scannerCountsLinesAsTheEditor()
{
    QFETCH(QByteArray, lineEnd);
    // Expected line numbers are zero-based indexes into this list: "[@_Startup]" is 0, the
    // indented label is 5 and "[@exit]" is 7. The choice at 4 and the commented label at 6 give
    // nothing.
    const QList<QByteArray> lines = {"[@_Startup]", "#IF", "", "#SAY", "欢迎 <离开/@exit>", "  [@领取奖励] ;注释",
                                     ";[@old]", "[@exit]"};
    const QByteArray text = lines.join(lineEnd);
    const QVector<ScriptLabel> expected = {{"_Startup", 0}, {"领取奖励", 5}, {"exit", 7}};
    // Pieces of every small size split line ends, names and characters at every place.
    for (int piece = 1; piece <= 7; ++piece) {
        LabelScanner scanner;
        // The last piece is clipped to the bytes left. With piece 1 under "CR LF", the \r and \n
        // arrive in separate feeds, yet the expected numbers hold, so the pair counts as one line
        // end.
        for (qsizetype at = 0; at < text.size(); at += piece)
            scanner.feed(text.constData() + at, qMin<qsizetype>(piece, text.size() - at));
        // finish() comes before labels(): the last line "[@exit]" has no line end after it.
        scanner.finish();
        QCOMPARE(scanner.labels(), expected);
    }
}

void tst_ScriptLabels::references_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("name");
    // Columns are QString indexes. "欢迎光临" fills 0–3, a blank is at 4 and '<' is at 5, so column 6
    // falls on the choice text.
    const QString choice = QStringLiteral("欢迎光临 <离开/@exit> <购买/@@buy>");
    QTest::newRow("on the @") << choice << int(choice.indexOf('@')) << "exit";
    QTest::newRow("inside the name") << choice << int(choice.indexOf("xit")) << "exit";
    QTest::newRow("just after the name") << choice << int(choice.indexOf("xit") + 3) << "exit";
    QTest::newRow("on the choice text") << choice << 6 << "";
    QTest::newRow("double at") << choice << int(choice.indexOf("buy")) << "@buy";
    // In "GOTO [@main]", column 5 is '[' and column 8 is the 'a' of main. In the next-but-one row,
    // column 7 is the second character after the @.
    QTest::newRow("argument in brackets") << "GOTO [@main]" << 5 << "main";
    QTest::newRow("on the bracket's name") << "GOTO [@main]" << 8 << "main";
    QTest::newRow("plain goto") << "GOTO @领取奖励" << 7 << "领取奖励";
    QTest::newRow("command word") << "GOTO @main" << 1 << "";
    // A lone @ with no name yields no reference, as does a column beyond the line's length.
    QTest::newRow("bare @") << "a @ b" << 2 << "";
    QTest::newRow("past the end") << "@main" << 9 << "";
    QTest::newRow("empty line") << "" << 0 << "";
}

void tst_ScriptLabels::references()
{
    QFETCH(QString, line);
    QFETCH(int, column);
    QFETCH(QString, name);
    QCOMPARE(labelReferenceAt(line, column), name);
}

QTEST_GUILESS_MAIN(tst_ScriptLabels)
#include "tst_scriptlabels.moc"
