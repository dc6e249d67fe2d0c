/** @file tst_scriptreading.cpp
 *  The reading of scripts: what each kind of line holds, which label a reference names, the labels
 *  a #CALL brings in, the script folder and the files #CALL paths name. Each case carries the form
 *  real server scripts write. */
#include "BlockFixture.h"
#include "platform/Cp936Codec.h"
#include "platform/FileName.h"
#include "script/LabelIndex.h"
#include "script/LabelReferences.h"
#include "script/LabelRenaming.h"
#include "script/LabelResolver.h"
#include "script/ScriptFileText.h"
#include "script/ScriptFolder.h"
#include "script/ScriptLabelTable.h"
#include "script/ScriptPointer.h"
#include "script/ScriptReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Root of the sample server tree, built at compile time from TEST_DATA_DIR; the merchant,
// QuestDiary and called-file tests all resolve paths under it, so the files kept there fix their
// expected lines and places.
const QString Envir = QStringLiteral(TEST_DATA_DIR "/script/Envir");

/// A reading in one line of text, for comparing with a table's expectation.
QString describe(const ScriptReading &reading)
{
    // Builds the summary in a fixed order: sections first, then references, calls and comment
    // lines, joined by " | ". An expected string therefore lists kinds in that order, whatever
    // order they take on the line. Columns are byte offsets into the UTF-8 text.
    QStringList parts;
    for (const ScriptSection &s : reading.sections)
        parts << QStringLiteral("%1[%2]@%3")
                     .arg(s.isLabel() ? QStringLiteral("label") : QStringLiteral("section"), s.name)
                     .arg(s.column);
    // "@@" is printed after "ref" only for input references. The tail is everything the reader
    // kept after the "@" signs, which can include a trailing comment ("main ;回去"), because picking
    // the name out of the tail is left to the label table.
    for (const ScriptReference &r : reading.references)
        parts << QStringLiteral("ref%1 %2@%3").arg(r.input ? QStringLiteral("@@") : QString(), r.tail).arg(r.column);
    // A call prints its path with the path's column (the byte after "["), then its label tail with
    // the column of that label's "@". A call without a label shows an empty tail and -1.
    for (const ScriptCall &c : reading.calls)
        parts << QStringLiteral("call %1@%2 %3@%4").arg(c.path).arg(c.pathColumn).arg(c.labelTail).arg(c.labelColumn);
    for (int line : reading.commentLines)
        parts << QStringLiteral("comment %1").arg(line);
    return parts.join(QLatin1String(" | "));
}

// Joins with CR LF and puts no line end after the last string, so the reading's lineCount equals
// the number of strings given, an empty last string included.
ScriptReading readLines(const QStringList &lines) { return readScript(lines.join(QLatin1String("\r\n")).toUtf8()); }

/// ScriptBlock::Kind and ScriptReference::Place by name.
const char *const BlockKinds[] = {"if", "or", "act", "say", "elseact", "elsesay", "dialogue"};
const char *const ReferencePlaces[] = {"command", "choice", "header", "goto", "delayed goto"};

/// Everything a reading holds, one item a line (the form of the golden files).
QStringList everything(const ScriptReading &reading)
{
    // Starts with the line count, then each list of the reading in a fixed order, one item a line.
    // Any change to this wording or order changes every dump under tests/data/reading, which then
    // has to be rewritten with ZOR_UPDATE_GOLDENS=1 and looked over.
    QStringList out{QStringLiteral("lines %1").arg(reading.lineCount)};
    for (const ScriptSection &s : reading.sections)
        out << QStringLiteral("section %1 %2:%3 block %4").arg(s.name).arg(s.line).arg(s.column).arg(s.block);
    for (const ScriptReference &r : reading.references)
        out << QStringLiteral("ref %1%2 %3:%4 place %5 block %6")
                   .arg(r.input ? QStringLiteral("@@") : QStringLiteral("@"), r.tail)
                   .arg(r.line)
                   .arg(r.column)
                   .arg(QLatin1String(ReferencePlaces[r.place]))
                   .arg(r.block);
    for (const ScriptCall &c : reading.calls)
        out << QStringLiteral("call %1 %2:%3 %4@%5 block %6")
                   .arg(c.path)
                   .arg(c.line)
                   .arg(c.pathColumn)
                   .arg(c.labelTail)
                   .arg(c.labelColumn)
                   .arg(c.block);
    for (const ScriptLabelBlock &b : reading.labelBlocks)
        out << QStringLiteral("label block %1 %2-%3 to section %4")
                   .arg(b.section)
                   .arg(b.openLine)
                   .arg(b.closeLine)
                   .arg(b.sectionEnd);
    for (const ScriptSection &h : reading.headers)
        out << QStringLiteral("header %1 %2:%3").arg(h.name).arg(h.line).arg(h.column);
    for (int line : reading.commentLines)
        out << QStringLiteral("comment %1").arg(line);
    for (const ScriptBlock &b : reading.blocks)
        out << QStringLiteral("block %1 %2:%3").arg(QLatin1String(BlockKinds[b.kind])).arg(b.line).arg(b.column);
    for (int line : reading.braceLines)
        out << QStringLiteral("brace %1").arg(line);
    for (const ScriptOpenMarkup &m : reading.openMarkup)
        out << QStringLiteral("open %1:%2").arg(m.line).arg(m.column);
    return out;
}

