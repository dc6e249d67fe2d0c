/** @file ProfileFile.cpp
 *  Profile files worked on as raw code page 936 lines, so that a write changes only the line it
 *  means to and leaves comments, odd line ends and undecodable bytes exactly as they were. */
#include "ProfileFile.h"

#include "Cp936Codec.h"
#include "RegularFile.h"
#include "WholeFileWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

namespace {

const QByteArray NewLine = QByteArrayLiteral("\r\n");

struct Line {
    QByteArray text;   // without its line end
    QByteArray ending; // "\r\n", "\n", "\r", or "" for a last line without one
};

enum class LineKind { Other, Section, Key };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    QByteArray name;  // section or key name, trimmed
    QByteArray value; // raw value after '=', trimmed
};

struct Location {
    qsizetype section = -1;    // the header line of the first matching section
    qsizetype sectionEnd = -1; // the line after that section's last line
    qsizetype key = -1;        // the first matching key line inside it
};

QList<Line> splitLines(const QByteArray &bytes)
{
    QList<Line> lines;
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if (data[i] != '\n' && data[i] != '\r')
            continue;
        const qsizetype endLength = (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n') ? 2 : 1;
        lines.append({bytes.mid(start, i - start), bytes.mid(i, endLength)});
        i += endLength - 1;
        start = i + 1;
    }
    if (start < size)
        lines.append({bytes.mid(start), QByteArray()});
    return lines;
}

QByteArray joinLines(const QList<Line> &lines)
{
    QByteArray out;
    for (const Line &line : lines)
        out += line.text + line.ending;
    return out;
}

// Length of the code page 936 character at i: a lead byte takes the next byte with it when that
// byte can be a trail byte. Bytes below 0x40 are never trail bytes, so '=', ';', blanks and quotes
// can be looked for byte by byte; ']' can be a trail byte and needs this walk.
int charLength(const QByteArray &s, qsizetype i)
{
    const auto lead = static_cast<uchar>(s[i]);
    if (lead >= 0x81 && lead <= 0xFE && i + 1 < s.size()) {
        const auto trail = static_cast<uchar>(s[i + 1]);
        if (trail >= 0x40 && trail <= 0xFE && trail != 0x7F)
            return 2;
    }
    return 1;
}

ParsedLine parseLine(const QByteArray &raw)
{
    ParsedLine parsed;
    const QByteArray text = raw.trimmed();
    if (text.isEmpty() || text.front() == ';')
        return parsed;
    if (text.front() == '[') {
        qsizetype close = -1;
        for (qsizetype i = 0; i < text.size(); i += charLength(text, i)) {
            if (text[i] == ']')
                close = i;
        }
        if (close > 0) {
            parsed.kind = LineKind::Section;
            parsed.name = text.mid(1, close - 1).trimmed();
            return parsed;
        }
    }
    parsed.kind = LineKind::Key;
    const qsizetype equals = text.indexOf('=');
    if (equals < 0) {
        parsed.name = text;
        return parsed;
    }
    parsed.name = text.left(equals).trimmed();
    QByteArray value = text.mid(equals + 1);
    const qsizetype nul = value.indexOf('\0');
    if (nul >= 0)
        value.truncate(nul); // the value a caller sees ends where a C string would
    parsed.value = value.trimmed();
    return parsed;
}

bool sameName(const QByteArray &fileName, const QString &name)
{
    return Cp936::decode(fileName).compare(name, Qt::CaseInsensitive) == 0;
}

Location locate(const QList<Line> &lines, const QString &section, const QString &key)
{
    Location at;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const ParsedLine parsed = parseLine(lines[i].text);
        if (at.section < 0) {
            if (parsed.kind == LineKind::Section && sameName(parsed.name, section))
                at.section = i;
            continue;
        }
        if (parsed.kind == LineKind::Section) {
            at.sectionEnd = i;
            return at;
        }
        if (at.key < 0 && parsed.kind == LineKind::Key && sameName(parsed.name, key))
            at.key = i;
    }
    if (at.section >= 0)
        at.sectionEnd = lines.size();
    return at;
}

bool readBytes(const QString &path, QByteArray &bytes) { return ReadRegularFile(path, bytes) == FileProblem::None; }

QString foldedName(const QByteArray &fileName) { return Cp936::decode(fileName).toCaseFolded(); }

QByteArray unquoted(const QByteArray &value)
{
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.mid(1, value.size() - 2);
    return value;
}

