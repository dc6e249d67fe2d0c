/** @file zor_search_bench.cpp
 *  Replace-all and a search that finds nothing, through the editor wrapper, against the editing
 *  component's own target loop on the same text. Prints figures and ratios; CTest does not run it. */
#include "BenchHelpers.h"
#include "editor/clsScintilla.h"

#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <memory>

using Sc = QsciScintillaBase;

namespace {

// Each timed figure is the fastest of three runs, so a single run slowed by the machine does not
// set the result.
constexpr int Runs = 3;
// Sizes and rates are decimal: 1 MB is 10^6 bytes, the same unit that the usage text and the
// --size option use.
constexpr double MB = 1e6;

// The replacement ends with the search text, so a loop that searched its own inserted text again
// would never stop. The replace loops must resume after each replacement.
const QByteArray SearchText = QByteArrayLiteral("金创药");
const QByteArray Replacement = QByteArrayLiteral("强效金创药");
// None of the pieces that generate() assembles contains this text, so every search for it must
// fail. The checks at the end count any hit as an error.
const QByteArray Missing = QByteArrayLiteral("不存在的宝物");

/// A script of CR LF lines in UTF-8 of about bytes bytes holding exactly occurrences times the
/// search text: one in every line of a block, the rest of each block plain dialogue.
QByteArray generate(qint64 bytes, qint64 occurrences)
{
    // Each of these lines holds the search text exactly once, and no filler line holds it. Every
    // line ends in CR LF, so no match can span two pieces, and the script holds exactly
    // occurrences matches.
    const QList<QByteArray> withText{
        QByteArrayLiteral("GIVE 金创药 1\r\n"),
        QByteArrayLiteral("#SAY\r\n要买金创药吗？<购买/@buy>\r\n"),
        QByteArrayLiteral("CHECKITEM 金创药 3\r\n"),
        QByteArrayLiteral("; 金创药的价格在这里改\r\n"),
    };
    const QList<QByteArray> filler{
        QByteArrayLiteral("[@main]\r\n"),
        QByteArrayLiteral("#IF\r\nCHECKLEVEL 30\r\n"),
        QByteArrayLiteral("#ACT\r\nGOTO @label3\r\n"),
        QByteArrayLiteral("欢迎来到比奇城，<$USERNAME>。\\\r\n"),
        QByteArrayLiteral("#ELSESAY\r\n你的等级不够。<关闭/@exit>\r\n"),
    };
    // The last filler piece can pass the wanted size by up to one line, so the final size is about
    // bytes rather than exactly bytes.
    QByteArray out;
    out.reserve(bytes + 4096);
    // A xorshift64 generator with a fixed nonzero seed, so every run builds the same script. A
    // zero state would stay zero.
    quint64 state = 0x2545F4914F6CDD1DULL;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (qint64 i = 0; i < occurrences; ++i) {
        out += withText.at(int(next() % withText.size()));
        // Filler keeps the average distance between occurrences at bytes / occurrences.
        const qint64 want = (i + 1) * bytes / occurrences;
        while (out.size() < want)
            out += filler.at(int(next() % filler.size()));
    }
    return out;
}

// Returns the time in seconds.
double timed(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e9;
}

/// The best of Runs, each after its own untimed preparation.
double best(const std::function<void()> &prepare, const std::function<void()> &work)
{
    // Starts very large so that the first run always replaces it.
    double result = 1e30;
    for (int i = 0; i < Runs; ++i) {
        prepare();
        result = qMin(result, timed(work));
    }
    return result;
}

// Loads text with undo collection and modification notices off, then empties the undo buffer. The
// only step left to undo is whatever runs next, and the single-undo check in main relies on this.
void setText(QsciScintillaBase &sci, const QByteArray &text)
{
    sci.SendScintilla(Sc::SCI_SETUNDOCOLLECTION, 0ul);
    sci.SendScintilla(Sc::SCI_SETMODEVENTMASK, 0ul);
    sci.SendScintilla(Sc::SCI_CLEARALL);
    sci.SendScintilla(Sc::SCI_APPENDTEXT, uintptr_t(text.size()), text.constData());
    sci.SendScintilla(Sc::SCI_SETMODEVENTMASK, Sc::SC_MODEVENTMASKALL);
    sci.SendScintilla(Sc::SCI_SETUNDOCOLLECTION, 1ul);
    sci.SendScintilla(Sc::SCI_EMPTYUNDOBUFFER);
    sci.SendScintilla(Sc::SCI_SETSEL, 0ul, 0l);
}

// Length in bytes, not characters.
long length(QsciScintillaBase &sci) { return sci.SendScintilla(Sc::SCI_GETLENGTH); }

/// The component's own loop: set target, search, replace target, inside one undo action, with
/// the modification notices masked.
long bareReplaceAll(QsciScintillaBase &sci)
{
    long count = 0;
    sci.SendScintilla(Sc::SCI_SETMODEVENTMASK, 0ul);
    sci.SendScintilla(Sc::SCI_BEGINUNDOACTION);
    sci.SendScintilla(Sc::SCI_SETSEARCHFLAGS, 0ul);
    sci.SendScintilla(Sc::SCI_SETTARGETSTART, 0ul);
    sci.SendScintilla(Sc::SCI_SETTARGETEND, length(sci));
    // SCI_SEARCHINTARGET returns -1 when there is no further match, which ends the loop.
    while (sci.SendScintilla(Sc::SCI_SEARCHINTARGET, uintptr_t(SearchText.size()), SearchText.constData()) >= 0) {
        sci.SendScintilla(Sc::SCI_REPLACETARGET, uintptr_t(Replacement.size()), Replacement.constData());
        ++count;
        // After SCI_REPLACETARGET the target covers the inserted replacement. Resuming at its end
        // skips the search text inside the replacement.
        sci.SendScintilla(Sc::SCI_SETTARGETSTART, sci.SendScintilla(Sc::SCI_GETTARGETEND));
        // The end is read again after each replacement because the document has grown. Each
        // replacement is 6 UTF-8 bytes longer than the search text (15 bytes against 9).
        sci.SendScintilla(Sc::SCI_SETTARGETEND, length(sci));
    }
    sci.SendScintilla(Sc::SCI_ENDUNDOACTION);
    // Restores the full mask that setText leaves in place.
    sci.SendScintilla(Sc::SCI_SETMODEVENTMASK, Sc::SC_MODEVENTMASKALL);
    return count;
}

QByteArray textOf(QsciScintillaBase &sci)
{
    // Copies the whole document through its character pointer so the two editors' final texts can
    // be compared byte for byte.
    return QByteArray(static_cast<const char *>(sci.SendScintillaPtrResult(Sc::SCI_GETCHARACTERPOINTER)), length(sci));
}

void row(const char *label, double secs, double bytes)
{
    // Rate is bytes / 10^6 / seconds. For example, 50,000,000 bytes in 0.5 s prints 100.0 MB/s.
    std::printf("  %-62s %8.3f s %9.1f MB/s\n", label, secs, bytes / MB / secs);
}

void target(const char *label, double ratio)
{
    // The limit here is a ratio to the bare component: the wrapper may take at most twice as long.
    std::printf("  %-62s %6.2f  target <= 2.0  %s\n", label, ratio, ratio <= 2.0 ? "PASS" : "MISS");
}

} // namespace

