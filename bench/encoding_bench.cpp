/** @file encoding_bench.cpp
 *  How long telling a file's encoding takes on large files, the time it adds to every file open:
 *  a generated code page 936 script, the same script as UTF-8, and plain ASCII, each against
 *  Qt's own UTF-8 validation and against a plain pass that reads every byte once.
 *  Usage: encoding_bench [--mb SIZE] */
#include "Cp936Codec.h"
#include "EncodingDetector.h"
#include "ScriptFileGenerator.h"

#include <QCoreApplication>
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
    std::printf("%-22s %7.1f MB  -> %-9s detect %7.1f ms (%6.0f MB/s)  in pieces %7.1f ms  "
                "Qt isValidUtf8 %7.1f ms (%s)  read once %6.1f ms  ratio to Qt %.2f\n",
                name, mb, qPrintable(fileEncodingName(found)), detect, mb / (detect / 1000), pieces, qt,
                valid ? "valid" : "invalid", touch, detect / qt);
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
    return 0;
}
