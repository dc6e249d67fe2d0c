/** @file LastSession.h
 *  The files that were open when the program was last quit (in their order, the active one, each
 *  caret and first visible line), the main window's place, size and state and whether the
 *  document windows were maximised, kept in the per-user settings beside the recent files. */
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct LastSession {
    struct Document {
        QString file;
        qint64 caret = 0;
        qint64 firstVisibleLine = 0;
    };
    QList<Document> documents;
    int active = -1;           ///< index into documents; -1 for none
    QByteArray windowGeometry; ///< QWidget::saveGeometry of the main window (its state included)
    bool documentsMaximised = false;

    static LastSession load();
    void save() const;

    /// Whether a start without a file reopens the last session ("启动时打开上次的文件"; on unless turned off).
    static bool reopenAtStart();
    static void setReopenAtStart(bool on);
};