/// The scripts written as real servers write them, each with its reading's dump beside it.
QStringList goldenScripts()
{
    // Takes only "*.txt" files, sorted by name, so the ".expected" dumps beside them are never
    // taken as scripts and the rows come in the same order on every run.
    const QDir folder(QStringLiteral(TEST_DATA_DIR "/reading"));
    QStringList scripts;
    for (const QString &name : folder.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
        scripts << folder.filePath(name);
    return scripts;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array rather than a failure, so the callers then
    // compare the reading of empty text.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each "_data" slot fills a QTest table, and its partner of the same name runs once per row,
// fetching the columns with QFETCH.
class tst_ScriptReading : public QObject
{
    Q_OBJECT

private slots:
    void goldens_data();
    void goldens();
    void lines_data();
    void lines();
    void piecesAndLineEnds_data();
    void piecesAndLineEnds();
    void sectionsSpanLines();
    void directives_data();
    void directives();
    void resolution_data();
    void resolution();
    void callsBringTheirLabelIn();
    void pointerAtColumn_data();
    void pointerAtColumn();
    void fixtureResolvesAsTheServer();
    void scriptFolder_data();
    void scriptFolder();
    void callPaths_data();
    void callPaths();
    void callPathsThroughGbkNames();
    void closedFileReadAsOpeningDoes();
    void closedFileEncodings_data();
    void closedFileEncodings();
    void fileBytesReadAsTheirText_data();
    void fileBytesReadAsTheirText();
    void largeFilesReadInPieces_data();
    void largeFilesReadInPieces();
    void referencesAcrossTheFolder_data();
    void referencesAcrossTheFolder();
    void openDocumentsAreReadFromTheEditor();
    void callersAreScriptsOnly();
    void scriptFolderWalk();
    void renaming_data();
    void renaming();
    void labelNames_data();
    void labelNames();
    void blocksAndPlaces_data();
    void blocksAndPlaces();
    void dialogueOfASection_data();
    void dialogueOfASection();
    void labelBlocks_data();
    void labelBlocks();
    void fixtureReferencesLeadWhereTheServerGoes_data();
    void fixtureReferencesLeadWhereTheServerGoes();
    void pointerReadsItsLineInPlace_data();
    void pointerReadsItsLineInPlace();
    void renamePlans_data();
    void renamePlans();
};

void tst_ScriptReading::goldens_data()
{
    QTest::addColumn<QString>("script");
    const QStringList scripts = goldenScripts();
    // Fails the data step when the folder holds no scripts, so a wrong TEST_DATA_DIR cannot pass
    // with zero rows.
    QVERIFY(!scripts.isEmpty());
    for (const QString &script : scripts)
        QTest::newRow(qPrintable(QFileInfo(script).fileName())) << script;
}

void tst_ScriptReading::goldens()
{
    // Each script in tests/data/reading has the dump of its reading beside it (<case>.expected);
    // fileBytesReadAsTheirText reads the same files the folder check's way. With
    // ZOR_UPDATE_GOLDENS=1 the dumps are written instead, to be looked over in the diff.
    QFETCH(QString, script);
    // Decodes the file's bytes to UTF-8 as opening a file does, reads that text, and joins the
    // dump with newlines plus one at the end, so it matches a dump file ending in a newline.
    const QString opened = everything(readScript(scriptTextOf(fileBytes(script)))).join(QLatin1Char('\n')) + '\n';

    // The script's path with its four-character ".txt" cut off: "a.txt" gives "a.expected" beside
    // it.
    const QString goldenPath = script.chopped(4) + QStringLiteral(".expected");
    // In update mode the dump overwrites the old one and the row returns before any comparison, so
    // every row passes and the written files are what must be checked.
    if (qEnvironmentVariableIntValue("ZOR_UPDATE_GOLDENS")) {
        QFile out(goldenPath);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(opened.toUtf8());
        return;
    }
    QFile golden(goldenPath);
    // A script without its dump fails with that dump's path in the message.
    QVERIFY2(golden.open(QIODevice::ReadOnly), qPrintable(goldenPath + QStringLiteral(" is missing")));
    QCOMPARE(opened, QString::fromUtf8(golden.readAll()));
}

void tst_ScriptReading::lines_data()
{
    // clang-format off
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");
    // A section's column is the byte of its "[" and its name keeps the "@" signs. Leading blanks
    // and a tab move the column to 2, and text after "]" is ignored.
    QTest::newRow("label") << "[@main]" << "label[@main]@0";
    QTest::newRow("label after blanks, comment after") << " \t[@main] ;入口" << "label[@main]@2";
    QTest::newRow("input label") << "[@@名字]" << "label[@@名字]@0";
    QTest::newRow("label with a blank") << "[@进入 地藏王殿]" << "label[@进入 地藏王殿]@0";
    QTest::newRow("label with parentheses") << "[@钢盔甲(男)]" << "label[@钢盔甲(男)]@0";
    QTest::newRow("goods list") << "[goods]" << "section[goods]@0";
    QTest::newRow("tilde section") << "[~Initialize]" << "section[~Initialize]@0";
    // A leading "~" makes even "[~@repair]" a plain section rather than a label.
    QTest::newRow("tilde label") << "[~@repair]" << "section[~@repair]@0";
    QTest::newRow("quests") << "[QUESTS]" << "section[QUESTS]@0";
    QTest::newRow("quest number") << "[Q421]" << "section[Q421]@0";
    // Empty brackets, or a line with no "]", give no section at all.
    QTest::newRow("empty brackets") << "[]" << "";
    QTest::newRow("unclosed") << "[@main" << "";
    // A line starting with ";", after blanks or not, is recorded by its zero-based line as a
    // comment, and nothing inside it is read.
    QTest::newRow("comment") << "; [@old] goto @old" << "comment 0";
    QTest::newRow("comment after blanks") << "  ;goto @old" << "comment 0";
    // The column is the "@": "<" takes one byte, the two characters six and "/" one, so the "@"
    // stands at byte 8.
    QTest::newRow("choice") << "<离开/@exit>" << "ref exit@8";
    QTest::newRow("two choices") << "<是/@yes> <否/@no>" << "ref yes@5 | ref no@16";
    // "@@" marks an input reference. Its tail leaves out both signs, and its column is the first
    // "@".
    QTest::newRow("input choice") << "<输入/@@名字>" << "ref@@ 名字@8";
    QTest::newRow("other letter case") << "<Next/@quest1_1_1>" << "ref quest1_1_1@6";
    QTest::newRow("blank in the name") << "<进入/@进入 地藏王殿>" << "ref 进入 地藏王殿@8";
    QTest::newRow("parentheses") << "<买/@钢盔甲(男)>" << "ref 钢盔甲(男)@5";
    QTest::newRow("arguments") << "<存/@存仓(基本剑术,0)>" << "ref 存仓(基本剑术,0)@5";
    QTest::newRow("ampersand arguments") << "<奖/@viewPrize&2>" << "ref viewPrize&2@5";
    QTest::newRow("goto") << "goto @Main" << "ref Main@5";
    // The tail runs to the end of the line here, comment and all; only resolution decides that
    // "main" is the name.
    QTest::newRow("goto with a comment") << "GOTO @main ;回去" << "ref main ;回去@5";
    // Twelve bytes, "DELAYGOTO", a blank, "5" and a blank, come before the "@", giving column 12.
    QTest::newRow("delaygoto") << "DELAYGOTO 5 @next" << "ref next@12";
    // In "GOTO [@main]" the "@" is byte 6, and the closing "]" is not part of the tail.
    QTest::newRow("bracketed argument") << "GOTO [@main]" << "ref main@6";
    // A command written after a directive on the same line is still read for its reference.
    QTest::newRow("directive and command on one line") << "#ACT goto @main" << "ref main@10";
    // An "@" inside a word, one standing alone, or three in a row name nothing.
    QTest::newRow("at inside a word") << "a@b.com" << "";
    QTest::newRow("bare at") << "价格 @ 100" << "";
    QTest::newRow("three ats") << "<x/@@@y>" << "";
    // The path column 7 is the byte after "#CALL [". The path takes 30 bytes: two backslashes,
    // eight three-byte characters and ".txt". It ends at byte 37 with "]", so after the blank the
    // label's "@" is at 39.
    QTest::newRow("call") << "#CALL [\\封号系统\\群英封号.txt] @战士群英封号"
                          << "call \\封号系统\\群英封号.txt@7 战士群英封号@39";
    // The path is kept exactly as written, doubled backslashes included, and the lower-case
    // "#call" is read the same.
    QTest::newRow("call, lower case, doubled backslashes") << "#call [\\\\sub\\\\called.txt] @Called"
                                                           << "call \\\\sub\\\\called.txt@7 Called@26";
    // Without a label the call still records its path, with an empty label tail and label column
    // -1.
    QTest::newRow("call without a label") << "#CALL [a.txt]" << "call a.txt@7 @-1";
    QTest::newRow("braces") << "{" << "";
    // clang-format on
}

void tst_ScriptReading::lines()
{
    QFETCH(QString, line);
    QFETCH(QString, expected);
    // The line is read on its own, with no line end after it.
    QCOMPARE(describe(readScript(line.toUtf8())), expected);
}

void tst_ScriptReading::piecesAndLineEnds_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::newRow("CR LF") << QByteArray("\r\n");
    QTest::newRow("LF") << QByteArray("\n");
    QTest::newRow("CR") << QByteArray("\r");
    // clang-format on
}

void tst_ScriptReading::piecesAndLineEnds()
{
    QFETCH(QByteArray, lineEnd);
    // Eight lines covering a label, a directive, an empty line, a choice, a comment, a call and a
    // section; they are joined with no line end after the last.
    const QList<QByteArray> lines = {"[@_Startup]",         "#IF",    "", "#SAY", "欢迎 <离开/@exit>", ";[@old]",
                                     "#CALL [\\a.txt] @甲", "[goods]"};
    const QByteArray text = lines.join(lineEnd);
    const ScriptReading whole = readScript(text);
    // The empty third line counts as a line even though nothing is read from it.
    QCOMPARE(whole.lineCount, 8);
    // The line splitter the tools share counts lines as the reader does, with or without a last line end.
    const QVector<ScriptLineSpan> spans = scriptLinesOf(text);
    // Each span's start and length cover one line's bytes without its line end, so mid() gives
    // back exactly the string that was joined.
    QCOMPARE(spans.size(), whole.lineCount);
    for (int i = 0; i < spans.size(); ++i)
        QCOMPARE(text.mid(spans.at(i).start, spans.at(i).length), lines.at(i));
    // One more line end gives an empty ninth line. Both the splitter and the reader count it, and
    // its span has length 0.
    const QVector<ScriptLineSpan> ended = scriptLinesOf(text + lineEnd);
    QCOMPARE(ended.size(), readScript(text + lineEnd).lineCount);
    QCOMPARE(ended.constLast().length, 0);
    // "ref exit@15": "欢迎" and the blank take seven bytes, "<" is byte 7, "离开" fills bytes 8 to 13
    // and "/" is 14. The "[@old]" inside the comment is no section, so that line only gives
    // "comment 5".
    QCOMPARE(describe(whole),
             QStringLiteral("label[@_Startup]@0 | section[goods]@0 | ref exit@15 | "
                            "call \\a.txt@7 甲@15 | comment 5"));
    // Lines are zero-based: the choice stands on the fifth line, index 4, and the call on index 6.
    QCOMPARE(whole.references.first().line, 4);
    QCOMPARE(whole.calls.first().line, 6);
    QCOMPARE(whole.sections.last().line, 7);
    // Pieces of every small size split line ends, names and characters at every place.
    for (int piece = 1; piece <= 7; ++piece) {
        ScriptReader reader;
        for (qsizetype at = 0; at < text.size(); at += piece)
            reader.feed(text.constData() + at, qMin<qsizetype>(piece, text.size() - at));
        reader.finish();
        // Only these fields are compared for the piecewise readings; blocks and the other lists
        // are not checked here.
        QCOMPARE(reader.reading().sections, whole.sections);
        QCOMPARE(reader.reading().references, whole.references);
        QCOMPARE(reader.reading().calls, whole.calls);
        QCOMPARE(reader.reading().commentLines, whole.commentLines);
        QCOMPARE(reader.reading().lineCount, whole.lineCount);
    }
}

void tst_ScriptReading::sectionsSpanLines()
{
    // Six lines: a comment, "[@main]" at index 1, "#SAY", "[goods]" at index 3, a text line and an
    // empty last line.
    const ScriptReading reading = readLines({"; 开头", "[@main]", "#SAY", "[goods]", "木剑", ""});
    QCOMPARE(reading.lineCount, 6);
    // sectionAt gives the index of the section a zero-based line belongs to, and -1 for lines
    // before the first section.
    QCOMPARE(reading.sectionAt(0), -1);
    QCOMPARE(reading.sectionAt(2), 0);
    QCOMPARE(reading.sectionAt(5), 1);
    // sectionEnd is exclusive: section 0 ends at the next section's line, 3, and the last section
    // runs to lineCount, 6.
    QCOMPARE(reading.sectionEnd(0), 3);
    QCOMPARE(reading.sectionEnd(1), 6);
    // A byte-order mark is no part of the first line.
    QCOMPARE(describe(readScript("\xEF\xBB\xBF[@main]\n")), QStringLiteral("label[@main]@3"));
}

void tst_ScriptReading::directives_data()
{
    // clang-format off
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("directive");
    // Directive words match in any letter case and come back upper-cased without "#". Leading
    // blanks are skipped, and an argument or comment after the word is not part of it.
    QTest::newRow("if") << "#if" << int(ScriptLineKind::Directive) << QByteArray("IF");
    QTest::newRow("act") << "  #Act" << int(ScriptLineKind::Directive) << QByteArray("ACT");
    QTest::newRow("elseact") << "#elseact ;否则" << int(ScriptLineKind::Directive) << QByteArray("ELSEACT");
    QTest::newRow("or") << "#OR" << int(ScriptLineKind::Directive) << QByteArray("OR");
    // A word after "#" is reported as a directive here whether or not it opens a block, "INCLUDE"
    // with its argument as much as "IF".
    QTest::newRow("include") << "#include [x.txt]" << int(ScriptLineKind::Directive) << QByteArray("INCLUDE");
    QTest::newRow("brace") << "{" << int(ScriptLineKind::Brace) << QByteArray();
    // A leading ";" makes the whole line a comment even when a directive follows it.
    QTest::newRow("comment") << ";#IF" << int(ScriptLineKind::Comment) << QByteArray();
    QTest::newRow("section") << "[@main]" << int(ScriptLineKind::Section) << QByteArray();
    // Only blanks and tabs make a Blank line; a line matching none of the other kinds is Text.
    QTest::newRow("blank") << " \t" << int(ScriptLineKind::Blank) << QByteArray();
    QTest::newRow("text") << "checklevel 10" << int(ScriptLineKind::Text) << QByteArray();
    // clang-format on
}

void tst_ScriptReading::directives()
{
    QFETCH(QString, line);
    QFETCH(int, kind);
    QFETCH(QByteArray, directive);
    const QByteArray utf8 = line.toUtf8();
    QByteArray word;
    // word starts empty, and rows that are no directive expect it to stay empty, so
    // classifyScriptLine must write no word for them.
    QCOMPARE(int(classifyScriptLine(utf8.constData(), utf8.size(), &word)), kind);
    QCOMPARE(word, directive);
}

void tst_ScriptReading::resolution_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("found"); // the label's name, empty for none
    QTest::addColumn<QString>("taken"); // the part of the tail the name takes
    const QStringList armour{"钢盔甲", "钢盔甲(男)"};
    // Letter case is folded for matching: "quest1_1_1" finds the label written in upper case,
    // while taken keeps the reference's own spelling.
    QTest::newRow("label in upper case") << QStringList{"QUEST1_1_1"} << "<Next/@quest1_1_1>" << "QUEST1_1_1" << "quest1_1_1";
    QTest::newRow("goto in other case") << QStringList{"main"} << "goto @Main" << "main" << "Main";
    // When several labels start the tail, the longest one that exists wins. With only "进入"
    // defined, the same tail resolves to "进入" and takes two characters.
    QTest::newRow("blank in the name") << QStringList{"进入", "进入 地藏王殿"} << "<进/@进入 地藏王殿>" << "进入 地藏王殿" << "进入 地藏王殿";
    QTest::newRow("shorter name before a blank") << QStringList{"进入"} << "<进/@进入 地藏王殿>" << "进入" << "进入";
    // A parenthesised suffix is part of the name only when a label with that suffix exists.
    // Otherwise the shorter label before "(" is taken, as with the "&" arguments.
    QTest::newRow("parentheses, longer exists") << armour << "<买/@钢盔甲(男)>" << "钢盔甲(男)" << "钢盔甲(男)";
    QTest::newRow("parentheses, only shorter") << QStringList{"钢盔甲"} << "<买/@钢盔甲(男)>" << "钢盔甲" << "钢盔甲";
    QTest::newRow("arguments") << QStringList{"存仓"} << "<存/@存仓(基本剑术,0)>" << "存仓" << "存仓";
    QTest::newRow("ampersand arguments") << QStringList{"viewPrize"} << "<看/@viewPrize&2>" << "viewPrize" << "viewPrize";
    QTest::newRow("goto with a comment") << QStringList{"main"} << "goto @main ;回去" << "main" << "main";
    // A label that only starts the tail's word does not match when the word goes on with letters,
    // as in "mainly".
    QTest::newRow("prefix without an end") << QStringList{"main"} << "goto @mainly" << "" << "";
    QTest::newRow("bracketed") << QStringList{"main"} << "GOTO [@MAIN]" << "main" << "MAIN";
    // An input reference first looks for a label whose own name starts with "@" (written
    // "[@@名字]"). It falls back to the plain name when only that one exists.
    QTest::newRow("input label") << QStringList{"@名字", "名字"} << "<输/@@名字>" << "@名字" << "名字";
    QTest::newRow("input label, only plain") << QStringList{"名字"} << "<输/@@名字>" << "名字" << "名字";
    // Case is folded only for ASCII letters, so "ä" does not find "Ä".
    QTest::newRow("non-ASCII case kept") << QStringList{"Ä"} << "goto @ä" << "" << "";
    QTest::newRow("unknown") << QStringList{"main"} << "<x/@exit>" << "" << "";
    // clang-format on
}

