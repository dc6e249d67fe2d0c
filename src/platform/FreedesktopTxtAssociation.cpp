/** @file FreedesktopTxtAssociation.cpp
 *  The text-file association through mimeapps.list and a desktop entry. Both files are key files
 *  read and written by GLib's GKeyFile, which keeps the user's comments, groups and translations
 *  and applies the standard's escapes. */
#ifndef _WIN32

#include <glib.h>

#include "FreedesktopTxtAssociation.h"

#include "ProgramCommand.h"
#include "RegularFile.h"
#include "WholeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <functional>
#include <vector>

// The association backend built from the user's and the system's standard folders.
std::unique_ptr<TxtAssociationBackend> SystemTxtAssociation() { return FreedesktopTxtAssociation::FromStandardPaths(); }

namespace {

// Group and key names in mimeapps.list; EntryGroup is the group of a desktop entry.
const char DefaultGroup[] = "Default Applications";
const char RemovedGroup[] = "Removed Associations";
const char EntryGroup[] = "Desktop Entry";
const char TextPlain[] = "text/plain";

/// One GKeyFile, freed with its owner.
class KeyFile
{
public:
    // Each KeyFile owns one GKeyFile and frees it once; copying is deleted so no second free can
    // happen.
    KeyFile() : m_file(g_key_file_new()) {}
    ~KeyFile() { g_key_file_free(m_file); }
    KeyFile(const KeyFile &) = delete;
    KeyFile &operator=(const KeyFile &) = delete;

    /// Loads path keeping comments and translations; a missing file loads as empty when allowed.
    bool load(const QString &path, bool missingIsEmpty)
    {
        // Only an absent name counts as missing: a dangling link goes on to ReadRegularFile and
        // fails, so WriteCommand refuses to replace it.
        if (missingIsEmpty && !QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return true;
        // The raw bytes are kept so KeyFileLines can later edit the file's own text instead of
        // GKeyFile's rewrite.
        if (ReadRegularFile(path, m_text) != FileProblem::None)
            return false;
        GError *error = nullptr;
        const bool ok =
            g_key_file_load_from_data(m_file, m_text.constData(), gsize(m_text.size()),
                                      GKeyFileFlags(G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS), &error);
        // The parse error's detail is dropped; callers see only false.
        g_clear_error(&error);
        return ok;
    }

    /// The bytes loaded, as they were in the file.
    const QByteArray &text() const { return m_text; }

    /// Writes the whole file or leaves the old one as it was.
    bool save(const QString &path) const
    {
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return false;
        gsize length = 0;
        // g_key_file_to_data allocates its result; it is copied into a QByteArray and freed before
        // the write.
        gchar *data = g_key_file_to_data(m_file, &length, nullptr);
        const QByteArray bytes(data, qsizetype(length));
        g_free(data);
        return WriteWholeFile(path, bytes);
    }

    std::optional<QString> string(const char *group, const char *key) const
    {
        // Null when the group or key is missing; the value arrives with the key file escapes
        // undone.
        gchar *value = g_key_file_get_string(m_file, group, key, nullptr);
        if (!value)
            return std::nullopt;
        const QString text = QString::fromUtf8(value);
        g_free(value);
        return text;
    }

    void setString(const char *group, const char *key, const QString &value)
    {
        g_key_file_set_string(m_file, group, key, value.toUtf8().constData());
    }

    void setLocaleString(const char *group, const char *key, const char *locale, const QString &value)
    {
        g_key_file_set_locale_string(m_file, group, key, locale, value.toUtf8().constData());
    }

    bool boolean(const char *group, const char *key) const
    {
        // False both for a missing key and for a value that is not a boolean, since the error is
        // ignored.
        return g_key_file_get_boolean(m_file, group, key, nullptr);
    }

    QStringList list(const char *group, const char *key) const
    {
        gsize length = 0;
        // A missing key gives null and length 0, so the loop does not run and g_strfreev has
        // nothing to free.
        gchar **values = g_key_file_get_string_list(m_file, group, key, &length, nullptr);
        QStringList list;
        for (gsize i = 0; i < length; ++i)
            if (*values[i])
                list << QString::fromUtf8(values[i]);
        g_strfreev(values);
        return list;
    }

    /// Sets a ';' list, or removes the key when the list is empty.
    void setList(const char *group, const char *key, const QStringList &list)
    {
        if (list.isEmpty()) {
            g_key_file_remove_key(m_file, group, key, nullptr);
            return;
        }
        // The UTF-8 arrays are kept in utf8 so the pointers taken from them stay valid until the
        // set call.
        QList<QByteArray> utf8;
        for (const QString &item : list)
            utf8 << item.toUtf8();
        std::vector<const gchar *> pointers;
        for (const QByteArray &item : utf8)
            pointers.push_back(item.constData());
        g_key_file_set_string_list(m_file, group, key, pointers.data(), pointers.size());
    }

    bool hasKey(const char *group, const char *key) const { return g_key_file_has_key(m_file, group, key, nullptr); }

private:
    GKeyFile *m_file;
    QByteArray m_text;
};

/// mimeapps.list edited line by line: GKeyFile would rewrite the whole file in its own layout
/// ("key = value" as "key=value", blank lines added), so only the one line that changes is touched.
class KeyFileLines
{
public:
    explicit KeyFileLines(const QByteArray &text)
    {
        // CRLF is kept as the line end when it appears anywhere; otherwise LF.
        m_lineEnd = text.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
        if (!text.isEmpty()) {
            // A final '\n' leaves an empty last piece, removed here; a '\r' before each '\n' is
            // chopped so lines compare without it.
            m_lines = text.split('\n');
            m_finalLineEnd = text.endsWith('\n');
            if (m_finalLineEnd)
                m_lines.removeLast();
            for (QByteArray &line : m_lines)
                if (line.endsWith('\r'))
                    line.chop(1);
        }
    }

