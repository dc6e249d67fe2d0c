/** @file clsScintilla.cpp
 *  The editor wrapper's creation, message path, notification dispatch and plain requests. */
#include "clsScintilla.h"

#include "AccessibilityGate.h"
#include "ApiList.h"
#include "CaretBlinkTimeout.h"
#include "DocumentColouring.h"
#include "MSubclass.h"
#include "FileByteMarks.h"
#include "MutedModifications.h"
#include "NotificationRecord.h"
#include "NumberedError.h"
#include "UnclaimedAltKeys.h"
#include "WindowMessage.h"

#include <Qsci/qsciscintillabase.h>

#include <cmath>

using Sc = QsciScintillaBase;

namespace {

/// The bits of the component's after-notices of insertions and deletions. Every notice whose type
/// shares a bit with the event mask is sent, so all of them leave the mask while the wrapper relays.
constexpr long AfterEditBits = Sc::SC_MOD_INSERTTEXT | Sc::SC_MOD_DELETETEXT | Sc::SC_PERFORMED_USER
    | Sc::SC_PERFORMED_UNDO | Sc::SC_PERFORMED_REDO | Sc::SC_MULTISTEPUNDOREDO | Sc::SC_LASTSTEPINUNDOREDO
    | Sc::SC_MULTILINEUNDOREDO | Sc::SC_STARTACTION;
constexpr int PerformedBits = Sc::SC_PERFORMED_USER | Sc::SC_PERFORMED_UNDO | Sc::SC_PERFORMED_REDO;

} // namespace

clsScintilla::clsScintilla(QObject *parent) : QObject(parent), m_apiEntries(std::make_unique<ApiList>()) {}

clsScintilla::~clsScintilla() = default;

void clsScintilla::CreateScintilla(QWidget *frm, bool MDIApp, QWidget *MDIParent)
{
    m_searchActive = false;
    m_ownerForm = MDIApp ? MDIParent : frm;
    m_apiLoaded = false;

    m_host = frm;
    SCI = new QsciScintillaBase(frm);
    m_fonts = StyleFontMapper();
    SCI->setObjectName(QStringLiteral("SciMain"));
    SCI->setGeometry(0, 0, 200, 200);
    SCI->show();
    m_marks = std::make_unique<FileByteMarks>(SCI);
    connectNotifications();

    ClearEditKeys();
    // The component holds UTF-8 whatever CodePage says: CodePage names the files' encoding.
    SendEditor(Sc::SCI_SETCODEPAGE, Sc::SC_CP_UTF8);
    SendEditor(Sc::SCI_SETCARETLINEVISIBLE, 1);
    // A new document ends its lines with CR LF, as the scripts do, whatever the platform's habit.
    SetLineBreak(Sc::SC_EOL_CRLF);
    // What is on screen is coloured when painted, a little at a time when far ahead of the coloured
    // part; the view after a jump far ahead and the rest of the document are coloured by our own
    // short steps.
    SendEditor(Sc::SCI_SETIDLESTYLING, Sc::SC_IDLESTYLING_TOVISIBLE);
    new DocumentColouring(SCI);
    new CaretBlinkTimeout(SCI);
    new UnclaimedAltKeys(SCI);

    AccessibilityGate &gate = AccessibilityGate::instance();
    gate.watch(SCI);
    relayEdits(!gate.active());
    connect(&gate, &AccessibilityGate::activeChanged, this, [this](bool active) { relayEdits(!active); });
    SetFocus();
}

void clsScintilla::Attach(QWidget *frm)
{
    Detach(frm);
    MSubclass::AttachMessage(this, frm, WindowMessage::WM_NOTIFY);
}

void clsScintilla::Detach(QWidget *frm) { MSubclass::DetachMessage(this, frm, WindowMessage::WM_NOTIFY); }

void clsScintilla::SizeScintilla(int Left, int Top, int Width, int Height)
{
    if (!SCI)
        return;
    SCI->setGeometry(Left, Top, Width, Height);
    SCI->raise();
}

void clsScintilla::SetFocus()
{
    if (SCI)
        SCI->setFocus();
}