void tst_ScriptReading::resolution()
{
    QFETCH(QStringList, labels);
    QFETCH(QString, line);
    QFETCH(QString, found);
    QFETCH(QString, taken);
    QStringList lines;
    for (const QString &label : labels)
        lines << QStringLiteral("[@%1]").arg(label);
    lines << QStringLiteral("#ACT") << line; // a line right after a label would be its dialogue
    const ScriptReading reading = readLines(lines);
    QCOMPARE(reading.references.size(), 1);
    const ScriptReference &reference = reading.references.first();
    // The table is built from the reading's sections and calls, and it answers which of them a
    // reference names.
    const ScriptLabelTable table(reading);
    const ScriptLabelTable::Target target = table.resolve(reference);
    // label() is the section's name without its leading "@", so "[@main]" gives "main". An invalid
    // target compares as the empty string.
    QCOMPARE(target.isValid() ? reading.sections.at(target.index).label() : QString(), found);
    // nameLength counts characters of the tail, so left() shows the part taken as the reference
    // wrote it, for example "Main", or "进入" out of "进入 地藏王殿".
    QCOMPARE(reference.tail.left(target.nameLength), taken);
}

void tst_ScriptReading::callsBringTheirLabelIn()
{
    // The #CALL brings "战士群英封号" in from another file; this text never defines it.
    const ScriptReading reading = readLines({"[@main]", "#ACT", "#CALL [\\封号系统\\群英封号.txt] @战士群英封号 ;封号",
                                             "goto @战士群英封号", "goto @MAIN"});
    const ScriptLabelTable table(reading);
    // calledLabel drops the "@" and the trailing comment from the call's label tail.
    QCOMPARE(ScriptLabelTable::calledLabel(reading.calls.first()), QStringLiteral("战士群英封号"));
    // A call's label is no reference, so the first reference is the goto of the called label. It
    // resolves to the call at index 0 rather than to a section.
    const ScriptLabelTable::Target called = table.resolve(reading.references.at(0));
    QCOMPARE(called.kind, ScriptLabelTable::Target::Call);
    QCOMPARE(called.index, 0);
    QCOMPARE(table.resolve(reading.references.at(1)).kind, ScriptLabelTable::Target::Section);
    // find looks a bare name up, folding ASCII case. A name that neither a section nor a call
    // brings in is invalid.
    QCOMPARE(table.find(u"Main").index, 0);
    QVERIFY(!table.find(u"法师群英封号").isValid());
}

void tst_ScriptReading::pointerAtColumn_data()
{
    // clang-format off
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("before"); // the text before the column
    QTest::addColumn<QString>("found");  // kind and name
    // Three choices after four characters of greeting: a plain one, an input label, and a name
    // holding a blank.
    const QString choice = QStringLiteral("欢迎光临 <离开/@exit> <购买/@@buy> <进/@进入 地藏王殿>");
    // The caret column is the UTF-8 byte count of the text before it. "欢迎光临 <离开/" is 12 + 1 + 1 +
    // 6 + 1 = 21 bytes, which puts the caret on the "@".
    QTest::newRow("on the @") << choice << "欢迎光临 <离开/" << "ref exit";
    QTest::newRow("inside the name") << choice << "欢迎光临 <离开/@e" << "ref exit";
    // A caret just after the name's last byte still points at the reference; one on the choice
    // text points at nothing.
    QTest::newRow("just after the name") << choice << "欢迎光临 <离开/@exit" << "ref exit";
    QTest::newRow("on the choice text") << choice << "欢迎" << "none";
    QTest::newRow("input label") << choice << "欢迎光临 <离开/@exit> <购买/@@b" << "ref @@buy";
    // The name's span includes its blank because the longer label exists, so a caret past the
    // blank still finds it.
    QTest::newRow("past the blank of a name") << choice << "欢迎光临 <离开/@exit> <购买/@@buy> <进/@进入 地" << "ref 进入 地藏王殿";
    QTest::newRow("argument in brackets") << "GOTO [@main]" << "GOTO [" << "ref main";
    QTest::newRow("command word") << "GOTO @main" << "G" << "none";
    // Only the resolved name's bytes count. The table has "存仓", so a caret inside the arguments
    // finds nothing.
    QTest::newRow("arguments are not the name") << "<存/@存仓(基本剑术,0)>" << "<存/@存仓(基本" << "none";
    QTest::newRow("label line") << "[@main]" << "[@ma" << "section main";
    // On a call line even a caret on the directive word gives the call's label.
    QTest::newRow("call line") << "#CALL [\\a.txt] @甲" << "#CA" << "call 甲";
    // clang-format on
}

void tst_ScriptReading::pointerAtColumn()
{
    QFETCH(QString, line);
    QFETCH(QString, before);
    QFETCH(QString, found);
    // Five labels, "[@@buy]" among them, so every name the rows point at has a section to resolve
    // to.
    const ScriptReading labels = readLines({"[@exit]", "[@@buy]", "[@进入 地藏王殿]", "[@main]", "[@存仓]"});
    const ScriptLabelTable table(labels);
    const ScriptPointer pointer = scriptPointerAt(line.toUtf8(), 0, int(before.toUtf8().size()), table);
    // Indexed by pointer.kind, so the order follows ScriptPointer's kinds: None, Reference, Call,
    // Section.
    const QString kinds[] = {"none", "ref", "call", "section"};
    QString got = kinds[pointer.kind];
    if (pointer.kind != ScriptPointer::None)
        got += QLatin1Char(' ')
            + (pointer.kind == ScriptPointer::Reference && pointer.reference.input ? QStringLiteral("@@") : QString())
            + pointer.name();
    QCOMPARE(got, found);
    if (pointer.kind == ScriptPointer::Reference)
        QCOMPARE(QString::fromUtf8(line.toUtf8().mid(pointer.nameColumn, pointer.nameBytes)), pointer.name());
}

void tst_ScriptReading::fixtureResolvesAsTheServer()
{
    // A merchant's script written as real servers' scripts are: every form at once.
    QByteArray utf8;
    // readScriptFile fills utf8 with the file's text as UTF-8 and reports a FileProblem; None
    // means it was read.
    QCOMPARE(readScriptFile(Envir + QStringLiteral("/Market_def/商人.txt"), utf8), FileProblem::None);
    const ScriptReading reading = readScript(utf8);
    const ScriptLabelTable table(reading);
    QStringList found;
    // Each reference is printed with its one-based line and its target: a section's full name with
    // "@", "call:" and the called label, or "none".
    for (const ScriptReference &reference : reading.references) {
        const ScriptLabelTable::Target target = table.resolve(reference);
        const QString label = target.kind == ScriptLabelTable::Target::Section ? reading.sections.at(target.index).name
            : target.kind == ScriptLabelTable::Target::Call
            ? QStringLiteral("call:") + ScriptLabelTable::calledLabel(reading.calls.at(target.index))
            : QStringLiteral("none");
        found << QStringLiteral("%1:%2").arg(reference.line + 1).arg(label);
    }
    // The tenth script line resolves both "钢盔甲(男)" and "钢盔甲", each to its own label. "@@名字"
    // resolves to the input label itself, and the twentieth line's reference leads to a call
    // rather than a section.
    const QStringList expected{"6:@quest1_1_1", "10:@进入 地藏王殿",    "10:@钢盔甲(男)", "10:@钢盔甲",
                               "11:@存仓",      "11:@viewPrize",        "11:@@名字",      "11:@exit",
                               "19:@main",      "20:call:战士群英封号", "24:@main"};
    QCOMPARE(found, expected);
    QStringList sections;
    for (const ScriptSection &section : reading.sections)
        if (!section.isLabel())
            sections << section.name;
    // The sections that are not labels, in file order, "~@repair" included.
    QCOMPARE(sections, (QStringList{"goods", "~Initialize", "~@repair", "QUESTS", "Q421"}));
    QCOMPARE(reading.calls.size(), 2);
    // The second call's path is resolved in the QuestDiary folder beside Market_def, and the
    // result is the file's name as it is on disk.
    QCOMPARE(ScriptFolderFiles(ScriptFolder::of(Envir + QStringLiteral("/Market_def/商人.txt")))
                 .resolve(reading.calls.at(1).path),
             Envir + QStringLiteral("/QuestDiary/Sub/Called.TXT"));
    // Only the file's first line is a comment.
    QCOMPARE(reading.commentLines, QVector<int>{0});
}

void tst_ScriptReading::scriptFolder_data()
{
    // clang-format off
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("folder");
    const QString diary = Envir + QStringLiteral("/QuestDiary");
    // A document outside QuestDiary finds the QuestDiary folder beside its own folder; one inside
    // QuestDiary, at any depth, finds that folder.
    QTest::newRow("beside it") << Envir + "/Market_def/商人.txt" << diary;
    QTest::newRow("inside it") << diary + "/封号系统/群英封号.txt" << diary;
    QTest::newRow("directly in it") << diary + "/x.txt" << diary;
    // With no QuestDiary above or beside the document, the result is a null string.
    QTest::newRow("none above") << QStringLiteral(TEST_DATA_DIR "/script/x.txt") << QString();
    // clang-format on
}

