/** @file DocumentRecovery.h
 *  Keeps a recovery copy of every document with unsaved changes: a few seconds after typing
 *  pauses its text is taken without holding the window (TextSnapshot.h) and written on a worker
 *  thread into the private state folder (RecoveryStore.h); the copy goes away when the document is
 *  saved or closed. Where no copy can be made (the state folder is a link, another user's, a file,
 *  or its disk is full), the person is told once, when a document is first modified. */
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>

class QTimer;
class TextSnapshot;
class frmDoc;

class DocumentRecovery : public QObject
{
    Q_OBJECT

public:
    /// How long typing must pause before a copy is taken.
    static constexpr int DefaultPauseMs = 3000;

    explicit DocumentRecovery(QObject *parent = nullptr);
    /// Waits for copies being written, and removes those of documents that went meanwhile.
    ~DocumentRecovery() override;

    /// Keeps copies of doc from now on.
    void watch(frmDoc *doc);
    /// doc was restored from the copy key of an earlier run: that copy is removed once doc's own
    /// is written, or doc is saved or closed.
    void adopt(frmDoc *doc, const QString &key);
    /// Takes a copy of doc after the pause from now (a restored document that nobody types in).
    void copySoon(frmDoc *doc);
    void setPauseMs(int ms) { m_pauseMs = ms; }

signals:
    /// A copy of doc was written (for tests and the benchmark).
    void copied(frmDoc *doc);
    /// A copy of doc could not be written (for tests).
    void notCopied(frmDoc *doc);
    /// The person was told that no copies can be made (for tests).
    void toldCopiesFail();

private:
    struct Watched {
        QPointer<frmDoc> doc;
        QString key;
        QString adopted;
        QTimer *timer = nullptr;
        TextSnapshot *snapshot = nullptr;
        bool writing = false;
        bool again = false;    ///< the text changed while a copy was being written
        bool obsolete = false; ///< saved or closed: the copy being written goes when it is done
    };
    void due(frmDoc *doc);
    void taken(frmDoc *doc, const QByteArray &utf8, qint64 caret, qint64 firstLine, const QVector<qint64> &fileBytes);
    void written(frmDoc *doc, bool ok, int error);
    void checkCopiesCanBeMade();
    void tellCopiesFail(const QString &why);
    void noLongerNeeded(frmDoc *doc);
    void closed(frmDoc *doc);

    QHash<frmDoc *, Watched> m_watched;
    QThreadPool m_writer;
    int m_pauseMs = DefaultPauseMs;
    bool m_checked = false; ///< looked whether copies can be made, at the first modification
    bool m_told = false;    ///< told that they cannot: said once
};
