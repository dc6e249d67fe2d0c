/** @file clsScintillaSearch.cpp
 *  The editor wrapper's searching, replacing and going to a line: the component's target search
 *  driven with byte positions of its UTF-8 text, and the three commands that open the dialogs. */
#include "clsScintilla.h"

#include "MutedModifications.h"
#include "SearchDialogs.h"

#include <Qsci/qsciscintillabase.h>

#include <limits>

using Sc = QsciScintillaBase;

namespace {

SearchDialogs *g_searchDialogs = nullptr;

} // namespace

SearchDialogs *SearchDialogs::installed() { return g_searchDialogs; }
void SearchDialogs::install(SearchDialogs *dialogs) { g_searchDialogs = dialogs; }

void clsScintilla::setSearchFlags(bool CaseSensative, bool WordStart, bool WholeWord, bool RegExp)
{
    long flags = 0;
    if (CaseSensative)
        flags |= Sc::SCFIND_MATCHCASE;
    if (WholeWord)
        flags |= Sc::SCFIND_WHOLEWORD;
    if (WordStart)
        flags |= Sc::SCFIND_WORDSTART;
    if (RegExp)
        flags |= Sc::SCFIND_REGEXP;
    SendEditor(Sc::SCI_SETSEARCHFLAGS, flags);
}

long clsScintilla::searchInTarget(long start, long end, const QByteArray &text)
{
    if (!SCI)
        return -1;
    SendEditor(Sc::SCI_SETTARGETSTART, start);
    SendEditor(Sc::SCI_SETTARGETEND, end);
    // Any negative answer is a miss: -1 for no match, -2 for a pattern the component rejects.
    const long found = SCI->SendScintilla(Sc::SCI_SEARCHINTARGET, uintptr_t(text.size()), text.constData());
    return found < 0 ? -1 : found;
}

bool clsScintilla::FindText(const QString &txttofind, bool FindReverse, bool findinrng, bool WrapDocument,
                            bool CaseSensative, bool WordStart, bool WholeWord, bool RegExp)
{
    if (txttofind.isEmpty())
        return false;
    const QByteArray text = txttofind.toUtf8();
    setSearchFlags(CaseSensative, WordStart, WholeWord, RegExp);

    long start;
    long end;
    if (findinrng) {
        start = GetSelStart();
        end = GetSelEnd();
    } else if (FindReverse) {
        start = GetSelStart();
        end = 0;
    } else {
        start = GetSelEnd();
        end = GetLen();
    }
    long found = searchInTarget(start, end, text);
    if (found < 0 && WrapDocument) {
        if (FindReverse) {
            found = searchInTarget(GetLen(), 0, text);
        } else {
            // The first pass saw every occurrence that starts at or after start, so the whole-document
            // pass can only find one starting before it. A plain text match ends within a few times
            // the pattern's length of its start (case folding can change a character's byte length),
            // so the pass stops there; a pattern may match any length and searches everything.
            long wrapEnd = GetLen();
            if (!RegExp)
                wrapEnd = qMin<long>(wrapEnd, start + 4L * text.size());
            found = searchInTarget(0, wrapEnd, text);
        }
    }
    if (found >= 0)
        SetSel(SendEditor(Sc::SCI_GETTARGETSTART), SendEditor(Sc::SCI_GETTARGETEND));

    m_lastSearch =
        LastSearch{txttofind, FindReverse, findinrng, WrapDocument, CaseSensative, WordStart, WholeWord, RegExp};
    m_searchActive = true;
    return found >= 0;
}

bool clsScintilla::FindNext()
{
    if (!m_searchActive)
        return false;
    const LastSearch &s = m_lastSearch;
    return FindText(s.text, false, s.inRange, s.wrap, s.matchCase, s.wordStart, s.wholeWord, s.regExp);
}

bool clsScintilla::FindPrev()
{
    if (!m_searchActive)
        return false;
    const LastSearch &s = m_lastSearch;
    return FindText(s.text, true, s.inRange, s.wrap, s.matchCase, s.wordStart, s.wholeWord, s.regExp);
}

void clsScintilla::ReplaceText(const QString &strSearchFor, const QString &strReplaceWith, bool ReplaceAll,
                               bool CaseSensative, bool WordStart, bool WholeWord, bool)
{
    // The search always wraps, so with ReplaceAll set a replacement containing the search text would
    // be found again for ever: the run ends when a search comes round to where the first replacement
    // was made, which stays put until the search wraps (later replacements all lie after it).
    const long growth = long(strReplaceWith.toUtf8().size());
    long first = -1;
    bool wrapped = false;
    for (;;) {
        const long from = GetSelEnd();
        if (!FindText(strSearchFor, false, false, true, CaseSensative, WordStart, WholeWord, false))
            return;
        const long at = GetSelStart();
        const long matched = GetSelEnd() - at;
        if (first >= 0 && at < from)
            wrapped = true;
        if (wrapped && at >= first)
            return;
        ReplaceSel(strReplaceWith);
        if (first < 0)
            first = at;
        else if (at < first)
            first += growth - matched;
        if (!ReplaceAll)
            return;
    }
}

