/** @file tst_findinfiles.cpp
 *  Searching code page 936 files: hits on character boundaries only, line counting, the options,
 *  and a whole folder searched off the user-interface thread. */
#include "platform/Cp936Codec.h"
#include "platform/FileName.h"
#include "navigate/FindInFilesJob.h"
#include "TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <sys/stat.h>

namespace {

QByteArray gbk(const QString &text) { return Cp936::encode(text); }

/// "line:column-length" (column and length in the editor's UTF-8 bytes) of every hit.
QStringList describe(const QVector<TextHit> &hits)
{
    QStringList out;
    for (const TextHit &h : hits)
        out << QStringLiteral("%1:%2-%3").arg(h.line).arg(h.utf8Column).arg(h.utf8Length);
    return out;
}

} // namespace

class tst_FindInFiles : public QObject
{
    Q_OBJECT

private slots:
    void hits_data();
    void hits();
    void shownLineMarksTheHit();
    void invalidSearches();
    void folderSearch();
    void stopEndsTheSearch();
    void longLinesShowTheSameAsShortOnes_data();
    void longLinesShowTheSameAsShortOnes();
    void stopActsInsideAFile();
    void aLargeFileShowsProgressAndStopsWhileRead();
    void namesThatAreNotUtf8();
};

void tst_FindInFiles::hits_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("flags"); // 1 match case, 2 whole word, 4 regular expression
    QTest::addColumn<QStringList>("expected");

    const QByteArray script = gbk("[@_Startup]\r\n#SAY\r\n领取奖励 <离开/@exit>\r\n#ACT\r\nGIVE 奖励 1\r\n");
    QTest::newRow("chinese, CR LF") << script << "奖励" << 0 << QStringList{"2:6-6", "4:5-6"};
    QTest::newRow("label reference") << script << "@exit" << 0 << QStringList{"2:21-5"};
    // "丂" is 0x81 0x40 and "丄" 0x81 0x41: their second bytes are "@" and "A".
    QTest::newRow("@ as a second byte") << gbk("丂@丂\n") << "@" << 0 << QStringList{"0:3-1"};
    QTest::newRow("A as a second byte, any case") << gbk("丄a丄A\n") << "a" << 0 << QStringList{"0:3-1", "0:7-1"};
    QTest::newRow("A as a second byte, match case") << gbk("丄a丄A\n") << "A" << 1 << QStringList{"0:7-1"};
    // A lead byte whose pair does not decode stands alone, so the next byte starts a character.
    QTest::newRow("lone lead byte") << QByteArray("\x81 x\xff@y") << " x" << 0 << QStringList{"0:3-2"};
    QTest::newRow("after a lone lead byte") << QByteArray("\x81 x\xff@y") << "@y" << 0 << QStringList{"0:8-2"};
    QTest::newRow("LF, CR and CR LF lines") << QByteArray("a\nb\rc\r\nd\n\re") << "e" << 0 << QStringList{"5:0-1"};
    QTest::newRow("case ignored") << QByteArray("Give\ngive\nGIVE") << "gIvE" << 0
                                  << QStringList{"0:0-4", "1:0-4", "2:0-4"};
    QTest::newRow("whole word") << QByteArray("GIVE GIVEN _GIVE GIVE\n") << "GIVE" << 2
                                << QStringList{"0:0-4", "0:17-4"};
    QTest::newRow("whole word between chinese") << gbk("给GIVE 给 GIVE") << "GIVE" << 2 << QStringList{"0:12-4"};
    QTest::newRow("regular expression") << script << "GIVE\\s+\\S+\\s+\\d" << 4 << QStringList{"4:0-13"};
    QTest::newRow("regular expression, chinese class") << script << "[领奖]取?" << 4
                                                     << QStringList{"2:0-6", "2:6-3", "4:5-3"};
    QTest::newRow("non-ascii letters, any case") << gbk("ΑΒΓ αβγ") << "αβγ" << 0 << QStringList{"0:0-6", "0:7-6"};
    QTest::newRow("text the code page cannot hold") << script << "😀" << 0 << QStringList{};
    QTest::newRow("non-overlapping") << QByteArray("aaaa") << "aa" << 0 << QStringList{"0:0-2", "0:2-2"};
    QTest::newRow("empty regular expression matches") << QByteArray("ab") << "x*" << 4 << QStringList{};
    // clang-format on
}

void tst_FindInFiles::hits()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    QFETCH(int, flags);
    QFETCH(QStringList, expected);
    TextSearchOptions options;
    options.matchCase = flags & 1;
    options.wholeWord = flags & 2;
    options.regularExpression = flags & 4;
    const TextSearch search(text, options);
    QVERIFY(search.isValid());
    qsizetype count = -1;
    const QVector<TextHit> hits = search.find(file, 100, &count);
    QCOMPARE(describe(hits), expected);
    QCOMPARE(count, qsizetype(expected.size()));
}