    /// Sets key of group to the ';' list, or removes its line when the list is empty.
    void setList(const char *group, const char *key, const QStringList &list)
    {
        QByteArray value;
        for (const QString &item : list)
            value += QByteArray(item.toUtf8()).replace('\\', "\\\\").replace(';', "\\;") + ';';
        const qsizetype header = findGroup(group);
        // With no such group there is nothing to remove; otherwise the group is appended after one
        // blank line, so it does not touch the previous group's last line.
        if (header < 0) {
            if (list.isEmpty())
                return;
            if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
                m_lines << QByteArray();
            m_lines << QByteArray("[") + group + ']' << QByteArray(key) + '=' + value;
            return;
        }
        qsizetype lastKey = header;
        // The walk ends at the next line that starts a group header.
        for (qsizetype i = header + 1; i < m_lines.size() && !m_lines.at(i).trimmed().startsWith('['); ++i) {
            const QByteArray &line = m_lines.at(i);
            const qsizetype equals = line.indexOf('=');
            // Comments and lines without '=' are passed over; lastKey marks the group's last key
            // line, so a new key lands after the keys and before trailing blank lines.
            if (equals < 0 || line.trimmed().startsWith('#'))
                continue;
            lastKey = i;
            // Only the text before '=' is compared, trimmed, so "text/plain = a;" matches the key.
            if (line.left(equals).trimmed() != key)
                continue;
            if (list.isEmpty()) {
                // Only the first line with the key is removed.
                m_lines.removeAt(i);
                return;
            }
            // Everything up to the blanks after '=' is kept, so "text/plain = old;" becomes
            // "text/plain = new;" in the same layout.
            qsizetype valueAt = equals + 1;
            while (valueAt < line.size() && (line.at(valueAt) == ' ' || line.at(valueAt) == '\t'))
                ++valueAt;
            m_lines[i] = line.left(valueAt) + value;
            return;
        }
        // The key was not in the group: it goes after the last key line, or right under the header
        // when the group has none.
        if (!list.isEmpty())
            m_lines.insert(lastKey + 1, QByteArray(key) + '=' + value);
    }

    QByteArray text() const
    {
        // Lines are joined with the file's own line end, and one more follows the last; no lines
        // give empty text.
        QByteArray text = m_lines.join(m_lineEnd);
        if (!m_lines.isEmpty())
            text += m_lineEnd;
        return text;
    }

private:
    qsizetype findGroup(const char *group) const
    {
        // Headers match after trimming; the first matching line wins.
        const QByteArray header = QByteArray("[") + group + ']';
        for (qsizetype i = 0; i < m_lines.size(); ++i)
            if (m_lines.at(i).trimmed() == header)
                return i;
        return -1;
    }

