/** @file ScriptReader.cpp
 *  Splitting the text into lines and reading each line's section, references, call or comment. */
#include "ScriptReader.h"

#include "LineEnds.h"

#include <algorithm>
#include <cstring>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

/// Characters after which an "@" starts a reference: a choice's "/", a blank after a command, a
/// bracket around an argument. An "@" inside a word ("a@b") is text.
bool startsReferenceAfter(char c)
{
    switch (c) {
    case ' ':
    case '\t':
    case '/':
    case '[':
    case '<':
    case '(':
    case ',':
    case '{':
    case '}':
    case '>': return true;
    default: return false;
    }
}

/// Characters where the text that may still be a label name surely ends.
bool endsTail(char c) { return c == '>' || c == '<' || c == ']'; }

qsizetype skipBlanks(const char *p, qsizetype from, qsizetype length)
{
    while (from < length && isBlank(p[from]))
        ++from;
    return from;
}

/// Whether the "{" or "}" at "at" stands alone on its line (a comment may follow): the braces that
/// wrap a called file's sections. A line such as "{FCOLOR=251}勇士…" is dialogue.
bool onlyBraceOnLine(const char *p, qsizetype at, qsizetype length)
{
    const qsizetype next = skipBlanks(p, at + 1, length);
    return next >= length || p[next] == ';';
}

/// The tail of a reference whose "@"s end before from: up to ">", "<", "]" or the line's end.
QString tailFrom(const char *p, qsizetype from, qsizetype length, qsizetype *tailEnd = nullptr)
{
    qsizetype end = from;
    while (end < length && !endsTail(p[end]))
        ++end;
    if (tailEnd)
        *tailEnd = end;
    // Four bytes hold any character, so the cut falls after TailLimit characters; a character cut
    // in half there comes out as one replacement character past the limit and is dropped.
    const qsizetype cut = qMin<qsizetype>(end - from, ScriptReference::TailLimit * 4);
    QString tail = QString::fromUtf8(p + from, cut);
    if (tail.size() > ScriptReference::TailLimit)
        tail.truncate(ScriptReference::TailLimit);
    return tail;
}

void readCall(const char *p, qsizetype at, qsizetype length, int line, ScriptReading &reading)
{
    ScriptCall call;
    call.line = line;
    call.block = reading.state.braceDepth > 0 ? int(reading.labelBlocks.size()) - 1 : -1;
    at = skipBlanks(p, at, length);
    if (at < length && p[at] == '[') {
        const char *close = static_cast<const char *>(std::memchr(p + at + 1, ']', size_t(length - at - 1)));
        const qsizetype closeAt = close ? close - p : length;
        call.pathColumn = int(at + 1);
        call.path = QString::fromUtf8(p + at + 1, closeAt - at - 1).trimmed();
        at = qMin(closeAt + 1, length);
    }
    at = skipBlanks(p, at, length);
    if (at < length && p[at] == '@') {
        call.labelColumn = int(at);
        call.labelTail = tailFrom(p, at + 1, length);
    }
    reading.calls.append(std::move(call));
}

int currentBlock(const ScriptReading &reading)
{
    return reading.state.braceDepth > 0 ? int(reading.labelBlocks.size()) - 1 : -1;
}

/// Where a command's arguments stand, by the command's word at "at": GOTO and DELAYGOTO send the
/// player to their label.
ScriptReference::Place commandPlace(const char *p, qsizetype at, qsizetype length)
{
    at = skipBlanks(p, at, length);
    qsizetype end = at;
    while (end < length && !isBlank(p[end]))
        ++end;
    const auto is = [p, at, end](const char *word) {
        return qsizetype(std::strlen(word)) == end - at && qstrnicmp(p + at, word, size_t(end - at)) == 0;
    };
    if (is("GOTO"))
        return ScriptReference::Goto;
    if (is("DELAYGOTO"))
        return ScriptReference::DelayedGoto;
    return ScriptReference::Command;
}

