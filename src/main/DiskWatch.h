/** @file DiskWatch.h
 *  Documents whose files another program changed, deleted or replaced: looked at when the program
 *  becomes active again and when the file watcher reports a change, and asked about one at a time.
 *  A file that keeps changing is asked about once until the person acts on its document again
 *  (types, saves, or comes back to the program); and nothing is asked while another application is
 *  in front: the task bar entry flashes, and the questions come when the program is activated. */
#pragma once

#include "platform/FileWatcher.h"

#include <QObject>
#include <QTimer>

class frmDoc;
class frmMain;

class DiskWatch : public QObject
{
    Q_OBJECT

public:
    /// How long a burst of watcher reports (a program writing a file) settles before the look.
    static constexpr int SettleMs = 200;

    explicit DiskWatch(frmMain *main);

    /// Looks at every document's file now and asks about each that changed since the document
    /// last read, wrote or asked about it. Waits while a document loads or saves, or while a
    /// question of its own is open.
    void CheckFiles();
    /// Watches the files of the open documents, and only those.
    void Rewatch();

signals:
    /// A look at the files ended (for tests: a later event to wait for).
    void Checked();

private:
    enum class Answer { Ask, AllYes, AllNo };
    void askAboutChanged(frmDoc *doc, int unmodifiedLeft, Answer &forAll);
    void tellGone(frmDoc *doc);
    void applicationStateChanged(Qt::ApplicationState state);

    frmMain *m_main;
    FileWatcher m_watcher; ///< by the names' bytes: a GBK name is watched too
    QTimer m_settle;
    bool m_checking = false;
    bool m_again = false;
    bool m_active = true;   ///< the program is the application in front
    bool m_alerted = false; ///< the task bar entry flashed since the program was last in front
};