QByteArray cutToBytes(const QByteArray &value, qsizetype limit)
{
    qsizetype end = 0;
    while (end < value.size()) {
        const int length = charLength(value, end);
        if (end + length > limit)
            break;
        end += length;
    }
    return value.left(end);
}

// Whatever is written has to read back as the same pair: a line break or NUL would split the
// line (and could plant other keys or sections), and a key with '=' or a leading '[' or ';' would
// read back as something else.
bool fitsOneLine(const QString &section, const QString &key, const QString &value)
{
    for (const QString *text : {&section, &key, &value}) {
        if (text->contains(QLatin1Char('\r')) || text->contains(QLatin1Char('\n')) || text->contains(QChar(u'\0')))
            return false;
    }
    return !key.contains(QLatin1Char('=')) && !key.startsWith(QLatin1Char('[')) && !key.startsWith(QLatin1Char(';'));
}

} // namespace

ProfileView::ProfileView(const QString &file)
{
    QByteArray bytes;
    if (!readBytes(file, bytes))
        return;
    QHash<QString, QByteArray> *section = nullptr;
    for (const Line &line : splitLines(bytes)) {
        const ParsedLine parsed = parseLine(line.text);
        if (parsed.kind == LineKind::Section) {
            const QString name = foldedName(parsed.name);
            section = m_sections.contains(name) ? nullptr : &m_sections[name];
        } else if (parsed.kind == LineKind::Key && section) {
            const QString name = foldedName(parsed.name);
            if (!section->contains(name))
                section->insert(name, parsed.value);
        }
    }
}

QString ProfileView::read(const QString &section, const QString &key, qint16 size) const
{
    if (size <= 1)
        return QString();
    const auto found = m_sections.constFind(section.trimmed().toCaseFolded());
    if (found == m_sections.constEnd())
        return QString();
    const auto value = found->constFind(key.trimmed().toCaseFolded());
    if (value == found->constEnd())
        return QString();
    return Cp936::decode(cutToBytes(unquoted(*value), size - 1));
}

QString ReadProfileString(const QString &section, const QString &key, qint16 size, const QString &file)
{
    // One key: a walk to it costs less than parsing the whole file into a view.
    if (size <= 1)
        return QString();
    QByteArray bytes;
    if (!readBytes(file, bytes))
        return QString();
    const QList<Line> lines = splitLines(bytes);
    const Location at = locate(lines, section.trimmed(), key.trimmed());
    if (at.key < 0)
        return QString();
    const QByteArray value = unquoted(parseLine(lines[at.key].text).value);
    return Cp936::decode(cutToBytes(value, size - 1));
}

QString ReadProfileString(const QString &section, const QString &key, qint16 size, const ProfileView &view)
{
    return view.read(section, key, size);
}

qint32 WriteProfileString(const QString &section, const QString &key, const QString &value, const QString &file)
{
    const QString sectionName = section.trimmed();
    const QString keyName = key.trimmed();
    if (!fitsOneLine(sectionName, keyName, value))
        return 0;

    QByteArray original;
    const QFileInfo info(file);
    const bool existed = info.exists() || info.isSymLink();
    // A file that is there but cannot be read must not be replaced by one holding a single key.
    if (existed && !readBytes(file, original))
        return 0;

    QList<Line> lines = splitLines(original);
    const Location at = locate(lines, sectionName, keyName);
    const QByteArray encodedValue = Cp936::encode(value);

    if (at.key >= 0) {
        // The file's own spelling of the key stays; only its value changes, and a line that
        // already holds the value is left as it is.
        const ParsedLine current = parseLine(lines[at.key].text);
        if (current.value != encodedValue)
            lines[at.key] = {current.name + '=' + encodedValue, NewLine};
    } else {
        const Line keyLine{Cp936::encode(keyName) + '=' + encodedValue, NewLine};
        if (at.section >= 0) {
            qsizetype last = at.section;
            for (qsizetype i = at.sectionEnd - 1; i > at.section; --i) {
                if (!lines[i].text.trimmed().isEmpty()) {
                    last = i;
                    break;
                }
            }
            if (lines[last].ending.isEmpty())
                lines[last].ending = NewLine;
            lines.insert(last + 1, keyLine);
        } else {
            if (!lines.isEmpty() && lines.back().ending.isEmpty())
                lines.back().ending = NewLine;
            lines.append({'[' + Cp936::encode(sectionName) + ']', NewLine});
            lines.append(keyLine);
        }
    }

    const QByteArray updated = joinLines(lines);
    if (existed && updated == original)
        return 1;
    return WriteWholeFile(file, updated) ? 1 : 0;
}