/// The "@" references of a line from from on (where its command starts): in dialogue only choices
/// ("/@"), elsewhere every "@" that follows a blank, a bracket or a separator.
void readReferences(const char *p, qsizetype from, qsizetype length, int line, bool dialogue, ScriptReading &reading)
{
    const int block = currentBlock(reading);
    const qsizetype command = from;
    int place = -1; // the command's, looked up at its first reference
    while (from < length) {
        const char *found = static_cast<const char *>(std::memchr(p + from, '@', size_t(length - from)));
        if (!found)
            return;
        const qsizetype at = found - p;
        qsizetype after = at;
        while (after < length && p[after] == '@')
            ++after;
        from = after;
        const int ats = int(after - at);
        if ((at > 0 && !startsReferenceAfter(p[at - 1])) || ats > 2 || after >= length || isBlank(p[after])
            || p[after] == '(' || endsTail(p[after]))
            continue;
        const bool choice = at > 0 && p[at - 1] == '/';
        if (dialogue && !choice)
            continue; // "写信给 @GM", a help text's "@拒绝私聊": words of the dialogue
        ScriptReference reference;
        reference.line = line;
        reference.column = int(at);
        reference.input = ats == 2;
        reference.tail = tailFrom(p, after, length);
        if (!choice && place < 0)
            place = commandPlace(p, command, length);
        reference.place = choice ? ScriptReference::Choice : ScriptReference::Place(place);
        reference.block = block;
        reading.references.append(std::move(reference));
    }
}

/// A merchant's header line before the first section: one or more "(…)" holding only "@" names,
/// "(@buy @sell @repair @s_repair @storage @getback)". Reads its names; false for any other line.
bool readHeader(const char *p, qsizetype at, qsizetype length, int line, ScriptReading &reading)
{
    const qsizetype start = at;
    QVector<ScriptReference> names;
    while (at < length && p[at] != ';') {
        if (p[at] != '(')
            return false;
        ++at;
        int inGroup = 0;
        while (true) {
            at = skipBlanks(p, at, length);
            if (at >= length)
                return false;
            if (p[at] == ')') {
                ++at;
                break;
            }
            qsizetype after = at;
            while (after < length && p[after] == '@')
                ++after;
            qsizetype end = after;
            while (end < length && !isBlank(p[end]) && p[end] != ')' && p[end] != '(')
                ++end;
            if (after == at || after - at > 2 || end == after)
                return false;
            ScriptReference name;
            name.line = line;
            name.column = int(at);
            name.input = after - at == 2;
            name.tail = QString::fromUtf8(p + after, qMin<qsizetype>(end - after, ScriptReference::TailLimit * 4))
                            .left(ScriptReference::TailLimit);
            name.place = ScriptReference::Header;
            names.append(std::move(name));
            ++inGroup;
            at = end;
        }
        if (inGroup == 0)
            return false;
        at = skipBlanks(p, at, length);
    }
    if (names.isEmpty())
        return false;
    reading.headers.append({QString::fromUtf8(p + start, at - start).trimmed(), line, int(start)});
    reading.references += names;
    return true;
}

/// The block a directive word (in capitals) opens, or -1 for one that opens none.
int blockKind(const char *word, qsizetype length)
{
    static const struct {
        const char *word;
        ScriptBlock::Kind kind;
    } words[] = {
        {"IF", ScriptBlock::If},   {"OR", ScriptBlock::Or},           {"ACT", ScriptBlock::Act},
        {"SAY", ScriptBlock::Say}, {"ELSEACT", ScriptBlock::ElseAct}, {"ELSESAY", ScriptBlock::ElseSay},
    };
    for (const auto &w : words)
        if (qsizetype(std::strlen(w.word)) == length && qstrnicmp(word, w.word, size_t(length)) == 0)
            return w.kind;
    return -1;
}

/// Commands whose arguments after the first are a message's text, shown to players as written:
/// "SENDMSG 7 请输入[@后台管理]!" names no label.
bool isMessageCommand(const char *p, qsizetype at, qsizetype length)
{
    // Every line of commands passes here: most start with a letter none of these does.
    const char first = at < length ? char(p[at] & ~0x20) : 0;
    if (first != 'S' && first != 'L' && first != 'M')
        return false;
    qsizetype end = at;
    while (end < length && !isBlank(p[end]))
        ++end;
    static const QByteArrayView words[] = {"SENDMSG",    "SYSMSG",        "LINEMSG",
                                           "MESSAGEBOX", "SENDCENTERMSG", "SENDTOPCHATBOARDMSG"};
    for (const QByteArrayView word : words)
        if (word.size() == end - at && qstrnicmp(p + at, word.data(), size_t(end - at)) == 0)
            return true;
    return false;
}

/// The dialogue ended: a "<" still waiting for its ">" is open.
void endDialogue(ScriptReading &reading)
{
    ScriptReading::ReadState &state = reading.state;
    if (state.markupOpen)
        reading.openMarkup.append(state.markup);
    state.markupOpen = false;
    state.sayOpen = false;
}

