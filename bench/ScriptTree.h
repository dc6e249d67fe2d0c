/** @file ScriptTree.h
 *  A tree of generated code page 936 scripts for the benchmarks that search folders. */
#pragma once

#include <QString>
#include <QStringList>

/// Splits one generated stream of totalBytes into files of whole lines under dir ("npc0/" to
/// "npc19/", "script<i>.txt"), so every file differs; false when the tree cannot be written.
bool MakeScriptTree(const QString &dir, int files, qint64 totalBytes);

/// The label the script folder of MakeEnvirTree holds: "目标标签".
QString EnvirTreeLabel();
/// A generated tree as a server's Envir folder: a QuestDiary file defines EnvirTreeLabel, and
/// every 50th script calls it in ("#CALL") and goes there ("goto"); false when it cannot be written.
bool MakeEnvirTree(const QString &envir, int files, qint64 totalBytes);
/// The Envir tree of files scripts and megabytes MB at envir: made (and said so) unless an earlier
/// run left one there; false, said too, when it cannot be written.
bool EnsureEnvirTree(const QString &envir, int files, qint64 megabytes);

/// What a benchmark of one large script and an Envir tree runs at, from its command line:
/// [--mb SCRIPT_MB] [--files N] [--tree-mb TOTAL] [--dir DIR] [--rounds R].
struct EnvirBenchSizes {
    qint64 scriptMb = 100;
    QString envir; ///< DIR/Envir, DIR being temp/tree unless given
    int files = 2000;
    qint64 treeMb = 500;
    int rounds = 3;

    static EnvirBenchSizes from(const QStringList &args, const QString &temp);
};
