/** @file zor_bench.cpp
 *  Loading and saving a large code page 936 script file, held against iconv and the component's
 *  own insertion: prints times, throughputs, peak memory and the ratios to their targets. */
#include "BenchHelpers.h"
#include "IconvConverter.h"
#include "ProcessMemory.h"
#include "ScriptFileGenerator.h"

#include "platform/Cp936Codec.h"
#include "EditorHost.h"
#include "editor/clsScintilla.h"

#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QVector>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <unistd.h>

using Sc = QsciScintillaBase;

namespace {

constexpr double MB = 1e6;
constexpr int Runs = 3;
/// The pieces the codec is driven with, as the editor's file code drives it.
constexpr qsizetype DecodePiece = 10000001;
constexpr qsizetype EncodePiece = 4 << 20;
constexpr int Width = 800, Height = 600;

const char *const ChildLoad = "--child-load";
const char *const ChildInsert = "--child-insert";

using BenchHelpers::readFile;
using BenchHelpers::timed;

double best(const std::function<double()> &run) { return BenchHelpers::best(Runs, run); }

[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "zor_bench: %s\n", qPrintable(what));
    std::exit(2);
}

/// Lets a new window paint once, so its first paint is not counted as part of what follows.
void settle(QWidget &window)
{
    QCoreApplication::processEvents();
    window.repaint();
    QCoreApplication::processEvents();
}

/// An editor set up the way a document window sets up its own, shown and painted once.
struct DocumentEditor : EditorHost {
    DocumentEditor() : EditorHost({QSize(Width, Height), true, {}}) { settle(host); }
};

/// The bare component in the same window, in UTF-8 with undo collection off.
struct BareComponent {
    QWidget host;
    Sc *sci;
    BareComponent() : sci(new Sc(&host))
    {
        sci->setGeometry(0, 0, Width, Height);
        host.resize(Width, Height);
        host.show();
        sci->SendScintilla(Sc::SCI_SETCODEPAGE, Sc::SC_CP_UTF8);
        sci->SendScintilla(Sc::SCI_SETUNDOCOLLECTION, 0ul);
        settle(host);
    }
    BareComponent(const BareComponent &) = delete;
    BareComponent &operator=(const BareComponent &) = delete;
};

/// The converted text in the pieces LoadFile hands to the component.
QVector<QByteArray> decodeInPieces(const QByteArray &gbk)
{
    QVector<QByteArray> pieces;
    Cp936::Decoder decoder;
    for (qsizetype at = 0; at < gbk.size(); at += DecodePiece) {
        pieces.append(QByteArray());
        decoder.decode(gbk.constData() + at, std::min(DecodePiece, gbk.size() - at), pieces.back());
    }
    pieces.append(QByteArray());
    decoder.finish(pieces.back());
    return pieces;
}

QString firstDifference(const QByteArray &a, const QByteArray &b)
{
    const auto m = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (m.first == a.end() && m.second == b.end())
        return QStringLiteral("identical");
    return QStringLiteral("differ at byte %1 (sizes %2 and %3)").arg(m.first - a.begin()).arg(a.size()).arg(b.size());
}

/// Writes bytes to path, flushed to the disk like a committed save.
bool writeDurably(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
        return false;
    return ::fdatasync(f.handle()) == 0;
}

// ---- child processes: peak memory without the parent's earlier allocations ------------------

void report(const char *key, qint64 value) { std::printf("%s %lld\n", key, static_cast<long long>(value)); }

int childLoad(const QString &path)
{
    DocumentEditor editor;
    const qint64 before = ProcessMemory::resident();
    if (!ProcessMemory::resetPeak())
        fail(QStringLiteral("cannot reset the peak through /proc/self/clear_refs"));
    if (editor.sci.LoadFile(path) != clsScintilla::LoadResult::Loaded)
        fail(QStringLiteral("LoadFile failed: ") + editor.sci.LastError());
    report("peak", ProcessMemory::peakResident() - before);
    report("retained", ProcessMemory::resident() - before);
    report("length", editor.sci.GetLen());
    std::fflush(stdout);
    return 0;
}

int childInsert(const QString &path)
{
    BareComponent component;
    const qint64 before = ProcessMemory::resident();
    if (!ProcessMemory::resetPeak())
        fail(QStringLiteral("cannot reset the peak through /proc/self/clear_refs"));
    QByteArray utf8;
    {
        const QByteArray gbk = readFile(path);
        IconvConverter toUtf8("UTF-8", "CP936");
        if (!toUtf8.convert(gbk.constData(), gbk.size(), utf8))
            fail(QStringLiteral("iconv could not convert ") + path);
    }
    const qint64 textOnly = ProcessMemory::resident() - before;
    const qint64 peakBeforeInsert = ProcessMemory::peakResident() - before;
    component.sci->SendScintilla(Sc::SCI_SETTEXT, 0ul, utf8.constData());
    const qint64 peak = ProcessMemory::peakResident() - before;
    const qint64 length = component.sci->SendScintilla(Sc::SCI_GETLENGTH);
    utf8 = QByteArray();
    report("text", textOnly);
    report("conversionPeak", peakBeforeInsert);
    report("peak", peak);
    report("retained", ProcessMemory::resident() - before);
    report("length", length);
    std::fflush(stdout);
    return 0;
}