/// A line of dialogue: a "<" with no ">" after it on its line (the last "<" tells) waits for a
/// later line whose first "<" or ">" is a ">".
void readMarkup(const char *p, qsizetype from, qsizetype length, int line, ScriptReading &reading)
{
    ScriptReading::ReadState &state = reading.state;
    if (state.markupOpen) {
        qsizetype at = from;
        while (at < length && p[at] != '<' && p[at] != '>')
            ++at;
        if (at >= length)
            return; // the element goes on
        if (p[at] == '<')
            reading.openMarkup.append(state.markup);
        else
            from = at + 1;
        state.markupOpen = false;
    }
    if (from >= length)
        return;
    const auto *open = static_cast<const char *>(memrchr(p + from, '<', size_t(length - from)));
    if (open && !std::memchr(open + 1, '>', size_t(p + length - open - 1))) {
        state.markup = {line, int(open - p)};
        state.markupOpen = true;
    }
}

/// A line of text or a comment read in dialogue: the dialogue block runs on to it, unless a brace
/// line came between.
void extendDialogue(int line, ScriptReading &reading)
{
    if (!reading.state.sayOpen || reading.blocks.isEmpty())
        return;
    ScriptBlock &block = reading.blocks.last();
    if (reading.braceLines.isEmpty() || reading.braceLines.constLast() < block.line)
        block.lastLine = line;
}

/// A "{" or "}" alone on its line: a label block opens after its label, and ends at the matching "}".
void readBrace(bool open, int line, ScriptReading &reading)
{
    ScriptReading::ReadState &state = reading.state;
    if (open) {
        if (state.braceDepth > 0) {
            ++state.braceDepth;
        } else if (state.blockCandidate >= 0) {
            // "[@label]" then "{": the label's block.
            reading.sections[state.blockCandidate].block = int(reading.labelBlocks.size());
            reading.labelBlocks.append({state.blockCandidate, line, -1, -1});
            state.braceDepth = 1;
        }
    } else if (state.braceDepth > 0 && --state.braceDepth == 0) {
        endDialogue(reading);
        state.afterLabel = false;
        ScriptLabelBlock &block = reading.labelBlocks.last();
        block.closeLine = line;
        block.sectionEnd = int(reading.sections.size());
    }
    state.blockCandidate = -1;
}

} // namespace

qsizetype ScriptReference::plainNameLength() const
{
    qsizetype end = 0;
    while (end < tail.size() && tail[end] != u' ' && tail[end] != u'\t' && tail[end] != u'(' && tail[end] != u')'
           && tail[end] != u'&')
        ++end;
    return end;
}

int ScriptReading::sectionAt(int line) const
{
    // Sections come in line order: the last one starting at or before the line.
    auto it = std::upper_bound(sections.cbegin(), sections.cend(), line,
                               [](int l, const ScriptSection &s) { return l < s.line; });
    return int(it - sections.cbegin()) - 1;
}

ScriptReading::CommandBlock ScriptReading::commandBlockOpen() const
{
    if (blocks.isEmpty() || (!sections.isEmpty() && sections.constLast().line > blocks.constLast().line))
        return CommandBlock::None;
    switch (blocks.constLast().kind) {
    case ScriptBlock::If:
    case ScriptBlock::Or: return CommandBlock::Condition;
    case ScriptBlock::Act:
    case ScriptBlock::ElseAct: return CommandBlock::Action;
    default: return CommandBlock::None;
    }
}

int ScriptReading::sectionEnd(int i) const
{
    const int block = sections.at(i).block;
    if (block >= 0) {
        // The last section of a block ends at its "}".
        const ScriptLabelBlock &b = labelBlocks.at(block);
        if (b.closeLine >= 0 && (i + 1 >= sections.size() || sections.at(i + 1).block != block))
            return b.closeLine;
    }
    return i + 1 < sections.size() ? sections.at(i + 1).line : lineCount;
}

bool ScriptReading::isDialogueLine(int line) const
{
    // The last block opened at or before the line, unless a section or a brace line ended it.
    auto it =
        std::upper_bound(blocks.cbegin(), blocks.cend(), line, [](int l, const ScriptBlock &b) { return l < b.line; });
    if (it == blocks.cbegin())
        return false;
    const ScriptBlock &block = *(it - 1);
    if (!block.isSay() || (block.line == line && block.kind != ScriptBlock::Dialogue))
        return false;
    const int section = sectionAt(line);
    if (section >= 0 && sections.at(section).line > block.line)
        return false;
    const auto brace = std::upper_bound(braceLines.cbegin(), braceLines.cend(), block.line);
    return brace == braceLines.cend() || *brace > line;
}

