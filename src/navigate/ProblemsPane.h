/** @file ProblemsPane.h
 *  The "问题" pane beside the find results: the findings of the active document in line order,
 *  or those of a folder check grouped by file with its progress bar and stop button. A double
 *  click (or Enter) asks for the place to be opened. */
#pragma once

#include "check/ScriptFinding.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class ProblemsPane : public QWidget
{
    Q_OBJECT

public:
    enum Role { PathRole = Qt::UserRole, LineRole, ColumnRole, LengthRole };
    /// Rows shown in all; further findings are counted.
    static constexpr int RowLimit = 20000;

    explicit ProblemsPane(QWidget *parent = nullptr);

    /// The findings of one document, in line order.
    void showDocument(const ScriptFindings &findings);
    /// A folder check started: its progress replaces the list.
    void showFolderStarted(const QString &folder);
    void showFolderProgress(int done, int total);
    /// A folder check's findings, grouped by file, and a line for each thing it could not look at
    /// ("无法读取 …"); stopped when it was stopped early.
    void showFolder(const QString &folder, const ScriptFindings &findings, const QStringList &gaps, int filesChecked,
                    bool stopped);
    bool showsFolder() const { return m_folderMode; }
    int count() const { return m_count; }

    QTreeWidget *tree() const { return m_tree; }
    QLabel *summaryLabel() const { return m_summary; }
    QPushButton *stopButton() const { return m_stop; }
    QProgressBar *progressBar() const { return m_progress; }

signals:
    void openRequested(const QString &path, int line, int utf8Column, int utf8Length);
    void stopRequested();
    /// The active document's findings are wanted again instead of a folder check's.
    void documentRequested();
    /// The number of findings shown changed (for the tab's title).
    void countChanged(int count);

private:
    QTreeWidgetItem *rowFor(const ScriptFinding &finding, bool withFile) const;
    /// Empties the list; the memory of a folder's list goes back to the system.
    void clearRows();
    void itemActivated(QTreeWidgetItem *item);
    void setCount(int count);

    QLabel *m_summary;
    QProgressBar *m_progress;
    QPushButton *m_stop;
    QPushButton *m_document;
    QTreeWidget *m_tree;
    bool m_folderMode = false;
    int m_count = 0;
};