long clsScintilla::SendEditor(unsigned int Msg, unsigned long wParam, long lParam)
{
    if (!SCI)
        return 0;
    const long result = StyleFontMapper::handles(Msg) ? m_fonts.send(*SCI, Msg, wParam, lParam)
                                                      : SCI->SendScintilla(Msg, wParam, lParam);
    flushEdit();
    return result;
}

long clsScintilla::SendEditor(unsigned int Msg, unsigned long wParam, const QString &lParam)
{
    const QByteArray text = lParam.toUtf8();
    if (!SCI)
        return 0;
    const long result = StyleFontMapper::handles(Msg)
        ? m_fonts.send(*SCI, Msg, wParam, reinterpret_cast<long>(text.constData()))
        : SCI->SendScintilla(Msg, uintptr_t(wParam), text.constData());
    flushEdit();
    return result;
}

void clsScintilla::SetProperty(const QString &Key, const QString &value)
{
    if (SCI)
        SCI->SendScintilla(Sc::SCI_SETPROPERTY, Key.toUtf8().constData(), value.toUtf8().constData());
}

// ---- notifications -------------------------------------------------------------------------

void clsScintilla::notifyHost(const NotificationRecord &record)
{
    SendMessage(m_host, WindowMessage::WM_NOTIFY, 0, reinterpret_cast<qintptr>(&record));
}

void clsScintilla::connectNotifications()
{
    // The component's notifications reach the host window as notify messages carrying the record,
    // so that whoever hooks the host sees them, as the dispatch below does. A held edit is reported
    // before any later notification, so the host sees the notices in the component's own order.
    QsciScintillaBase *sci = SCI;
    const auto record = [sci](int code) {
        NotificationRecord r;
        r.hwndFrom = sci;
        r.code = code;
        return r;
    };
    connect(sci, &Sc::SCN_STYLENEEDED, this, [this, record](int position) {
        flushEdit();
        NotificationRecord r = record(Sci::SCN_STYLENEEDED);
        r.position = position;
        notifyHost(r);
    });
    connect(sci, &Sc::SCN_CHARADDED, this, [this, record](int ch) {
        flushEdit();
        NotificationRecord r = record(Sci::SCN_CHARADDED);
        r.ch = ch;
        notifyHost(r);
    });
    // The save point moves between an edit's before- and after-notice, but after the last step of
    // an undo or redo.
    const auto savePointMoved = [this, record](int code) {
        if (m_heldEdit && (m_heldEdit->modificationType & (Sc::SC_PERFORMED_UNDO | Sc::SC_PERFORMED_REDO)))
            flushEdit();
        notifyHost(record(code));
    };
    connect(sci, &Sc::SCN_SAVEPOINTREACHED, this, [savePointMoved] { savePointMoved(Sci::SCN_SAVEPOINTREACHED); });
    connect(sci, &Sc::SCN_SAVEPOINTLEFT, this, [savePointMoved] { savePointMoved(Sci::SCN_SAVEPOINTLEFT); });
    connect(sci, &Sc::SCN_DOUBLECLICK, this, [this, record](int position, int line, int modifiers) {
        flushEdit();
        NotificationRecord r = record(Sci::SCN_DOUBLECLICK);
        r.position = position;
        r.line = line;
        r.modifiers = modifiers;
        notifyHost(r);
    });
    connect(sci, &Sc::SCN_UPDATEUI, this, [this, record](int) {
        flushEdit();
        notifyHost(record(Sci::SCN_UPDATEUI));
    });
    connect(
        sci, &Sc::SCN_MODIFIED, this,
        [this, record](int position, int modificationType, const char *text, int length, int linesAdded, int line,
                       int foldLevelNow, int foldLevelPrev, int, int) {
            if (modificationType
                & (Sc::SC_MOD_INSERTTEXT | Sc::SC_MOD_DELETETEXT | Sc::SC_MOD_BEFOREINSERT | Sc::SC_MOD_BEFOREDELETE))
                emit TextChanged();
            if (m_marks->collecting()) {
                m_marks->collect(position, modificationType, length);
                return;
            }
            if (modificationType & Sc::SC_MOD_BEFOREDELETE)
                m_marks->beforeDelete(position, length);
            else if (modificationType & Sc::SC_MOD_INSERTTEXT)
                m_marks->inserted(position, length, modificationType & (Sc::SC_PERFORMED_UNDO | Sc::SC_PERFORMED_REDO));
            if (modificationType & (Sc::SC_MOD_INSERTTEXT | Sc::SC_MOD_DELETETEXT))
                m_heldEdit.reset(); // the component reports this edit itself
            else
                flushEdit();
            NotificationRecord r = record(Sci::SCN_MODIFIED);
            r.position = position;
            r.modificationType = modificationType;
            r.text = text;
            r.length = length;
            r.linesAdded = linesAdded;
            r.line = line;
            r.foldLevelNow = foldLevelNow;
            r.foldLevelPrev = foldLevelPrev;
            notifyHost(r);
            if (m_relayEdits && (modificationType & (Sc::SC_MOD_BEFOREINSERT | Sc::SC_MOD_BEFOREDELETE)))
                holdEdit(position, modificationType, length);
        });
    connect(sci, &Sc::SCN_MARGINCLICK, this, [this, record](int position, int modifiers, int margin) {
        flushEdit();
        NotificationRecord r = record(Sci::SCN_MARGINCLICK);
        r.position = position;
        r.modifiers = modifiers;
        r.margin = margin;
        notifyHost(r);
    });
    connect(sci, &Sc::SCN_PAINTED, this, [this, record] {
        flushEdit();
        notifyHost(record(Sci::SCN_PAINTED));
    });
    connect(sci, qOverload<const char *, int, int, int, int>(&Sc::SCN_USERLISTSELECTION), this,
            [this, record](const char *selection, int id, int ch, int, int position) {
                flushEdit();
                NotificationRecord r = record(Sci::SCN_USERLISTSELECTION);
                r.text = selection;
                r.listType = id;
                r.ch = ch;
                r.position = position;
                notifyHost(r);
            });
}

