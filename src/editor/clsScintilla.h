/** @file clsScintilla.h
 *  The wrapper through which the program drives one editing component: creation, the message
 *  path, the notification dispatch into ten events, plain requests, styles and folding, typing
 *  aids, printing, and the document's text and files. The component holds UTF-8; files are code
 *  page 936. */
#pragma once

#include "platform/EncodingDetector.h"
#include "platform/FileStamp.h"
#include "ISubclass.h"
#include "StyleFontMapper.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

class ApiList;
class FileByteMarks;
class QFile;
class QPrinter;
class QsciScintillaBase;
class QWidget;

class clsScintilla : public QObject, public ISubclass
{
    Q_OBJECT

public:
    enum class LoadResult { Loaded, NoFile, ReadFailed };
    enum class SaveResult { Saved, WriteFailed, Unencodable };
    enum class Unencodable { Refuse, Replace };
    /// What a load does with lines longer than LongLineLimit: Split shows the file read-only with
    /// such lines broken every LongLinePiece bytes (see IsSplitView); Keep loads them as they are.
    enum class LongLines { Split, Keep };
    /// A file line longer than this many bytes makes a load split lines. The component lays out a
    /// whole line for every key and repaint: a line of megabytes costs seconds each time.
    static constexpr qint64 LongLineLimit = 100'000;
    /// The bytes of text each piece of a split line holds (UTF-8, whole characters).
    static constexpr qint64 LongLinePiece = 2'000;

    explicit clsScintilla(QObject *parent = nullptr);
    ~clsScintilla() override;
    clsScintilla(const clsScintilla &) = delete;
    clsScintilla &operator=(const clsScintilla &) = delete;

    // Public variables.
    QPointer<QsciScintillaBase> SCI; ///< the component's window; null before CreateScintilla
    int CodePage = 0;                ///< the files' code page (936 in a document window)
    int CharsetCode = 0;             ///< character set StyleClearALL gives every style
    int lHighlighterNum = 0;         ///< index of the highlighter last applied

    // Lifecycle and message path.
    void CreateScintilla(QWidget *frm, bool MDIApp, QWidget *MDIParent);
    void Attach(QWidget *frm);
    void Detach(QWidget *frm);
    void SizeScintilla(int Left, int Top, int Width, int Height);
    void SetFocus();
    long SendEditor(unsigned int Msg, unsigned long wParam = 0, long lParam = 0);
    long SendEditor(unsigned int Msg, unsigned long wParam, const QString &lParam);
    void SetProperty(const QString &Key, const QString &value);

    // ISubclass: the notification dispatch.
    int MsgResponse() override { return MsgConsume; }
    void MsgResponse(int) override {}
    qintptr WindowProc(QWidget *hWnd, int iMsg, qintptr wParam, qintptr lParam) override;

    // Plain members.
    long GetCurPos();
    void SetCurrentPosition(long lval);
    long GetCurLine();
    long GetColumn();
    long GetCaretInLine();
    long GetLineCount();
    long GetLastLine();
    long PositionFromLine(long lLine);
    long GetLineEndPosition(long lLine);
    long GetLineIndentation(long lLine);
    void SetLineIndentation(long lLine, long lIndent);
    long GetLineIndentPosition(long lLine);
    long GetSelStart();
    long GetSelEnd();
    void SetSel(long lStart, long lEnd);
    void SelectAll();
    long CharAtPos(long lPos);
    long GetCharAtLong(long lPos);
    QString GetCharAt(long lPos);
    long GetStyleAt(long lPos);
    long GetLen();
    long GetDocLen();
    void MarkerSet(long iLine, long iMarkerNum);
    void Cut();
    void Copy();
    void Paste();
    void Undo();
    void Redo();
    void SetSavePoint();
    void ClearUndoBuffer();
    bool Modified();
    long GetZoom();
    void SetZoom(long lval);
    void ZoomIn();
    void ZoomOut();
    long GetScrollWidth();
    void SetScrollWidth(long lval);
    bool GetViewWhiteSpace();
    void SetViewWhiteSpace(bool bVal);
    bool GetReadOnly();
    void SetReadOnly(bool bVal);
    void SetContextMenu(bool bVal);
    void SetLineNumbers(bool bVal);
    void SetMarginWidth(long enMargin, long lWidth);
    void SetChar(long lCharset);
    void ClearCmdKey(long lKeyDef);
    void ClearCommandKeys();
    /// Throws NumberedError 6 "Overflow" (source "LShift") when the result does not fit in 32 bits.
    static qint32 LShift(qint32 lValue, int lNumberOfBitsToShift);
    /// Left when lDirectionToShift is non-zero; throws NumberedError 6 "Overflow" (source "Shift").
    static qint32 Shift(qint32 lValue, int lNumberOfBitsToShift, int lDirectionToShift);

