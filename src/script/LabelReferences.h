/** @file LabelReferences.h
 *  Who comes to a label, across its script folder: the references to it in its own file, the
 *  "#CALL" lines of other files that bring it in (any file of the folder that holds the script
 *  folder, where the server's callers sit) (and their references to it once brought in), and
 *  the references back to it from the sections its file calls (a called section runs in its
 *  caller). Widget-free and thread-safe: it reads the texts it is given and the files of the disk. */
#pragma once

#include "RegularFile.h"

#include <QHash>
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
};

/// Where the texts of script files come from: open documents' text as the editor holds it (they
/// may differ from the disk), other files from the disk by the encoding rule of opening.
class ScriptTexts
{
public:
    void addOpen(const QString &path, const QByteArray &utf8);
    bool isOpen(const QString &path) const;
    /// The UTF-8 text of a file.
    FileProblem text(const QString &path, QByteArray &utf8) const;
    /// The file's identity (device and inode) where it exists, else its path: two names of one
    /// file meet.
    static QString identity(const QString &path);

private:
    QHash<QString, QByteArray> m_open; ///< by identity
};

struct LabelReferenceQuery {
    QString path;         ///< the file whose section is the label
    QString label;        ///< its name after the "@" ("main", "@input")
    QString scriptFolder; ///< its script folder; empty: the file alone is looked at
    int threads = 2;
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
