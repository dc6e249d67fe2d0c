/** @file ProblemsPane.cpp */
#include "ProblemsPane.h"

#include "platform/FileName.h"
#include "platform/FreeMemory.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

/// A path as the file browser shows it: a name in GBK bytes as its characters.
QString shownPath(const QString &path) { return QDir::toNativeSeparators(FileNameForDisplay(path)); }

// Error and Warning get the style's critical and warning icons; Hint falls through to the
// information icon after the switch, and so does any value the switch does not name.
QIcon iconOf(ScriptFinding::Severity severity, const QStyle *style)
{
    switch (severity) {
    case ScriptFinding::Error: return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case ScriptFinding::Warning: return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case ScriptFinding::Hint: break;
    }
    return style->standardIcon(QStyle::SP_MessageBoxInformation);
}

} // namespace

// Builds a top bar over a three-column tree: the summary takes the spare width, then the progress
// bar, the stop button and the document button. The last three start hidden. The closing
// showDocument({}) puts the pane in document mode with an empty list and a count of 0.
ProblemsPane::ProblemsPane(QWidget *parent)
    : QWidget(parent),
      m_summary(new QLabel),
      m_progress(new QProgressBar),
      m_stop(new QPushButton(QStringLiteral("停止(&T)"))),
      m_document(new QPushButton(QStringLiteral("当前文档(&D)"))),
      m_tree(new QTreeWidget)
{
    setObjectName(QStringLiteral("ProblemsPane"));
    auto *top = new QHBoxLayout;
    top->setContentsMargins(4, 2, 4, 2);
    top->addWidget(m_summary, 1);
    top->addWidget(m_progress);
    top->addWidget(m_stop);
    top->addWidget(m_document);
    m_progress->setMaximumWidth(240);
    m_progress->hide();
    m_stop->hide();
    m_document->hide();
    m_tree->setColumnCount(3);
    m_tree->setHeaderLabels({QStringLiteral("问题"), QStringLiteral("行"), QStringLiteral("文件")});
    m_tree->setRootIsDecorated(false);
    m_tree->setUniformRowHeights(true);
    m_tree->header()->setStretchLastSection(true);
    m_tree->setColumnWidth(0, 420);
    m_tree->setColumnWidth(1, 60);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addWidget(m_tree, 1);
    connect(m_tree, &QTreeWidget::itemActivated, this, &ProblemsPane::itemActivated);
    connect(m_stop, &QPushButton::clicked, this, &ProblemsPane::stopRequested);
    connect(m_document, &QPushButton::clicked, this, &ProblemsPane::documentRequested);
    showDocument({});
}

QTreeWidgetItem *ProblemsPane::rowFor(const ScriptFinding &finding, bool withFile) const
{
    auto *item = new QTreeWidgetItem;
    item->setIcon(0, iconOf(finding.severity, style()));
    item->setText(0, finding.message);
    item->setToolTip(0, QStringLiteral("%1: %2").arg(ScriptFinding::severityText(finding.severity), finding.message));
    item->setText(1, QString::number(finding.line + 1));
    if (withFile)
        item->setText(2, shownPath(finding.path));
    item->setData(0, PathRole, finding.path);
    item->setData(0, LineRole, finding.line);
    item->setData(0, ColumnRole, finding.column);
    item->setData(0, LengthRole, finding.length);
    return item;
}

void ProblemsPane::clearRows()
{
    // Worked out before clear(), since the tree holds no rows afterwards; memory is handed back
    // only after a folder list that held rows.
    const bool heldFolder = m_folderMode && m_tree->topLevelItemCount() > 0;
    m_tree->clear();
    if (heldFolder)
        ReturnFreeMemoryToSystem(); // a folder's list may have held hundreds of megabytes
}

