/** @file ScriptFinding.cpp */
#include "ScriptFinding.h"

#include <QStringEncoder>

#include <algorithm>

QString ScriptFinding::severityText(Severity severity)
{
    switch (severity) {
    case Error:
        return QStringLiteral("错误");
    case Warning:
        return QStringLiteral("警告");
    case Hint:
        break;
    }
    return QStringLiteral("提示");
}

namespace {

void appendUtf8(QByteArray &out, QStringView text)
{
    const qsizetype at = out.size();
    out.resize(at + 3 * text.size());
    QStringEncoder encoder(QStringConverter::Utf8);
    const char *end = encoder.appendToBuffer(out.data() + at, text);
    out.resize(end - out.constData());
}

} // namespace

void ScriptFinding::appendLine(QByteArray &utf8) const
{
    // Straight into the bytes: a folder's check may print millions of lines.
    appendUtf8(utf8, path);
    utf8 += ':';
    utf8 += QByteArray::number(line + 1);
    utf8 += ": ";
    appendUtf8(utf8, severityText(severity));
    utf8 += ": ";
    appendUtf8(utf8, message);
    utf8 += '\n';
}

void sortByPlace(ScriptFindings &findings)
{
    const auto before = [](const ScriptFinding &a, const ScriptFinding &b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    };
    // Most files' findings come in order already.
    if (!std::is_sorted(findings.cbegin(), findings.cend(), before))
        std::stable_sort(findings.begin(), findings.end(), before);
}
