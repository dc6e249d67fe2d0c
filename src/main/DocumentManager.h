/** @file DocumentManager.h
 *  The documents' life beside the main window: loading, opening from any source, reloading,
 *  saving and saving under a new name, the offer to convert a file of another encoding, the
 *  recovery copies and interrupted saves found at start, and the last session. The main window
 *  hosts the document windows (their frames, places and tabs); this class decides what they hold. */
#pragma once

#include "LastSession.h"

#include <QObject>
#include <QStringList>

class ModalWatch;
class frmDoc;
class frmMain;
struct RecoveryRecord;

class DocumentManager : public QObject
{
    Q_OBJECT

public:
    explicit DocumentManager(frmMain *main);
    DocumentManager(const DocumentManager &) = delete;
    DocumentManager &operator=(const DocumentManager &) = delete;

    // At start.
    /// The content that killed saves were writing, where their files changed since, as new documents.
    void openInterruptedSaves();
    /// Offers the recovery copies a killed run left behind.
    void offerRecovery();
    /// Opens the files of the last session again, with their carets.
    void reopenLastSession();
    /// The open files and their carets as they are now (the window's place is the window's).
    LastSession currentSession() const;

    /// Creates a document window: untitled for a name that is no file, else with the file read.
    frmDoc *loadDoc(const QString &name);
    /// Opens path from any source (see frmMain::OpenDoc).
    void openDoc(QString path);
    /// Opens path now, or once the load, save or question open just now has ended.
    void openWhenFree(const QString &path);
    bool reloadDoc(frmDoc *doc);
    bool saveDoc(frmDoc *doc);
    bool doSaveAs(qint16 d_save, frmDoc *doc);
    frmDoc *documentOf(const QString &path) const;

    bool busy() const { return m_loading > 0 || m_saving > 0; }
    /// Documents created so far; it numbers the untitled ones and the tabs' keys.
    int docCount() const { return m_docCount; }
    /// The open and save dialogs' filter: allFiles, then every highlighter's.
    static QString filterFromTable(const QString &allFiles);

signals:
    /// doc now stands for a file: loaded, or saved under a new name.
    void documentFileChanged(frmDoc *doc);

private:
    bool restoreDoc(const RecoveryRecord &record, bool untitled);
    frmDoc *loadDocument(QString name);
    void offerConversion(frmDoc *doc);
    void openWaiting();
    /// Opens what waited once nothing is loading or saving any more.
    void loadOrSaveEnded();
    bool saveTo(frmDoc *doc, const QString &path);
    bool writeDocument(frmDoc *doc, const QString &path);

    frmMain *m_main;
    ModalWatch *m_modalWatch;
    int m_docCount = 0;
    int m_loading = 0;          ///< documents being loaded just now
    int m_saving = 0;           ///< documents being saved just now
    QStringList m_waitingOpens; ///< paths asked for during a load or a question, opened after it
};
