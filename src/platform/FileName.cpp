/** @file FileName.cpp
 *  File names by their exact bytes. */
#include "FileName.h"

#include "Cp936Codec.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only bytes 0x80-0xFF can fail to decode, since ASCII is always valid, so escapes span
// U+DC80..U+DCFF.
constexpr char16_t EscapeBase = 0xDC00;

/// Length of the valid UTF-8 sequence at i, or 0 when the byte there does not start one.
int validSequence(const QByteArray &b, qsizetype i)
{
    const auto at = [&b](qsizetype k) { return static_cast<unsigned char>(b[k]); };
    const unsigned char c = at(i);
    // Stray continuation bytes, C0/C1 and F5-FF leads fail at the else branch. Two-byte overlongs
    // are excluded by the C2 lower bound.
    if (c < 0x80)
        return 1;
    int length;
    char32_t value;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        value = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        value = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        value = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the bytes is invalid, so each of its bytes gets escaped.
    if (i + length > b.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        if ((at(i + k) & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (at(i + k) & 0x3F);
    }
    const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    // A surrogate is rejected: ED A0 80 decodes to 0xD800 and returns 0. This keeps escapes
    // distinct from real text.
    if (overlong || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

QByteArray FileNameBytes(const QString &path)
{
    QByteArray bytes;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t c = path.at(i).unicode();
        // A unit in the escape range that follows a high surrogate is half of a real pair and is
        // encoded as text.
        const bool escape =
            c >= EscapeBase + 0x80 && c <= EscapeBase + 0xFF && !(i > 0 && path.at(i - 1).isHighSurrogate());
        if (!escape)
            continue;
        // The text since the last escape goes through encodeName, and the escape becomes its raw
        // byte: "a" U+DCB0 "b" gives 'a', 0xB0, 'b'.
        bytes += QFile::encodeName(path.mid(runStart, i - runStart));
        bytes += char(c - EscapeBase);
        runStart = i + 1;
    }
    bytes += QFile::encodeName(path.mid(runStart));
    return bytes;
}

QString FileNameFromBytes(const QByteArray &bytes)
{
    QString name;
    qsizetype runStart = 0;
    qsizetype i = 0;
    while (i < bytes.size()) {
        // Valid sequences build up one run that is decoded at once; each invalid byte ends the
        // run.
        const int length = validSequence(bytes, i);
        if (length > 0) {
            i += length;
            continue;
        }
        name += QFile::decodeName(bytes.mid(runStart, i - runStart));
        // GBK C4 E3: C4 wants a continuation and E3 is not one, so C4 becomes U+DCC4. E3 needs
        // three bytes past the end, so it becomes U+DCE3.
        name += QChar(char16_t(EscapeBase + static_cast<unsigned char>(bytes[i])));
        runStart = ++i;
    }
    name += QFile::decodeName(bytes.mid(runStart));
    return name;
}

bool FileNameLostBytes(const QString &path) { return path.contains(QChar(QChar::ReplacementCharacter)); }

QString FileNameForDisplay(const QString &path)
{
    const auto isEscape = [](QChar c) { return c.unicode() >= EscapeBase + 0x80 && c.unicode() <= EscapeBase + 0xFF; };
    if (std::none_of(path.cbegin(), path.cend(), isEscape))
        return path;
    // The name is split on "/", so parts that are valid UTF-8 keep their reading and only escaped
    // parts are decoded again.
    QStringList parts = path.split(QLatin1Char('/'));
    for (QString &part : parts) {
        if (std::none_of(part.cbegin(), part.cend(), isEscape))
            continue;
        // The whole part is read again from its bytes: some of a GBK name's byte pairs happen to
        // be valid UTF-8 and came out as other characters.
        part = Cp936::decode(FileNameBytes(part));
        // Units left in Cp936's escape range have no character, and are shown as U+FFFD.
        for (QChar &c : part)
            if (c.unicode() >= Cp936::EscapeBase + 0x80 && c.unicode() <= Cp936::EscapeBase + 0xFF)
                c = QChar(QChar::ReplacementCharacter);
    }
    return parts.join(QLatin1Char('/'));
}

QString CanonicalFileName(const QString &path)
{
    // Given a null buffer, realpath allocates the result, which is freed by std::free below. A
    // missing path gives null and an empty name.
    char *real = ::realpath(FileNameBytes(path).constData(), nullptr);
    if (!real)
        return QString();
    const QString name = FileNameFromBytes(QByteArray(real));
    std::free(real);
    return name;
}

namespace {

/// The length of the control character at i of UTF-8 text (C0, DEL, or C1 in its two bytes), or 0.
int controlAt(const QByteArray &text, qsizetype i)
{
    const auto c = static_cast<unsigned char>(text.at(i));
    if (c < 0x20 || c == 0x7F)
        return 1;
    // C1 controls U+0080..U+009F are C2 80..C2 9F in UTF-8, hence a length of two.
    if (c == 0xC2 && i + 1 < text.size()) {
        const auto next = static_cast<unsigned char>(text.at(i + 1));
        if (next >= 0x80 && next <= 0x9F)
            return 2;
    }
    return 0;
}

void appendEscaped(QByteArray &out, unsigned char c)
{
    static const char named[] = "abtnvfr"; // 7 to 13
    out += '\\';
    if (c >= 7 && c <= 13) {
        out += named[c - 7];
        return;
    }
    // Bytes outside 7..13 take three octal digits: ESC (27) gives "\033".
    out += char('0' + (c >> 6));
    out += char('0' + ((c >> 3) & 7));
    out += char('0' + (c & 7));
}

} // namespace

QByteArray FileNameForOutput(const QString &path)
{
    const QByteArray bytes = FileNameBytes(path);
    bool quote = false;
    // The first pass decides whether quoting is needed. Names without such bytes return exactly
    // their file system bytes.
    for (qsizetype i = 0; i < bytes.size() && !quote; ++i)
        quote = controlAt(bytes, i) > 0 || bytes.at(i) == '"' || bytes.at(i) == '\\';
    if (!quote)
        return bytes;
    QByteArray out;
    out.reserve(bytes.size() + 16);
    out += '"';
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        const int control = controlAt(bytes, i);
        if (control == 0 && c != '"' && c != '\\') {
            out += c;
            continue;
        }
        if (control == 0) {
            out += '\\';
            out += c;
            continue;
        }
        for (int k = 0; k < control; ++k)
            appendEscaped(out, static_cast<unsigned char>(bytes.at(i + k)));
        // Skips the second byte of a C1 control: C2 85 becomes "\302\205".
        i += control - 1;
    }
    out += '"';
    return out;
}

QByteArray ControlCharactersEscaped(const QByteArray &utf8)
{
    qsizetype i = 0;
    while (i < utf8.size() && controlAt(utf8, i) == 0)
        ++i;
    // Text without control characters is returned as it is.
    if (i == utf8.size())
        return utf8;
    QByteArray out = utf8.left(i);
    for (; i < utf8.size(); ++i) {
        const int control = controlAt(utf8, i);
        if (control == 0) {
            out += utf8.at(i);
            continue;
        }
        for (int k = 0; k < control; ++k)
            appendEscaped(out, static_cast<unsigned char>(utf8.at(i + k)));
        i += control - 1;
    }
    return out;
}

QString CurrentFolder()
{
    QByteArray buffer(4096, '\0');
    // Only ERANGE, a buffer too small, leads to a retry. The buffer doubles from 4096 until its
    // size passes 1 MiB; other errors give an empty name.
    while (!::getcwd(buffer.data(), size_t(buffer.size()))) {
        if (errno != ERANGE || buffer.size() > (1 << 20))
            return QString();
        buffer.resize(buffer.size() * 2);
    }
    return FileNameFromBytes(QByteArray(buffer.constData()));
}

QString AbsoluteFileName(const QString &path, const QString &folder)
{
    // An empty path stays empty instead of becoming the folder.
    if (path.isEmpty())
        return path;
    QString joined = path;
    if (!path.startsWith(QLatin1Char('/')))
        joined = (folder.isEmpty() ? CurrentFolder() : folder) + QLatin1Char('/') + path;
    QStringList kept;
    const auto prefix = [&kept] { return QLatin1Char('/') + kept.join(QLatin1Char('/')); };
    for (const QString &part : joined.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (kept.isEmpty())
                continue; // "/.." is "/"
            struct stat st;
            // lstat does not follow links, so ".." removes the previous part only when that part
            // is a real folder and not a kept "..". "/a/link/.." stays as it is when link is a
            // symbolic link or does not exist.
            const bool realFolder = kept.last() != QLatin1String("..")
                && ::lstat(FileNameBytes(prefix()).constData(), &st) == 0 && S_ISDIR(st.st_mode);
            if (realFolder) {
                kept.removeLast();
                continue;
            }
        }
        kept << part;
    }
    // With nothing kept, the prefix is just "/".
    return prefix();
}