int ScriptReading::labelBlockAt(int line) const
{
    // Blocks come in line order and do not overlap.
    auto it = std::upper_bound(labelBlocks.cbegin(), labelBlocks.cend(), line,
                               [this](int l, const ScriptLabelBlock &b) { return l < sections.at(b.section).line; });
    if (it == labelBlocks.cbegin())
        return -1;
    --it;
    return it->closeLine < 0 || line <= it->closeLine ? int(it - labelBlocks.cbegin()) : -1;
}

std::pair<int, int> ScriptReading::blocksOf(int section) const
{
    // Blocks come in line order: those from the section's line to its end.
    const int first = sections.at(section).line;
    const int end = sectionEnd(section);
    const auto from =
        std::upper_bound(blocks.cbegin(), blocks.cend(), first, [](int l, const ScriptBlock &b) { return l < b.line; });
    const auto to = std::lower_bound(from, blocks.cend(), end, [](const ScriptBlock &b, int l) { return b.line < l; });
    return {int(from - blocks.cbegin()), int(to - blocks.cbegin())};
}

QVector<ScriptBlock> ScriptReading::dialogueOf(int section) const
{
    QVector<ScriptBlock> dialogue;
    const auto [first, end] = blocksOf(section);
    for (int b = first; b < end; ++b)
        if (blocks.at(b).isSay())
            dialogue.append(blocks.at(b));
    return dialogue;
}

ScriptLineKind classifyScriptLine(const char *utf8, qsizetype length, QByteArray *directive)
{
    qsizetype at = skipBlanks(utf8, 0, length);
    if (at >= length)
        return ScriptLineKind::Blank;
    switch (utf8[at]) {
    case ';': return ScriptLineKind::Comment;
    case '[': return ScriptLineKind::Section;
    case '{':
    case '}':
        if (onlyBraceOnLine(utf8, at, length))
            return ScriptLineKind::Brace;
        return ScriptLineKind::Text;
    case '#':
        if (directive) {
            qsizetype end = at + 1;
            while (end < length && !isBlank(utf8[end]) && utf8[end] != ';')
                ++end;
            *directive = QByteArray(utf8 + at + 1, end - at - 1).toUpper();
        }
        return ScriptLineKind::Directive;
    default: return ScriptLineKind::Text;
    }
}

void ScriptReader::readLine(const char *p, qsizetype length, int line, ScriptReading &reading)
{
    ScriptReading::ReadState &state = reading.state;
    qsizetype at = 0;
    if (line == 0 && length >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0)
        at = 3; // a byte-order mark is no part of the first line's text
    at = skipBlanks(p, at, length);
    if (at >= length)
        return;
    switch (p[at]) {
    case ';':
        reading.commentLines.append(line);
        extendDialogue(line, reading);
        return;
    case '{':
    case '}':
        if (onlyBraceOnLine(p, at, length)) {
            reading.braceLines.append(line);
            readBrace(p[at] == '{', line, reading);
            return;
        }
        break; // "{FCOLOR=251}…" starts a line of dialogue, not a block
    case '[': {
        // The name runs to the first "]"; what follows it (a comment, say) is not read.
        const char *close = static_cast<const char *>(std::memchr(p + at + 1, ']', size_t(length - at - 1)));
        if (close && close > p + at + 1) {
            endDialogue(reading);
            ScriptSection section{QString::fromUtf8(p + at + 1, close - p - at - 1), line, int(at),
                                  currentBlock(reading)};
            state.afterLabel = section.isLabel();
            state.blockCandidate = section.isLabel() && state.braceDepth == 0 ? int(reading.sections.size()) : -1;
            reading.sections.append(std::move(section));
        }
        return;
    }
    case '#': {
        endDialogue(reading);
        state.afterLabel = false;
        state.blockCandidate = -1;
        qsizetype end = at + 1;
        while (end < length && !isBlank(p[end]) && p[end] != '[')
            ++end;
        if (end - at == 5 && qstrnicmp(p + at + 1, "CALL", 4) == 0) {
            readCall(p, end, length, line, reading);
            return;
        }
        const int kind = blockKind(p + at + 1, end - at - 1);
        if (kind >= 0) {
            reading.blocks.append({ScriptBlock::Kind(kind), line, int(at), line});
            state.sayOpen = reading.blocks.constLast().isSay();
        } else if (const auto block = reading.commandBlockOpen(); block != ScriptReading::CommandBlock::None) {
            reading.commands.readDirective(p + at + 1, end - at - 1, line, int(at),
                                           block == ScriptReading::CommandBlock::Action);
        }
        // "#ACT sendmsg 7 …" carries a command after the directive, "#SAY 你好 <去/@x>" dialogue.
        if (!isMessageCommand(p, skipBlanks(p, end, length), length))
            readReferences(p, end, length, line, state.sayOpen, reading);
        return;
    }
    default: break;
    }
    // A line of text.
    state.blockCandidate = -1;
    if (reading.sections.isEmpty() && p[at] == '(' && readHeader(p, at, length, line, reading))
        return;
    if (state.afterLabel) {
        // Dialogue written directly after its label: the server shows it as a "#SAY" block's.
        state.afterLabel = false;
        reading.blocks.append({ScriptBlock::Dialogue, line, int(at), line});
        state.sayOpen = true;
    }
    if (state.sayOpen) {
        extendDialogue(line, reading);
        readMarkup(p, at, length, line, reading);
        readReferences(p, at, length, line, true, reading);
        return;
    }
    if (const auto block = reading.commandBlockOpen(); block != ScriptReading::CommandBlock::None)
        reading.commands.readLine(p, length, line, block == ScriptReading::CommandBlock::Action);
    if (!isMessageCommand(p, at, length))
        readReferences(p, at, length, line, false, reading);
}

