/** @file ScriptFinding.cpp */
#include "ScriptFinding.h"

#include <QTextStream>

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

void ScriptFinding::writeLine(QTextStream &out) const
{
    // Piece by piece into the stream's own buffer: a folder's check may print millions.
    out << path << ':' << (line + 1) << ": " << severityText(severity) << ": " << message << '\n';
}

void sortByPlace(ScriptFindings &findings)
{
    std::stable_sort(findings.begin(), findings.end(), [](const ScriptFinding &a, const ScriptFinding &b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
}