std::map<QByteArray, qint64> runChild(const char *mode, const QString &path)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode), path});
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        fail(QStringLiteral("the child process %1 failed").arg(QLatin1String(mode)));
    std::map<QByteArray, qint64> values;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> kv = line.trimmed().split(' ');
        if (kv.size() == 2)
            values[kv[0]] = kv[1].toLongLong();
    }
    return values;
}

/// The run with the lowest peak of Runs fresh processes.
std::map<QByteArray, qint64> lowestPeak(const char *mode, const QString &path)
{
    std::map<QByteArray, qint64> low;
    for (int i = 0; i < Runs; ++i) {
        auto v = runChild(mode, path);
        if (low.empty() || v["peak"] < low["peak"])
            low = v;
    }
    return low;
}

// ---- report ------------------------------------------------------------------------------

double g_fileBytes = 0;

void row(const char *label, double secs)
{
    std::printf("  %-58s %8.3f s %9.1f MB/s\n", label, secs, g_fileBytes / MB / secs);
}

void memoryRow(const char *label, qint64 bytes)
{
    std::printf("  %-58s %8.1f MB %8.2f x file\n", label, double(bytes) / MB, double(bytes) / g_fileBytes);
}

void ratioRow(const char *label, double value, double target, const char *unit)
{
    std::printf("  %-58s %6.2f%s  target <= %.1f%s  %s\n", label, value, unit, target, unit,
                value <= target ? "PASS" : "MISS");
}

void usage()
{
    std::printf(
        "usage: zor_bench [--size MB] [--dir DIR]\n"
        "  --size MB   size of the generated code page 936 script file (default 100; 1 MB = 10^6 bytes)\n"
        "  --dir DIR   folder for the generated and saved files, kept afterwards (default: a temporary folder)\n");
}

} // namespace

