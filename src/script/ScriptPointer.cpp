/** @file ScriptPointer.cpp
 *  Reading one line and finding the item a column falls on. */
#include "ScriptPointer.h"

#include "ScriptReader.h"

// The reference's name is the part of its tail the table resolved; unresolved, it is the plain
// name, cut at a blank, bracket or "&".
QString ScriptPointer::name() const
{
    switch (kind) {
    case Reference: return reference.tail.left(target.isValid() ? target.nameLength : reference.plainName().size());
    case Section: return section.label();
    case Call: return ScriptLabelTable::calledLabel(call);
    default: return {};
    }
}

ScriptPointer scriptPointerAt(const QByteArray &utf8Line, int line, int column, const ScriptLabelTable &table,
                              const ScriptReading *whole)
{
    ScriptReading reading;
    qsizetype before = 0;
    // The whole reading gives this single line the state a full pass would have: whether dialogue
    // is open, and a placeholder section, so that a line below a section header is never read as a
    // merchant header.
    if (whole) {
        reading.state.sayOpen = whole->isDialogueLine(line);
        if (whole->sectionAt(line) >= 0 && whole->sections.at(whole->sectionAt(line)).line < line) {
            reading.sections.append(ScriptSection()); // no header line after the first section
            before = 1;
        }
    }
    ScriptReader::readLine(utf8Line.constData(), utf8Line.size(), line, reading);
    // The placeholder goes again, leaving only a section this line itself opens.
    reading.sections.remove(0, before);
    // A lone line carries no brace depth, so its block comes from the table.
    const int block = table.blockAt(line);
    for (ScriptReference &reference : reading.references)
        reference.block = block;
    for (ScriptCall &call : reading.calls)
        call.block = block;
    ScriptPointer pointer;
    // A #CALL or section line points at its item from any column.
    if (!reading.calls.isEmpty()) {
        pointer.kind = ScriptPointer::Call;
        pointer.call = reading.calls.first();
        return pointer;
    }
    if (!reading.sections.isEmpty()) {
        pointer.kind = ScriptPointer::Section;
        pointer.section = reading.sections.first();
        if (pointer.section.isLabel()) {
            // The name starts past the "[" and the label's "@": "[@main]" at column 0 gives 2.
            pointer.nameColumn = pointer.section.column + 2;
            pointer.nameBytes = int(pointer.section.label().toUtf8().size());
        }
        return pointer;
    }
    for (const ScriptReference &reference : reading.references) {
        const ScriptLabelTable::Target target = table.resolve(reference);
        const QString name = reference.tail.left(target.isValid() ? target.nameLength : reference.plainName().size());
        const int nameColumn = reference.column + reference.atCount();
        const int nameBytes = int(name.toUtf8().size());
        // The end is inclusive: "goto @main" has its reference at 5 and name at 6, 4 bytes long,
        // so columns 5 to 10 match.
        if (column >= reference.column && column <= nameColumn + nameBytes) {
            pointer.kind = ScriptPointer::Reference;
            pointer.reference = reference;
            pointer.target = target;
            pointer.nameColumn = nameColumn;
            pointer.nameBytes = nameBytes;
            return pointer;
        }
    }
    return pointer;
}