qint32 clsScintilla::ReplaceAll(const QString &strSearchFor, const QString &strReplaceWith, bool CaseSensative,
                                bool WordStart, bool WholeWord, bool RegExp)
{
    // A read-only document takes no replacement, so the loop below would never get past a match.
    if (strSearchFor.isEmpty() || !SCI || GetReadOnly())
        return 0;
    const QByteArray search = strSearchFor.toUtf8();
    const QByteArray replacement = strReplaceWith.toUtf8();
    setSearchFlags(CaseSensative, WordStart, WholeWord, RegExp);

    qint32 count = 0;
    {
        // One notice after the loop stands for all the changes; one undo action makes it one step of undo.
        MutedModifications muted(*this);
        SendEditor(Sc::SCI_BEGINUNDOACTION);
        long found = searchInTarget(0, GetLen(), search);
        while (found >= 0) {
            const long begin = SendEditor(Sc::SCI_GETTARGETSTART);
            const bool empty = SendEditor(Sc::SCI_GETTARGETEND) == begin;
            SCI->SendScintilla(Sc::SCI_REPLACETARGET, uintptr_t(replacement.size()), replacement.constData());
            ++count;
            long next = begin + replacement.size();
            const long length = GetLen();
            if (empty) {
                // An empty match would be found again at the same place: move on by one character.
                if (next >= length)
                    break;
                next = SendEditor(Sc::SCI_POSITIONAFTER, next);
            }
            found = searchInTarget(next, length, search);
        }
        SendEditor(Sc::SCI_ENDUNDOACTION);
    }
    if (count > 0)
        emit OnModified();
    return count;
}

void clsScintilla::ReplaceTarget(qint32 lLen, const QString &strRep)
{
    // The length sent is always that of the converted text: a caller's count of characters would
    // cut a multi-byte replacement or read past its end.
    Q_UNUSED(lLen)
    const QByteArray bytes = strRep.toUtf8();
    if (SCI)
        SCI->SendScintilla(Sc::SCI_REPLACETARGET, uintptr_t(bytes.size()), bytes.constData());
}

void clsScintilla::GotoLine(qint32 iLine)
{
    SendEditor(Sc::SCI_ENSUREVISIBLEENFORCEPOLICY, iLine);
    SendEditor(Sc::SCI_GOTOLINE, iLine);
}

void clsScintilla::GotoLineColumn(qint32 iLine, qint32 iCol)
{
    const long pos = SendEditor(Sc::SCI_FINDCOLUMN, iLine, iCol);
    SetSel(pos, pos);
}

void clsScintilla::DoFind()
{
    SearchDialogs *dialogs = SearchDialogs::installed();
    if (!dialogs)
        return;
    const SearchDialogs::FindAnswer answer = dialogs->AskFind(m_ownerForm, SelText());
    if (answer.DoWhat == 0)
        return;
    FindText(answer.text, answer.up, false, answer.wrap, answer.matchCase, false, answer.wholeWord, answer.regExp);
    SetFocus();
}

void clsScintilla::DoReplace()
{
    if (SearchDialogs *dialogs = SearchDialogs::installed())
        dialogs->ShowReplace(this, m_ownerForm, SelText());
}

void clsScintilla::DoGoto()
{
    SearchDialogs *dialogs = SearchDialogs::installed();
    if (!dialogs)
        return;
    const SearchDialogs::GotoAnswer answer =
        dialogs->AskGoto(m_ownerForm, QStringLiteral("当前行: %1").arg(GetCurLine()),
                         QStringLiteral("列: %1").arg(GetColumn()), QStringLiteral("末尾行: %1").arg(GetLastLine()));
    if (answer.iWhatToDo == 1) {
        // An empty box means 1; a box that is not a 32-bit whole number makes the go-to do nothing.
        const auto number = [](const QString &box, bool *ok) {
            return box.isEmpty() ? (*ok = true, qint64(1)) : qint64(box.trimmed().toInt(ok, 10));
        };
        bool lineOk = false;
        bool columnOk = false;
        const qint64 line = number(answer.line, &lineOk) - 1;
        const qint64 column = number(answer.column, &columnOk) - 1;
        const auto fits = [](qint64 v) { return v >= std::numeric_limits<qint32>::min(); };
        if (lineOk && columnOk && fits(line) && fits(column))
            GotoLineColumn(qint32(line), qint32(column));
    }
    SetFocus();
}