// Rows are built into a list and added in one call. At most RowLimit rows are shown, but the
// summary and the count use every finding: 25000 findings show 20000 rows and a count of 25000.
void ProblemsPane::showDocument(const ScriptFindings &findings)
{
    clearRows();
    m_folderMode = false;
    m_progress->hide();
    m_stop->hide();
    m_document->hide();
    m_tree->setRootIsDecorated(false);
    m_tree->setColumnHidden(2, true);
    QList<QTreeWidgetItem *> rows;
    for (const ScriptFinding &finding : findings) {
        if (rows.size() >= RowLimit)
            break;
        rows << rowFor(finding, false);
    }
    m_tree->addTopLevelItems(rows);
    m_summary->setText(findings.isEmpty() ? QStringLiteral("当前文档没有发现问题")
                                          : QStringLiteral("当前文档: %1 个问题").arg(findings.size()));
    setCount(int(findings.size()));
}

void ProblemsPane::showFolderStarted(const QString &folder)
{
    clearRows();
    m_folderMode = true;
    m_summary->setText(QStringLiteral("正在检查 %1 ...").arg(shownPath(folder)));
    // A range of 0..0 makes the bar a busy indicator until showFolderProgress gives it a real
    // range.
    m_progress->setRange(0, 0);
    m_progress->show();
    m_stop->show();
    m_document->hide();
    setCount(0);
}

void ProblemsPane::showFolderProgress(int done, int total)
{
    // With a total of 0 the range becomes 0..1, so the bar leaves the busy state instead of
    // staying in it.
    m_progress->setRange(0, qMax(1, total));
    m_progress->setValue(done);
}

// Findings are grouped by comparing each path with the previous one. A path that comes back after
// another path therefore gets a second file row, which means the findings must arrive grouped by
// file.
void ProblemsPane::showFolder(const QString &folder, const ScriptFindings &findings, const QStringList &gaps,
                              int filesChecked, bool stopped)
{
    m_folderMode = true;
    m_progress->hide();
    m_stop->hide();
    m_document->show();
    m_tree->clear();
    m_tree->setRootIsDecorated(true);
    m_tree->setColumnHidden(2, true);
    QTreeWidgetItem *file = nullptr;
    int rows = 0;
    const QDir base(folder);
    for (const ScriptFinding &finding : findings) {
        // RowLimit counts finding rows only; file rows and gap rows are not counted.
        if (rows >= RowLimit)
            break;
        // File rows hold a PathRole but no LineRole, so activating one opens nothing.
        if (!file || file->data(0, PathRole).toString() != finding.path) {
            file = new QTreeWidgetItem(m_tree);
            file->setData(0, PathRole, finding.path);
            file->setText(0, shownPath(base.relativeFilePath(finding.path)));
            file->setExpanded(true);
        }
        file->addChild(rowFor(finding, false));
        // The file row's title is rewritten after each child with the current child count; the
        // third finding in a.txt makes it "a.txt (3)".
        file->setText(
            0, QStringLiteral("%1 (%2)").arg(shownPath(base.relativeFilePath(finding.path))).arg(file->childCount()));
        ++rows;
    }
    // Gap rows come after every file group. They carry the error icon and no roles, so they cannot
    // be opened.
    for (const QString &gap : gaps) {
        auto *item = new QTreeWidgetItem(m_tree);
        item->setIcon(0, iconOf(ScriptFinding::Error, style()));
        item->setText(0, gap);
    }
    m_tree->expandAll();
    QString summary =
        QStringLiteral("%1: 检查了 %2 个文件，%3 个问题").arg(shownPath(folder)).arg(filesChecked).arg(findings.size());
    if (stopped)
        summary += QStringLiteral("（已停止）");
    m_summary->setText(summary);
    // As in document mode, the count is every finding, not the rows shown.
    setCount(int(findings.size()));
}

void ProblemsPane::setCount(int count)
{
    m_count = count;
    emit countChanged(count);
}

void ProblemsPane::itemActivated(QTreeWidgetItem *item)
{
    // Only finding rows carry a LineRole; file and gap rows are ignored here.
    if (!item || !item->data(0, LineRole).isValid())
        return;
    emit openRequested(item->data(0, PathRole).toString(), item->data(0, LineRole).toInt(),
                       item->data(0, ColumnRole).toInt(), item->data(0, LengthRole).toInt());
}
