/** @file ScriptFileCache.h
 *  Script files read when first asked for, each once: open documents' text as the editor holds it,
 *  other files from the disk by the encoding rule of opening. As a neighbourhood of the label
 *  resolution it answers which file a "#CALL" names (in the caller's script folder) and, from a
 *  list it is given, who calls a file. Thread-safe. */
#pragma once

#include "LabelResolver.h"
#include "platform/RegularFile.h"
#include "ScriptReader.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ScriptFolderFiles;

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

class ScriptFileCache : public LabelNeighbourhood
{
public:
    /// One file read.
    struct Script {
        QString path;
        QString identity;
        QByteArray utf8;
        ScriptReading reading;
        ScriptLabelTable table;
        QVector<ScriptLineSpan> lines;

        LabelFile file() const { return {path, identity, &table, &reading.calls}; }
        /// A line's text, without its line end.
        QString lineText(int line) const;
    };
    /// The paths of the files that call a file (found elsewhere: the script folder's index, say).
    using CallerPaths = std::function<QStringList(const QString &path)>;
    /// Gives a file's UTF-8 text.
    using TextSource = std::function<FileProblem(const QString &path, QByteArray &utf8)>;

    explicit ScriptFileCache(const ScriptTexts &texts, CallerPaths callers = {});
    explicit ScriptFileCache(TextSource texts, CallerPaths callers = {});
    ~ScriptFileCache() override;
    ScriptFileCache(const ScriptFileCache &) = delete;
    ScriptFileCache &operator=(const ScriptFileCache &) = delete;

    /// A file read, or null where it cannot be (its path is then among unreadable()).
    std::shared_ptr<const Script> script(const QString &path) const;
    /// Takes a file's text read already.
    std::shared_ptr<const Script> add(const QString &path, const QByteArray &utf8) const;
    /// Takes a file read already, under its identity: it is not read again.
    void adopt(const std::shared_ptr<const Script> &script) const;
    /// A file's text, read.
    static std::shared_ptr<const Script> read(const QString &path, const QByteArray &utf8);
    /// A file's text with its reading and labels, made elsewhere from this same text.
    static std::shared_ptr<const Script> fromReading(const QString &path, const QByteArray &utf8, ScriptReading reading,
                                                     ScriptLabelTable labels);
    QStringList unreadable() const;
    void setCallers(CallerPaths callers) { m_callers = std::move(callers); }

    /// The file's script folder's files, listed once.
    const ScriptFolderFiles *folderFilesOf(const QString &path) const;

    LabelFile calledFile(const LabelFile &from, const ScriptCall &call) const override;
    QVector<LabelFile> callersOf(const LabelFile &file) const override;

private:
    TextSource m_texts;
    CallerPaths m_callers;
    mutable QMutex m_lock;
    mutable QHash<QString, std::shared_ptr<const Script>> m_scripts; ///< by identity
    mutable QHash<QString, std::shared_ptr<ScriptFolderFiles>> m_folders;
    mutable QHash<QString, QString> m_rootOfDir;
    mutable QStringList m_unreadable;
};