void ScriptReader::finishReading(ScriptReading &reading)
{
    endDialogue(reading);
    reading.state.blockCandidate = -1;
    if (reading.state.braceDepth > 0) {
        reading.labelBlocks.last().sectionEnd = int(reading.sections.size());
        reading.state.braceDepth = 0;
    }
}

void ScriptReader::feed(const char *utf8, qsizetype length)
{
    const char *p = utf8;
    const char *const end = utf8 + length;
    LineEnds lineEnds(end);
    while (p < end) {
        if (m_afterCR) {
            m_afterCR = false;
            if (*p == '\n') {
                ++p;
                continue;
            }
        }
        const char *e = lineEnds.after(p);
        if (e == end) {
            const qsizetype room = LineLimit - m_partial.size();
            if (room > 0)
                m_partial.append(p, qMin<qsizetype>(room, e - p));
            return;
        }
        endLine(p, e - p);
        m_afterCR = *e == '\r';
        p = e + 1;
    }
}

void ScriptReader::endLine(const char *tail, qsizetype length)
{
    const int line = m_reading.lineCount++;
    if (m_partial.isEmpty()) {
        readLine(tail, qMin(length, LineLimit), line, m_reading);
        return;
    }
    m_partial.append(tail, qMin(length, qMax<qsizetype>(0, LineLimit - m_partial.size())));
    readLine(m_partial.constData(), m_partial.size(), line, m_reading);
    m_partial.clear();
}

void ScriptReader::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    endLine(nullptr, 0);
    finishReading(m_reading);
}

ScriptReading readScript(const QByteArray &utf8)
{
    ScriptReader reader;
    reader.feed(utf8.constData(), utf8.size());
    reader.finish();
    return reader.takeReading();
}

QVector<ScriptLineSpan> scriptLinesOf(const QByteArray &utf8)
{
    QVector<ScriptLineSpan> lines;
    qsizetype start = 0;
    const qsizetype n = utf8.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = utf8.at(i);
        if (c != '\n' && c != '\r')
            continue;
        lines.append({start, i - start});
        if (c == '\r' && i + 1 < n && utf8.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    lines.append({start, n - start});
    return lines;
}

TypingPlace typingPlaceOf(QByteArrayView lineStart, bool dialogue)
{
    // The line as it reads once one more character of a name follows: a reference needs one after
    // its "@"s. Read after a line of its own, so that a first line's byte-order mark is not looked for.
    QByteArray line(lineStart.data(), lineStart.size());
    line.append('x');
    ScriptReading reading;
    reading.state.sayOpen = dialogue;
    ScriptReader::readLine(line.constData(), line.size(), 1, reading);
    const qsizetype end = lineStart.size();
    if (!reading.calls.isEmpty()) {
        const ScriptCall &call = reading.calls.constLast();
        if (call.pathColumn < 0 || call.labelColumn >= 0
            || std::memchr(lineStart.data() + call.pathColumn, ']', size_t(end - call.pathColumn)))
            return {};
        return {TypingPlace::CallPath, ScriptReference::Command, call.pathColumn};
    }
    if (reading.references.isEmpty())
        return {};
    // The last reference, if its name runs to the caret without a blank or an end in it.
    const ScriptReference &reference = reading.references.constLast();
    const qsizetype from = reference.column + reference.atCount();
    for (qsizetype i = from; i < end; ++i)
        if (isBlank(lineStart[i]) || endsTail(lineStart[i]))
            return {};
    return {TypingPlace::Reference, reference.place, from};
}
