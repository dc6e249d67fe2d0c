/** @file ScriptPointer.h
 *  What a place in a line points at, for the commands that act on the label under the caret:
 *  a reference (with the name it takes by the labels there are), a "#CALL" line, or a section. */
#pragma once

#include "ScriptLabelTable.h"
#include "ScriptReading.h"

#include <QByteArray>

struct ScriptPointer {
    enum Kind { None, Reference, Call, Section };
    Kind kind = None;
    ScriptReference reference;
    ScriptCall call;
    ScriptSection section;
    /// For a reference, where its label resolves (by the table given), else None.
    ScriptLabelTable::Target target;
    /// For a reference, UTF-8 bytes from the line's start to its name and the name's length (the
    /// resolved name, else the plain one): the text a rename replaces.
    int nameColumn = -1;
    int nameBytes = 0;

    /// The label name under the pointer: the reference's name as written, or a label section's.
    QString name() const;
};

/// What column (UTF-8 bytes) of a UTF-8 line points at. A reference counts from its first "@" to
/// just after its name (the caret right after a name still points at it); a #CALL or a section
/// line counts as a whole. The line is read as it is now; the reading of the whole text, where
/// given, tells what kind of line it is (a line of dialogue holds choices only, a line before the
/// first section may be a header), even when the text changed a little since it was read.
ScriptPointer scriptPointerAt(const QByteArray &utf8Line, int line, int column, const ScriptLabelTable &table,
                              const ScriptReading *whole = nullptr);
