/** @file FindResultsPane.cpp
 *  Streaming results into the tree, and drawing a hit marked inside its line. */
#include "FindResultsPane.h"

#include "platform/FileName.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

/// Draws a hit row: the line number, then the line with the hit on a highlighted background.
class HitDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Rows without a ShownStartRole value, the file branches, take the default drawing. A hit row
    // draws in two passes: the style first paints background, selection and focus with the text
    // removed, then the text is drawn in three pieces (before, hit, after), each starting where
    // the previous one ended.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QVariant start = index.data(FindResultsPane::ShownStartRole);
        if (!start.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

        // The prefix is the "line: " text that addFile puts in front of the shown line, so the
        // hit's start in the row text is shifted by its length: with prefix "12: " (4 characters)
        // and shownStart 6, the hit begins at index 10.
        const QString prefix = index.data(FindResultsPane::PrefixRole).toString(); // "12: "
        const int hitFrom = prefix.size() + start.toInt();
        const int hitLength = index.data(FindResultsPane::ShownLengthRole).toInt();
        const QRect rect = opt.rect.adjusted(4, 0, -2, 0);
        const QFontMetrics metrics(opt.font);
        // left and mid accept indexes past the end, so if the hit lies beyond the text the hit and
        // after pieces are empty and only the whole text is drawn.
        const QString before = text.left(hitFrom);
        const QString hit = text.mid(hitFrom, hitLength);
        const QString after = text.mid(hitFrom + hitLength);
        painter->save();
        const bool selected = opt.state & QStyle::State_Selected;
        painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        int x = rect.left();
        // Each piece gets a rectangle from the current x to the right edge, so a long line is
        // clipped at the edge; x then moves by the piece's width in the same font, which keeps the
        // pieces joined.
        const auto draw = [&](const QString &piece) {
            painter->drawText(QRect(x, rect.top(), rect.right() - x, rect.height()),
                              Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, piece);
            x += metrics.horizontalAdvance(piece);
        };
        draw(before);
        const int hitWidth = metrics.horizontalAdvance(hit);
        // The fill is a fixed yellow, one pixel in from top and bottom, whatever the palette or
        // selection, which is why the hit is drawn in black and the pen is set back afterwards.
        painter->fillRect(QRect(x, rect.top() + 1, hitWidth, rect.height() - 2), QColor(0xFF, 0xE0, 0x60));
        painter->setPen(Qt::black);
        draw(hit);
        painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        draw(after);
        painter->restore();
    }
};

/// Tabs and other control characters would draw as boxes in a one-line row.
QString printable(QString text)
{
    // Characters are replaced one for one, never removed, so the shown text keeps its length and
    // ShownStartRole still indexes the same characters.
    for (QChar &c : text)
        if (c.unicode() < 0x20)
            c = QLatin1Char(' ');
    return text;
}

} // namespace

FindResultsPane::FindResultsPane(QWidget *parent)
    : QWidget(parent),
      m_job(new FindInFilesJob(this)),
      m_summary(new QLabel),
      m_progress(new QProgressBar),
      m_stop(new QPushButton(QStringLiteral("停止(&T)"))),
      m_close(new QPushButton(QStringLiteral("关闭"))),
      m_tree(new QTreeWidget)
{
    setObjectName(QStringLiteral("FindResultsPane"));
    m_tree->setHeaderHidden(true);
    m_tree->setUniformRowHeights(true);
    // The delegate is parented to the tree and goes with it.
    m_tree->setItemDelegate(new HitDelegate(m_tree));
    m_tree->setAllColumnsShowFocus(true);
    // A long summary (a long search text, many skipped files) wraps within the pane instead of
    // widening it, and with it the main window; the whole line is its tip.
    m_summary->setWordWrap(true);
    m_summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_progress->setMaximumWidth(200);
    m_progress->setTextVisible(false);
    // Progress bar and stop button stay idle until search() starts a job; searchFinished and
    // showList set them back.
    m_progress->hide();
    m_stop->setEnabled(false);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    bar->addWidget(m_summary, 1);
    bar->addWidget(m_progress);
    bar->addWidget(m_stop);
    bar->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(m_tree, 1);

    connect(m_job, &FindInFilesJob::fileSearched, this, &FindResultsPane::addFile);
    connect(m_job, &FindInFilesJob::finished, this, &FindResultsPane::searchFinished);
    // progress is emitted in the searching threads; with this pane as the receiver's context the
    // lambda runs queued in the pane's thread. qMax keeps the range from collapsing to 0..0 when
    // total is 0.
    connect(m_job, &FindInFilesJob::progress, this, [this](int done, int total) {
        m_progress->setRange(0, qMax(total, 1));
        m_progress->setValue(done);
    });
    connect(m_stop, &QPushButton::clicked, m_job, &FindInFilesJob::stop);
    // The running search is stopped before the pane asks to be closed.
    connect(m_close, &QPushButton::clicked, this, [this] {
        m_job->stop();
        emit closeRequested();
    });
    connect(m_tree, &QTreeWidget::itemActivated, this, &FindResultsPane::itemActivated);
}