    // Properties: X() reads, X(value) writes.
    bool ShowCallTips() const { return m_showCallTips; }
    void ShowCallTips(bool bVal) { m_showCallTips = bVal; }
    bool AutoIndent() const { return m_autoIndent; }
    void AutoIndent(bool bVal) { m_autoIndent = bVal; }
    bool ViewWhiteSpace() { return GetViewWhiteSpace(); }
    void ViewWhiteSpace(bool bVal) { SetViewWhiteSpace(bVal); }
    long ScrollWidth() { return GetScrollWidth(); }
    void ScrollWidth(long lval) { SetScrollWidth(lval); }
    bool ReadOnly() { return GetReadOnly(); }
    void ReadOnly(bool bVal) { SetReadOnly(bVal); }
    bool ContextMenu() const { return m_contextMenu; }
    void ContextMenu(bool bVal);
    bool LineNumbers() const { return m_lineNumbers; }
    void LineNumbers(bool bVal);
    bool WordWrap() const { return m_wordWrap; }
    void WordWrap(bool bVal);
    bool IgnoreAutoCCase() const { return m_ignoreAutoCCase; }
    void IgnoreAutoCCase(bool bVal);
    bool Folding() const { return m_folding; }
    void Folding(bool bVal);
    int LineBreak() const { return m_lineBreak; }
    void LineBreak(int eolVal);
    QString Text() { return GetText(); }
    void Text(const QString &Str) { SetText(Str); }
    QString SelText() { return GetSelText(); }
    void SelText(const QString &strVal) { SetSelText(strVal); }

    // Search, replace and go-to. Options count as set when true; positions are the component's.
    bool FindText(const QString &txttofind, bool FindReverse, bool findinrng, bool WrapDocument, bool CaseSensative,
                  bool WordStart, bool WholeWord, bool RegExp);
    bool FindNext();
    bool FindPrev();
    void ReplaceText(const QString &strSearchFor, const QString &strReplaceWith, bool ReplaceAll, bool CaseSensative,
                     bool WordStart, bool WholeWord, bool RegExp);
    /// Replaces every occurrence in the document as one step of undo; answers the count.
    qint32 ReplaceAll(const QString &strSearchFor, const QString &strReplaceWith, bool CaseSensative, bool WordStart,
                      bool WholeWord, bool RegExp);
    void ReplaceTarget(qint32 lLen, const QString &strRep);
    void GotoLine(qint32 iLine);
    void GotoLineColumn(qint32 iLine, qint32 iCol);
    void DoFind();
    void DoReplace();
    void DoGoto();

    // Styles, presets and folding.
    void StyleClearALL();
    void StartStyle();
    void Colourise();
    void SetStyleFore(long lStyleNum, long lColor);
    void SetStyleBack(long lStyleNum, long lColor);
    void SetStyleFont(long lStyleNum, const QString &strFont);
    void SetStyleSize(long lStyleNum, long lFontSize);
    void SetStyleBold(long lStyleNum, long bBold);
    void SetStyleItalic(long lStyleNum, long bItalic);
    void SetStyleUnderline(long lStyleNum, long bUnderline);
    void SetStyleVisible(long lStyleNum, long bVisible);
    void SetStyleEOLFilled(long lStyleNum, long bEOLFilled);
    void SetKeywords(int iKeywordNum, const QString &strKeywords);
    void SetLexer(long lLexerNum);
    void SetStyleBits(int iBit);
    void SetFixedFont(const QString &strFont, long lSize);
    void SetFolding(bool bDoFold);
    void SetHighlighter(int iHighlighter);

