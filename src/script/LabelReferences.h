/** @file LabelReferences.h
 *  Who comes to a label, across its script folder: every place whose reference the label
 *  resolution (LabelResolver) leads to the label: in its own block and file, in the files that call
 *  its block (their "#CALL" lines and their references), and in the blocks its file calls, which
 *  run in its file and refer back to it. Widget-free and thread-safe: it reads the texts it is
 *  given and the files of the disk. */
#pragma once

#include "ScriptFileCache.h"

#include <QString>
#include <QVector>

#include <atomic>

/// One place that names the label.
struct LabelPlace {
    enum Kind { Definition, Reference, Call };
    Kind kind = Reference;
    QString path;
    int line = 0;
    int column = 0; ///< UTF-8 bytes from the line's start to the name
    int length = 0; ///< the name's UTF-8 bytes there: what a rename replaces
    QString lineText;
    /// The place names another label as well: a called block's reference that another caller of
    /// the block answers with a label of its own ("@main of Market_def/商人.txt"). Renaming the
    /// label here would take the reference from that one. Empty when it names this label only.
    QString alsoNames;
};

struct LabelReferenceQuery {
    QString path;         ///< the file whose section is the label
    QString label;        ///< its name after the "@" ("main", "@input")
    int line = -1;        ///< the label's line (one file may define a label in several blocks); -1: by name
    QString scriptFolder; ///< its script folder; empty: the file alone is looked at
    int threads = 2;
    /// Who calls a file, where known (the script folder's index); else the files found naming the
    /// label are asked.
    ScriptFileCache::CallerPaths callers;
};

struct LabelReferenceResult {
    QVector<LabelPlace> places; ///< the definition first, then its file's, then other files' by path
    int filesSearched = 0;
    QStringList unreadable;
    bool found = false; ///< the file defines the label
};

/// Looks for every place that names the label. stop (when given) ends the search early.
LabelReferenceResult findLabelReferences(const LabelReferenceQuery &query, const ScriptTexts &texts,
                                         const std::atomic<bool> *stop = nullptr);
