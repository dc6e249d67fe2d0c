/** @file ScriptFileCheck.cpp
 *  The findings of one script, from its reading and its context. */
#include "ScriptFileCheck.h"

#include "script/CommandTable.h"
#include "script/LabelReach.h"
#include "script/ScriptFileCache.h"
#include "script/ScriptReader.h"
#include "script/ServerLabels.h"

#include <QHash>

namespace {

/// The UTF-8 bytes of a text, counted without converting it.
int utf8Length(QStringView text)
{
    // Counts one UTF-16 unit at a time: below 0x80 one byte, below 0x800 two, else three. "标签"
    // gives 3 + 3 = 6.
    int bytes = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (QChar::isSurrogate(u))
            return int(text.toUtf8().size()); // a pair, or a half that the converter replaces
        bytes += u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
    }
    return bytes;
}

ScriptFinding found(ScriptFinding::Severity severity, const QString &path, int line, int column, int length,
                    const QString &message, const QString &relatedPath = QString(), int relatedLine = -1)
{
    return {severity, path, line, column, length, message, relatedPath, relatedLine};
}

} // namespace

// The key is the block and the folded name. Sections @main, @MAIN and @x outside blocks give first
// = [0, 0, 2]; the same name in two blocks gives each its own first. Sections that are not labels
// get -1.
QVector<int> ScriptFileCheck::firstOfNames(const ScriptReading &reading)
{
    // Labels of one block, or outside blocks, share a name; two blocks do not.
    QVector<int> first(reading.sections.size(), -1);
    QHash<QPair<int, QString>, int> seen;
    for (int i = 0; i < reading.sections.size(); ++i) {
        const ScriptSection &section = reading.sections.at(i);
        if (!section.isLabel())
            continue;
        const QPair<int, QString> key(section.block, LabelIndex::fold(section.label()));
        const auto known = seen.constFind(key);
        first[i] = known == seen.cend() ? i : known.value();
        if (known == seen.cend())
            seen.insert(key, i);
    }
    return first;
}

ScriptFileCheck::ScriptFileCheck(const QString &path, const ScriptReading &reading)
    : m_path(path),
      m_labels(reading),
      m_calls(reading.calls),
      m_wrapped(!reading.braceLines.isEmpty() && reading.labelBlocks.isEmpty())
{
    const QVector<int> first = firstOfNames(reading);
    checkDoubledLabels(reading, first);
    checkBlocks(reading);
    m_commands = CommandCheck(path, reading.commands, CommandTable::carried());
    if (!m_commands.findings().isEmpty()) {
        m_local += m_commands.findings();
        sortByPlace(m_local);
    }

    LabelReach reach(reading);
    // A reference to a section of this file feeds the reach. Other valid targets, header
    // references, references with no plain name and labels the server answers are dropped. The
    // rest are kept, for findings to ask callers and called files.
    for (const ScriptReference &reference : reading.references) {
        const ScriptLabelTable::Target target = m_labels.resolve(reference);
        if (target.kind == ScriptLabelTable::Target::Section) {
            reach.note(reference, target);
            continue;
        }
        // A merchant's header names the server's own dialogues: never a fault.
        if (target.isValid() || reference.place == ScriptReference::Header || reference.plainNameLength() == 0
            || serverAnsweredLabels().resolve(reference).isValid())
            continue;
        m_unresolved.append(reference);
    }
    for (int i = 0; i < reading.sections.size(); ++i) {
        const ScriptSection &section = reading.sections.at(i);
        // Only the first label of each name can get an unreferenced hint, so a doubled label is
        // hinted once at most.
        if (first.at(i) != i || !reach.isUnreached(i))
            continue;
        m_unreferenced.append({section.name, section.line, section.column + 1});
    }
}

void ScriptFileCheck::checkDoubledLabels(const ScriptReading &reading, const QVector<int> &first)
{
    QSet<int> toldFirst;
    for (int i = 0; i < reading.sections.size(); ++i) {
        const ScriptSection &section = reading.sections.at(i);
        if (first.at(i) < 0 || first.at(i) == i)
            continue;
        const ScriptSection &earlier = reading.sections.at(first.at(i));
        const auto doubled = [this](const ScriptSection &at, const ScriptSection &other) {
            m_local.append(found(ScriptFinding::Warning, m_path, at.line, at.column + 1, utf8Length(at.name),
                                 QStringLiteral("标签 %1 重复定义（另见第 %2 行）").arg(at.name).arg(other.line + 1),
                                 m_path, other.line));
        };
        if (!toldFirst.contains(first.at(i))) {
            toldFirst.insert(first.at(i));
            doubled(earlier, section);
        }
        doubled(section, earlier);
    }
}

