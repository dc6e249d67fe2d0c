/** @file CheckCommandLine.cpp */
#include "CheckCommandLine.h"

#include "script/CommandTable.h"
#include "platform/FileName.h"
#include "ScriptFolderCheck.h"

#include <cstdio>
#include <cstring>
#include <thread>

namespace CheckCommandLine {

// Only the very first argument counts; a "--check" anywhere later is not looked at here.
bool isAsked(int argc, char *argv[]) { return argc > 1 && std::strcmp(argv[1], "--check") == 0; }

int run(const QStringList &arguments, std::FILE *out, std::FILE *err)
{
    ScriptFolderCheckOptions options;
    // hardware_concurrency may answer 0 when it cannot tell, so the reading gets at least one
    // thread.
    options.reading.threads = int(qMax(1u, std::thread::hardware_concurrency()));
    QStringList inputs;
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--hints"))
            options.hints = true;
        else
            inputs << argument;
    }
    if (inputs.isEmpty()) {
        // With no input left after the options, the usage line goes to the error stream as UTF-8
        // bytes and the status is 2.
        const QByteArray usage = QStringLiteral("用法: zoreditor --check [--hints] 文件夹或文件...\n").toUtf8();
        std::fwrite(usage.constData(), 1, size_t(usage.size()), err);
        return 2;
    }
    const ScriptFolderCheckResult result = checkScripts(inputs, options);
    bool error = false;
    QByteArray lines;
    constexpr qsizetype Chunk = 1 << 20;
    lines.reserve(Chunk + 4096);
    // The printable name is worked out again only when the path changes from one finding to the
    // next, so a run of findings from one file reuses it.
    QString path;
    QByteArray pathForOutput;
    for (const ScriptFinding &finding : result.findings) {
        error = error || finding.severity == ScriptFinding::Error;
        if (finding.path != path) {
            path = finding.path;
            pathForOutput = FileNameForOutput(path);
        }
        finding.appendLine(lines, pathForOutput);
        if (lines.size() >= Chunk) {
            std::fwrite(lines.constData(), 1, size_t(lines.size()), out);
            lines.resize(0);
        }
    }
    std::fwrite(lines.constData(), 1, size_t(lines.size()), out);
    std::fflush(out);
    // Gaps and unused command-table lines are written to the error stream only after the findings
    // have been flushed to the output stream, each gap as its lead, the file name, a colon and the
    // reason.
    QByteArray gaps;
    for (const ScriptCheckGap &gap : result.gaps)
        gaps += gap.lead().toUtf8() + ' ' + FileNameForOutput(gap.path) + ": " + gap.reason.toUtf8() + '\n';
    // Unused lines of the user's command table are reported but do not change the exit status.
    for (const QString &problem : CommandTable::userFileProblems())
        gaps += QStringLiteral("命令表中这一行没有用上 %1").arg(problem).toUtf8() + '\n';
    std::fwrite(gaps.constData(), 1, size_t(gaps.size()), err);
    std::fflush(err);
    // Gaps outrank errors: status 2 even when errors were also found, then 1 for errors, else 0.
    return !result.gaps.isEmpty() ? 2 : error ? 1 : 0;
}

int run(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 2; i < argc; ++i)
        arguments << FileNameFromBytes(QByteArray(argv[i]));
    return run(arguments, stdout, stderr);
}

} // namespace CheckCommandLine