void tst_ScriptReading::scriptFolder()
{
    QFETCH(QString, document);
    QFETCH(QString, folder);
    QCOMPARE(ScriptFolder::of(document), folder);
}

void tst_ScriptReading::callPaths_data()
{
    // clang-format off
    QTest::addColumn<QString>("callPath");
    QTest::addColumn<QString>("file"); // relative to the script folder; empty for none
    // Each component matches the disk in any letter case, and the result is the path as named on
    // disk. Backslashes, doubled backslashes, slashes, a missing leading separator and surrounding
    // blanks all lead to the same file.
    QTest::newRow("backslashes") << "\\封号系统\\群英封号.txt" << "封号系统/群英封号.txt";
    QTest::newRow("doubled backslashes, other case") << "\\\\sub\\\\called.txt" << "Sub/Called.TXT";
    QTest::newRow("no leading separator") << "SUB\\CALLED.txt" << "Sub/Called.TXT";
    QTest::newRow("slashes") << "/Sub/Called.TXT" << "Sub/Called.TXT";
    QTest::newRow("blanks around") << " \\Sub\\Called.TXT " << "Sub/Called.TXT";
    // A missing file, a folder, a path leading out through "..", and an empty path all resolve to
    // a null string.
    QTest::newRow("missing") << "\\Sub\\none.txt" << "";
    QTest::newRow("a folder, not a file") << "\\Sub" << "";
    QTest::newRow("leaving the folder") << "\\..\\Market_def\\商人.txt" << "";
    QTest::newRow("empty") << "" << "";
    // clang-format on
}

void tst_ScriptReading::callPaths()
{
    QFETCH(QString, callPath);
    QFETCH(QString, file);
    const QString root = Envir + QStringLiteral("/QuestDiary");
    // The expected result is the root, "/" and the file as named on disk; rows with an empty file
    // expect a null string.
    const QString expected = file.isEmpty() ? QString() : root + QLatin1Char('/') + file;
    // The two resolvers must agree on every row.
    QCOMPARE(ScriptFolder(root).resolve(callPath), expected);
    QCOMPARE(ScriptFolderFiles(root).resolve(callPath), expected);
}

void tst_ScriptReading::callPathsThroughGbkNames()
{
    // A folder and a file named by GBK bytes, as a Windows archive unpacks them.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Raw POSIX calls create the names from exact bytes; creating them through QString would
    // encode the names first.
    const QByteArray root = QFile::encodeName(dir.path()) + "/questdiary";
    QVERIFY(::mkdir(root.constData(), 0700) == 0);
    const QByteArray folder = root + "/\xB7\xE2\xBA\xC5"; // 封号
    QVERIFY(::mkdir(folder.constData(), 0700) == 0);
    // 群英: these GBK bytes happen to be valid UTF-8 too ("ȺӢ"), which is how the browser shows them.
    const QByteArray file = folder + "/\xC8\xBA\xD3\xA2.TXT";
    // The file with the byte name is created empty and closed at once.
    const int fd = ::open(file.constData(), O_CREAT | O_WRONLY, 0600);
    QVERIFY(fd >= 0);
    ::close(fd);
    // FileNameFromBytes and FileNameBytes must round-trip names that are not UTF-8, so the folder
    // found by ScriptFolder::of gives back the same bytes, lower-case "questdiary" included.
    const QString document = FileNameFromBytes(root + "/a.txt");
    const QString scriptRoot = ScriptFolder::of(document);
    QCOMPARE(FileNameBytes(scriptRoot), root);
    // A call path written in Chinese characters must find the file whose name is those raw bytes.
    QCOMPARE(FileNameBytes(ScriptFolder(scriptRoot).resolve(QStringLiteral("\\封号\\群英.txt"))), file);
    const ScriptFolderFiles files(scriptRoot);
    // The folder's file list resolves it the same way, through doubled backslashes and another
    // letter case.
    QCOMPARE(FileNameBytes(files.resolve(QStringLiteral("\\\\封号\\\\群英.Txt"))), file);
    // The list holds that one file, and its call path is built from the name's bytes read as
    // UTF-8.
    QCOMPARE(files.files().size(), 1);
    QCOMPARE(files.files().first().callPath, QStringLiteral("\\封号\\ȺӢ.TXT"));
    // The temporary folder cannot remove names that are not UTF-8 itself.
    ::unlink(file.constData());
    ::rmdir(folder.constData());
}

void tst_ScriptReading::closedFileReadAsOpeningDoes()
{
    QByteArray utf8;
    // A closed file is read through the same conversion that opening a file uses.
    QCOMPARE(readScriptFile(Envir + QStringLiteral("/QuestDiary/封号系统/群英封号.txt"), utf8), FileProblem::None);
    const ScriptReading reading = readScript(utf8);
    // Three sections, the called label first, its name keeping the "@".
    QCOMPARE(reading.sections.size(), 3);
    QCOMPARE(reading.sections.first().name, QStringLiteral("@战士群英封号"));
    // The called section refers back to its caller's "[@main]".
    QCOMPARE(reading.references.first().tail, QStringLiteral("Main"));
    // A path that does not exist reports Missing.
    QCOMPARE(readScriptFile(Envir + QStringLiteral("/none.txt"), utf8), FileProblem::Missing);
}

void tst_ScriptReading::closedFileEncodings_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("encoding");
    const QString text = QStringLiteral("[@领取]\r\n<离开/@exit>\r\n");
    // Cp936::encode gives the row's text as code page 936 bytes.
    QTest::newRow("code page 936") << Cp936::encode(text) << int(FileEncoding::Cp936);
    // Bytes that are not valid UTF-8 are still taken as code page 936, even where they do not
    // decode, and they must come back unchanged.
    QTest::newRow("code page 936, bytes that do not decode") << QByteArray("[@a]\r\n\x81\xFF\x80z\r\n") << int(FileEncoding::Cp936);
    // The same text as plain UTF-8, and below with a byte-order mark, must be told apart.
    QTest::newRow("UTF-8") << text.toUtf8() << int(FileEncoding::Utf8);
    QTest::newRow("UTF-8 with a mark") << "\xEF\xBB\xBF" + text.toUtf8() << int(FileEncoding::Utf8Bom);
    // clang-format on
}

void tst_ScriptReading::closedFileEncodings()
{
    // Read as opening reads it, and written back unchanged to the byte.
    QFETCH(QByteArray, bytes);
    QFETCH(int, encoding);
    // found starts at an encoding that no row expects, so a call that left it untouched fails the
    // comparison.
    FileEncoding found = FileEncoding::Utf16BE;
    const QByteArray utf8 = scriptTextOf(bytes, &found);
    QCOMPARE(int(found), encoding);
    // Whatever the encoding, the converted text starts with the label's "[@".
    QVERIFY(utf8.startsWith("[@"));
    // Writing the text back in the found encoding gives the original bytes, undecodable ones and
    // the mark included.
    QCOMPARE(scriptFileBytes(utf8, found), bytes);
}

void tst_ScriptReading::fileBytesReadAsTheirText_data()
{
    // clang-format off
    // A code page 936 file is read from its bytes, decoding only the lines that may hold
    // something; the reading must be that of its whole decoded text.
    QTest::addColumn<QByteArray>("bytes");
    // gbk turns a UTF-8 literal into its code page 936 bytes.
    const auto gbk = [](const char *text) { return Cp936::encode(QString::fromUtf8(text)); };
    // Characters whose second byte is "@", "[", "]", "\", "{", "}" or a capital letter.
    const QByteArray at = "\x81\x40", open = "\x81\x5B", close = "\x81\x5D", backslash = "\x81\x5C";
    const QByteArray braces = "\x81\x7B\x81\x7D", capital = "\x81\x41";
    // Labels, choices, braces and commands are built from such characters. A reader that took
    // their second bytes as syntax would find sections, references or braces that the decoded text
    // does not have.
    QTest::newRow("second bytes that look like syntax")
        << "[@" + at + open + close + "]\r\n#SAY\r\n<go/@" + at + open + close + "> " + at + "text" + close + "\r\n" + braces
               + " <x/@" + backslash + capital + "name>\r\n" + at + "<" + open + "\r\n#ACT\r\nmov " + at + at + " [" + close
               + "]\r\n  " + braces + " goto @" + capital + "\r\n[" + open + "]\r\n";
    // Labels and references differing only in ASCII letter case, with lower-case directives.
    QTest::newRow("labels in other letter case")
        << gbk("[@Main]\r\n[@QUEST1_1]\r\n#act\r\ngoto @MAIN\r\n#say\r\n<去/@quest1_1> <回/@Main>\r\n");
    QTest::newRow("blanks, parentheses and arguments")
        << gbk("[@进入 地藏王殿]\r\n[@钢盔甲(男)]\r\n#SAY\r\n<进/@进入 地藏王殿> <男/@钢盔甲(男)> <存/@存仓(基本剑术,0)> "
               "<奖/@viewPrize&2>\r\n#ACT\r\ngoto @进入 地藏王殿 ;回去\r\n");
    // Calls with doubled and single backslashes, in upper, lower and mixed case, and one with no
    // blank before "[" and no label.
    QTest::newRow("calls with single and doubled backslashes")
        << gbk("#CALL [\\\\子\\\\被调用.txt] @入口\r\n#call [\\封号系统\\群英封号.txt] @战士群英封号 ;注释\r\n"
               "  #Call[\\a.txt]\r\n[@main]\r\n#ACT\r\ngoto @入口\r\n");
    QTest::newRow("lower-case directives, braces, open markup")
        << gbk("{\r\n[@main]\r\n#if\r\ncheckitem 金币 1\r\n#say\r\n<$USERNAME 你好\r\na < b <去/@main>\r\n"
               "#elsesay\r\n你好 <回/@main\r\n#elseact\r\nbreak\r\n}\r\n#or\r\n#include [a.txt]\r\n");
    // A header line, dialogue written right after a label, a text element over three lines, and
    // open markup in a say block.
    QTest::newRow("blocks, a header, dialogue without #SAY, markup over lines")
        << gbk("(@buy @sell)\r\n[@a]\r\n{\r\n欢迎光临\r\n<MText:第一行\r\n第二行\r\n第三行>\r\n[@b]\r\n#SAY\r\n<x\r\n"
               "没有\r\n<y\r\n}\r\n[@c]\r\n文字\r\n{\r\n[@d]\r\n;\r\n{\r\n}\r\n");
    // Comment lines after blanks, blank and empty lines, and a label followed by a comment holding
    // "@b".
    QTest::newRow("comments and blank lines") << gbk("  ; goto @x\r\n\t\r\n;\r\n\r\n  \r\n[@a] ;@b\r\n");
    // Every kind of line end, a CR followed by a CR LF, and a last line with no line end.
    QTest::newRow("every line end, none at the end") << gbk("[@a]\n#SAY\r<b/@a>\r\n\r\r\n\n<c/@b");
    QTest::newRow("a line end after the last line") << gbk("[@a]\r\n#SAY\r\n<b/@a>\r\n");
    // Lead bytes at the ends of names, lines and the file, whose second byte is missing or is a
    // line end.
    QTest::newRow("lead bytes without their second byte")
        << QByteArray("[@a\x81]\r\n#SAY\r\n<x/@a\x81\r\n\x81@b\r\n\x80\xFF <y/@\xFF>\r\n\x81");
    QTest::newRow("a mark's bytes that are Chinese here") << QByteArray("\xEF\xBB\xBF[@a]\r\n<x/@a>\xB0\xA1\r\n");
    // A say line whose first choice comes after 25000 two-byte characters, 50000 bytes, followed
    // by a 30000-byte line ending in an unclosed choice.
    QByteArray longLine = "[@a]\r\n#SAY\r\n";
    for (int i = 0; i < 25000; ++i)
        longLine += "\xB0\xA1";
    longLine += "<x/@beyond>\r\n<y/@a>\r\n" + QByteArray(30000, 'x') + "<z/@a\r\n";
    QTest::newRow("lines longer than the reader looks at") << longLine;
    QTest::newRow("UTF-8") << QByteArray("[@进入]\r\n#SAY\r\n<进/@进入> <$X\r\n");
    QTest::newRow("UTF-8 with a mark") << QByteArray("\xEF\xBB\xBF[@进入]\r\n#SAY\r\n<进/@进入> <$X\r\n");
    // Empty input must read the same both ways.
    QTest::newRow("empty") << QByteArray();
    // clang-format on
    for (const QString &script : goldenScripts())
        QTest::newRow(qPrintable(QFileInfo(script).fileName())) << fileBytes(script);
}

