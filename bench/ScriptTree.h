/** @file ScriptTree.h
 *  A tree of generated code page 936 scripts for the benchmarks that search folders. */
#pragma once

#include <QString>

/// Splits one generated stream of totalBytes into files of whole lines under dir ("npc0/" to
/// "npc19/", "script<i>.txt"), so every file differs; false when the tree cannot be written.
bool MakeScriptTree(const QString &dir, int files, qint64 totalBytes);