void tst_FindInFiles::shownLineMarksTheHit()
{
    const TextSearch search(QStringLiteral("奖励"), {});
    qsizetype count = 0;
    QVector<TextHit> hits = search.find(gbk("领取奖励 <离开/@exit>\r\n"), 10, &count);
    QCOMPARE(hits.size(), 1);
    QCOMPARE(hits[0].shown, QStringLiteral("领取奖励 <离开/@exit>"));
    QCOMPARE(hits[0].shown.mid(hits[0].shownStart, hits[0].shownLength), QStringLiteral("奖励"));

    // A very long line is shown cut around the hit, and the kept hits are capped but all counted.
    const QByteArray longLine = QByteArray(100000, 'x') + gbk("奖励") + QByteArray(100000, 'y') + gbk("奖励");
    hits = search.find(longLine, 1, &count);
    QCOMPARE(count, qsizetype(2));
    QCOMPARE(hits.size(), 1);
    QVERIFY(hits[0].shown.size() < 1000);
    QCOMPARE(hits[0].shown.mid(hits[0].shownStart, hits[0].shownLength), QStringLiteral("奖励"));
    QCOMPARE(hits[0].utf8Column, 100000);
}

void tst_FindInFiles::invalidSearches()
{
    QVERIFY(!TextSearch(QString(), {}).isValid());
    TextSearchOptions regex;
    regex.regularExpression = true;
    const TextSearch broken(QStringLiteral("(GIVE"), regex);
    QVERIFY(!broken.isValid());
    QVERIFY(!broken.errorString().isEmpty());
    FindInFilesJob job;
    QString error;
    FindInFilesQuery query;
    query.text = QStringLiteral("(GIVE");
    query.options = regex;
    QVERIFY(!job.start(query, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!job.isRunning());
}

void tst_FindInFiles::folderSearch()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path();
    QVERIFY(QDir(root).mkpath(QStringLiteral("npc/sub")));
    QVERIFY(TestFiles::writeAll(root + "/npc/a.txt", gbk("[@main]\r\n#SAY\r\n领取奖励\r\n")));
    QVERIFY(TestFiles::writeAll(root + "/npc/B.TXT", gbk("奖励\n奖励\n")));
    QVERIFY(TestFiles::writeAll(root + "/npc/sub/c.txt", gbk("#ACT\nGIVE 奖励 1\n")));
    QVERIFY(TestFiles::writeAll(root + "/npc/none.txt", gbk("没有\n")));
    QVERIFY(TestFiles::writeAll(root + "/npc/other.ini", gbk("奖励\n")));
    QVERIFY(TestFiles::writeAll(root + "/npc/binary.txt", gbk("奖励") + QByteArray(1, '\0') + gbk("奖励")));
    QCOMPARE(mkfifo(QFile::encodeName(root + "/npc/pipe.txt").constData(), 0600), 0); // must not block

    FindInFilesJob job;
    QSignalSpy files(&job, &FindInFilesJob::fileSearched);
    QSignalSpy finished(&job, &FindInFilesJob::finished);
    FindInFilesQuery query;
    query.text = QStringLiteral("奖励");
    query.folder = root + "/npc";
    QVERIFY(job.start(query));
    QVERIFY(finished.wait(20000));

    QMap<QString, qsizetype> counts;
    for (const QList<QVariant> &signal : files) {
        const auto result = signal.at(0).value<FileHits>();
        counts.insert(QDir(root).relativeFilePath(result.path), result.count);
    }
    const QMap<QString, qsizetype> expected{{"npc/a.txt", 1}, {"npc/B.TXT", 2}, {"npc/sub/c.txt", 1}};
    QCOMPARE(counts, expected);
    const auto summary = finished.at(0).at(0).value<FindInFilesSummary>();
    QCOMPARE(summary.filesSearched, 4);
    QCOMPARE(summary.filesWithHits, 3);
    QCOMPARE(summary.hits, qsizetype(4));
    QCOMPARE(summary.skippedBinary, 1);
    QCOMPARE(summary.unreadable, 1);
    QVERIFY(!summary.stopped);
    QVERIFY(!job.isRunning());

    // Without subfolders, and with two patterns.
    query.subfolders = false;
    query.patterns = QStringList{QStringLiteral("*.txt;*.ini")};
    files.clear();
    QVERIFY(job.start(query));
    QVERIFY(finished.wait(20000));
    QStringList names;
    for (const QList<QVariant> &signal : files)
        names << QFileInfo(signal.at(0).value<FileHits>().path).fileName();
    names.sort();
    QCOMPARE(names, (QStringList{"B.TXT", "a.txt", "other.ini"}));
}