void tst_ScriptReading::fileBytesReadAsTheirText()
{
    QFETCH(QByteArray, bytes);
    // scriptReadingOf reads from the file's bytes directly; its full dump must equal that of
    // decoding all the text first and reading the result.
    QCOMPARE(everything(scriptReadingOf(bytes)), everything(readScript(scriptTextOf(bytes))));
}

void tst_ScriptReading::largeFilesReadInPieces_data()
{
    // clang-format off
    // Files of 64 MB and more are read a piece at a time; characters, line ends and marks fall
    // across the pieces' edges somewhere in these.
    QTest::addColumn<QByteArray>("bytes");
    QString block;
    // Seven labels, each with a say line holding a choice and an open "<$USERNAME", and a goto
    // line ended by a lone CR, so the kinds of line end mix.
    for (int i = 0; i < 7; ++i)
        block += QStringLiteral("[@第%1段]\r\n#SAY\r\n勇士你好，这是一段对话文字。<去/@第%2段> <$USERNAME\r\n#ACT\r\ngoto @Next\r")
                     .arg(i).arg(i + 1);
    for (int i = 0; i < 300; ++i) // mostly text, as real scripts are: the readings stay small to compare
        block += QStringLiteral("勇士你好，这是一段很长的对话文字，说的是从前的事情，没有什么标记。\r\n");
    // The code page 936 unit ends with a byte pair that does not decode and a comment, so such
    // bytes recur in every repeat.
    const QByteArray gbk = Cp936::encode(block) + "\x81\xFF ;\r\n", utf8 = block.toUtf8();
    // fromRawData borrows block's UTF-16 storage, in memory order, without copying. filled copies
    // the units into its own array while block is still alive.
    QByteArray utf16 = QByteArray::fromRawData(reinterpret_cast<const char *>(block.utf16()), block.size() * 2);
    // Appends whole units until the size reaches 65 << 20 bytes, 68157440, so the reader's pieces
    // end inside units somewhere. The reserve keeps the growing array from reallocating on each
    // append.
    const auto filled = [](QByteArray start, const QByteArray &unit) {
        start.reserve((qsizetype(65) << 20) + unit.size());
        while (start.size() < (qsizetype(65) << 20))
            start += unit;
        return start;
    };
    QTest::newRow("code page 936, bytes that do not decode") << filled(QByteArray(), gbk);
    QTest::newRow("UTF-8") << filled(QByteArray(), utf8);
    QTest::newRow("UTF-8 with a mark") << filled("\xEF\xBB\xBF", utf8);
    QTest::newRow("UTF-16 with a mark") << filled("\xFF\xFE", utf16);
    // clang-format on
}

void tst_ScriptReading::largeFilesReadInPieces()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("large.txt"));
    QFile file(path);
    // The bytes go to a real file, since readScriptFileReading reads from a path.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();
    ScriptReading reading;
    QByteArray room;
    QCOMPARE(readScriptFileReading(path, reading, room), FileProblem::None);
    QCOMPARE(room.size(), 0); // never held whole
    // The reading built piece by piece from the file must equal the one from decoding all the
    // bytes in memory and reading them.
    QCOMPARE(everything(reading), everything(readScript(scriptTextOf(bytes))));
}

void tst_ScriptReading::referencesAcrossTheFolder_data()
{
    // clang-format off
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("places"); // kind file:line (from 1) the name as written
    const QString merchant = QStringLiteral("Market_def/商人.txt");
    const QString called = QStringLiteral("QuestDiary/封号系统/群英封号.txt");
    // The label is defined in the called file, called by the merchant on its twelfth line and
    // referred to on its twentieth, and the places come in this order.
    QTest::newRow("called in by another file") << called << "战士群英封号"
        << QStringList{"definition 封号系统/群英封号.txt:2 战士群英封号", "call Market_def/商人.txt:12 战士群英封号",
                       "reference Market_def/商人.txt:20 战士群英封号"};
    // The query name "MAIN" matches "main" in any ASCII case. The places show each name as
    // written, and the called files' references back to "main" count too.
    QTest::newRow("referred back to by called sections") << merchant << "MAIN"
        << QStringList{"definition Market_def/商人.txt:2 main", "reference Market_def/商人.txt:19 Main",
                       "reference Market_def/商人.txt:24 main", "reference QuestDiary/Sub/Called.TXT:3 main",
                       "reference 封号系统/群英封号.txt:4 Main"};
    // A label that no file calls or refers to gives only its definition.
    QTest::newRow("not called") << called << "法师群英封号" << QStringList{"definition 封号系统/群英封号.txt:8 法师群英封号"};
    // A label that does not exist gives no places, and found is false.
    QTest::newRow("no such label") << merchant << "没有" << QStringList{};
    // clang-format on
}

void tst_ScriptReading::referencesAcrossTheFolder()
{
    QFETCH(QString, file);
    QFETCH(QString, label);
    QFETCH(QStringList, places);
    LabelReferenceQuery query;
    query.path = Envir + QLatin1Char('/') + file;
    query.label = label;
    query.scriptFolder = ScriptFolder::of(query.path);
    // An empty ScriptTexts leaves every file to be read from disk.
    const LabelReferenceResult result = findLabelReferences(query, ScriptTexts());
    QStringList found;
    const QString kinds[] = {"definition", "reference", "call"};
    for (const LabelPlace &place : result.places) {
        // Paths are cut to the part after Envir and its "/". Under "QuestDiary/封号系统" the eleven
        // characters of "QuestDiary/" go too, so those rows start at "封号系统".
        QString path = place.path.mid(Envir.size() + 1);
        if (path.startsWith(QStringLiteral("QuestDiary/封号系统")))
            path = path.mid(11);
        found << QStringLiteral("%1 %2:%3 %4")
                     .arg(kinds[place.kind], path)
                     .arg(place.line + 1)
                     .arg(QString::fromUtf8(place.lineText.toUtf8().mid(place.column, place.length)));
    }
    QCOMPARE(found, places);
    QCOMPARE(result.found, !places.isEmpty());
    QVERIFY(result.unreadable.isEmpty());
}

void tst_ScriptReading::openDocumentsAreReadFromTheEditor()
{
    // The caller is open with a second call to the label that the disk does not have yet.
    const QString merchant = Envir + QStringLiteral("/Market_def/商人.txt");
    QByteArray utf8;
    QCOMPARE(readScriptFile(merchant, utf8), FileProblem::None);
    utf8.prepend("#CALL [\\封号系统\\群英封号.txt] @战士群英封号\r\n");
    ScriptTexts texts;
    // addOpen makes the search use this text for the merchant instead of the file on disk.
    texts.addOpen(merchant, utf8);
    LabelReferenceQuery query;
    query.path = Envir + QStringLiteral("/QuestDiary/封号系统/群英封号.txt");
    query.label = QStringLiteral("战士群英封号");
    query.scriptFolder = ScriptFolder::of(query.path);
    const LabelReferenceResult result = findLabelReferences(query, texts);
    // The disk alone gives three places. The open text adds its new call, which comes at index 1,
    // right after the definition, as the merchant's first place.
    QCOMPARE(result.places.size(), 4);
    QCOMPARE(result.places.at(1).line, 0);
    QCOMPARE(result.places.at(1).kind, LabelPlace::Call);
}

void tst_ScriptReading::callersAreScriptsOnly()
{
    // A backup and a file of another kind beside the caller hold the same #CALL: only the script
    // is a caller, so a rename never rewrites the others.
    QTemporaryDir envir;
    QVERIFY(envir.isValid());
    QVERIFY(QDir(envir.path()).mkpath(QStringLiteral("QuestDiary"))
            && QDir(envir.path()).mkpath(QStringLiteral("Market_def")));
    // Every file gets the same text: a label and a call of "领取" in "\封号.txt".
    const QByteArray call = Cp936::encode(QStringLiteral("[@main]\r\n#CALL [\\封号.txt] @领取\r\n"));
    for (const char *name :
         {"Market_def/商人.txt", "Market_def/商人.txt.bak", "Market_def/b.new", "QuestDiary/封号.txt.orig"}) {
        QFile file(envir.filePath(QString::fromUtf8(name)));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(call) == call.size());
    }
    QFile called(envir.filePath(QStringLiteral("QuestDiary/封号.txt")));
    QVERIFY(called.open(QIODevice::WriteOnly)
            && called.write(Cp936::encode(QStringLiteral("[@领取]\r\n#SAY\r\n好\r\n"))) > 0);
    called.close();

    LabelReferenceQuery query;
    query.path = called.fileName();
    query.label = QStringLiteral("领取");
    query.scriptFolder = ScriptFolder::of(query.path);
    const LabelReferenceResult result = findLabelReferences(query, ScriptTexts());
    QStringList files;
    for (const LabelPlace &place : result.places)
        files << QDir(envir.path()).relativeFilePath(place.path);
    // The definition comes first, then the one script whose call names it.
    QCOMPARE(files, QStringList({"QuestDiary/封号.txt", "Market_def/商人.txt"}));
}