    QList<QByteArray> m_lines;
    QByteArray m_lineEnd;
    bool m_finalLineEnd = true;
};

/// Characters after which an Exec argument must be quoted.
bool needsQuotes(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument is quoted so that it survives as "".
    if (argument.isEmpty())
        return true;
    for (const QChar c : argument)
        if (reserved.contains(c))
            return true;
    return false;
}

QString quoteArgument(QString argument)
{
    // '%' is doubled before quoting because a single '%' starts a field code in Exec: "50%"
    // becomes "50%%".
    argument.replace(QLatin1Char('%'), QStringLiteral("%%"));
    if (!needsQuotes(argument))
        return argument;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        // Inside the quotes these four characters take a backslash: the path /a b/c"d becomes "/a
        // b/c\"d".
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

/// The arguments of an Exec value with quotes undone; nullopt for an open quote.
std::optional<QStringList> splitExec(const QString &exec)
{
    // Undoes the quoting of quoteArgument; hasArgument lets a quoted empty string count as an
    // argument.
    QStringList arguments;
    QString current;
    bool inQuotes = false;
    bool hasArgument = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (inQuotes) {
            // A backslash escapes only the four characters quoteArgument escapes; any other
            // backslash is kept as it is.
            if (c == QLatin1Char('\\') && i + 1 < exec.size() && QStringLiteral("\"`$\\").contains(exec.at(i + 1))) {
                current += exec.at(++i);
            } else if (c == QLatin1Char('"')) {
                inQuotes = false;
            } else {
                current += c;
            }
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            // Runs of blanks outside quotes make no empty arguments.
            if (hasArgument)
                arguments << current;
            current.clear();
            hasArgument = false;
        } else if (c == QLatin1Char('"')) {
            // Opening a quote counts as starting an argument, so "" alone yields an empty one.
            inQuotes = true;
            hasArgument = true;
        } else {
            current += c;
            hasArgument = true;
        }
    }
    if (inQuotes)
        return std::nullopt;
    if (hasArgument)
        arguments << current;
    return arguments;
}

} // namespace

const QString FreedesktopTxtAssociation::DesktopId = QStringLiteral("zoreditor.desktop");
const QString FreedesktopTxtAssociation::LocalDesktopId = QStringLiteral("zoreditor-local.desktop");

FreedesktopTxtAssociation::FreedesktopTxtAssociation(const QString &configHome, const QString &dataHome,
                                                     const QStringList &dataDirs)
    : m_configHome(configHome),
      m_dataHome(dataHome),
      m_dataDirs(dataDirs)
{}

std::unique_ptr<FreedesktopTxtAssociation> FreedesktopTxtAssociation::FromStandardPaths()
{
    // The user's folder is removed from the system list so it is searched once and packagedEntry
    // looks only at system folders.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QStringList dataDirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    dataDirs.removeAll(dataHome);
    return std::make_unique<FreedesktopTxtAssociation>(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), dataHome, dataDirs);
}

QString FreedesktopTxtAssociation::MimeAppsPath() const { return m_configHome + QStringLiteral("/mimeapps.list"); }

QString FreedesktopTxtAssociation::EntryPath() const
{
    return m_dataHome + QStringLiteral("/applications/") + DesktopId;
}

QString FreedesktopTxtAssociation::LastError() const { return m_lastError; }

QString FreedesktopTxtAssociation::ExecFromCommand(const QString &command)
{
    // A trailing " %1" marks where the file goes: "/opt/my editor/run %1" becomes "\"/opt/my
    // editor/run\" %f", the part before it quoted as one argument.
    const QString placeholder = QStringLiteral(" %1");
    if (command.endsWith(placeholder))
        return quoteArgument(command.chopped(placeholder.size())) + QStringLiteral(" %f");
    // Without the placeholder the whole command becomes one argument and no file code is added.
    return quoteArgument(command);
}

std::optional<QString> FreedesktopTxtAssociation::CommandFromExec(const QString &exec)
{
    const std::optional<QStringList> arguments = splitExec(exec);
    // An open quote or an Exec with no arguments gives no command.
    if (!arguments || arguments->isEmpty())
        return std::nullopt;
    static const QStringList filePlaceholders = {"%f", "%F", "%u", "%U"};
    static const QStringList droppedCodes = {"%i", "%c", "%k", "%d", "%D", "%n", "%N", "%v", "%m"};
    QStringList parts;
    for (const QString &argument : *arguments) {
        // File and URL codes become %1, the listed other codes are dropped and "%%" turns back
        // into "%": "kate -b %U" gives "kate -b %1".
        if (filePlaceholders.contains(argument))
            parts << QStringLiteral("%1");
        else if (!droppedCodes.contains(argument))
            parts << QString(argument).replace(QStringLiteral("%%"), QStringLiteral("%"));
    }
    return parts.join(QLatin1Char(' '));
}

