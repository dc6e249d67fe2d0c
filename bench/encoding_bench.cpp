/** @file encoding_bench.cpp
 *  How long telling a file's encoding takes on large files, the time it adds to every file open:
 *  a generated code page 936 script, the same script as UTF-8, and plain ASCII, each against
 *  Qt's own UTF-8 validation and against a plain pass that reads every byte once. Then short
 *  scripts whose bytes are valid UTF-8 either way: how many of each encoding are told right, and
 *  what weighing the two readings costs per script.
 *  Usage: encoding_bench [--mb SIZE] [--short COUNT] */
#include "platform/Cp936Codec.h"
#include "platform/EncodingDetector.h"
#include "ScriptFileGenerator.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <functional>

namespace {

double bestMs(const std::function<void()> &run)
{
    double best = 1e12;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

volatile quint64 sink;

void report(const char *name, const QByteArray &bytes)
{
    FileEncoding found = FileEncoding::Cp936;
    const double detect = bestMs([&] { found = detectFileEncoding(bytes); });
    // Fed as the loader feeds it: in pieces of 256 KiB.
    const double pieces = bestMs([&] {
        FileEncodingDetector detector;
        for (qsizetype at = 0; at < bytes.size(); at += 1 << 18)
            detector.feed(QByteArrayView(bytes).sliced(at, std::min<qsizetype>(1 << 18, bytes.size() - at)));
        found = detector.result();
    });
    bool valid = false;
    const double qt = bestMs([&] { valid = QByteArrayView(bytes).isValidUtf8(); });
    const double touch = bestMs([&] {
        quint64 sum = 0;
        for (qsizetype at = 0; at + 8 <= bytes.size(); at += 8) {
            quint64 word;
            std::memcpy(&word, bytes.constData() + at, 8);
            sum += word;
        }
        sink = sum;
    });
    const double mb = bytes.size() / 1e6;
    std::printf(
        "%-22s %7.1f MB  -> %-9s detect %7.1f ms (%6.0f MB/s)  in pieces %7.1f ms  "
        "Qt isValidUtf8 %7.1f ms (%s)  read once %6.1f ms  ratio to Qt %.2f\n",
        name, mb, qPrintable(fileEncodingName(found)), detect, mb / (detect / 1000), pieces, qt,
        valid ? "valid" : "invalid", touch, detect / qt);
}

/// A short script of a label, a "#SAY" line of count Chinese characters and a choice, in the
/// template's characters.
QString shortScript(QRandomGenerator &random, const QVector<QChar> &characters, int count)
{
    QString say, choice;
    for (int i = 0; i < count; ++i)
        say += characters.at(int(random.bounded(int(characters.size()))));
    for (int i = 0; i < 1 + int(random.bounded(2)); ++i)
        choice += characters.at(int(random.bounded(int(characters.size()))));
    return QStringLiteral("[@main]\r\n#SAY\r\n%1\r\n<%2/@main>\r\n").arg(say, choice);
}

/// Short scripts, count of each kind and length: code page 936 scripts made only of the common
/// characters whose codes are also valid UTF-8 (the ones at risk), and UTF-8 scripts of common
/// characters. Prints how many are taken for UTF-8, and the time per script.
void reportShortScripts(int count)
{
    QVector<QChar> bothWays, common;
    for (int lead = 0xB0; lead <= 0xD7; ++lead)
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            const QString c = Cp936::decode(QByteArray(1, char(lead)) + char(trail));
            if (c.size() != 1 || c.at(0).unicode() < 0x4E00)
                continue;
            common << c.at(0);
            if (lead >= 0xC2 && trail <= 0xBF)
                bothWays << c.at(0);
        }
    std::printf("\nshort scripts, %d of each length; common characters %d, of them valid UTF-8 as GBK %d\n", count,
                int(common.size()), int(bothWays.size()));
    std::printf("%-8s %-34s %-34s %s\n", "length", "GBK taken for UTF-8 (must be 0)", "UTF-8 taken for UTF-8",
                "ns per script");
    QRandomGenerator random(936);
    for (const int length : {1, 2, 3, 5, 8, 20}) {
        QList<QByteArray> gbk, utf8;
        for (int i = 0; i < count; ++i) {
            gbk << Cp936::encode(shortScript(random, bothWays, length));
            utf8 << shortScript(random, common, length).toUtf8();
        }
        int gbkAsUtf8 = 0, utf8AsUtf8 = 0;
        QElapsedTimer timer;
        timer.start();
        for (const QByteArray &b : std::as_const(gbk))
            gbkAsUtf8 += detectFileEncoding(b) == FileEncoding::Utf8;
        for (const QByteArray &b : std::as_const(utf8))
            utf8AsUtf8 += detectFileEncoding(b) == FileEncoding::Utf8;
        const double ns = double(timer.nsecsElapsed()) / (2.0 * count);
        std::printf("%-8d %6d of %-25d %6d of %-25d %.0f\n", length, gbkAsUtf8, count, utf8AsUtf8, count, ns);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf("--mb");
    const qint64 size = qint64((at >= 0 && at + 1 < args.size() ? args.at(at + 1).toDouble() : 100.0) * 1e6);

    QTemporaryDir dir;
    ScriptFileGenerator generator;
    const QString path = dir.path() + "/script.txt";
    if (!generator.write(path, size)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray gbk = file.readAll();
    file.close();
    QFile::remove(path);

    const QByteArray utf8 = Cp936::decode(gbk).toUtf8();
    report("code page 936 script", gbk);
    report("UTF-8 script", utf8);
    report("UTF-8 script, GBK end", utf8.left(utf8.size() - 64) + gbk.right(64));
    report("ASCII", QByteArray(gbk.size(), 'a'));

    const qsizetype shortAt = args.indexOf("--short");
    reportShortScripts(shortAt >= 0 && shortAt + 1 < args.size() ? args.at(shortAt + 1).toInt() : 20000);
    return 0;
}
