/** @file frmDoc.h
 *  A document window: one editor filling it, the caret position and modified mark in the main
 *  window's status bar, its tab kept selected while it is active, a question before a modified
 *  document is closed. */
#pragma once

#include "platform/EncodingDetector.h"
#include "platform/FileStamp.h"

#include <QString>
#include <QWidget>

class ScriptDocument;
class clsScintilla;
class frmMain;

class frmDoc : public QWidget
{
    Q_OBJECT

public:
    explicit frmDoc(frmMain *owner);
    ~frmDoc() override;
    frmDoc(const frmDoc &) = delete;
    frmDoc &operator=(const frmDoc &) = delete;

    clsScintilla *sciMain = nullptr;
    QString strFile; ///< the file's full path; "" while untitled
    QString Tag;     ///< key of the document's tab: "A" and the document number
    /// The file as this document last read or wrote it; a save over a file that differs asks first.
    FileStamp DiskStamp;
    /// The file as it was when the document last read, wrote or asked about it.
    FileStamp SeenStamp;
    /// A change of the file on disk was asked about, and the person has not typed in, saved or
    /// reloaded the document since: further changes are not asked about until then.
    bool DiskChangeAnswered = false;

    /// The document's name as the program knows it (the file's path, bytes kept); the window
    /// shows it as a person reads it.
    QString Caption() const { return m_caption; }
    void Caption(const QString &caption);

    /// Leaves the save point without changing the text (one step to undo), so that a save
    /// writes the document again.
    void MarkModified();

    /// The window became the active document: focus, caret position, encoding, its tab selected.
    void Activate();

    /// The document's script services: its one reading and the jumps, completion and check on it.
    ScriptDocument *scriptDocument() const { return m_script; }

    /// The file's own encoding when the person chose to keep its bytes as they are rather than
    /// convert them (the text then shows and saves them as code page 936, unchanged); Cp936 for
    /// every other document.
    FileEncoding KeptEncoding = FileEncoding::Cp936;
    /// The encoding the person was asked about for this document (Cp936: none yet); a reload in
    /// the same encoding follows that answer instead of asking again.
    FileEncoding AnsweredEncoding = FileEncoding::Cp936;
    /// Shows in the status bar which encoding the document is saved in.
    void ShowEncoding();
    /// Says above the editor why the document is a read-only view with its long lines split,
    /// with a button that loads the file whole for editing.
    void ShowSplitViewNotice();
    /// The notice above a split view; nullptr when none was shown.
    QWidget *SplitViewNotice() const { return m_splitNotice; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    /// Whether the window may close: asks about a modified document and saves on Yes.
    bool QueryUnload();
    void Unload();
    bool isActiveDocument() const;
    void showCaretPosition();
    void showModifiedMark();
    void placeChildren();
    void loadWhole();

    frmMain *m_owner;
    QString m_caption;
    QWidget *m_splitNotice = nullptr;
    ScriptDocument *m_script = nullptr;
};