    // Typing aids; the dispatch runs the first three before raising CharAdded and UpdateUI.
    /// Gives an empty caret line the indentation of the nearest non-empty line above it.
    void MaintainIndentation();
    void UpdateCallTip(int ch);
    /// Highlights the bracket at the caret (or just before it) and its match, or marks it unmatched.
    /// A bracket whose match may lie more than BraceSearchLimit bytes away is left unmarked.
    void HighlightBraces();
    static constexpr long BraceSearchLimit = 200000;
    /// Reads a call-tip list (code page 936, one declaration "name(a, b)" per line).
    LoadResult LoadAPIFile(const QString &strFile);
    void ShowCallTip(const QString &strVal);
    void StopCallTip();
    long CallTipActive();
    /// Highlights the call tip's bytes from lStart up to, not including, lEnd.
    void SetCallTipHighlight(long lStart, long lEnd);
    /// Opens the auto-completion list strVal (words separated by spaces) for the word being typed.
    void ShowAutoComplete(const QString &strVal);
    void SetAutoCompleteIgnoreCase(bool bVal);
    /// The number of identifier characters just before the caret in its line.
    long GetTypedWordLength();

    // Printing.
    /// Told after each page drawn: the pages drawn so far and the pages the whole print is
    /// estimated to take (from the first page's share of the document). False stops the print.
    using PrintProgress = std::function<bool(int pagesDrawn, int pagesEstimated)>;
    /// Prints the whole document with one-inch margins on printer, or on the default printer
    /// when none is given. False, with LastError() saying why, when there is no printer, it fails
    /// or progress stopped it (then PrintStopped()).
    bool PrintDoc(QPrinter *printer = nullptr, const PrintProgress &progress = {});
    /// Whether the last print ended because its progress said to stop.
    bool PrintStopped() const { return m_printStopped; }
    /// Prints txtLen bytes of sciHwnd's document from its start; margins in thousandths of an inch,
    /// each widened to the printer's unprintable border where it is narrower.
    bool PrintSCI(QPrinter &printer, QsciScintillaBase *sciHwnd, long txtLen, long LeftMarginWidth,
                  double TopMarginHeight, double RightMarginWidth, double BottomMarginHeight,
                  const PrintProgress &progress = {});

    // Document text and files.
    QString GetText();
    void SetText(const QString &Str);
    QString GetSelText();
    void ReplaceSel(const QString &strVal);
    void SetSelText(const QString &strVal);
    QString GetLine(long lLine);
    /// The component's bytes (UTF-8) as text.
    static QString Byte2Str(const QByteArray &bVal);
    void SetLineBreak(int eolVal);
    /// Loads the file (code page 936) as the whole document with the save point set and nothing
    /// to undo. NoFile leaves everything as it was; ReadFailed too, except for a read error in the
    /// middle of a file, after which the document holds its earlier text again but no undo history.
    /// A file with lines longer than LongLineLimit loads split (see LongLines) unless asked to Keep.
    LoadResult LoadFile(const QString &strFile, LongLines longLines = LongLines::Split);
    /// Whether the document is a read-only view of a file whose long lines the last load split.
    /// It is never saved: SaveToFile refuses it, so the breaks never reach a file.
    bool IsSplitView() const { return m_splitView; }
    /// The longest line of the file the last load read, in the file's bytes.
    qint64 LongestLineBytes() const { return m_longestLine; }
    /// Writes the document to strFile in code page 936, the whole text encoded before the file is
    /// touched (see WriteRegularFile for how the file keeps its identity). Characters the code page
    /// cannot hold make the save refuse (Unencodable) before anything is written, unless policy is
    /// Replace, which writes '?' for each and, once saved, shows '?' in the editor too (one undo
    /// step). The save point is set only after a successful save.
    SaveResult SaveToFile(const QString &strFile, Unencodable policy = Unencodable::Refuse);
    /// The file as the last SaveToFile left it, taken from the file written (see FileWriteResult);
    /// not existing when it wrote nothing.
    FileStamp WrittenStamp() const { return m_writtenStamp; }
    /// Why the last LoadFile, SaveToFile, LoadAPIFile or print failed, in the user's language.
    QString LastError() const { return m_lastError; }
    /// What the last LoadFile found the file's bytes to be: code page 936 unless they are UTF-8 or
    /// UTF-16 (see EncodingDetector.h; bytes that read both ways are weighed with the file's
    /// neighbours in its folder). The text is loaded as code page 936 all the same.
    FileEncoding LoadedEncoding() const { return m_loadedEncoding; }
    /// Replaces the text that LoadFile gave, byte for byte as code page 936, by the text of
    /// strFile read in encoding, as one step that Undo takes back; the document is then modified
    /// and saves in code page 936. False (and nothing changes) when the file no longer reads as
    /// that encoding. A split view stays split and read-only, with nothing to save or undo.
    bool ConvertLoadedText(const QString &strFile, FileEncoding encoding);
    /// Whether the document holds characters that code page 936 cannot store. A private-range
    /// character U+F780-U+F7FF counts as stored only where it came from the file (FileByteMarks.h).
    bool HasUnencodableText();
    /// The positions of the private-range characters that stand for bytes of the file.
    QVector<qint64> FileBytePositions() const;
    /// Makes the characters at these positions stand for bytes of the file, and no others.
    void SetFileBytePositions(const QVector<qint64> &positions);
    /// Replaces the whole text with the component's own UTF-8, as one step of undo.
    void ReplaceAllUtf8(const QByteArray &utf8);
    /// Loads code page 936 bytes as the document's text (as a file's, its undecodable bytes marked).
    void LoadBytes(const QByteArray &bytes);

