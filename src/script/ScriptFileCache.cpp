/** @file ScriptFileCache.cpp */
#include "ScriptFileCache.h"

#include "platform/FileName.h"
#include "platform/FileStamp.h"
#include "ScriptFileText.h"
#include "ScriptFolder.h"

#include <QFileInfo>

// The text is stored under the file's identity, so it answers for every name of that file, and a
// later text for the same file replaces the earlier one.
void ScriptTexts::addOpen(const QString &path, const QByteArray &utf8) { m_open.insert(identity(path), utf8); }

bool ScriptTexts::isOpen(const QString &path) const { return m_open.contains(identity(path)); }

// An open document's text wins over the disk, even where the two differ; only a file not held open
// is read and decoded by readScriptFile.
FileProblem ScriptTexts::text(const QString &path, QByteArray &utf8) const
{
    const auto it = m_open.constFind(identity(path));
    if (it != m_open.cend()) {
        utf8 = it.value();
        return FileProblem::None;
    }
    return readScriptFile(path, utf8);
}

// Where the file exists the key is "device:inode", so two paths of one file give the same string;
// a missing file, or the empty path of an untitled document, is keyed by its path as written.
QString ScriptTexts::identity(const QString &path)
{
    const FileStamp stamp = FileStamp::of(path);
    if (stamp.exists)
        return QStringLiteral("%1:%2").arg(quint64(stamp.device)).arg(quint64(stamp.inode));
    return path;
}

QString ScriptFileCache::Script::lineText(int line) const
{
    // A line outside the file gives an empty string rather than failing.
    if (line < 0 || line >= lines.size())
        return {};
    const qsizetype start = lines.at(line).start;
    // At most ScriptReader::LineLimit bytes of the line are decoded, however long the line is.
    return QString::fromUtf8(utf8.constData() + start, qMin<qsizetype>(lines.at(line).length, ScriptReader::LineLimit));
}

// The lambda captures texts by copy, so open texts added to the original afterwards do not reach
// this cache.
ScriptFileCache::ScriptFileCache(const ScriptTexts &texts, CallerPaths callers)
    : m_texts([texts](const QString &path, QByteArray &utf8) { return texts.text(path, utf8); }),
      m_callers(std::move(callers))
{}

ScriptFileCache::ScriptFileCache(TextSource texts, CallerPaths callers)
    : m_texts(std::move(texts)),
      m_callers(std::move(callers))
{}

ScriptFileCache::~ScriptFileCache() = default;

// The lookup and the store each take the lock, but the reading between them does not, so one large
// file does not stall other threads. Two threads may both read the same file; the first to store
// wins, and both return that one Script.
std::shared_ptr<const ScriptFileCache::Script> ScriptFileCache::add(const QString &path, const QByteArray &utf8) const
{
    const QString identity = ScriptTexts::identity(path);
    {
        QMutexLocker locked(&m_lock);
        if (const auto known = m_scripts.value(identity))
            return known;
    }
    const std::shared_ptr<const Script> script = read(path, utf8);
    QMutexLocker locked(&m_lock);
    std::shared_ptr<const Script> &stored = m_scripts[identity];
    if (!stored)
        stored = script;
    return stored;
}

// The label table is built from the reading, so the reading has to be made first.
std::shared_ptr<const ScriptFileCache::Script> ScriptFileCache::read(const QString &path, const QByteArray &utf8)
{
    auto script = std::make_shared<Script>();
    script->path = path;
    script->identity = ScriptTexts::identity(path);
    script->utf8 = utf8;
    script->reading = readScript(utf8);
    script->table.build(script->reading);
    script->lines = scriptLinesOf(utf8);
    return script;
}

// The line spans are still made here from utf8, so that text must be the one the reading came
// from.
std::shared_ptr<const ScriptFileCache::Script> ScriptFileCache::fromReading(const QString &path, const QByteArray &utf8,
                                                                            ScriptReading reading,
                                                                            ScriptLabelTable labels)
{
    auto script = std::make_shared<Script>();
    script->path = path;
    script->identity = ScriptTexts::identity(path);
    script->utf8 = utf8;
    script->reading = std::move(reading);
    script->table = std::move(labels);
    script->lines = scriptLinesOf(utf8);
    return script;
}

// A null script is ignored; otherwise insert replaces whatever was stored under the same identity.
void ScriptFileCache::adopt(const std::shared_ptr<const Script> &script) const
{
    if (!script)
        return;
    QMutexLocker locked(&m_lock);
    m_scripts.insert(script->identity, script);
}

// Failures are remembered by path, not by identity, and are not retried: once a path is
// unreadable, it gives null for the life of the cache.
std::shared_ptr<const ScriptFileCache::Script> ScriptFileCache::script(const QString &path) const
{
    // An empty path is an untitled document's, known only by its open text.
    const QString identity = ScriptTexts::identity(path);
    {
        QMutexLocker locked(&m_lock);
        if (const auto known = m_scripts.value(identity))
            return known;
        if (m_unreadable.contains(path))
            return nullptr;
    }
    QByteArray utf8;
    // A cache made without a text source treats every file not already stored as unreadable.
    if (!m_texts || m_texts(path, utf8) != FileProblem::None) {
        QMutexLocker locked(&m_lock);
        if (!m_unreadable.contains(path))
            m_unreadable << path;
        return nullptr;
    }
    return add(path, utf8);
}

QStringList ScriptFileCache::unreadable() const
{
    QMutexLocker locked(&m_lock);
    return m_unreadable;
}

// Each directory's root is looked up once, and an empty root is cached too, so a directory outside
// any script folder is not asked again. The returned pointer is used outside the lock; m_folders
// keeps the object alive.
const ScriptFolderFiles *ScriptFileCache::folderFilesOf(const QString &path) const
{
    const QString dir = QFileInfo(path).absolutePath();
    QMutexLocker locked(&m_lock);
    auto root = m_rootOfDir.constFind(dir);
    if (root == m_rootOfDir.cend())
        root = m_rootOfDir.insert(dir, ScriptFolder::of(path));
    if (root.value().isEmpty())
        return nullptr;
    std::shared_ptr<ScriptFolderFiles> &files = m_folders[root.value()];
    if (!files)
        files = std::make_shared<ScriptFolderFiles>(root.value());
    return files.get();
}

LabelFile ScriptFileCache::calledFile(const LabelFile &from, const ScriptCall &call) const
{
    // An untitled document has no folder, so its calls resolve to no file.
    const ScriptFolderFiles *files = from.path.isEmpty() ? nullptr : folderFilesOf(from.path);
    const QString path = files ? files->resolve(call.path) : QString();
    if (path.isEmpty())
        return {};
    // A file that exists but cannot be read keeps its path with null table and calls: it exists
    // but is not read.
    if (const auto read = script(path))
        return read->file();
    return {path, ScriptTexts::identity(path), nullptr, nullptr};
}

// Callers that cannot be read, the file itself, and a second name of a caller already listed are
// all skipped. The result is empty when no caller list was given.
QVector<LabelFile> ScriptFileCache::callersOf(const LabelFile &file) const
{
    QVector<LabelFile> out;
    if (!m_callers || file.path.isEmpty())
        return out;
    QStringList seen;
    for (const QString &path : m_callers(file.path)) {
        const auto read = script(path);
        if (!read || read->identity == file.identity || seen.contains(read->identity))
            continue;
        seen << read->identity;
        out.append(read->file());
    }
    return out;
}