int main(int argc, char *argv[])
{
    BenchHelpers::headlessUnlessSet();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    double sizeMb = 50;
    qint64 occurrences = 1000000;
    // Each option takes a value. An unknown option, or one that is last with no value after it,
    // leads to the usage text and exit code 1.
    for (int i = 1; i < args.size(); ++i) {
        bool ok = i + 1 < args.size();
        if (ok && args[i] == QLatin1String("--size"))
            sizeMb = args[++i].toDouble(&ok);
        else if (ok && args[i] == QLatin1String("--hits"))
            occurrences = args[++i].toLongLong(&ok);
        else
            ok = false;
        if (!ok || sizeMb <= 0 || occurrences <= 0) {
            std::printf(
                "usage: zor_search_bench [--size MB] [--hits N]\n"
                "  --size MB  size of the generated UTF-8 script (default 50; 1 MB = 10^6 bytes)\n"
                "  --hits N   occurrences of the search text in it (default 1000000)\n");
            return 1;
        }
    }

    const QByteArray text = generate(qint64(sizeMb * MB), occurrences);
    std::printf("zor_search_bench, %d cores; every time is the best of %d runs\n", QThread::idealThreadCount(), Runs);
    std::printf("script: %.1f MB UTF-8, %lld occurrences of \"%s\" replaced by \"%s\"\n", text.size() / MB,
                static_cast<long long>(occurrences), SearchText.constData(), Replacement.constData());

    // The component alone, and a wrapper set up as a document window sets up its editor.
    QWidget bareHost;
    auto *bare = new QsciScintillaBase(&bareHost);
    bare->SendScintilla(Sc::SCI_SETCODEPAGE, Sc::SC_CP_UTF8);
    QWidget host;
    clsScintilla sci;
    sci.CodePage = 936;
    sci.CreateScintilla(&host, false, nullptr);
    sci.Attach(&host);
    host.resize(800, 600);
    sci.SizeScintilla(0, 0, 800, 600);
    host.show();

    long bareCount = 0;
    // The prepare step reloads the script before every run because replace-all changes it. Only
    // the replace itself is timed.
    const double bareReplace = best([&] { setText(*bare, text); }, [&] { bareCount = bareReplaceAll(*bare); });
    qint32 wrapperCount = 0;
    const double wrapperReplace =
        best([&] { setText(*sci.SCI, text); },
             [&] {
                 wrapperCount = sci.ReplaceAll(QString::fromUtf8(SearchText), QString::fromUtf8(Replacement), false,
                                               false, false, false);
             });
    // Compares the texts left by the last run of each editor. Both started from the same script.
    const bool sameText = textOf(*bare) == textOf(*sci.SCI);
    bool oneUndo = false;
    // Undo follows only the last wrapper run. Since setText emptied the undo buffer, getting the
    // original script back with one call shows that the whole replace-all was a single undo
    // action.
    const double undoSecs = timed([&] {
        sci.Undo();
        oneUndo = textOf(*sci.SCI) == text;
    });

    // A search that finds nothing: the component over the whole text, and FindText with wrap-around
    // from the start and from the middle (both passes together cover the text once).
    setText(*bare, text);
    setText(*sci.SCI, text);
    // Nothing to prepare: a failed search leaves the text and the target unchanged between runs.
    const double bareMiss =
        best([] {},
             [&] {
                 bare->SendScintilla(Sc::SCI_SETSEARCHFLAGS, 0ul);
                 bare->SendScintilla(Sc::SCI_SETTARGETSTART, 0ul);
                 bare->SendScintilla(Sc::SCI_SETTARGETEND, length(*bare));
                 bare->SendScintilla(Sc::SCI_SEARCHINTARGET, uintptr_t(Missing.size()), Missing.constData());
             });
    const QString missing = QString::fromUtf8(Missing);
    bool found = false;
    // The results are OR-ed into found, so a hit in any run of any variant is reported.
    const double missFromStart =
        best([&] { sci.SetSel(0, 0); },
             [&] { found |= sci.FindText(missing, false, false, true, false, false, false, false); });
    // From the middle, the search goes to the end and then wraps to the start, so together the two
    // passes cover the whole text once.
    const double missFromMiddle =
        best([&] { sci.SetSel(length(*sci.SCI) / 2, length(*sci.SCI) / 2); },
             [&] { found |= sci.FindText(missing, false, false, true, false, false, false, false); });
    const double missBackward =
        best([&] { sci.SetSel(length(*sci.SCI) / 2, length(*sci.SCI) / 2); },
             [&] { found |= sci.FindText(missing, true, false, true, false, false, false, false); });
    const double missPattern =
        best([&] { sci.SetSel(length(*sci.SCI) / 2, length(*sci.SCI) / 2); },
             [&] { found |= sci.FindText(missing, false, false, true, false, false, false, true); });

    std::printf("\nchecks\n");
    std::printf("  replacements: component loop %ld, ReplaceAll %d (expected %lld)\n", bareCount, wrapperCount,
                static_cast<long long>(occurrences));
    std::printf("  same text after both: %s; one undo restores the script: %s; the missing text found: %s\n",
                sameText ? "yes" : "NO", oneUndo ? "yes" : "NO", found ? "YES (wrong)" : "no");

    std::printf("\nreplace all\n");
    row("component loop (target, search, replace; notices masked)", bareReplace, text.size());
    row("clsScintilla::ReplaceAll", wrapperReplace, text.size());
    std::printf("  %-62s %8.3f us\n", "ReplaceAll per replacement", wrapperReplace / occurrences * 1e6);
    row("clsScintilla::Undo of the replace-all (one run, info)", undoSecs, text.size());
    std::printf("\nsearch that finds nothing\n");
    row("component SCI_SEARCHINTARGET over the whole text", bareMiss, text.size());
    row("FindText forward with wrap-around, caret at the start", missFromStart, text.size());
    row("FindText forward with wrap-around, caret in the middle", missFromMiddle, text.size());
    row("FindText backward with wrap-around, caret in the middle (info)", missBackward, text.size());
    row("FindText pattern with wrap-around, caret in the middle (info)", missPattern, text.size());

    std::printf("\ntargets\n");
    target("ReplaceAll / component loop", wrapperReplace / bareReplace);
    target("FindText miss from the start / SCI_SEARCHINTARGET", missFromStart / bareMiss);
    target("FindText miss from the middle / SCI_SEARCHINTARGET", missFromMiddle / bareMiss);
    // Exit code 2 means a check failed. Exit code 1 is reserved for usage errors, and a missed
    // timing target does not change the code.
    const bool ok = bareCount == occurrences && wrapperCount == occurrences && sameText && oneUndo && !found;
    return ok ? 0 : 2;
}