void tst_FindInFiles::stopEndsTheSearch()
{
    QTemporaryDir dir;
    for (int i = 0; i < 300; ++i)
        QVERIFY(TestFiles::writeAll(dir.path() + QStringLiteral("/f%1.txt").arg(i), QByteArray(20000, 'a')));
    FindInFilesJob job;
    QSignalSpy finished(&job, &FindInFilesJob::finished);
    FindInFilesQuery query;
    query.text = QStringLiteral("a");
    query.folder = dir.path();
    QVERIFY(job.start(query));
    job.stop();
    QVERIFY(finished.wait(20000));
    const auto summary = finished.at(0).at(0).value<FindInFilesSummary>();
    QVERIFY(summary.stopped || summary.filesSearched == 300);
}

void tst_FindInFiles::longLinesShowTheSameAsShortOnes_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    const QByteArray chinese = gbk("领取奖励离开");
    QTest::newRow("short line") << gbk("领取奖励 <离开/@exit>\r\n") << "奖励";
    QTest::newRow("500 ascii bytes") << QByteArray(300, 'x') + "GIVE" + QByteArray(196, 'y') << "GIVE";
    QTest::newRow("800 bytes") << chinese.repeated(50) + QByteArray(200, 'x') + "GIVE" << "GIVE";
    QTest::newRow("801 bytes") << chinese.repeated(50) + QByteArray(201, 'x') + "GIVE" << "GIVE";
    QTest::newRow("hit near the start of a long line") << gbk("离开GIVE") + chinese.repeated(300) << "GIVE";
    QTest::newRow("hit near the end of a long line") << chinese.repeated(300) + gbk("GIVE离开\r\nnext") << "GIVE";
    QTest::newRow("many hits in a long line")
        << (chinese + "GIVE" + QByteArray(37, 'z')).repeated(400) + "\n" + chinese.repeated(3) + "GIVE" << "GIVE";
    QTest::newRow("long hit text") << chinese.repeated(200) + gbk("奖励").repeated(300) + chinese.repeated(200)
                                   << QString::fromUtf8("奖励").repeated(300);
    QTest::newRow("lone lead bytes") << (QByteArray("\x81 x\xff@y") + chinese).repeated(200) << "@y";
    // clang-format on
}

// The byte search decodes only around a kept hit; the search over decoded lines shows the whole
// line's view of it, so both must agree hit by hit.
void tst_FindInFiles::longLinesShowTheSameAsShortOnes()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    TextSearchOptions asExpression;
    asExpression.regularExpression = true;
    const TextSearch bytes(text, {});
    const TextSearch decoded(QRegularExpression::escape(text), asExpression);
    qsizetype bytesCount = 0, decodedCount = 0;
    const QVector<TextHit> got = bytes.find(file, 1000, &bytesCount);
    const QVector<TextHit> expected = decoded.find(file, 1000, &decodedCount);
    QCOMPARE(bytesCount, decodedCount);
    QCOMPARE(got.size(), expected.size());
    QVERIFY(!got.isEmpty());
    for (int i = 0; i < got.size(); ++i) {
        QCOMPARE(got[i].line, expected[i].line);
        QCOMPARE(got[i].utf8Column, expected[i].utf8Column);
        QCOMPARE(got[i].utf8Length, expected[i].utf8Length);
        QCOMPARE(got[i].shown, expected[i].shown);
        QCOMPARE(got[i].shownStart, expected[i].shownStart);
        QCOMPARE(got[i].shownLength, expected[i].shownLength);
    }
}

