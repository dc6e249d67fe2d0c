/** @file PreviewWalkHost.h
 *  What the preview asks of the program around it while a person walks the conversation: which
 *  file the opened block belongs to, the text of open documents (which may differ from the disk),
 *  and showing a label in the editing area. Any part may be left empty. */
#pragma once

#include "script/ScriptLabelTable.h"

#include <QByteArray>
#include <QString>

#include <functional>

struct PreviewWalkHost {
    /// The file of the document the preview was opened on; empty for an untitled one.
    QString documentPath;
    /// The reading of the document the preview was opened on, brought up to date, and the labels
    /// it defines: the walk starts from the document's own reading. False where there is none.
    std::function<bool(ScriptReading &reading, ScriptLabelTable &labels)> documentReading;
    /// The UTF-8 text of the open document with this file; false where none has it open.
    std::function<bool(const QString &path, QByteArray &utf8)> openText;
    /// Opens or activates the file's document (as opening from anywhere does) and puts its caret
    /// on line.
    std::function<void(const QString &path, int line)> showInEditor;
};