int main(int argc, char *argv[])
{
    BenchHelpers::headlessUnlessSet();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();

    if (args.size() == 3 && args[1] == QLatin1String(ChildLoad))
        return childLoad(args[2]);
    if (args.size() == 3 && args[1] == QLatin1String(ChildInsert))
        return childInsert(args[2]);

    double sizeMb = 100;
    QString dirPath;
    for (int i = 1; i < args.size(); ++i) {
        bool ok = true;
        if (args[i] == QLatin1String("--size") && i + 1 < args.size())
            sizeMb = args[++i].toDouble(&ok);
        else if (args[i] == QLatin1String("--dir") && i + 1 < args.size())
            dirPath = args[++i];
        else
            ok = false;
        if (!ok || sizeMb <= 0) {
            usage();
            return 1;
        }
    }
    QTemporaryDir temp;
    if (dirPath.isEmpty()) {
        if (!temp.isValid())
            fail(QStringLiteral("cannot create a temporary folder"));
        dirPath = temp.path();
    } else if (!QDir().mkpath(dirPath)) {
        fail(QStringLiteral("cannot create ") + dirPath);
    }
    const QDir dir(dirPath);
    const QString source = dir.filePath(QStringLiteral("npc_script_%1MB.txt").arg(sizeMb));
    const QString saved = dir.filePath(QStringLiteral("npc_script_saved.txt"));
    const QString baselineSaved = dir.filePath(QStringLiteral("npc_script_iconv.txt"));

    ScriptFileGenerator generator;
    const double generateSecs = timed([&] {
        if (!generator.write(source, qint64(sizeMb * MB)))
            fail(QStringLiteral("cannot write ") + source);
    });
    g_fileBytes = double(generator.writtenBytes());

    std::printf(
        "zor_bench %s, %d cores; every time is the best of %d runs (other builds may be running "
        "on this machine at the same time). 1 MB = 10^6 bytes; MB/s counts the file's bytes.\n",
        qPrintable(QDateTime::currentDateTime().toString(Qt::ISODate)), int(sysconf(_SC_NPROCESSORS_ONLN)), Runs);
    std::printf("file: %s, %.1f MB, %lld lines, code page 936, CR LF (generated in %.2f s)\n", qPrintable(source),
                g_fileBytes / MB, static_cast<long long>(generator.writtenLines()), generateSecs);

    // a. iconv, as a command and in process.
    const QByteArray gbk = readFile(source);
    const double readSecs = best([&] { return timed([&] { readFile(source); }); });
    const double iconvCommandSecs = best([&] {
        return timed([&] {
            QProcess p;
            p.start(QStringLiteral("iconv"), {"-f", "CP936", "-t", "UTF-8", source, "-o", "/dev/null"});
            if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
                fail(QStringLiteral("the iconv command failed: ") + QString::fromLocal8Bit(p.readAllStandardError()));
        });
    });
    QByteArray iconvUtf8;
    const double iconvSecs = best([&] {
        iconvUtf8 = QByteArray();
        return timed([&] {
            const QByteArray bytes = readFile(source);
            IconvConverter toUtf8("UTF-8", "CP936");
            if (!toUtf8.convert(bytes.constData(), bytes.size(), iconvUtf8))
                fail(QStringLiteral("iconv(3) could not convert the file"));
        });
    });

    // b. The codec alone, in the pieces the editor uses.
    const double decodeSecs = best([&] {
        return timed([&] {
            Cp936::Decoder decoder;
            QByteArray piece;
            for (qsizetype at = 0; at < gbk.size(); at += DecodePiece) {
                piece.clear();
                decoder.decode(gbk.constData() + at, std::min(DecodePiece, gbk.size() - at), piece);
            }
            piece.clear();
            decoder.finish(piece);
        });
    });
    const QVector<QByteArray> utf8Pieces = decodeInPieces(gbk);
    QByteArray utf8;
    for (const QByteArray &piece : utf8Pieces)
        utf8 += piece;
    QByteArray roundTrip;
    const double encodeSecs = best([&] {
        roundTrip = QByteArray();
        roundTrip.reserve(gbk.size() + 16);
        return timed([&] {
            Cp936::Encoder encoder;
            QByteArray piece;
            for (qsizetype at = 0; at < utf8.size(); at += EncodePiece) {
                piece.clear();
                encoder.encode(utf8.constData() + at, std::min(EncodePiece, utf8.size() - at), piece);
                roundTrip += piece;
            }
            piece.clear();
            encoder.finish(piece);
            roundTrip += piece;
        });
    });

    // c. The component's own insertion of the converted text.
    const double appendSecs = best([&] {
        BareComponent c;
        return timed([&] { c.sci->SendScintilla(Sc::SCI_APPENDTEXT, utf8.size(), const_cast<char *>(utf8.constData())); });
    });
    const double setTextSecs = best([&] {
        BareComponent c;
        const QByteArray terminated(utf8.constData(), utf8.size()); // QByteArray keeps a zero after its bytes
        return timed([&] { c.sci->SendScintilla(Sc::SCI_SETTEXT, 0ul, terminated.constData()); });
    });

    // Where the component's time goes: the same pieces as LoadFile, with and without the
    // modification events (QScintilla turns each insertion into a QString and counts characters
    // from the start of the document to the insertion point).
    const auto insertPieces = [&](bool eventsOff) {
        BareComponent c;
        if (eventsOff)
            c.sci->SendScintilla(Sc::SCI_SETMODEVENTMASK, 0ul);
        return timed([&] {
            c.sci->SendScintilla(Sc::SCI_ALLOCATE, static_cast<unsigned long>(utf8.size() + 1));
            for (const QByteArray &piece : utf8Pieces)
                c.sci->SendScintilla(Sc::SCI_APPENDTEXT, piece.size(), const_cast<char *>(piece.constData()));
        });
    };
    const double piecesSecs = best([&] { return insertPieces(false); });
    const double piecesQuietSecs = best([&] { return insertPieces(true); });
    const double setTextQuietSecs = best([&] {
        BareComponent c;
        c.sci->SendScintilla(Sc::SCI_SETMODEVENTMASK, 0ul);
        const QByteArray terminated(utf8.constData(), utf8.size());
        return timed([&] { c.sci->SendScintilla(Sc::SCI_SETTEXT, 0ul, terminated.constData()); });
    });

    // d. LoadFile into a fresh editor.
    long loadedLength = 0;
    const double loadSecs = best([&] {
        DocumentEditor e;
        const double s = timed([&] {
            if (e.sci.LoadFile(source) != clsScintilla::LoadResult::Loaded)
                fail(QStringLiteral("LoadFile failed: ") + e.sci.LastError());
        });
        loadedLength = e.sci.GetLen();
        return s;
    });

    // e. SaveToFile, and iconv(3) back from the same text written durably, as QSaveFile commits.
    DocumentEditor editor;
    if (editor.sci.LoadFile(source) != clsScintilla::LoadResult::Loaded)
        fail(QStringLiteral("LoadFile failed: ") + editor.sci.LastError());
    const double saveSecs = best([&] {
        QFile::remove(saved);
        return timed([&] {
            if (editor.sci.SaveToFile(saved) != clsScintilla::SaveResult::Saved)
                fail(QStringLiteral("SaveToFile failed: ") + editor.sci.LastError());
        });
    });
    const char *text = static_cast<const char *>(editor.sci.SCI->SendScintillaPtrResult(Sc::SCI_GETCHARACTERPOINTER));
    const qsizetype textLength = editor.sci.GetLen();
    QByteArray iconvGbk;
    double iconvBackConvertSecs = std::numeric_limits<double>::infinity();
    const double iconvBackSecs = best([&] {
        QFile::remove(baselineSaved);
        iconvGbk = QByteArray();
        return timed([&] {
            IconvConverter toGbk("CP936", "UTF-8");
            const double c = timed([&] {
                if (!toGbk.convert(text, textLength, iconvGbk))
                    fail(QStringLiteral("iconv(3) could not convert the text back"));
            });
            iconvBackConvertSecs = std::min(iconvBackConvertSecs, c);
            if (!writeDurably(baselineSaved, iconvGbk))
                fail(QStringLiteral("cannot write ") + baselineSaved);
        });
    });

    // f. Peak memory, each in a fresh process.
    const auto loadMemory = lowestPeak(ChildLoad, source);
    const auto insertMemory = lowestPeak(ChildInsert, source);

    std::printf("\nchecks\n");
    std::printf("  codec decode vs iconv(3):                    %s\n", qPrintable(firstDifference(utf8, iconvUtf8)));
    std::printf("  codec encode(decode(file)) vs file:          %s\n", qPrintable(firstDifference(roundTrip, gbk)));
    std::printf("  LoadFile length vs converted text:           %s\n",
                loadedLength == utf8.size() ? "equal" : "DIFFERENT");
    std::printf("  SaveToFile output vs file:                   %s\n", qPrintable(firstDifference(readFile(saved), gbk)));
    std::printf("  iconv back vs file:                          %s\n", qPrintable(firstDifference(iconvGbk, gbk)));
    std::printf("  converted text: %.1f MB UTF-8 (%.3f x file)\n", utf8.size() / MB, utf8.size() / g_fileBytes);

    std::printf("\na. iconv, code page 936 to UTF-8\n");
    row("iconv -f CP936 -t UTF-8 FILE -o /dev/null (command)", iconvCommandSecs);
    row("iconv(3) in process: read file + convert to a buffer", iconvSecs);
    row("  of which reading the file (page cache)", readSecs);
    std::printf("b. our codec alone\n");
    row("Cp936::Decoder, LoadFile's 10,000,001-byte pieces", decodeSecs);
    row("Cp936::Encoder, 4 MiB pieces", encodeSecs);
    std::printf("c. the component's own insertion of the converted text (undo off)\n");
    row("SCI_APPENDTEXT", appendSecs);
    row("SCI_SETTEXT (baseline)", setTextSecs);
    std::printf("   where that time goes (for information, not a target)\n");
    row("SCI_ALLOCATE + SCI_APPENDTEXT in LoadFile's pieces", piecesSecs);
    row("the same with SCI_SETMODEVENTMASK 0", piecesQuietSecs);
    row("SCI_SETTEXT with SCI_SETMODEVENTMASK 0", setTextQuietSecs);
    std::printf("d. loading\n");
    row("clsScintilla::LoadFile", loadSecs);
    row("baseline: iconv(3) in process + SCI_SETTEXT", iconvSecs + setTextSecs);
    std::printf("e. saving\n");
    row("clsScintilla::SaveToFile", saveSecs);
    row("baseline: iconv(3) UTF-8 to CP936 + write + fdatasync", iconvBackSecs);
    row("  of which iconv(3) alone", iconvBackConvertSecs);
    std::printf("f. memory (each the lowest of %d fresh processes; increase over the resident size before)\n", Runs);
    memoryRow("LoadFile: peak increase", loadMemory.at("peak"));
    memoryRow("LoadFile: retained after loading", loadMemory.at("retained"));
    memoryRow("component floor: converted text (read + iconv(3))", insertMemory.at("text"));
    memoryRow("component floor: peak while converting", insertMemory.at("conversionPeak"));
    memoryRow("component floor: peak with text + SCI_SETTEXT", insertMemory.at("peak"));
    memoryRow("component floor: retained after freeing the text", insertMemory.at("retained"));

    std::printf("\ntargets\n");
    ratioRow("LoadFile / (iconv(3) in process + SCI_SETTEXT)", loadSecs / (iconvSecs + setTextSecs), 2.0, "");
    ratioRow("SaveToFile / iconv(3) back + write", saveSecs / iconvBackSecs, 2.0, "");
    ratioRow("peak memory while loading / file size", double(loadMemory.at("peak")) / g_fileBytes, 3.5, "x");

    if (!temp.isValid())
        std::printf("\nfiles kept in %s\n", qPrintable(dirPath));
    return 0;
}