// ---- insertions and deletions without the component's after-notices --------------------------
//
// The component's Qt layer answers every after-notice of an insertion or deletion by counting the
// characters from the start of the document up to the change, for its accessibility support, even
// when no assistive technology listens: half a second a key near the end of a large script. While
// none listens, those notices stay switched off; the before-notice of each edit is held and the
// after-notice raised from it as soon as the edit is done: at the component's next notification,
// when a request to the component returns, or at the latest when the event loop next runs.

void clsScintilla::relayEdits(bool bVal)
{
    flushEdit();
    m_relayEdits = bVal;
    const long mask = SendEditor(Sc::SCI_GETMODEVENTMASK);
    SendEditor(Sc::SCI_SETMODEVENTMASK, bVal ? mask & ~AfterEditBits : mask | AfterEditBits);
}

const char *clsScintilla::rangePointer(int position, int length) const
{
    // The component's own bytes, valid until its next change.
    return reinterpret_cast<const char *>(
        SCI->SendScintilla(Sc::SCI_GETRANGEPOINTER, static_cast<unsigned long>(position), static_cast<long>(length)));
}

void clsScintilla::holdEdit(int position, int modificationType, int length)
{
    HeldEdit edit;
    edit.modificationType = modificationType;
    edit.position = position;
    edit.length = length;
    edit.linesBefore = SCI->SendScintilla(Sc::SCI_GETLINECOUNT);
    if (modificationType & Sc::SC_MOD_BEFOREDELETE) {
        edit.deleted = QByteArray(rangePointer(position, length), length);
    }
    m_heldEdit = std::move(edit);
    QMetaObject::invokeMethod(this, &clsScintilla::flushEdit, Qt::QueuedConnection);
}

