/** @file profile_bench.cpp
 *  Reading the program's large profile files: a snippet library of 20,000 rows (about 1 MB) read
 *  key by key as the snippet pane does, and a 10 MB highlighter file loaded into the table. Prints
 *  the time of each against what reading the whole file again for every key would cost. */
#include "platform/ProfileFile.h"
#include "highlight/modHighlighter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

double seconds(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

// The SCRIPTS section lists one key per category section. Each category section holds rows keys,
// Var0 up to Var(rows-1). With 20 categories and 1000 rows that is 20,000 rows.
QByteArray snippetLibrary(int categories, int rows)
{
    QByteArray out = "[SCRIPTS]\r\n";
    for (int c = 0; c < categories; ++c)
        out += "SCRIPT" + QByteArray::number(c) + "=\xc3\xfc\xc1\xee" + QByteArray::number(c) + "\r\n";
    for (int c = 0; c < categories; ++c) {
        out += "[SCRIPT" + QByteArray::number(c) + "]\r\n";
        for (int r = 0; r < rows; ++r)
            out += "Var" + QByteArray::number(r) + "=CHECKITEM" + QByteArray::number(r)
                + "|CHECKITEM \xce\xef\xc6\xb7 1|\xbc\xec\xb2\xe9\xce\xef\xc6\xb7\r\n";
    }
    return out;
}

// Lines of 200 'x' are added until the size is reached. The check comes before each line, so the
// result can be up to one line longer than bytes.
QByteArray largeHighlighter(qsizetype bytes)
{
    QByteArray out =
        "[data]\r\nLangName=Big\r\nLanguage=66\r\nFilter=Big|*.big|\r\n"
        "Style[32]=:::V:C:::Courier New:10::16777215:Default:\r\n";
    for (int i = 0; out.size() < bytes; ++i)
        out += "Comment" + QByteArray::number(i) + "=" + QByteArray(200, 'x') + "\r\n";
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString library = dir.filePath("SCRIPTS.QLV");
    const QString chl = dir.filePath("big.chl");
    const int categories = 20, rows = 1000;
    {
        QFile f(library);
        f.open(QIODevice::WriteOnly);
        f.write(snippetLibrary(categories, rows));
    }
    {
        QFile f(chl);
        f.open(QIODevice::WriteOnly);
        f.write(largeHighlighter(10 * 1000 * 1000));
    }

    QElapsedTimer t;
    t.start();
    int found = 0;
    {
        const ProfileView view(library);
        for (int c = 0;; ++c) {
            const QString section = QStringLiteral("SCRIPT%1").arg(c);
            if (ReadProfileString("SCRIPTS", section, 100, view).isEmpty())
                break;
            for (int r = 0;; ++r) {
                if (ReadProfileString(section, QStringLiteral("Var%1").arg(r), 1000, view).isEmpty())
                    break;
                ++found;
            }
        }
    }
    const double libraryParsedOnce = seconds(t);
    t.restart();
    // One read that goes to the file by its path, for the last key of the last section. It stands
    // for what each key would cost if the file were read again every time.
    ReadProfileString("SCRIPT19", "Var999", 1000, library);
    const double oneFileRead = seconds(t);
    // This counts every lookup the loop made: 20,000 rows found, plus one index hit and one
    // missing Var per category (40), plus the final missing SCRIPT20. That gives 20,041.
    const int keys = found + 2 * categories + 1;

    t.restart();
    const bool loaded = LoadHighlighter(chl);
    const double highlighterParsedOnce = seconds(t);
    t.restart();
    ReadProfileString("data", "Style[0]", 1024, chl);
    const double oneChlRead = seconds(t);
    // The estimate for the highlighter multiplies one read by path by this fixed count of 141
    // keys.
    const int chlKeys = 8 + 128 + 1 + 4;

    std::printf("snippet library: %d rows, %lld bytes\n", found, qlonglong(QFile(library).size()));
    std::printf("  read once for all keys:      %8.3f s\n", libraryParsedOnce);
    std::printf("  read again for every key:    %8.3f s (estimated: %d keys x %.4f s)\n", keys * oneFileRead, keys,
                oneFileRead);
    // For example, one read of 0.005 s over 20,041 keys against a 0.2 s single pass gives about
    // 501 x.
    std::printf("  ratio:                       %8.1f x faster\n", keys * oneFileRead / libraryParsedOnce);
    std::printf("highlighter file: %lld bytes, loaded %s\n", qlonglong(QFile(chl).size()), loaded ? "yes" : "no");
    std::printf("  read once for all keys:      %8.3f s\n", highlighterParsedOnce);
    std::printf("  read again for every key:    %8.3f s (estimated: %d keys x %.4f s)\n", chlKeys * oneChlRead, chlKeys,
                oneChlRead);
    std::printf("  ratio:                       %8.1f x faster\n", chlKeys * oneChlRead / highlighterParsedOnce);
    return 0;
}