QString FreedesktopTxtAssociation::findEntry(const QString &desktopId) const
{
    // A desktop file id names a file under applications/ with '/' written as '-', so
    // "kde4-kate.desktop" may be applications/kde4/kate.desktop.
    const std::function<QString(const QString &, const QString &)> lookIn = [&lookIn](const QString &folder,
                                                                                      const QString &id) {
        // The id is tried as a plain file first, then each '-' in turn as a folder boundary,
        // recursing with the rest: "kde4-kate.desktop" also looks at kde4/kate.desktop.
        if (QFileInfo(folder + QLatin1Char('/') + id).isFile())
            return folder + QLatin1Char('/') + id;
        // dash > 0, so a leading '-' is never taken as a folder.
        for (qsizetype dash = id.indexOf(QLatin1Char('-')); dash > 0; dash = id.indexOf(QLatin1Char('-'), dash + 1)) {
            const QString sub = folder + QLatin1Char('/') + id.left(dash);
            if (QFileInfo(sub).isDir()) {
                const QString found = lookIn(sub, id.mid(dash + 1));
                if (!found.isEmpty())
                    return found;
            }
        }
        return QString();
    };
    // An id with '/' or a leading '.' is refused, so the search stays under applications/.
    if (desktopId.contains(QLatin1Char('/')) || desktopId.startsWith(QLatin1Char('.')))
        return QString();
    // The user's data folder is searched before the system ones; the first file found wins.
    for (const QString &base : QStringList{m_dataHome} + m_dataDirs) {
        const QString found = lookIn(base + QStringLiteral("/applications"), desktopId);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

std::optional<QString> FreedesktopTxtAssociation::ReadCommand() const
{
    KeyFile mimeApps;
    // Here a missing mimeapps.list is not taken as empty: with no file there is no command.
    if (!mimeApps.load(MimeAppsPath(), false))
        return std::nullopt;
    // The default is the first listed entry that is installed.
    for (const QString &id : mimeApps.list(DefaultGroup, TextPlain)) {
        const QString path = findEntry(id);
        if (path.isEmpty())
            continue;
        KeyFile entry;
        // An entry that cannot be loaded or is Hidden is passed over for the next id.
        if (!entry.load(path, false) || entry.boolean(EntryGroup, "Hidden"))
            continue;
        const std::optional<QString> exec = entry.string(EntryGroup, "Exec");
        // The first installed, shown entry decides; one with no Exec gives no command rather than
        // the next id's.
        return exec ? CommandFromExec(*exec) : std::nullopt;
    }
    return std::nullopt;
}

bool FreedesktopTxtAssociation::runsSameProgram(const std::optional<QString> &entryCommand, const QString &command)
{
    // Both sides go through ResolvedCommand before comparing; an entry without a command never
    // matches.
    return entryCommand && ResolvedCommand(*entryCommand) == ResolvedCommand(command);
}

QString FreedesktopTxtAssociation::packagedEntry() const
{
    // Only system folders are searched, so the user's own entry is never taken for the packaged
    // one.
    for (const QString &base : m_dataDirs) {
        const QString path = base + QStringLiteral("/applications/") + DesktopId;
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

std::optional<QString> FreedesktopTxtAssociation::entryCommand(const QString &path)
{
    KeyFile entry;
    if (!entry.load(path, false))
        return std::nullopt;
    const std::optional<QString> exec = entry.string(EntryGroup, "Exec");
    return exec ? CommandFromExec(*exec) : std::nullopt;
}

QString FreedesktopTxtAssociation::OwnEntryId(const QString &command) const
{
    // The packaged entry is used as it is where it starts this program; a copy of the program that
    // is not the package names its entry apart, so that neither hides the other.
    const QString packaged = packagedEntry();
    // With no packaged entry the plain id is used for the user's own entry.
    if (packaged.isEmpty() || runsSameProgram(entryCommand(packaged), command))
        return DesktopId;
    return LocalDesktopId;
}

bool FreedesktopTxtAssociation::WriteCommand(const QString &command)
{
    m_lastError.clear();
    // The mimeapps.list is read first: one that cannot be parsed is left alone, not replaced.
    KeyFile mimeApps;
    // Here an absent file is allowed and starts empty.
    if (!mimeApps.load(MimeAppsPath(), true)) {
        m_lastError = QStringLiteral("无法读取 %1, 它没有被改动.").arg(MimeAppsPath());
        return false;
    }

    const QString id = OwnEntryId(command);
    const QString entryPath = m_dataHome + QStringLiteral("/applications/") + id;
    const QString packaged = packagedEntry();
    // This branch is taken only when the packaged entry runs this program: no entry is written,
    // and a user copy with the same id is removed only when it runs this program too.
    if (id == DesktopId && !packaged.isEmpty()) {
        // An entry of the user's with the packaged id would hide the package's from the menus;
        // one that only starts this same program is ours and goes.
        if (QFileInfo(entryPath).isFile() && runsSameProgram(entryCommand(entryPath), command))
            QFile::remove(entryPath);
    } else {
        // A fresh KeyFile, not loaded, so the entry is rewritten whole with only these keys.
        KeyFile entry;
        entry.setString(EntryGroup, "Type", QStringLiteral("Application"));
        entry.setString(EntryGroup, "Name", QStringLiteral("ZorEditor"));
        entry.setLocaleString(EntryGroup, "Name", "zh_CN", QStringLiteral("ZorEditor 脚本编辑器"));
        entry.setString(EntryGroup, "Comment", QStringLiteral("NPC script editor"));
        entry.setLocaleString(EntryGroup, "Comment", "zh_CN", QStringLiteral("NPC 脚本编辑器"));
        entry.setString(EntryGroup, "Exec", ExecFromCommand(command));
        entry.setString(EntryGroup, "MimeType", QStringLiteral("text/plain;"));
        entry.setString(EntryGroup, "Terminal", QStringLiteral("false"));
        // The entry exists to open text files, not to appear in the desktop's program menus.
        entry.setString(EntryGroup, "NoDisplay", QStringLiteral("true"));
        if (!entry.save(entryPath)) {
            m_lastError = QStringLiteral("无法写入 %1.").arg(entryPath);
            return false;
        }
    }

    // Lines are edited from the file's own bytes, while the lists are read through GKeyFile with
    // escapes undone.
    KeyFileLines lines(mimeApps.text());
    QStringList defaults = mimeApps.list(DefaultGroup, TextPlain);
    defaults.removeAll(DesktopId);
    defaults.removeAll(LocalDesktopId);
    // Both own ids are taken out and this one put first: "a.desktop;zoreditor-local.desktop;" with
    // zoreditor.desktop gives "zoreditor.desktop;a.desktop;".
    defaults.prepend(id);
    lines.setList(DefaultGroup, TextPlain, defaults);
    // Removed Associations is touched only when it lists this id, since an id listed there would
    // take away the association just set.
    if (mimeApps.hasKey(RemovedGroup, TextPlain)) {
        QStringList removed = mimeApps.list(RemovedGroup, TextPlain);
        if (removed.removeAll(id) > 0)
            lines.setList(RemovedGroup, TextPlain, removed);
    }
    return saveMimeApps(lines.text());
}

bool FreedesktopTxtAssociation::saveMimeApps(const QByteArray &text)
{
    // The folder is made first so a fresh config folder works; on failure the old file is left in
    // place.
    if (!QDir().mkpath(QFileInfo(MimeAppsPath()).absolutePath()) || !WriteWholeFile(MimeAppsPath(), text)) {
        m_lastError = QStringLiteral("无法写入 %1, 它没有被改动.").arg(MimeAppsPath());
        return false;
    }
    return true;
}

bool FreedesktopTxtAssociation::GiveBack()
{
    m_lastError.clear();
    KeyFile mimeApps;
    // A mimeapps.list that cannot be parsed is left alone here too.
    if (!mimeApps.load(MimeAppsPath(), true)) {
        m_lastError = QStringLiteral("无法读取 %1, 它没有被改动.").arg(MimeAppsPath());
        return false;
    }
    QStringList defaults = mimeApps.list(DefaultGroup, TextPlain);
    if (!defaults.contains(DesktopId) && !defaults.contains(LocalDesktopId))
        return true; // another program is the default already: nothing of ours to take back
    // Other programs keep their order; when none is left, setList removes the key's line. The
    // entry files and Removed Associations are not touched.
    defaults.removeAll(DesktopId);
    defaults.removeAll(LocalDesktopId);
    KeyFileLines lines(mimeApps.text());
    lines.setList(DefaultGroup, TextPlain, defaults);
    return saveMimeApps(lines.text());
}

#endif // _WIN32