void tst_ScriptReading::scriptFolderWalk()
{
    // Links back into the tree (three of them: 3^16 paths within the depth limit) are walked once;
    // a link out of the folder is neither walked nor resolved; the callers' walk counts scripts only.
    QTemporaryDir envir;
    QVERIFY(envir.isValid());
    const QString quest = envir.filePath(QStringLiteral("QuestDiary"));
    QVERIFY(QDir().mkpath(quest + QStringLiteral("/子")));
    for (const char *name : {"QuestDiary/a.txt", "QuestDiary/子/b.txt", "QuestDiary/子/b.txt.bak", "外面/c.txt"}) {
        QVERIFY(QDir().mkpath(QFileInfo(envir.filePath(QString::fromUtf8(name))).absolutePath()));
        QFile file(envir.filePath(QString::fromUtf8(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Three links lead back into the tree: to QuestDiary, to the root and to 子 itself. The fourth
    // leads out to 外面.
    QVERIFY(QFile::link(quest, quest + QStringLiteral("/子/回到上层")));
    QVERIFY(QFile::link(envir.path(), quest + QStringLiteral("/子/回到根")));
    QVERIFY(QFile::link(quest + QStringLiteral("/子"), quest + QStringLiteral("/子/自己")));
    QVERIFY(QFile::link(envir.filePath(QStringLiteral("外面")), quest + QStringLiteral("/外链")));
    QStringList files;
    for (const ScriptFolder::File &file : ScriptFolder(quest).files())
        files << file.callPath;
    // files() lists what is inside QuestDiary, sorted and each once, ".bak" included. Nothing is
    // added through the links.
    QCOMPARE(files, QStringList({"\\a.txt", "\\子\\b.txt", "\\子\\b.txt.bak"}));
    // A path through the link out to 外面 leaves the folder and resolves to nothing.
    QCOMPARE(ScriptFolder(quest).resolve(QStringLiteral("\\外链\\c.txt")), QString());
    // A link that stays inside the tree resolves, and the result keeps the link's name in its
    // path.
    QCOMPARE(ScriptFolder(quest).resolve(QStringLiteral("\\子\\自己\\b.txt")), quest + QStringLiteral("/子/自己/b.txt"));
    QStringList callers;
    // callerFiles walks from QuestDiary's parent, so its call paths start with "\QuestDiary", and
    // it leaves out the ".bak" file.
    for (const ScriptFolder::File &file : ScriptFolder(quest).callerFiles())
        callers << file.callPath;
    // 外面 is inside the callers' folder: reached first through the link, and once.
    QCOMPARE(callers, QStringList({"\\QuestDiary\\a.txt", "\\QuestDiary\\外链\\c.txt", "\\QuestDiary\\子\\b.txt"}));
}

void tst_ScriptReading::renaming_data()
{
    // clang-format off
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("renamed");
    // Every reference, in whatever letter case, is rewritten with the new name as given.
    QTest::newRow("references in other letter cases") << "[@main]\n#ACT\ngoto @Main\n<x/@MAIN>" << "main" << "start"
                                                      << "[@start]\n#ACT\ngoto @start\n<x/@start>";
    // Arguments after "(" and "&" are kept; only the name is replaced.
    QTest::newRow("arguments kept") << "[@存仓]\r\n<存/@存仓(基本剑术,0)> <看/@存仓&2>" << "存仓" << "仓库"
                                    << "[@仓库]\r\n<存/@仓库(基本剑术,0)> <看/@仓库&2>";
    // A label whose name only starts with the old name is not renamed, and neither are the
    // references to it.
    QTest::newRow("longer namesake left alone") << "[@钢盔甲]\n[@钢盔甲(男)]\n<a/@钢盔甲(男)> <b/@钢盔甲>" << "钢盔甲" << "铁盔甲"
                                                << "[@铁盔甲]\n[@钢盔甲(男)]\n<a/@钢盔甲(男)> <b/@铁盔甲>";
    // Renaming the input label "@名字" keeps both "@" signs in its definition and in its choice.
    QTest::newRow("input label") << "[@@名字]\n<输/@@名字>" << "@名字" << "@姓名" << "[@@姓名]\n<输/@@姓名>";
    QTest::newRow("blank in the name") << "[@进入 地藏王殿]\r<a/@进入 地藏王殿>" << "进入 地藏王殿" << "进殿"
                                       << "[@进殿]\r<a/@进殿>";
    // Comment lines keep their text, and so does the comment after a renamed goto.
    QTest::newRow("comment lines untouched") << ";goto @main\n[@main]\n  ; @main\n#ACT\ngoto @main ;回去" << "main" << "m2"
                                             << ";goto @main\n[@m2]\n  ; @main\n#ACT\ngoto @m2 ;回去";
    // clang-format on
}

void tst_ScriptReading::renaming()
{
    QFETCH(QString, text);
    QFETCH(QString, label);
    QFETCH(QString, newName);
    QFETCH(QString, renamed);
    // The path does not exist, so the open text added below is the only source the search has.
    const QString path = QStringLiteral("/nonexistent/在内存中.txt");
    ScriptTexts texts;
    QByteArray utf8 = text.toUtf8();
    texts.addOpen(path, utf8);
    LabelReferenceQuery query;
    query.path = path;
    query.label = label;
    const LabelReferenceResult result = findLabelReferences(query, texts);
    QVERIFY(result.found);
    // skipped starts at -1, so the comparison below also checks that labelRenameEdits sets it.
    int skipped = -1;
    // labelRenameEdits builds edits for the found places against the given text, and reports
    // through skipped how many places no longer name the label there.
    const QVector<TextEdit> edits = labelRenameEdits(utf8, result.places, label, newName, &skipped);
    QCOMPARE(skipped, 0);
    // applyTextEdits writes the edits into utf8 in place.
    applyTextEdits(utf8, edits);
    QCOMPARE(QString::fromUtf8(utf8), renamed);
    // A text changed since the places were found keeps what no longer names the label.
    QByteArray changed = text.toUtf8();
    // Every definition now reads "[@x…", so those places no longer hold the label and must be
    // skipped.
    changed.replace("[@", "[@x");
    labelRenameEdits(changed, result.places, label, newName, &skipped);
    QVERIFY(skipped > 0);
}

void tst_ScriptReading::labelNames_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fine");
    QTest::newRow("chinese") << "领取奖励" << true;
    QTest::newRow("blank inside") << "进入 地藏王殿" << true;
    QTest::newRow("parentheses") << "钢盔甲(男)" << true;
    // A single leading "@" is allowed, as for an input label; two are not.
    QTest::newRow("input label") << "@名字" << true;
    QTest::newRow("empty") << "" << false;
    // labelNameProblem returns an empty string for an allowed name. A blank at the end, "]", ">",
    // "/", a line end or an empty name each give a problem.
    QTest::newRow("blank at the end") << "main " << false;
    QTest::newRow("bracket") << "a]b" << false;
    QTest::newRow("choice end") << "a>b" << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("line end") << "a\nb" << false;
    QTest::newRow("double at") << "@@x" << false;
    // clang-format on
}

void tst_ScriptReading::labelNames()
{
    QFETCH(QString, name);
    QFETCH(bool, fine);
    QCOMPARE(labelNameProblem(name).isEmpty(), fine);
}

void tst_ScriptReading::blocksAndPlaces_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("expected");
    const auto row = [](const char *name, const QStringList &lines, const char *expected) {
        QTest::newRow(name) << lines << QString::fromUtf8(expected);
    };
    // Blocks are recognised in any letter case and listed by zero-based line; "#elseact" followed
    // at once by "#ELSESAY" still gives two blocks.
    row("blocks in any letter case", {"[@main]", "#if", "checklevel 10", "#Act", "goto @a", "#elseact", "#ELSESAY", "#or", "#SAY"},
        "if 1 | act 3 | elseact 5 | elsesay 6 | or 7 | say 8 | ref @a goto");
    // The command a reference is the argument of tells whether it sends the player there; a
    // #CALL's label is the call's, no reference.
    row("where a command's reference stands", {"[@main]", "#ACT goto @a", "  GoTo @b ;回去", "delaygoto 5 @c", "checkitem @d",
        "gotox @e", "#CALL [a.txt] @f", "#IF checkgold 1 @g"},
        "act 1 | if 7 | ref @a goto | ref @b goto | ref @c delayed goto | ref @d command | ref @e command | ref @g command");
    // "#CALL", "#INCLUDE" and "#BREAK" open no block, and the call's label gives no reference.
    row("other directives open none", {"#CALL [a.txt] @x", "#INCLUDE [b.txt]", "#BREAK"}, "");
    // In dialogue only a choice names a label: "@gm" and a help text's "@拒绝私聊" are words.
    row("a choice, a command and plain text", {"[@main]", "#SAY", "<去/@go> 写信给 @gm 或 a@b.com", "#ACT", "goto @back"},
        "say 1 | act 3 | ref @go choice | ref @back goto");
    // A section line ends the say block, so "@x" after "[goods]" is read as a command's reference.
    row("a section ends the say block", {"#SAY", "[goods]", "@x"}, "say 0 | ref @x command");
    // Text right after a label line, even indented, forms a dialogue block. Only its choice is a
    // reference, and "@拒绝私聊" stays a word.
    row("dialogue written directly after its label", {"[@main]", "  欢迎 <买/@buy> @拒绝私聊", "#ACT", "goto @x"},
        "dialogue 1 | act 2 | ref @buy choice | ref @x goto");
    // Inside a say block, lines starting with "@" or "@@" are text, not references.
    row("a help text of chat commands", {"[@帮助]", "#SAY", "@拒绝私聊   拒绝所有信息", "@@sendmsg  留言", "<返回/@main>"},
        "say 1 | ref @main choice");
    // After a label's "{" the next line is still that label's dialogue, and both brace lines are
    // listed.
    row("a label's dialogue after its block's brace", {"[@a]", "{", "你好 <去/@b>", "}"},
        "dialogue 2 | ref @b choice | brace 1 | brace 3");
    // A goods list has no dialogue, and text after a block's "}" is read as commands, so "@x" and
    // "@y" are both command references.
    row("no dialogue after a goods list or a closed block", {"[goods]", "木剑 @x", "[@a]", "{", "#ACT", "}", "文字 @y"},
        "act 4 | ref @x command | ref @y command | brace 3 | brace 5");
    // Elements such as "<Text:…/@…>" and "<Img:…/@…>" name labels as choices do; "<$STR(N1)>"
    // names none.
    row("newer text elements", {"[@main]", "#SAY", "<Text:领取/@领奖> <Img:1/@看图> <$STR(N1)>"},
        "say 1 | ref @领奖 choice | ref @看图 choice");
    // The text of message commands names no label, bracketed or not, also on a "#ACT" line; only
    // the goto gives a reference.
    row("a message's text names no label", {"[@main]", "#ACT", "SENDMSG 7 请输入[@后台管理]!", "sysmsg 去找 @GM",
        "#IF", "messagebox 你好 @x", "#ACT sendmsg 1 @y", "goto @z"},
        "act 1 | if 4 | act 6 | ref @z goto");
    // Lines of "(@…)" items before any section are headers. Each item is a header reference,
    // printed by plainName without its "@" signs, and each whole line is recorded. After
    // "[@main]", "(@not a header)" is dialogue and names nothing.
    row("a merchant's header", {"(@buy @sell @repair @s_repair @storage @getback)", "(@@sendmsg @@offlinemsg) ;服务器的对话",
        "[@main]", "(@not a header)"},
        "dialogue 3 | ref @buy header | ref @sell header | ref @repair header | ref @s_repair header | ref @storage header"
        " | ref @getback header | ref @sendmsg header | ref @offlinemsg header"
        " | header (@buy @sell @repair @s_repair @storage @getback) | header (@@sendmsg @@offlinemsg)");
    // A word after a name, a missing ")", text after ")", empty parentheses and three "@" break
    // the header form. The first three lines then give one command reference each, the last two
    // none.
    row("not a header", {"(@buy 买)", "(@buy", "(@buy) x", "() ", "(@@@x)"}, "ref @buy command | ref @buy command | ref @buy command");
    // Braces are listed whether they come before the first section or close a say block.
    row("braces", {"{", "[@a]", "#SAY", "<x/@y>", "}"}, "say 2 | ref @y choice | brace 0 | brace 4");
    // A "{" followed by a comment is a brace; "{FCOLOR=251}" at the start of text is not.
    row("a colour at a line's start is no brace", {" { ;called", "[@a]", "#SAY", "{FCOLOR=251}勇士<x/@y>", "}"},
        "say 2 | ref @y choice | brace 0 | brace 4");
    // A "<" whose ">" starts a later line of the same dialogue is closed there; another "<" first
    // tells it was not.
    row("markup open at the line's end", {"[@main]", "#SAY", "<去/@go", "<$USERNAME>，你好 <a", "a > b <c/@d>", "#ACT", "if x < 3"},
        "say 1 | act 5 | ref @go choice | ref @d choice | open 2:0");
    // In dialogue without "#SAY" an element may run over lines until its ">", taking the label
    // named at its end, and the next choice still counts.
    row("an element over lines", {"[@main]", "<MText:第一行", "第二行", "第三行/@main>", "<去/@x>"},
        "dialogue 1 | ref @main choice | ref @x choice");
    // An element cut off by the end of its dialogue is reported at its start, and so is one left
    // open at the end of the file.
    row("an element that the dialogue's end leaves open", {"[@main]", "#SAY", "<MText:第一行", "第二行", "#ACT", "[@b]", "<c"},
        "say 1 | act 4 | dialogue 6 | open 2:0 | open 6:0");
    // After "#ACT" an unclosed "<" is not reported, and a ";" line in the else-say block is a
    // comment.
    row("markup outside say blocks is not looked at", {"[@main]", "#ACT", "<去/@go", "#ELSESAY", ";<注释"},
        "act 1 | elsesay 3 | ref @go choice");
    // clang-format on
}

void tst_ScriptReading::blocksAndPlaces()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, expected);
    const ScriptReading reading = readLines(lines);
    QStringList parts;
    for (const ScriptBlock &b : reading.blocks)
        parts << QStringLiteral("%1 %2").arg(QLatin1String(BlockKinds[b.kind])).arg(b.line);
    for (const ScriptReference &r : reading.references)
        parts << QStringLiteral("ref @%1 %2").arg(r.plainName(), QLatin1String(ReferencePlaces[r.place]));
    for (int line : reading.braceLines)
        parts << QStringLiteral("brace %1").arg(line);
    for (const ScriptOpenMarkup &m : reading.openMarkup)
        parts << QStringLiteral("open %1:%2").arg(m.line).arg(m.column);
    for (const ScriptSection &h : reading.headers)
        parts << QStringLiteral("header %1").arg(h.name);
    QCOMPARE(parts.join(QLatin1String(" | ")), expected);
}

