/** @file CheckCommand.cpp */
#include "CheckCommand.h"

#include "FileName.h"
#include "ScriptFolderCheck.h"

#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <thread>

namespace CheckCommand {

// Only the very first argument counts; a "--check" anywhere later on the line is not looked at
// here.
bool isAsked(int argc, char *argv[]) { return argc > 1 && std::strcmp(argv[1], "--check") == 0; }

int run(const QStringList &arguments, std::FILE *out, QTextStream &err)
{
    ScriptFolderCheckOptions options;
    // hardware_concurrency may answer 0 when it cannot tell, so the reading gets at least one
    // thread.
    options.reading.threads = int(qMax(1u, std::thread::hardware_concurrency()));
    QStringList inputs;
    // "--hints" may stand anywhere among the inputs and may repeat; every other argument is taken
    // as an input.
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--hints"))
            options.hints = true;
        else
            inputs << argument;
    }
    if (inputs.isEmpty()) {
        err << QStringLiteral("用法: ZorEditor --check [--hints] 文件夹或文件...") << Qt::endl;
        return 2;
    }
    const ScriptFolderCheckResult result = checkScripts(inputs, options);
    bool error = false;
    QByteArray lines;
    // Findings gather in one buffer that is written out each time it reaches 1 MiB, so a large
    // folder costs few writes and bounded memory; the extra 4096 bytes reserved take the line that
    // crosses the limit.
    constexpr qsizetype Chunk = 1 << 20;
    lines.reserve(Chunk + 4096);
    for (const ScriptFinding &finding : result.findings) {
        error = error || finding.severity == ScriptFinding::Error;
        finding.appendLine(lines);
        if (lines.size() >= Chunk) {
            std::fwrite(lines.constData(), 1, size_t(lines.size()), out);
            lines.resize(0);
        }
    }
    std::fwrite(lines.constData(), 1, size_t(lines.size()), out);
    std::fflush(out);
    for (const QString &problem : result.unreadable)
        err << QStringLiteral("无法读取 %1").arg(problem) << '\n';
    err.flush();
    // Unreadable inputs outrank errors: status 2 even when errors were also found, then 1 for
    // errors, else 0.
    return !result.unreadable.isEmpty() ? 2 : error ? 1 : 0;
}

int run(int argc, char *argv[])
{
    QStringList arguments;
    // Index 0 is the program and index 1 is "--check", so the inputs start at 2.
    for (int i = 2; i < argc; ++i)
        arguments << FileNameFromBytes(QByteArray(argv[i]));
    QTextStream err(stderr);
    err.setEncoding(QStringConverter::Utf8);
    return run(arguments, stdout, err);
}

} // namespace CheckCommand
