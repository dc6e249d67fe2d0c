/** @file ScriptTree.cpp
 *  Cutting the generated stream into files. */
#include "ScriptTree.h"

#include "ScriptFileGenerator.h"

#include <QDir>
#include <QFile>

bool MakeScriptTree(const QString &dir, int files, qint64 totalBytes)
{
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
    const qint64 each = all.size() / files;
    qint64 at = 0;
    for (int i = 0; i < files; ++i) {
        qint64 end = i + 1 == files ? all.size() : all.indexOf('\n', at + each) + 1;
        if (end <= 0)
            end = all.size();
        const QString sub = QStringLiteral("%1/npc%2").arg(dir).arg(i % 20);
        QDir().mkpath(sub);
        QFile out(QStringLiteral("%1/script%2.txt").arg(sub).arg(i));
        if (!out.open(QIODevice::WriteOnly) || out.write(all.constData() + at, end - at) != end - at)
            return false;
        at = end;
    }
    return true;
}