void tst_ScriptReading::dialogueOfASection_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("section");
    QTest::addColumn<QString>("expected"); // each dialogue block's first and last line
    const auto row = [](const char *name, const QStringList &lines, int section, const char *expected) {
        QTest::newRow(name) << lines << section << QString::fromUtf8(expected);
    };
    // Trailing blank lines are left out of a block, so the say block ends on "你好" at 4 and the
    // else-say block on "走开" at 7.
    row("say and elsesay, blank lines after them left out", {"[@main]", "#IF", "x", "#SAY", "你好", "", "#ELSESAY", "走开", "",
        "", "[@b]", "#SAY", "b"}, 0, "say 3-4 | elsesay 6-7");
    // A blank line and a comment between two dialogue lines keep the block going up to "二" at 5.
    row("a blank line and a comment inside belong to it", {"[@main]", "#SAY", "一", "", "; 注释", "二", "#ACT", "goto @b"}, 0,
        "say 1-5");
    // For section 1, the dialogue written right after "[@main]" covers both its lines, up to
    // "#ACT".
    row("written directly after the label", {"[@a]", "[@main]", "欢迎", "<去/@a>", "#ACT", "x"}, 1, "dialogue 2-3");
    // A "}" ends the dialogue, so the say block of section 1 ends at 4, just before it.
    row("a brace line ends it", {"[@a]", "{", "[@main]", "#SAY", "你好", "}", "[@x]", "#SAY", "y", "{", "z"}, 1, "say 3-4");
    // A "{" that opens no label's block ends the dialogue as well.
    row("a stray brace ends it too", {"[@x]", "#SAY", "y", "{", "z"}, 0, "say 1-2");
    // A section with only command blocks has no dialogue, and the result is empty.
    row("none: only commands", {"[@main]", "#IF", "#ACT", "goto @x", "[@x]", "#SAY", "x"}, 0, "");
    // A "#SAY" with nothing after it is a block that starts and ends on its own line.
    row("a say line alone", {"[@main]", "#SAY", "", "[@x]"}, 0, "say 1-1");
    // clang-format on
}

void tst_ScriptReading::dialogueOfASection()
{
    QFETCH(QStringList, lines);
    QFETCH(int, section);
    QFETCH(QString, expected);
    const ScriptReading reading = readLines(lines);
    QStringList parts;
    // dialogueOf gives a section's dialogue blocks, each with its first line and lastLine.
    for (const ScriptBlock &b : reading.dialogueOf(section))
        parts << QStringLiteral("%1 %2-%3").arg(QLatin1String(BlockKinds[b.kind])).arg(b.line).arg(b.lastLine);
    QCOMPARE(parts.join(QLatin1String(" | ")), expected);
}

void tst_ScriptReading::labelBlocks_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("expected"); // each reference's line and the line of its label, then the blocks
    const auto row = [](const char *name, const QStringList &lines, const char *expected) {
        QTest::newRow(name) << lines << QString::fromUtf8(expected);
    };
    // A called file repeats a label in each block; a reference outside blocks finds the first.
    row("blocks repeating one label", {"[@一]", "{", "<x/@下一步>", "[@下一步]", "}", "[@二]", "{", "<x/@下一步>", "[@下一步]",
        "}", "[@main]", "<x/@下一步>", "<y/@二>"},
        "2>3 7>8 11>3 12>5 | block 0:1-4 | block 5:6-9");
    // Inside a block a reference finds the block's own "[@x]" at 4. Outside it, "@X" finds the
    // first "[@x]" at 0, whatever the case.
    row("the own block before the rest of the file", {"[@x]", "[@a]", "{", "<x/@x>", "[@x]", "}", "<y/@X>"},
        "3>4 6>0 | block 1:2-5");
    // A block without such a label of its own falls back to the one in the rest of the file.
    row("the rest of the file before nothing", {"[@x]", "[@a]", "{", "<x/@x>", "}"}, "3>0 | block 1:2-4");
    // A comment and a blank line between a label and "{" still make it that label's block, opened
    // at 3.
    row("a comment and a blank line before the brace", {"[@a]", "; 块", "", "{", "<x/@a>", "}"}, "4>0 | block 0:3-5");
    // A "{" before any label opens no block, and the label after it resolves as usual.
    row("a brace not after a label", {"{", "[@a]", "<x/@a>", "}"}, "2>1");
    // A "{" after dialogue lines opens no block.
    row("a brace after dialogue", {"[@a]", "文字", "{", "}"}, "");
    // Inner braces nest: the block of "[@a]" closes only at the outer "}" at 6, and the sections
    // inside keep their own lines as targets.
    row("braces inside a block", {"[@a]", "{", "{", "[@b]", "}", "[@c]", "}", "[@d]", "<x/@b>", "<y/@c>"},
        "8>3 9>5 | block 0:1-6");
    // A block never closed has closeLine -1, printed as "1--1".
    row("a block left open runs to the end", {"[@a]", "{", "[@b]", "<x/@b>"}, "3>2 | block 0:1--1");
    // clang-format on
}

void tst_ScriptReading::labelBlocks()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, expected);
    const ScriptReading reading = readLines(lines);
    const ScriptLabelTable table(reading);
    QStringList parts;
    for (const ScriptReference &reference : reading.references) {
        const ScriptLabelTable::Target target = table.resolve(reference);
        // Each reference prints its zero-based line, then ">" and the line of the section it
        // reaches, or "none".
        parts << QStringLiteral("%1>%2")
                     .arg(reference.line)
                     .arg(target.kind == ScriptLabelTable::Target::Section
                              ? QString::number(reading.sections.at(target.index).line)
                              : QStringLiteral("none"));
    }
    QString got = parts.join(QLatin1Char(' '));
    // Each block adds the line of its label, its "{" line and its "}" line.
    for (const ScriptLabelBlock &block : reading.labelBlocks)
        got += QStringLiteral(" | block %1:%2-%3")
                   .arg(reading.sections.at(block.section).line)
                   .arg(block.openLine)
                   .arg(block.closeLine);
    QCOMPARE(got.trimmed(), expected);
    // Every line of a block, from its label to its "}", is the block's, as the table and the
    // reading both tell; a section ends at its block's "}".
    for (int line = 0; line < reading.lineCount; ++line)
        QCOMPARE(table.blockAt(line), reading.labelBlockAt(line));
    for (int b = 0; b < reading.labelBlocks.size(); ++b) {
        const ScriptLabelBlock &block = reading.labelBlocks.at(b);
        // Each section from the block's label up to its exclusive sectionEnd carries that block's
        // index.
        for (int i = block.section; i < block.sectionEnd; ++i)
            QCOMPARE(reading.sections.at(i).block, b);
        if (block.closeLine >= 0)
            QCOMPARE(reading.sectionEnd(block.sectionEnd - 1), block.closeLine);
    }
    // A table that grows with a text fed in small pieces (as the outline reads) answers the same:
    // a label whose "{" is still to come is not taken before its block is known.
    const QByteArray utf8 = lines.join(QLatin1String("\r\n")).toUtf8();
    // Pieces of 1, 3 and 5 bytes. The table is updated after each feed, from a reading that still
    // lacks the rest of the text.
    for (int piece = 1; piece <= 5; piece += 2) {
        ScriptReader reader;
        ScriptLabelTable grown;
        for (qsizetype at = 0; at < utf8.size(); at += piece) {
            reader.feed(utf8.constData() + at, qMin<qsizetype>(piece, utf8.size() - at));
            grown.update(reader.reading());
        }
        // finish() reads the last line, which has no line end. The final update must bring the
        // table to the whole text's blocks and targets.
        reader.finish();
        grown.update(reader.reading());
        QCOMPARE(grown.blocks(), reading.labelBlocks);
        for (const ScriptReference &reference : reading.references) {
            QCOMPARE(grown.resolve(reference).kind, table.resolve(reference).kind);
            QCOMPARE(grown.resolve(reference).index, table.resolve(reference).index);
        }
    }
}