    /// Announces a change of the text made while the component's notices were muted.
    void NoteTextChanged() { emit TextChanged(); }

signals:
    /// The text itself changed (insertions and deletions only, not colours or marks).
    void TextChanged();
    void OnModified();
    void StyleNeeded();
    void CharAdded();
    void SavePointReached();
    void SavePointLeft();
    void DoubleClick();
    void UpdateUI();
    void MarginClick();
    void Paint();
    void UserListSelection();

private:
    QString lineTextBeforeCaret();
    bool matchWithinReach(long brace);
    void ClearEditKeys();
    LoadResult loadOpenFile(QFile &file, const QString &strFile, LongLines longLines);
    void replaceUnencodable();
    /// The end-of-line mode of the document's first line end; CR LF when it has none.
    int firstLineEndMode();
    long visibleTextEnd();
    void connectNotifications();
    void notifyHost(const struct NotificationRecord &record);
    void undoOrRedo(unsigned int can, unsigned int command);
    void setSearchFlags(bool CaseSensative, bool WordStart, bool WholeWord, bool RegExp);
    long searchInTarget(long start, long end, const QByteArray &text);
    void relayEdits(bool bVal);
    void holdEdit(int position, int modificationType, int length);
    void flushEdit();
    const char *rangePointer(int position, int length) const;

    /// An insertion or deletion announced by the component's before-notice, whose after-notice
    /// this wrapper raises itself (see relayEdits).
    struct HeldEdit {
        int modificationType = 0;
        int position = 0;
        int length = 0;
        long linesBefore = 0;
        QByteArray deleted; ///< the bytes a deletion removes, read before they go
    };

    QWidget *m_host = nullptr;      ///< the window the component notifies
    QWidget *m_ownerForm = nullptr; ///< owner of the search dialogs
    bool m_searchActive = false;    ///< a FindText with a text has run; m_lastSearch holds it
    struct LastSearch {
        QString text;
        bool reverse = false;
        bool inRange = false;
        bool wrap = false;
        bool matchCase = false;
        bool wordStart = false;
        bool wholeWord = false;
        bool regExp = false;
    } m_lastSearch;
    bool m_showCallTips = false;
    bool m_autoIndent = false;
    bool m_wordWrap = false;
    bool m_lineNumbers = false;
    bool m_folding = false;
    bool m_contextMenu = false;
    bool m_ignoreAutoCCase = false;
    int m_lineBreak = 0;
    bool m_relayEdits = false;
    std::optional<HeldEdit> m_heldEdit;
    bool m_apiLoaded = false;
    std::unique_ptr<ApiList> m_apiEntries;
    std::unique_ptr<FileByteMarks> m_marks;
    int m_currentApiEntry = 0;
    QString m_lastError;
    bool m_printStopped = false;
    FileStamp m_writtenStamp;
    FileEncoding m_loadedEncoding = FileEncoding::Cp936;
    FolderLeaning m_loadedLeaning = FolderLeaning::Unknown; ///< what the last load's folder leant to
    bool m_splitView = false;
    qint64 m_longestLine = 0;
    StyleFontMapper m_fonts; ///< the face each style is drawn with, by its character set
};
