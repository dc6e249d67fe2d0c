/** @file FindResultsPane.h
 *  The results of a find in files, below the document area: one branch per file with its count,
 *  one row per hit with the line number and the line, the hit marked. A progress bar and a stop
 *  button while the search runs; a double click asks for the file to be opened at the hit. */
#pragma once

#include "FindInFilesJob.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class FindResultsPane : public QWidget
{
    Q_OBJECT

public:
    /// Rows shown in all; further hits are counted but not listed.
    static constexpr int RowLimit = 20000;
    enum Role {
        PathRole = Qt::UserRole,
        LineRole,
        ColumnRole,
        LengthRole,
        ShownStartRole,
        ShownLengthRole,
        PrefixRole
    };

    explicit FindResultsPane(QWidget *parent = nullptr);
    FindResultsPane(const FindResultsPane &) = delete;
    FindResultsPane &operator=(const FindResultsPane &) = delete;

    /// Starts a search, replacing the results shown; false with a message text when it cannot run.
    bool search(const FindInFilesQuery &query, QString *error = nullptr);
    /// Shows a list found elsewhere (the references of a label), replacing the results shown.
    void showList(const QString &summary, const QVector<FileHits> &files);
    FindInFilesJob *job() const { return m_job; }
    QTreeWidget *tree() const { return m_tree; }
    QLabel *summaryLabel() const { return m_summary; }
    QPushButton *stopButton() const { return m_stop; }

signals:
    /// Open path and select the hit: line counted from 0, column and length in UTF-8 bytes.
    void openRequested(const QString &path, int line, int utf8Column, int utf8Length);
    void closeRequested();

private:
    void addFile(const FileHits &result);
    void searchFinished(const FindInFilesSummary &summary);
    void itemActivated(QTreeWidgetItem *item);

    FindInFilesJob *m_job;
    QLabel *m_summary;
    QProgressBar *m_progress;
    QPushButton *m_stop;
    QPushButton *m_close;
    QTreeWidget *m_tree;
    QString m_text;
    int m_rows = 0;
};
