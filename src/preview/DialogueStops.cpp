/** @file DialogueStops.cpp
 *  Following a choice to its label and reading the label's dialogue blocks. */
#include "DialogueStops.h"

#include "ScriptFolder.h"
#include "ScriptLabelTable.h"
#include "ScriptReader.h"
#include "ServerLabels.h"
#include "LabelIndex.h"

#include <QVector>

namespace {

DialogueStop stopOfSection(const QString &path, const QByteArray &utf8, const ScriptReading &reading, int section)
{
    DialogueStop stop;
    const ScriptSection &s = reading.sections.at(section);
    stop.name = s.name;
    stop.path = path;
    stop.line = s.line;
    stop.blocks = SayBlocksOf(utf8, s.line + 1, reading.sectionEnd(section));
    return stop;
}

DialogueStop missing(const QString &path, const QString &label)
{
    ScriptReference reference;
    reference.input = label.startsWith(QLatin1Char('@'));
    reference.tail = reference.input ? label.mid(1) : label;
    DialogueStop stop;
    stop.name = QString(reference.atCount(), QLatin1Char('@')) + reference.plainName();
    stop.path = path;
    stop.serverAnswered = serverAnsweredLabels().resolve(reference).isValid();
    return stop;
}

} // namespace

QVector<SayBlock> SayBlocksOf(const QByteArray &utf8, int first, int end)
{
    const QVector<ScriptLineSpan> lines = scriptLinesOf(utf8);
    end = qMin(end, int(lines.size()));
    QVector<SayBlock> blocks;
    bool afterIf = false;
    SayBlock *open = nullptr;
    for (int i = qMax(first, 0); i < end; ++i) {
        const char *data = utf8.constData() + lines.at(i).start;
        const qsizetype length = lines.at(i).length;
        QByteArray directive;
        const ScriptLineKind kind = classifyScriptLine(data, length, &directive);
        if (kind == ScriptLineKind::Section)
            break;
        if (kind == ScriptLineKind::Directive) {
            open = nullptr;
            if (directive == "IF") {
                afterIf = true;
            } else if (directive == "SAY" || directive == "ELSESAY") {
                SayBlock block;
                block.caption = directive == "ELSESAY" ? QStringLiteral("条件不成立")
                                : afterIf             ? QStringLiteral("条件成立")
                                                      : QStringLiteral("对话");
                block.line = i;
                blocks.append(block);
                open = &blocks.last();
            }
        }
        if (open) {
            if (!open->text.isEmpty() || i != open->line)
                open->text += QLatin1Char('\n');
            open->text += QString::fromUtf8(data, length);
        }
    }
    for (SayBlock &block : blocks) {
        // Blank lines before the next section are no part of the dialogue.
        while (true) {
            const qsizetype lastLine = block.text.lastIndexOf(QLatin1Char('\n'));
            if (lastLine < 0 || !block.text.mid(lastLine + 1).trimmed().isEmpty())
                break;
            block.text.truncate(lastLine);
        }
    }
    // Two blocks of one kind tell themselves apart by number.
    for (int i = 0; i < blocks.size(); ++i) {
        int same = 0;
        for (int j = 0; j < i; ++j)
            same += blocks.at(j).caption == blocks.at(i).caption;
        if (same > 0)
            blocks[i].caption += QStringLiteral(" %1").arg(same + 1);
    }
    return blocks;
}

DialogueStop DialogueWalker::follow(const QString &path, const QByteArray &utf8, const QString &label) const
{
    const bool input = label.startsWith(QLatin1Char('@'));
    const QString tail = input ? label.mid(1) : label;
    const ScriptReading reading = readScript(utf8);
    const ScriptLabelTable table(reading);
    const ScriptLabelTable::Target target = table.resolve(tail, input);
    if (target.kind == ScriptLabelTable::Target::Section)
        return stopOfSection(path, utf8, reading, target.index);
    if (target.kind != ScriptLabelTable::Target::Call || path.isEmpty())
        return missing(path, label);

    // "#CALL [file] @label" brought the label in: it is the called file's section.
    const ScriptCall &call = reading.calls.at(target.index);
    const QString root = ScriptFolder::of(path);
    const QString called = root.isEmpty() ? QString() : ScriptFolder(root).resolve(call.path);
    QByteArray calledText;
    if (called.isEmpty() || !m_texts || m_texts(called, calledText) != FileProblem::None)
        return missing(path, label);
    const ScriptReading calledReading = readScript(calledText);
    const ScriptLabelTable calledTable(calledReading);
    const ScriptLabelTable::Target there = calledTable.find(ScriptLabelTable::calledLabel(call));
    if (there.kind != ScriptLabelTable::Target::Section)
        return missing(called, label);
    return stopOfSection(called, calledText, calledReading, there.index);
}

DialogueStop DialogueWalker::stopAt(const QString &path, const QByteArray &utf8, int line)
{
    const ScriptReading reading = readScript(utf8);
    const int section = reading.sectionAt(line);
    if (section < 0) {
        DialogueStop stop;
        stop.path = path;
        return stop;
    }
    return stopOfSection(path, utf8, reading, section);
}
