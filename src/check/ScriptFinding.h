/** @file ScriptFinding.h
 *  One thing a check found in a script: what every tool reports and every view shows (the
 *  document's squiggles, the problems pane, the command line). */
#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVector>

struct ScriptFinding {
    enum Severity { Error, Warning, Hint };
    Severity severity = Error;
    QString path;
    int line = 0;        ///< from 0
    int column = 0;      ///< UTF-8 bytes from the line's start
    int length = 0;      ///< UTF-8 bytes the finding covers (at least 1 when shown)
    QString message;     ///< short, Chinese, naming the thing: "未定义的标签 @quest1_2"
    QString relatedPath; ///< the place the finding refers to, where it helps; empty when none
    int relatedLine = -1;

    /// "错误", "警告", "提示".
    static QString severityText(Severity severity);
    /// Appends "file:line: 错误: message" and a line end, the line counted from 1: the file as
    /// FileNameForOutput gives it, the rest in UTF-8 with control characters escaped.
    void appendLine(QByteArray &utf8) const;
    /// The same with the file's name for output given (the same for a file's many findings).
    void appendLine(QByteArray &utf8, const QByteArray &pathForOutput) const;
    bool operator==(const ScriptFinding &o) const
    {
        return severity == o.severity && path == o.path && line == o.line && column == o.column && length == o.length
            && message == o.message && relatedPath == o.relatedPath && relatedLine == o.relatedLine;
    }
};

Q_DECLARE_TYPEINFO(ScriptFinding, Q_RELOCATABLE_TYPE);

using ScriptFindings = QVector<ScriptFinding>;

/// Orders findings by line, then column, within a file.
void sortByPlace(ScriptFindings &findings);
/// Puts findings whose parts before and from from on are each in order by place in order by place;
/// of findings at the same place, those before from come first.
void mergeByPlace(ScriptFindings &findings, qsizetype from);

Q_DECLARE_METATYPE(ScriptFinding)
