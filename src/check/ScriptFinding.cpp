/** @file ScriptFinding.cpp */
#include "ScriptFinding.h"

#include "platform/FileName.h"

#include <QStringEncoder>

#include <algorithm>
#include <charconv>

QString ScriptFinding::severityText(Severity severity)
{
    switch (severity) {
    case Error: return QStringLiteral("错误");
    case Warning: return QStringLiteral("警告");
    case Hint: break;
    }
    // Hint ends here too, and so does any value outside the enum.
    return QStringLiteral("提示");
}

namespace {

void appendUtf8(QByteArray &out, QStringView text)
{
    const qsizetype at = out.size();
    // Three bytes for each UTF-16 unit is the most UTF-8 can need (a pair of units takes four
    // bytes). The buffer is then cut to what the encoder wrote.
    out.resize(at + 3 * text.size());
    QStringEncoder encoder(QStringConverter::Utf8);
    const char *end = encoder.appendToBuffer(out.data() + at, text);
    out.resize(end - out.constData());
}

} // namespace

void ScriptFinding::appendLine(QByteArray &utf8) const { appendLine(utf8, FileNameForOutput(path)); }

void ScriptFinding::appendLine(QByteArray &utf8, const QByteArray &pathForOutput) const
{
    // Straight into the bytes: a folder's check may print millions of lines.
    utf8 += pathForOutput;
    utf8 += ':';
    char number[16];
    // to_chars writes the line number counted from 1 without a terminator; 16 characters hold any
    // int.
    utf8.append(number, std::to_chars(number, number + sizeof number, line + 1).ptr - number);
    utf8 += ": ";
    appendUtf8(utf8, severityText(severity));
    utf8 += ": ";
    const qsizetype messageAt = utf8.size();
    appendUtf8(utf8, message);
    // A message quotes the script's text, which may hold control characters.
    const bool plain = std::all_of(message.cbegin(), message.cend(), [](QChar c) {
        // Plain means no C0 control, no DEL and no C1 control (0x7F to 0x9F); only other messages
        // have their bytes replaced by the escaped form.
        return c.unicode() >= 0x20 && (c.unicode() < 0x7F || c.unicode() > 0x9F);
    });
    if (!plain)
        utf8.replace(messageAt, utf8.size() - messageAt, ControlCharactersEscaped(utf8.mid(messageAt)));
    utf8 += '\n';
}

namespace {

bool before(const ScriptFinding &a, const ScriptFinding &b)
{
    // On the same line the column decides; findings at the same place compare equal.
    return a.line != b.line ? a.line < b.line : a.column < b.column;
}

} // namespace

void sortByPlace(ScriptFindings &findings)
{
    // Most files' findings come in order already.
    if (!std::is_sorted(findings.cbegin(), findings.cend(), before))
        std::stable_sort(findings.begin(), findings.end(), before);
}

void mergeByPlace(ScriptFindings &findings, qsizetype from)
{
    // Nothing is done when either part is empty, or when the first finding of the second part is
    // not before the last of the first part, since two sorted parts are then already in order.
    if (from <= 0 || from >= findings.size() || !before(findings.at(from), findings.at(from - 1)))
        return;
    std::inplace_merge(findings.begin(), findings.begin() + from, findings.end(), before);
}