void clsScintilla::flushEdit()
{
    if (!m_heldEdit || !SCI)
        return;
    const HeldEdit edit = std::move(*m_heldEdit);
    m_heldEdit.reset();
    const bool inserted = edit.modificationType & Sc::SC_MOD_BEFOREINSERT;
    if (inserted)
        m_marks->inserted(edit.position, edit.length,
                          edit.modificationType & (Sc::SC_PERFORMED_UNDO | Sc::SC_PERFORMED_REDO));
    NotificationRecord r;
    r.hwndFrom = SCI;
    r.code = Sci::SCN_MODIFIED;
    r.modificationType =
        (inserted ? Sc::SC_MOD_INSERTTEXT : Sc::SC_MOD_DELETETEXT) | (edit.modificationType & PerformedBits);
    r.position = edit.position;
    r.length = edit.length;
    r.text = inserted ? rangePointer(edit.position, edit.length) : edit.deleted.constData();
    r.linesAdded = int(SCI->SendScintilla(Sc::SCI_GETLINECOUNT) - edit.linesBefore);
    notifyHost(r);
}

qintptr clsScintilla::WindowProc(QWidget *, int iMsg, qintptr, qintptr lParam)
{
    if (iMsg != WindowMessage::WM_NOTIFY || lParam == 0)
        return 0;
    const NotificationRecord scn = *reinterpret_cast<const NotificationRecord *>(lParam);
    if (!SCI || scn.hwndFrom != SCI.data())
        return 0;
    switch (scn.code) {
    case Sci::SCN_STYLENEEDED: emit StyleNeeded(); break;
    case Sci::SCN_CHARADDED:
        if (m_autoIndent)
            MaintainIndentation();
        if (m_showCallTips)
            UpdateCallTip(scn.ch);
        emit CharAdded();
        break;
    case Sci::SCN_SAVEPOINTREACHED: emit SavePointReached(); break;
    case Sci::SCN_SAVEPOINTLEFT: emit SavePointLeft(); break;
    case Sci::SCN_DOUBLECLICK: emit DoubleClick(); break;
    case Sci::SCN_UPDATEUI:
        HighlightBraces();
        emit UpdateUI();
        break;
    case Sci::SCN_MODIFIED: emit OnModified(); break;
    case Sci::SCN_MARGINCLICK: {
        const long line = SendEditor(Sc::SCI_LINEFROMPOSITION, scn.position);
        if (scn.margin == 1)
            SendEditor(Sc::SCI_TOGGLEFOLD, line);
        emit MarginClick();
        break;
    }
    case Sci::SCN_PAINTED: emit Paint(); break;
    case Sci::SCN_USERLISTSELECTION: emit UserListSelection(); break;
    default: break;
    }
    return 0;
}

// ---- plain members -------------------------------------------------------------------------

long clsScintilla::GetCurPos() { return SendEditor(Sc::SCI_GETCURRENTPOS); }
void clsScintilla::SetCurrentPosition(long lval) { SendEditor(Sc::SCI_SETCURRENTPOS, lval); }
long clsScintilla::GetCurLine() { return SendEditor(Sc::SCI_LINEFROMPOSITION, GetCurPos()); }
long clsScintilla::GetColumn() { return SendEditor(Sc::SCI_GETCOLUMN, GetCurPos()); }
long clsScintilla::GetCaretInLine() { return GetCurPos() - SendEditor(Sc::SCI_POSITIONFROMLINE, GetCurLine()); }
long clsScintilla::GetLineCount() { return SendEditor(Sc::SCI_GETLINECOUNT); }
long clsScintilla::GetLastLine() { return SendEditor(Sc::SCI_GETLINECOUNT); }
long clsScintilla::PositionFromLine(long lLine) { return SendEditor(Sc::SCI_POSITIONFROMLINE, lLine); }
long clsScintilla::GetLineEndPosition(long lLine) { return SendEditor(Sc::SCI_GETLINEENDPOSITION, lLine); }
long clsScintilla::GetLineIndentation(long lLine) { return SendEditor(Sc::SCI_GETLINEINDENTATION, lLine); }
void clsScintilla::SetLineIndentation(long lLine, long lIndent)
{
    SendEditor(Sc::SCI_SETLINEINDENTATION, lLine, lIndent);
}
long clsScintilla::GetLineIndentPosition(long lLine) { return SendEditor(Sc::SCI_GETLINEINDENTPOSITION, lLine); }
long clsScintilla::GetSelStart() { return SendEditor(Sc::SCI_GETSELECTIONSTART); }
long clsScintilla::GetSelEnd() { return SendEditor(Sc::SCI_GETSELECTIONEND); }
void clsScintilla::SetSel(long lStart, long lEnd) { SendEditor(Sc::SCI_SETSEL, lStart, lEnd); }
void clsScintilla::SelectAll() { SendEditor(Sc::SCI_SELECTALL); }
long clsScintilla::CharAtPos(long lPos) { return SendEditor(Sc::SCI_GETCHARAT, lPos); }
long clsScintilla::GetCharAtLong(long lPos) { return SendEditor(Sc::SCI_GETCHARAT, lPos); }