void tst_ScriptReading::fixtureReferencesLeadWhereTheServerGoes_data()
{
    // clang-format off
    QTest::addColumn<int>("row");
    // One row per fixture reference, named by the fixture's own row name and carrying its index.
    for (int i = 0; i < BlockFixture::references().size(); ++i)
        QTest::newRow(BlockFixture::references().at(i).row) << i;
    // clang-format on
}

void tst_ScriptReading::fixtureReferencesLeadWhereTheServerGoes()
{
    QFETCH(int, row);
    const BlockFixture::Reference &expected = BlockFixture::references().at(row);
    const QString envir = BlockFixture::envir();
    // Who calls a file: every script of the tree whose #CALL names it.
    ScriptFileCache files(ScriptTexts(), [&files, &envir](const QString &path) {
        QStringList callers;
        const QString identity = ScriptTexts::identity(path);
        for (const ScriptFolder::File &file : ScriptFolder(envir + QStringLiteral("/QuestDiary")).callerFiles())
            if (const auto script = files.script(file.path))
                for (const ScriptCall &call : script->reading.calls)
                    if (files.calledFile(script->file(), call).identity == identity && !callers.contains(file.path))
                        callers << file.path;
        return callers;
    });
    // The script holding the row's text, loaded through the cache from the fixture's file path.
    const auto home = files.script(envir + QLatin1Char('/') + QString::fromUtf8(expected.file));
    QVERIFY(home);
    const int line = expected.line - 1;
    // columnOf finds the row's text on its line in bytes, or -1 when it is not there.
    const int column = BlockFixture::columnOf(home->utf8, expected);
    QVERIFY2(column >= 0, expected.at);
    const LabelResolver resolver(home->file(), &files);
    LabelSite site;
    bool isReference = false;
    // The site comes from a reference whose "@" is at that column, or from a call whose label's
    // "@" is there. When neither matches, the row's text is plain and shows as "text".
    for (const ScriptReference &reference : home->reading.references)
        if (reference.line == line && reference.column == column) {
            isReference = true;
            site = resolver.resolve(reference);
        }
    for (int c = 0; c < home->reading.calls.size(); ++c)
        if (home->reading.calls.at(c).line == line && home->reading.calls.at(c).labelColumn == column) {
            isReference = true;
            site = resolver.callSite(c);
        }
    // A section site prints as its file relative to the tree with its one-based line, a server
    // site as "server", and anything else as an empty string.
    const auto shown = [&envir](const LabelSite &s) {
        switch (s.kind) {
        case LabelSite::Section:
            return QStringLiteral("%1:%2").arg(QDir(envir).relativeFilePath(s.file.path)).arg(s.line() + 1);
        case LabelSite::Server: return QStringLiteral("server");
        default: return QString();
        }
    };
    QCOMPARE(isReference ? shown(site) : QStringLiteral("text"), QString::fromUtf8(expected.leadsTo));
    // Only targets that are sections have references to check back from.
    if (site.kind != LabelSite::Section)
        return;
    // The references of the label it leads to list it.
    LabelReferenceQuery query;
    query.path = site.file.path;
    // sectionName keeps the "@", which the query's label leaves out, and the line picks this
    // definition among same-named ones.
    query.label = site.sectionName().mid(1);
    query.line = site.line();
    query.scriptFolder = ScriptFolder::of(query.path);
    const LabelReferenceResult result = findLabelReferences(query, ScriptTexts());
    const QString file = envir + QLatin1Char('/') + QString::fromUtf8(expected.file);
    // The expected place starts at the name after the last "@" of the row's text: for a text
    // "@@名字" at the column, that is two bytes further on.
    const int at = column + int(QByteArray(expected.at).lastIndexOf('@')) + 1;
    // The search started from the definition must list the row's own place among its places.
    QVERIFY2(std::any_of(result.places.cbegin(), result.places.cend(),
                         [&](const LabelPlace &place) {
                             return place.path == file && place.line == line && place.column == at;
                         }),
             qPrintable(query.label));
}

void tst_ScriptReading::pointerReadsItsLineInPlace_data()
{
    // clang-format off
    QTest::addColumn<QString>("before"); // the text before the caret, on the last line given
    QTest::addColumn<QString>("found");
    const QStringList script{"(@buy @sell)", "[@main]", "欢迎 <买/@buy> @拒绝私聊", "#SAY", "@拒绝私聊 拒绝", "#ACT",
                             "SENDMSG 7 请输入[@后台管理]!", "goto @main"};
    // A header's item points at its label.
    QTest::newRow("a header's name") << "(@b" << "ref buy";
    QTest::newRow("a choice of dialogue without #SAY") << "欢迎 <买/@b" << "ref buy";
    // In a label's dialogue, an "@" word outside a choice points at nothing.
    QTest::newRow("a word of that dialogue") << "欢迎 <买/@buy> @拒" << "none";
    QTest::newRow("a help text's word") << "@拒" << "none";
    // A message's text names no label even inside "[@…]".
    QTest::newRow("a message's text") << "SENDMSG 7 请输入[@后" << "none";
    QTest::newRow("a command") << "goto @m" << "ref main";
    // clang-format on
}

void tst_ScriptReading::pointerReadsItsLineInPlace()
{
    QFETCH(QString, before);
    QFETCH(QString, found);
    const QStringList script{"(@buy @sell)",   "[@main]", "欢迎 <买/@buy> @拒绝私聊",     "#SAY",
                             "@拒绝私聊 拒绝", "#ACT",    "SENDMSG 7 请输入[@后台管理]!", "goto @main"};
    const ScriptReading whole = readLines(script);
    const ScriptLabelTable table(whole);
    int line = 0;
    // The caret's line is the first script line that starts with the row's text.
    while (!script.at(line).startsWith(before))
        ++line;
    const ScriptPointer pointer =
        scriptPointerAt(script.at(line).toUtf8(), line, int(before.toUtf8().size()), table, &whole);
    QCOMPARE(pointer.kind == ScriptPointer::Reference ? QStringLiteral("ref ") + pointer.name() : QStringLiteral("none"),
             found);
}

void tst_ScriptReading::renamePlans_data()
{
    // clang-format off
    QTest::addColumn<QString>("change"); // what happens between the search and the rename
    QTest::addColumn<QString>("problem"); // a part of the reason nothing may change; empty: all change
    QTest::newRow("every place") << "" << "";
    // A second merchant calls the same block, so the block's "@main" answers two callers at once.
    QTest::newRow("a place another caller answers too") << "second caller" << "同时指向 @main";
    QTest::newRow("a place changed since the search") << "edited" << "第 5 行在查找之后已被改动";
    QTest::newRow("a file the search could not read") << "unreadable" << "无法读取";
    // clang-format on
}

void tst_ScriptReading::renamePlans()
{
    QFETCH(QString, change);
    QFETCH(QString, problem);
    QTemporaryDir tree;
    QVERIFY(tree.isValid());
    const QString envir = BlockFixture::envir();
    // Every caller script of the fixture's QuestDiary is copied to the same relative path in a
    // temporary tree, so the rows can change files freely.
    for (const ScriptFolder::File &file : ScriptFolder(envir + QStringLiteral("/QuestDiary")).callerFiles()) {
        const QString to = tree.filePath(QDir(envir).relativeFilePath(file.path));
        QDir().mkpath(QFileInfo(to).absolutePath());
        QVERIFY(QFile::copy(file.path, to));
    }
    const QString quests = tree.filePath(QString::fromUtf8(BlockFixture::Quests));
    if (change == QLatin1String("second caller")) {
        // Another merchant calls the same block: its "<返回/@main>" is that merchant's "@main" too.
        QFile other(tree.filePath(QStringLiteral("Market_Def/另一个商人.txt")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        // The other merchant's text is written as code page 936, like the fixture's scripts.
        other.write(
            Cp936::encode(QStringLiteral("[@main]\r\n<接任务/@任务一>\r\n#CALL [\\任务\\任务.txt] @任务一\r\n")));
    }
    LabelReferenceQuery query;
    query.path = tree.filePath(QString::fromUtf8(BlockFixture::Merchant));
    query.label = QStringLiteral("main");
    query.line = 3;
    query.scriptFolder = ScriptFolder::of(query.path);
    LabelReferenceResult found = findLabelReferences(query, ScriptTexts());
    // The search must find the label before any change is made.
    QVERIFY(found.found);
    QByteArray before;
    QFile file(quests);
    QVERIFY(file.open(QIODevice::ReadOnly));
    before = file.readAll();
    file.close();
    if (change == QLatin1String("edited")) {
        QByteArray bytes = before;
        // After the search, the quests file's choice back to "main" now names another label, so
        // one found place no longer holds it.
        bytes.replace(Cp936::encode(QStringLiteral("<返回/@main>")), Cp936::encode(QStringLiteral("<返回/@别处>")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        before = bytes;
    } else if (change == QLatin1String("unreadable")) {
        // A file the search could not read is added to the result by hand.
        found.unreadable << tree.filePath(QStringLiteral("Market_Def/锁住的.txt"));
    }
    // planLabelRename checks the found places again against the current texts before anything
    // changes, and puts any reason against the rename in problem.
    const LabelRenamePlan plan = planLabelRename(found, QStringLiteral("main"), QStringLiteral("首页"), ScriptTexts());
    if (problem.isEmpty()) {
        QVERIFY2(plan.problem.isEmpty(), qPrintable(plan.problem));
        // With nothing changed, the rename touches seven places in three files.
        QCOMPARE(plan.changes, 7);
        QCOMPARE(plan.files.size(), 3);
    } else {
        // The reason contains the row's phrase, and the plan holds no files, so nothing is
        // written.
        QVERIFY2(plan.problem.contains(problem), qPrintable(plan.problem));
        QVERIFY(plan.files.isEmpty());
    }
}

// QTEST_GUILESS_MAIN gives the test a main that runs the slots under a QCoreApplication, with no
// display needed.
QTEST_GUILESS_MAIN(tst_ScriptReading)
#include "tst_scriptreading.moc"
