/** @file ScriptTree.cpp
 *  Cutting the generated stream into files. */
#include "ScriptTree.h"

#include "BenchHelpers.h"
#include "platform/Cp936Codec.h"
#include "ScriptFileGenerator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

bool MakeScriptTree(const QString &dir, int files, qint64 totalBytes)
{
    // The whole stream is generated once and then cut, so the pieces together are exactly one
    // generator run.
    const QString stream = dir + "/stream.tmp";
    ScriptFileGenerator generator;
    if (!generator.write(stream, totalBytes))
        return false;
    QFile in(stream);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = in.readAll();
    in.close();
    QFile::remove(stream);
    // For example, 10 MB over 4 files gives pieces of about 2.5 MB, each running on past that to
    // the end of the next line.
    const qint64 each = all.size() / files;
    qint64 at = 0;
    for (int i = 0; i < files; ++i) {
        // When no newline follows, indexOf's -1 makes end 0 and the piece takes the rest; any
        // pieces after it are then written empty.
        qint64 end = i + 1 == files ? all.size() : all.indexOf('\n', at + each) + 1;
        if (end <= 0)
            end = all.size();
        // Scripts spread over twenty folders by index, so script21 goes to npc1.
        const QString sub = QStringLiteral("%1/npc%2").arg(dir).arg(i % 20);
        QDir().mkpath(sub);
        QFile out(QStringLiteral("%1/script%2.txt").arg(sub).arg(i));
        if (!out.open(QIODevice::WriteOnly) || out.write(all.constData() + at, end - at) != end - at)
            return false;
        at = end;
    }
    return true;
}

QString EnvirTreeLabel() { return QStringLiteral("目标标签"); }

bool MakeEnvirTree(const QString &envir, int files, qint64 totalBytes)
{
    QDir().mkpath(envir);
    if (!MakeScriptTree(envir, files, totalBytes))
        return false;
    QDir().mkpath(envir + "/QuestDiary/系统");
    QFile target(envir + "/QuestDiary/系统/目标.txt");
    if (!target.open(QIODevice::WriteOnly))
        return false;
    // A label line, a #SAY section and a link to @exit, encoded to code page 936.
    target.write(Cp936::encode(QStringLiteral("[@%1]\r\n#SAY\r\n目标 <离开/@exit>\r\n").arg(EnvirTreeLabel())));
    target.close();
    // Scripts 0, 50, 100 and so on, whose files MakeScriptTree has already written under npc(i %
    // 20), get a label of their own appended. It calls into the target file and then jumps to its
    // label.
    for (int i = 0; i < files; i += 50) {
        QFile script(QStringLiteral("%1/npc%2/script%3.txt").arg(envir).arg(i % 20).arg(i));
        if (!script.open(QIODevice::Append))
            return false;
        script.write(Cp936::encode(QStringLiteral("[@调用%1]\r\n#ACT\r\n#CALL [\\系统\\目标.txt] @%2\r\ngoto @%2\r\n")
                                       .arg(i)
                                       .arg(EnvirTreeLabel())));
    }
    return true;
}

bool EnsureEnvirTree(const QString &envir, int files, qint64 megabytes)
{
    // The QuestDiary folder is made after the scripts and serves as the mark of an existing tree,
    // which is reused whatever files and megabytes are asked for.
    if (QFileInfo::exists(envir + "/QuestDiary"))
        return true;
    std::printf("Generating %d files, %lld MB in all, in %s ...\n", files, megabytes, qPrintable(envir));
    if (MakeEnvirTree(envir, files, megabytes * 1000000))
        return true;
    std::printf("could not write the folder\n");
    return false;
}

EnvirBenchSizes EnvirBenchSizes::from(const QStringList &args, const QString &temp)
{
    using BenchHelpers::option;
    EnvirBenchSizes sizes;
    // A value that is not a number reads as 0.
    sizes.scriptMb = option(args, "--mb", "100").toLongLong();
    sizes.envir = option(args, "--dir", temp + "/tree") + "/Envir";
    sizes.files = option(args, "--files", "2000").toInt();
    sizes.treeMb = option(args, "--tree-mb", "500").toLongLong();
    sizes.rounds = option(args, "--rounds", "3").toInt();
    return sizes;
}
