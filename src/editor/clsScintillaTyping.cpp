/** @file clsScintillaTyping.cpp
 *  The editor wrapper's typing aids: indentation of a new line, bracket highlighting, call tips
 *  from a list file and the auto-completion list. The component holds UTF-8, so texts of a line are
 *  read as characters and only positions handed back to the component are byte offsets. */
#include "clsScintilla.h"

#include "ApiList.h"
#include "platform/Cp936Codec.h"
#include "platform/RegularFile.h"

#include <Qsci/qsciscintillabase.h>

using Sc = QsciScintillaBase;

namespace {

/// The bracket characters, compared with the byte the component reports at a position.
bool IsBraceChar(long ch)
{
    switch (ch) {
    case '}':
    case '{':
    case ']':
    case '[':
    case '>':
    case '<':
    case ')':
    case '(': return true;
    default: return false;
    }
}

} // namespace

QString clsScintilla::lineTextBeforeCaret()
{
    const long caret = GetCurPos();
    const long start = PositionFromLine(GetCurLine());
    if (!SCI || caret <= start)
        return QString();
    QByteArray bytes(caret - start + 1, '\0');
    SCI->SendScintilla(Sc::SCI_GETTEXTRANGE, start, caret, bytes.data());
    bytes.truncate(caret - start);
    return Byte2Str(bytes);
}

void clsScintilla::MaintainIndentation()
{
    // The target is the caret's line: the empty line Enter has just made. The line below it
    // belongs to the user and keeps its indentation.
    const long target = GetCurLine();
    long line = target;
    long indent = 0;
    while (line >= 0 && GetLineEndPosition(line) == PositionFromLine(line)) {
        --line;
        if (line >= 0)
            indent = GetLineIndentation(line);
        if (indent > 0) {
            SetLineIndentation(target, indent);
            const long caret = GetLineIndentPosition(target);
            SetCurrentPosition(caret);
            SetSel(caret, caret);
        }
    }
}

void clsScintilla::HighlightBraces()
{
    const long caret = GetCurPos();
    long brace;
    if (IsBraceChar(CharAtPos(caret)))
        brace = caret;
    else if (caret > 0 && IsBraceChar(CharAtPos(caret - 1)))
        brace = caret - 1;
    else {
        SendEditor(Sc::SCI_BRACEHIGHLIGHT, -1, -1);
        return;
    }
    if (!matchWithinReach(brace)) {
        SendEditor(Sc::SCI_BRACEHIGHLIGHT, -1, -1);
        return;
    }
    const long match = SendEditor(Sc::SCI_BRACEMATCH, brace, 0);
    if (match == -1) {
        SendEditor(Sc::SCI_BRACEBADLIGHT, brace);
    } else {
        SendEditor(Sc::SCI_BRACEHIGHLIGHT, match, brace);
        SendEditor(Sc::SCI_SETHIGHLIGHTGUIDE, GetColumn());
    }
}

bool clsScintilla::matchWithinReach(long brace)
{
    // The component looks for a match through the whole document, which takes seconds in a large
    // one. Within reach of the document's end it may; farther away it is asked only when a plain
    // count of the two bracket characters finds a match nearby (it also weighs styles, so it has the
    // last word). ASCII brackets never occur inside a UTF-8 sequence, so a byte count is exact.
    const char open = char(CharAtPos(brace));
    const char close = open == '(' ? ')'
        : open == '['              ? ']'
        : open == '{'              ? '}'
        : open == '<'              ? '>'
        : open == ')'              ? '('
        : open == ']'              ? '['
        : open == '}'              ? '{'
                                   : '<';
    const bool forward = open == '(' || open == '[' || open == '{' || open == '<';
    const long length = GetLen();
    const long start = forward ? brace + 1 : qMax(0L, brace - BraceSearchLimit);
    const long end = forward ? qMin(length, brace + 1 + BraceSearchLimit) : brace;
    if (forward ? end == length : start == 0)
        return true;
    QByteArray window(end - start + 1, '\0');
    SCI->SendScintilla(Sc::SCI_GETTEXTRANGE, start, end, window.data());
    int depth = 1;
    for (long i = 0; i < end - start; ++i) {
        const char c = window.at(forward ? i : end - start - 1 - i);
        if (c == open)
            ++depth;
        else if (c == close && --depth == 0)
            return true;
    }
    return false;
}

clsScintilla::LoadResult clsScintilla::LoadAPIFile(const QString &strFile)
{
    m_lastError.clear();
    m_apiEntries->clear();
    m_apiLoaded = false;
    QByteArray bytes;
    const FileProblem problem = ReadRegularFile(strFile, bytes);
    if (problem != FileProblem::None) {
        m_lastError = QStringLiteral("无法读取提示列表文件 %1.\r\n%2").arg(strFile, DescribeFileProblem(problem, false));
        return problem == FileProblem::Missing ? LoadResult::NoFile : LoadResult::ReadFailed;
    }
    m_apiEntries->setText(Cp936::decode(bytes));
    m_apiLoaded = true;
    return LoadResult::Loaded;
}

void clsScintilla::UpdateCallTip(int ch)
{
    if (!m_apiLoaded || m_apiEntries->isEmpty())
        return;
    if (CallTipActive()) {
        if (ch == ')' || ch == '(') {
            StopCallTip();
            return;
        }
        const QString typed = lineTextBeforeCaret();
        const int commas = int(typed.mid(typed.lastIndexOf(u'(') + 1).count(u','));
        const QPair<int, int> span = m_apiEntries->parameterSpan(m_currentApiEntry, commas);
        SetCallTipHighlight(span.first, span.second);
        return;
    }
    if (ch != '(')
        return;

    // The name is read leftwards from the character before the "(" just typed.
    const QString typed = lineTextBeforeCaret();
    int start = int(typed.size()) - 1;
    while (start > 0 && ApiList::isIdentifierChar(typed.at(start - 1)))
        --start;
    const QString word = typed.mid(start, typed.size() - 1 - start);
    if (word.isEmpty()) {
        StopCallTip();
        return;
    }
    const int entry = m_apiEntries->findEntry(word);
    if (entry < 0)
        return;
    m_currentApiEntry = entry;
    ShowCallTip(m_apiEntries->tip(entry));
    const QPair<int, int> span = m_apiEntries->parameterSpan(entry, 0);
    SetCallTipHighlight(span.first, span.second);
}

void clsScintilla::ShowCallTip(const QString &strVal) { SendEditor(Sc::SCI_CALLTIPSHOW, GetCurPos(), strVal); }
void clsScintilla::StopCallTip() { SendEditor(Sc::SCI_CALLTIPCANCEL); }
long clsScintilla::CallTipActive() { return SendEditor(Sc::SCI_CALLTIPACTIVE); }
void clsScintilla::SetCallTipHighlight(long lStart, long lEnd) { SendEditor(Sc::SCI_CALLTIPSETHLT, lStart, lEnd); }

void clsScintilla::ShowAutoComplete(const QString &strVal)
{
    SendEditor(Sc::SCI_AUTOCSHOW, GetTypedWordLength(), strVal);
}

void clsScintilla::SetAutoCompleteIgnoreCase(bool bVal) { SendEditor(Sc::SCI_AUTOCSETIGNORECASE, bVal ? 1 : 0); }

long clsScintilla::GetTypedWordLength()
{
    // Identifier characters are single bytes, so the count is also the word's length in bytes.
    const QString typed = lineTextBeforeCaret();
    long length = 0;
    while (length < typed.size() && ApiList::isIdentifierChar(typed.at(typed.size() - 1 - length)))
        ++length;
    return length;
}