QString clsScintilla::GetCharAt(long lPos)
{
    // The whole character holding the byte at lPos: the component's text is UTF-8.
    if (!SCI || lPos < 0 || lPos >= GetLen())
        return QString();
    const long byte = SendEditor(Sc::SCI_GETCHARAT, lPos) & 0xFF;
    if (byte < 0x80)
        return QString(QChar(char16_t(byte))); // also each half of a CR LF, which the steps below join
    const long start = SendEditor(Sc::SCI_POSITIONBEFORE, SendEditor(Sc::SCI_POSITIONAFTER, lPos));
    const long end = SendEditor(Sc::SCI_POSITIONAFTER, start);
    QByteArray bytes(end - start + 1, '\0');
    SCI->SendScintilla(Sc::SCI_GETTEXTRANGE, start, end, bytes.data());
    bytes.truncate(end - start);
    return Byte2Str(bytes);
}

long clsScintilla::GetStyleAt(long lPos)
{
    // Lines the idle colouring has not reached yet are coloured first, whole, as a word is coloured
    // by what ends it: the answer is the one a fully coloured document gives.
    if (DocumentColouring *colouring = DocumentColouring::of(SCI))
        colouring->colourThrough(lPos);
    return SendEditor(Sc::SCI_GETSTYLEAT, lPos);
}

long clsScintilla::GetLen() { return SendEditor(Sc::SCI_GETLENGTH); }
long clsScintilla::GetDocLen() { return SendEditor(Sc::SCI_GETLENGTH); }
void clsScintilla::MarkerSet(long iLine, long iMarkerNum) { SendEditor(Sc::SCI_MARKERADD, iLine, iMarkerNum); }
void clsScintilla::Cut()
{
    if (SCI)
        m_marks->copying(GetSelStart(), GetSelEnd());
    SendEditor(Sc::SCI_CUT);
}

void clsScintilla::Copy()
{
    if (SCI)
        m_marks->copying(GetSelStart(), GetSelEnd());
    SendEditor(Sc::SCI_COPY);
}

void clsScintilla::Paste() { SendEditor(Sc::SCI_PASTE); }
void clsScintilla::Undo() { undoOrRedo(Sc::SCI_CANUNDO, Sc::SCI_UNDO); }
void clsScintilla::Redo() { undoOrRedo(Sc::SCI_CANREDO, Sc::SCI_REDO); }

