/** @file ScriptFinding.cpp */
#include "ScriptFinding.h"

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

QString ScriptFinding::toLine() const
{
    return QStringLiteral("%1:%2: %3: %4").arg(path).arg(line + 1).arg(severityText(severity), message);
}

void sortByPlace(ScriptFindings &findings)
{
    std::stable_sort(findings.begin(), findings.end(), [](const ScriptFinding &a, const ScriptFinding &b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
}