void ScriptFileCheck::checkBlocks(const ScriptReading &reading)
{
    // Blocks and sections both come in line order: walk them together.
    int section = -1;
    bool condition = false;
    for (const ScriptBlock &block : reading.blocks) {
        int at = section;
        // Moves to the last section that starts at or before the block's line; passing several
        // sections at once still counts as one change and resets the condition.
        while (at + 1 < reading.sections.size() && reading.sections.at(at + 1).line <= block.line)
            ++at;
        if (at != section) {
            section = at;
            condition = false;
        }
        switch (block.kind) {
        case ScriptBlock::If:
        // Once set, the condition lasts to the end of the section, so any #ELSEACT or #ELSESAY
        // after an #IF or #OR in that section passes.
        case ScriptBlock::Or: condition = true; break;
        case ScriptBlock::ElseAct:
        case ScriptBlock::ElseSay: {
            if (condition)
                break;
            const QString word =
                block.kind == ScriptBlock::ElseAct ? QStringLiteral("#ELSEACT") : QStringLiteral("#ELSESAY");
            m_local.append(found(ScriptFinding::Warning, m_path, block.line, block.column, int(word.size()),
                                 QStringLiteral("%1 之前本段没有 #IF").arg(word)));
            break;
        }
        default: break;
        }
    }
    // Each open "<" is marked with a length of 1.
    for (const ScriptOpenMarkup &markup : reading.openMarkup)
        m_local.append(found(ScriptFinding::Warning, m_path, markup.line, markup.column, 1,
                             QStringLiteral("标记 < 没有闭合（本行缺少 >）")));
    // Block and markup warnings fall between doubled-label warnings, so m_local is sorted by place
    // again.
    sortByPlace(m_local);
}

ScriptFindings ScriptFileCheck::findings(const ScriptCheckContext &context) const
{
    // Each kind comes in line order, and is merged with those before it.
    ScriptFindings out;
    // Each unresolved reference and each call gives at most one finding, and each unreferenced
    // label at most one hint, so this reserve is enough for all but the command findings.
    out.reserve(m_local.size() + m_unresolved.size() + m_calls.size() + (context.usedLabels ? m_unreferenced.size() : 0));
    out += m_local;
    qsizetype from = out.size();
    static const QString undefined = QStringLiteral("未定义的标签 ");
    // Only a file that needs its neighbours is looked up on the disk.
    const bool asks = context.neighbours && (!m_unresolved.isEmpty() || !m_calls.isEmpty());
    // The identity is worked out from the disk only when neighbours are asked and the context
    // gives none.
    const QString identity = !asks || !context.identity.isEmpty() ? context.identity : ScriptTexts::identity(m_path);
    const LabelResolver resolver(labelFile(identity), asks ? context.neighbours : nullptr);
    if (context.callersKnown) {
        for (const ScriptReference &reference : m_unresolved) {
            if (resolver.resolveBeyondFile(reference).isFound())
                continue;
            // A block, like a file written to be called, refers to its callers' labels; where none
            // is found, its caller may be anywhere. An NPC's own lines beside a block are its own.
            if ((reference.block >= 0 || m_wrapped) && resolver.callerCount(reference) == 0)
                continue;
            const QStringView name = QStringView(reference.tail).left(reference.plainNameLength());
            QString message;
            message.reserve(undefined.size() + reference.atCount() + name.size());
            // Builds the message from the reference's "@"s and its plain name. One "@" and the
            // name quest1_2 give "未定义的标签 @quest1_2", covering 1 + 8 bytes.
            message.append(undefined).append(QLatin1String("@@", reference.atCount())).append(name);
            out.append(found(ScriptFinding::Error, m_path, reference.line, reference.column,
                             reference.atCount() + utf8Length(name), message));
        }
    }
    mergeByPlace(out, from);
    from = out.size();
    if (context.hasScriptFolder && context.neighbours) {
        for (int c = 0; c < m_calls.size(); ++c) {
            const ScriptCall &call = m_calls.at(c);
            // A call with an empty path names no file and gives no finding.
            if (call.path.isEmpty())
                continue;
            const LabelSite site = resolver.callSite(c);
            if (!site.file.exists()) {
                out.append(found(ScriptFinding::Error, m_path, call.line, call.pathColumn, utf8Length(call.path),
                                 QStringLiteral("未找到文件 %1").arg(call.path)));
                continue;
            }
            const QString label = ScriptLabelTable::calledLabel(call);
            // A missing label is reported only when the called file was read and the call names a
            // label. The length covers the "@" and the label, and the called file is given as the
            // related place.
            if (site.file.isRead() && !label.isEmpty() && site.kind != LabelSite::Section)
                out.append(found(ScriptFinding::Error, m_path, call.line, call.labelColumn, 1 + utf8Length(label),
                                 QStringLiteral("%1 中没有标签 @%2").arg(call.path, label), site.file.path, -1));
        }
    }
    mergeByPlace(out, from);
    from = out.size();
    // Hints come only when usedLabels is given; each label is compared without its "@" under
    // LabelIndex::key.
    if (context.usedLabels) {
        for (const Label &label : m_unreferenced)
            if (!context.usedLabels->contains(LabelIndex::key(QStringView(label.name).mid(1))))
                out.append(found(ScriptFinding::Hint, m_path, label.line, label.column, utf8Length(label.name),
                                 QStringLiteral("没有用到的标签 %1").arg(label.name)));
    }
    mergeByPlace(out, from);
    // Until the folder is known, a server's own command would look unknown.
    if (context.callersKnown) {
        from = out.size();
        // Whether hints are wanted is passed on to the command findings as well.
        m_commands.appendUnknown(out, context.otherFilesUsing, context.usedLabels != nullptr);
        mergeByPlace(out, from);
    }
    return out;
}

ScriptFindings checkScriptText(const QString &path, const QByteArray &utf8)
{
    ScriptCheckContext context;
    context.callersKnown = true;
    // There are no neighbours, so #CALL findings and hints are skipped. callersKnown is set so
    // that unresolved references and unknown commands are still reported.
    return ScriptFileCheck(path, readScript(utf8)).findings(context);
}