void clsScintilla::undoOrRedo(unsigned int can, unsigned int command)
{
    // One step can hold a whole replace-all, thousands of changes: their notices are muted and one
    // OnModified afterwards stands for them, so a large undo does not freeze the window.
    if (!SendEditor(can))
        return;
    {
        MutedModifications muted(*this);
        m_marks->beginUndoRedo();
        SendEditor(command);
        m_marks->endUndoRedo();
    }
    emit OnModified();
}
void clsScintilla::SetSavePoint() { SendEditor(Sc::SCI_SETSAVEPOINT); }
void clsScintilla::ClearUndoBuffer() { SendEditor(Sc::SCI_EMPTYUNDOBUFFER); }
bool clsScintilla::Modified() { return SendEditor(Sc::SCI_GETMODIFY) != 0; }
long clsScintilla::GetZoom() { return SendEditor(Sc::SCI_GETZOOM); }
void clsScintilla::SetZoom(long lval) { SendEditor(Sc::SCI_SETZOOM, lval); }
void clsScintilla::ZoomIn() { SetZoom(GetZoom() + 1); }
void clsScintilla::ZoomOut() { SetZoom(GetZoom() - 1); }
long clsScintilla::GetScrollWidth() { return SendEditor(Sc::SCI_GETSCROLLWIDTH); }
void clsScintilla::SetScrollWidth(long lval) { SendEditor(Sc::SCI_SETSCROLLWIDTH, lval); }
bool clsScintilla::GetViewWhiteSpace() { return SendEditor(Sc::SCI_GETVIEWWS) != 0; }
void clsScintilla::SetViewWhiteSpace(bool bVal) { SendEditor(Sc::SCI_SETVIEWWS, bVal ? 1 : 0); }
bool clsScintilla::GetReadOnly() { return SendEditor(Sc::SCI_GETREADONLY) != 0; }
void clsScintilla::SetReadOnly(bool bVal) { SendEditor(Sc::SCI_SETREADONLY, bVal); }
void clsScintilla::SetContextMenu(bool bVal) { SendEditor(Sc::SCI_USEPOPUP, bVal); }
void clsScintilla::SetLineNumbers(bool bVal) { SendEditor(Sc::SCI_SETMARGINWIDTHN, 0, bVal ? 30 : 0); }
void clsScintilla::SetMarginWidth(long enMargin, long lWidth) { SendEditor(Sc::SCI_SETMARGINWIDTHN, enMargin, lWidth); }

void clsScintilla::SetChar(long lCharset)
{
    for (int style = 0; style < 128; ++style)
        SendEditor(Sc::SCI_STYLESETCHARACTERSET, style, lCharset);
}

void clsScintilla::ClearCmdKey(long lKeyDef) { SendEditor(Sc::SCI_CLEARCMDKEY, lKeyDef, Sc::SCI_NULL); }
void clsScintilla::ClearCommandKeys() { SendEditor(Sc::SCI_CLEARALLCMDKEYS); }

void clsScintilla::ClearEditKeys()
{
    // The main window's menu owns these shortcuts.
    for (const char key : {'V', 'C', 'X', 'Z', 'Y'})
        ClearCmdKey(key + LShift(2, 16));
}

qint32 clsScintilla::LShift(qint32 lValue, int lNumberOfBitsToShift)
{
    try {
        return Shift(lValue, lNumberOfBitsToShift, 1);
    } catch (const NumberedError &e) {
        throw NumberedError(e.number(), QStringLiteral("LShift"), e.description());
    }
}

qint32 clsScintilla::Shift(qint32 lValue, int lNumberOfBitsToShift, int lDirectionToShift)
{
    const long double power = std::pow(2.0L, lNumberOfBitsToShift);
    const long double result = lDirectionToShift ? lValue * power : std::trunc(lValue / power);
    if (result > 2147483647.0L || result < -2147483648.0L)
        throw NumberedError(6, QStringLiteral("Shift"), QStringLiteral("Overflow"));
    return qint32(result);
}

// ---- properties that store and pass on ------------------------------------------------------

void clsScintilla::ContextMenu(bool bVal)
{
    m_contextMenu = bVal;
    SetContextMenu(bVal);
}

void clsScintilla::LineNumbers(bool bVal)
{
    m_lineNumbers = bVal;
    SetLineNumbers(bVal);
}

void clsScintilla::WordWrap(bool bVal)
{
    m_wordWrap = bVal;
    SendEditor(Sc::SCI_SETWRAPMODE, bVal ? 1 : 0);
}

void clsScintilla::IgnoreAutoCCase(bool bVal)
{
    m_ignoreAutoCCase = bVal;
    SetAutoCompleteIgnoreCase(bVal);
}

void clsScintilla::LineBreak(int eolVal)
{
    m_lineBreak = eolVal;
    SetLineBreak(eolVal);
}

void clsScintilla::SetLineBreak(int eolVal) { SendEditor(Sc::SCI_SETEOLMODE, eolVal); }
