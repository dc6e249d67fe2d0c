/** @file zor_make_script.cpp
 *  Writes a generated code page 936 NPC script of a given size, for the end-to-end benchmark. */
#include "ScriptFileGenerator.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool ok = args.size() == 3;
    const double sizeMb = ok ? args[1].toDouble(&ok) : 0;
    if (!ok || sizeMb <= 0) {
        std::fprintf(stderr, "usage: zor_make_script MB PATH   (1 MB = 10^6 bytes)\n");
        return 1;
    }
    ScriptFileGenerator generator;
    if (!generator.write(args[2], qint64(sizeMb * 1e6))) {
        std::fprintf(stderr, "zor_make_script: cannot write %s\n", qPrintable(args[2]));
        return 2;
    }
    std::printf("%lld bytes, %lld lines\n", static_cast<long long>(generator.writtenBytes()),
                static_cast<long long>(generator.writtenLines()));
    return 0;
}