// One line of 36 MB with 3 million hits: the search ends at once when asked to stop, inside the
// file too, and the whole file takes about its reading (it used to decode the whole line again for
// each kept hit: minutes, during which neither "停止" nor quitting ended it). Dropping the job, as
// quitting does, ends its search.
void tst_FindInFiles::stopActsInsideAFile()
{
    const QByteArray line = gbk("奖励GIVE").repeated(3000000);
    for (const bool regularExpression : {false, true}) {
        TextSearchOptions options;
        options.regularExpression = regularExpression;
        const TextSearch search(QStringLiteral("GIVE"), options);
        const std::atomic<bool> stop{true};
        qsizetype count = 0;
        search.find(line, 1000, &count, &stop);
        QVERIFY(count < 3000000);
    }

    QTemporaryDir dir;
    QVERIFY(TestFiles::writeAll(dir.path() + "/one line.txt", line));
    FindInFilesQuery query;
    query.text = QStringLiteral("GIVE");
    query.folder = dir.path();
    qint64 searched = 0;
    {
        FindInFilesJob job;
        QSignalSpy finished(&job, &FindInFilesJob::finished);
        QElapsedTimer searching;
        searching.start();
        QVERIFY(job.start(query));
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 60000);
        searched = searching.elapsed();
        qInfo() << "searched in" << searched << "ms";
        const auto summary = finished.at(0).at(0).value<FindInFilesSummary>();
        QCOMPARE(summary.hits, qsizetype(3000000));
    }
    query.options.regularExpression = true;
    auto job = std::make_unique<FindInFilesJob>();
    QVERIFY(job->start(query));
    QTest::qWait(50);
    QVERIFY(job->isRunning());
    QElapsedTimer dropping;
    dropping.start();
    job.reset();
    // The slower regular expression search is dropped in less time than the plain one took whole:
    // it ended inside the line, not at its end.
    const qint64 dropped = dropping.elapsed();
    qInfo() << "dropped in" << dropped << "ms";
    QVERIFY2(dropped < searched,
             qPrintable(QStringLiteral("dropped in %1 ms, searched in %2 ms").arg(dropped).arg(searched)));
}

// One large file: the bar moves while it is read, and a stop takes effect before the rest of it is
// read (the only hit sits at its end, so a file read whole after the stop is found).
void tst_FindInFiles::aLargeFileShowsProgressAndStopsWhileRead()
{
    QTemporaryDir dir;
    QVERIFY(TestFiles::writeAll(dir.path() + "/large.txt", QByteArray(24 << 20, 'a') + "NEEDLE"));
    FindInFilesQuery query;
    query.text = QStringLiteral("NEEDLE");
    query.folder = dir.path();
    FindInFilesJob job;
    QSignalSpy finished(&job, &FindInFilesJob::finished);
    std::atomic<int> partial{0};
    // Directly in the searching thread: the stop comes as the first piece is read.
    connect(
        &job, &FindInFilesJob::progress, &job,
        [&](int done, int total) {
            if (done > 0 && done < total && partial++ == 0)
                job.stop();
        },
        Qt::DirectConnection);
    QVERIFY(job.start(query));
    QVERIFY(finished.wait(20000));
    QCOMPARE(partial.load(), 1);
    const auto summary = finished.at(0).at(0).value<FindInFilesSummary>();
    QVERIFY(summary.stopped);
    QCOMPARE(summary.hits, qsizetype(0));
}

// A GBK name from a Windows archive is searched by its bytes, as the file browser opens it; a
// folder that cannot be listed is counted.
void tst_FindInFiles::namesThatAreNotUtf8()
{
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    const auto writeNamed = [](const QByteArray &name, const QByteArray &bytes) {
        FILE *f = std::fopen(name.constData(), "wb");
        return f && std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f) == size_t(bytes.size())
            && std::fclose(f) == 0;
    };
    const QByteArray gbkName = root + "/\xc9\xcc\xc8\xcb.txt"; // "商人.txt" in code page 936
    QVERIFY(writeNamed(gbkName, gbk("[@main]\r\n#SAY\r\n只在这里\r\n")));
    QCOMPARE(::mkdir(root + "/\xb9\xd6\xce\xef", 0700), 0); // "怪物", a folder
    QVERIFY(writeNamed(root + "/\xb9\xd6\xce\xef/a.txt", gbk("只在这里")));
    QCOMPARE(::mkdir(root + "/closed", 0), 0);
    const auto reopen = qScopeGuard([&] { ::chmod(root + "/closed", 0700); });
    QVERIFY(QFile::link(dir.path() + "/closed", dir.path() + "/link to a folder.txt")); // not followed

    FindInFilesJob job;
    QSignalSpy files(&job, &FindInFilesJob::fileSearched);
    QSignalSpy finished(&job, &FindInFilesJob::finished);
    FindInFilesQuery query;
    query.text = QStringLiteral("只在这里");
    query.folder = dir.path();
    QVERIFY(job.start(query));
    QVERIFY(finished.wait(20000));
    QList<QByteArray> found;
    for (const QList<QVariant> &signal : files)
        found << FileNameBytes(signal.at(0).value<FileHits>().path);
    std::sort(found.begin(), found.end());
    QCOMPARE(found, (QList<QByteArray>{root + "/\xb9\xd6\xce\xef/a.txt", gbkName}));
    const auto summary = finished.at(0).at(0).value<FindInFilesSummary>();
    QCOMPARE(summary.filesWithHits, 2);
    // Root reads every folder; anyone else cannot list "closed".
    QCOMPARE(summary.unreadableFolders, geteuid() == 0 ? 0 : 1);
}

QTEST_GUILESS_MAIN(tst_FindInFiles)
#include "tst_findinfiles.moc"