bool FindResultsPane::search(const FindInFilesQuery &query, QString *error)
{
    // The tree and the row count are reset before the start is tried, so when start fails the old
    // results are already gone while the summary line still shows the previous text. m_text is
    // kept because searchFinished needs the search text and the summary does not carry it.
    m_tree->clear();
    m_rows = 0;
    m_text = query.text;
    if (!m_job->start(query, error))
        return false;
    m_summary->setText(QStringLiteral("正在查找“%1”...").arg(query.text));
    m_summary->setToolTip(m_summary->text());
    m_progress->setValue(0);
    m_progress->show();
    m_stop->setEnabled(true);
    return true;
}

void FindResultsPane::showList(const QString &summary, const QVector<FileHits> &files)
{
    // A running search is stopped first; the files are then added through addFile so RowLimit
    // applies to them as well.
    m_job->stop();
    m_tree->clear();
    m_rows = 0;
    m_progress->hide();
    m_stop->setEnabled(false);
    for (const FileHits &file : files)
        addFile(file);
    m_summary->setText(summary);
}

void FindResultsPane::addFile(const FileHits &result)
{
    // RowLimit counts hit rows over all files. Once it is reached, later files get no branch at
    // all; a file that crosses it keeps its branch with only some rows. For example, at 19990 rows
    // a file with 30 hits gets 10 rows, and the next file is dropped.
    if (m_rows >= RowLimit)
        return;
    auto *file = new QTreeWidgetItem(m_tree);
    // The branch shows result.count, every hit in the file, not the number of rows listed under
    // it.
    file->setText(
        0,
        QStringLiteral("%1  (%2 处)").arg(QDir::toNativeSeparators(FileNameForDisplay(result.path))).arg(result.count));
    file->setData(0, PathRole, result.path);
    for (const TextHit &hit : result.hits) {
        if (m_rows >= RowLimit)
            break;
        auto *row = new QTreeWidgetItem(file);
        // The line is shown counted from 1, while LineRole keeps it counted from 0 for
        // openRequested.
        const QString prefix = QStringLiteral("%1: ").arg(hit.line + 1);
        row->setText(0, prefix + printable(hit.shown));
        row->setData(0, PrefixRole, prefix);
        row->setData(0, PathRole, result.path);
        row->setData(0, LineRole, hit.line);
        // Column and length are in UTF-8 bytes for opening the file; ShownStart and ShownLength
        // index the shown QString and serve only the delegate.
        row->setData(0, ColumnRole, hit.utf8Column);
        row->setData(0, LengthRole, hit.utf8Length);
        row->setData(0, ShownStartRole, hit.shownStart);
        row->setData(0, ShownLengthRole, hit.shownLength);
        ++m_rows;
    }
    file->setExpanded(true);
}

void FindResultsPane::searchFinished(const FindInFilesSummary &summary)
{
    m_progress->hide();
    m_stop->setEnabled(false);
    QString text = QStringLiteral("“%1”：%2 个文件中共 %3 处，查找了 %4 个文件")
                       .arg(m_text)
                       .arg(summary.filesWithHits)
                       .arg(summary.hits)
                       .arg(summary.filesSearched);
    // Each extra clause is appended only when its count is above zero; the 512 MB in the text
    // matches FindInFilesJob::LargestFile.
    if (summary.skippedBinary > 0)
        text += QStringLiteral("，跳过二进制文件 %1 个").arg(summary.skippedBinary);
    if (summary.skippedLarge > 0)
        text += QStringLiteral("，跳过超过 512 MB 的文件 %1 个").arg(summary.skippedLarge);
    if (summary.unreadable > 0)
        text += QStringLiteral("，无法读取 %1 个").arg(summary.unreadable);
    if (summary.unreadableFolders > 0)
        text += QStringLiteral("，无法读取的文件夹 %1 个").arg(summary.unreadableFolders);
    if (m_rows >= RowLimit)
        text += QStringLiteral("（只列出前 %1 处）").arg(RowLimit);
    if (summary.stopped)
        text += QStringLiteral("（已停止）");
    m_summary->setText(text);
    m_summary->setToolTip(text);
}

void FindResultsPane::itemActivated(QTreeWidgetItem *item)
{
    // Only hit rows carry LineRole, so activating a file branch does nothing.
    if (!item || !item->data(0, LineRole).isValid())
        return;
    emit openRequested(item->data(0, PathRole).toString(), item->data(0, LineRole).toInt(),
                       item->data(0, ColumnRole).toInt(), item->data(0, LengthRole).toInt());
}
