/** @file ucFolderView.cpp
 *  The folder tree control: the path table, the lazy listing with its attribute filter, and the caret events. */
#include "ucFolderView.h"

#include "platform/FolderListing.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStorageInfo>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int RecordRole = Qt::UserRole;
constexpr int FilledRole = Qt::UserRole + 1;

constexpr int AttrReadOnly = 1;
constexpr int AttrHidden = 2;
constexpr int AttrDirectory = 16;
constexpr int AttrArchive = 32;
constexpr int AttrNormal = 128;

// Reading a large folder can take a while; the user sees that the program is busy.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

QString asFolder(const QString &path) { return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/'); }

// Kernel and run-time file systems are no place to look for scripts.
bool isBrowsableVolume(const QStorageInfo &volume)
{
    static const QByteArrayList pseudoTypes = {
        "autofs",   "binfmt_misc", "bpf",        "cgroup",     "cgroup2",  "configfs", "debugfs", "devpts",
        "devtmpfs", "efivarfs",    "fusectl",    "hugetlbfs",  "mqueue",   "nsfs",     "overlay", "proc",
        "pstore",   "ramfs",       "rpc_pipefs", "securityfs", "squashfs", "sysfs",    "tmpfs",   "tracefs"};
    if (!volume.isValid() || !volume.isReady() || pseudoTypes.contains(volume.fileSystemType()))
        return false;
    const QString root = volume.rootPath();
    for (const QLatin1String system :
         {QLatin1String("/proc"), QLatin1String("/sys"), QLatin1String("/dev"), QLatin1String("/run")}) {
        if (root == system || root.startsWith(system + QLatin1Char('/')))
            return false;
    }
    return QFileInfo(root).isDir();
}

// The "*." test of a folder: is there a subfolder whose name has no extension? Stops at the first.
bool hasPlainSubfolder(const QString &folder)
{
    bool found = false;
    ForEachFolderEntry(folder, true, [&found](const FolderEntry &entry) {
        found = !entry.name.contains(QLatin1Char('.'))
            && ucFolderView::isFolderAttribute(
                ucFolderView::attributeValue(entry.name, entry.isDir, entry.isFile, entry.isWritable));
        return !found;
    });
    return found;
}

} // namespace

// The caret carries the selection, as in a native tree, and every move of it can be refused by the host
// before it happens. All moves pass through here: mouse, keyboard, type-ahead and our own calls.
class ucFolderView::CaretModel : public QItemSelectionModel
{
public:
    CaretModel(QAbstractItemModel *model, ucFolderView *owner) : QItemSelectionModel(model), m_owner(owner) {}

    using QItemSelectionModel::select;

    void setCurrentIndex(const QModelIndex &index, SelectionFlags command) override
    {
        Q_UNUSED(command)
        const SelectionFlags caret = index.isValid() ? SelectionFlags(ClearAndSelect | Rows) : SelectionFlags(Clear);
        if (!m_owner->m_initialised || index == currentIndex()) {
            QItemSelectionModel::setCurrentIndex(index, caret);
            return;
        }
        const QPersistentModelIndex from = currentIndex();
        if (!m_owner->allowCaretMove(from, index))
            return;
        const QString oldPath = m_owner->pathOf(from);
        QItemSelectionModel::setCurrentIndex(index, caret);
        m_owner->caretMoved(from, index, oldPath);
    }

    void select(const QItemSelection &selection, SelectionFlags command) override
    {
        // A view selects the pressed item right after asking to move the caret there; when that move was
        // refused, the item must not light up.
        if (command & Select) {
            const QModelIndexList indexes = selection.indexes();
            for (const QModelIndex &index : indexes) {
                if (index != currentIndex())
                    return;
            }
        }
        QItemSelectionModel::select(selection, command);
    }

private:
    ucFolderView *m_owner;
};

// Buttons and lines can be switched separately in every style: the lines are drawn here, the base style
// draws only the button.
class ucFolderView::BranchStyle : public QProxyStyle
{
public:
    bool buttons = true;
    bool lines = true;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (element != PE_IndicatorBranch) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        if (lines)
            drawLines(option, painter);
        if (const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option)) {
            QStyleOptionViewItem button(*item);
            button.state = buttonState(option->state);
            QProxyStyle::drawPrimitive(element, &button, painter, widget);
        } else {
            QStyleOption button(*option);
            button.state = buttonState(option->state);
            QProxyStyle::drawPrimitive(element, &button, painter, widget);
        }
    }

private:
    State buttonState(State state) const
    {
        state &= ~(State_Item | State_Sibling);
        if (!buttons)
            state &= ~State_Children;
        return state;
    }

    static void drawLines(const QStyleOption *option, QPainter *painter)
    {
        const QRect r = option->rect;
        const int x = r.left() + r.width() / 2;
        const int y = r.top() + r.height() / 2;
        const bool sibling = option->state & State_Sibling;
        painter->save();
        painter->setPen(QPen(option->palette.color(QPalette::Dark), 1, Qt::DotLine));
        if (option->state & State_Item) {
            painter->drawLine(x, y, r.right(), y);
            painter->drawLine(x, r.top(), x, sibling ? r.bottom() : y);
        } else if (sibling) {
            painter->drawLine(x, r.top(), x, r.bottom());
        }
        painter->restore();
    }
};

class ucFolderView::ItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool hideSelection = false;
    bool trackSelect = false;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (hideSelection && option->widget && !option->widget->hasFocus())
            option->state &= ~QStyle::State_Selected;
        if (trackSelect && (option->state & QStyle::State_MouseOver)) {
            option->font.setUnderline(true);
            option->palette.setColor(QPalette::Text, option->palette.color(QPalette::Link));
        }
    }
};

ucFolderView::ucFolderView(QWidget *parent) : QWidget(parent) {}

ucFolderView::~ucFolderView()
{
    // Nothing reaches the host from a tree being torn down, and the tree goes before the table it reads.
    m_initialised = false;
    // The tree's teardown sends its viewport events; none may reach a filter that would ask the
    // half-destroyed tree for its viewport.
    if (m_viewport)
        m_viewport->removeEventFilter(this);
    m_viewport = nullptr;
    delete m_tree;
    m_tree = nullptr;
    m_paths.clear();
}

int ucFolderView::attributeValue(const QString &fileName, bool isDir, bool isRegularFile, bool isWritable)
{
    int value = isDir ? AttrDirectory : (isRegularFile ? AttrArchive : 0);
    if (!isWritable)
        value |= AttrReadOnly;
    if (fileName.startsWith(QLatin1Char('.')))
        value |= AttrHidden;
    return value == 0 ? AttrNormal : value;
}

int ucFolderView::attributeValue(const QFileInfo &info)
{
    return attributeValue(info.fileName(), info.isDir(), info.isFile(), info.isWritable());
}

bool ucFolderView::isListedAttribute(int value)
{
    switch (value) {
    case 2:
    case 7:
    case 18:
    case 22:
    case 38:
    case 39: return false;
    default: return true;
    }
}

bool ucFolderView::isFolderAttribute(int value)
{
    return value == AttrDirectory || value == (AttrDirectory | AttrReadOnly);
}

bool ucFolderView::Initialize()
{
    if (m_tree)
        return false;

    m_tree = new QTreeWidget(this);
    m_tree->setColumnCount(1);
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setUniformRowHeights(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setDragEnabled(false);
    // Long names are shown whole: the column is as wide as the widest name, the tree scrolls sideways.
    m_tree->header()->setStretchLastSection(false);
    m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_tree->setTextElideMode(Qt::ElideNone);

    QItemSelectionModel *defaultModel = m_tree->selectionModel();
    auto *caretModel = new CaretModel(m_tree->model(), this);
    caretModel->setParent(m_tree);
    m_tree->setSelectionModel(caretModel);
    delete defaultModel;

    m_branchStyle = new BranchStyle;
    m_branchStyle->setParent(this);
    m_tree->setStyle(m_branchStyle);
    m_delegate = new ItemDelegate(m_tree);
    m_tree->setItemDelegate(m_delegate);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);

    m_font = font();
    m_tree->setFont(m_font);

    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) {
        fillFolder(item);
        fitColumn();
    });
    connect(m_tree, &QTreeWidget::itemCollapsed, this, [this] { fitColumn(); });
    m_viewport = m_tree->viewport();
    m_viewport->installEventFilter(this);
    setFocusProxy(m_tree);

    fillDrives();
    m_tree->expandItem(m_top);
    m_initialised = true;
    return true;
}

void ucFolderView::fitColumn()
{
    // At once rather than at the next layout, so that what is shown where does not move later.
    m_tree->resizeColumnToContents(0);
    m_tree->header()->resizeSection(0, qMax(m_tree->header()->sectionSize(0), m_tree->viewport()->width()));
}

void ucFolderView::fillDrives()
{
    QFileIconProvider icons;
    m_top = new QTreeWidgetItem(QStringList{QStringLiteral("计算机")});
    m_top->setIcon(0, icons.icon(QAbstractFileIconProvider::Computer));
    m_tree->addTopLevelItem(m_top);
    m_tree->setCurrentItem(m_top);

    struct Drive {
        QString path;
        QString text;
    };
    QVector<Drive> drives;
    const auto addDrive = [&drives](const QString &path, const QString &text) {
        const QString folder = asFolder(QDir::cleanPath(path));
        for (const Drive &drive : drives) {
            if (drive.path == folder)
                return;
        }
        drives.append({folder, text});
    };
    addDrive(QDir::rootPath(), QStringLiteral("根目录 (/)"));
    addDrive(QDir::homePath(), QStringLiteral("主文件夹 (%1)").arg(QDir::homePath()));
    const QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    for (const QStorageInfo &volume : volumes) {
        if (!isBrowsableVolume(volume))
            continue;
        const QString name = volume.name();
        addDrive(volume.rootPath(),
                 name.isEmpty() ? volume.rootPath() : QStringLiteral("%1 (%2)").arg(name, volume.rootPath()));
    }

    const QIcon driveIcon = icons.icon(QAbstractFileIconProvider::Drive);
    for (const Drive &drive : drives) {
        auto *item = new QTreeWidgetItem(QStringList{drive.text});
        item->setIcon(0, driveIcon);
        // A drive shows its expand button before it is read.
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        item->setData(0, RecordRole, appendRecord(item, drive.path));
        m_top->addChild(item);
    }
}

void ucFolderView::fillFolder(QTreeWidgetItem *item)
{
    if (item->data(0, FilledRole).toBool())
        return;
    item->setData(0, FilledRole, true);
    if (item == m_top)
        return;

    const WaitCursor wait;
    // A folder stored without its "/" (a hidden read-only one, say) still lists its own entries.
    const QString folder = asFolder(m_paths.value(item->data(0, RecordRole).toInt()).path);
    // Names the file system holds as bytes that are not UTF-8 keep them, so such a file still opens.
    const QVector<FolderEntry> entries = ListFolder(folder);

    QFileIconProvider icons;
    const QIcon folderIcon = icons.icon(QAbstractFileIconProvider::Folder);
    const QIcon fileIcon = icons.icon(QAbstractFileIconProvider::File);
    QList<QTreeWidgetItem *> children;
    for (const FolderEntry &entry : entries) {
        const int attributes = attributeValue(entry.name, entry.isDir, entry.isFile, entry.isWritable);
        if (!isListedAttribute(attributes))
            continue;
        const QString &name = entry.name;
        auto *child = new QTreeWidgetItem(QStringList{entry.displayName});
        child->setToolTip(0, entry.displayName);
        child->setIcon(0, entry.isDir ? folderIcon : fileIcon);
        child->setChildIndicatorPolicy(entry.isDir && hasPlainSubfolder(folder + name)
                                           ? QTreeWidgetItem::ShowIndicator
                                           : QTreeWidgetItem::DontShowIndicator);
        const QString entryPath = isFolderAttribute(attributes) ? folder + name + QLatin1Char('/') : folder + name;
        child->setData(0, RecordRole, appendRecord(child, entryPath));
        children.append(child);
    }

    if (children.isEmpty()) {
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
        return;
    }
    item->addChildren(children);
    // A folder listed without an expand button (it has no subfolder) would keep its entries out
    // of the view: the tree shows no children under an item that says it has none.
    item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    m_tree->scrollToItem(item);
}

int ucFolderView::appendRecord(QTreeWidgetItem *item, const QString &path)
{
    m_paths.append({item, path});
    return int(m_paths.size() - 1);
}

QString ucFolderView::pathOf(const QModelIndex &index) const
{
    // No item, and the computer item, carry no record number and so read as record 0.
    return m_paths.value(index.data(RecordRole).toInt()).path;
}

QTreeWidgetItem *ucFolderView::findRecord(const QString &path) const
{
    for (const PathRecord &record : m_paths) {
        if (record.path.compare(path, Qt::CaseInsensitive) == 0)
            return record.item;
    }
    return nullptr;
}

bool ucFolderView::isTop(const QModelIndex &index) const
{
    return index.isValid() && m_tree->itemFromIndex(index) == m_top;
}

bool ucFolderView::allowCaretMove(const QModelIndex &from, const QModelIndex &to)
{
    if (isTop(to))
        return true;

    // The target shows highlighted while the host decides.
    QAbstractItemModel *model = m_tree->model();
    if (to.isValid()) {
        model->setData(to, m_tree->palette().brush(QPalette::Highlight), Qt::BackgroundRole);
        model->setData(to, m_tree->palette().brush(QPalette::HighlightedText), Qt::ForegroundRole);
        m_tree->viewport()->repaint(m_tree->visualRect(to));
    }
    bool cancel = false;
    emit ChangeBefore(pathOf(to), cancel);
    if (to.isValid()) {
        model->setData(to, QVariant(), Qt::BackgroundRole);
        model->setData(to, QVariant(), Qt::ForegroundRole);
    }

    if (cancel && from.isValid())
        m_tree->scrollTo(from);
    return !cancel;
}

void ucFolderView::caretMoved(const QModelIndex &from, const QModelIndex &to, const QString &oldPath)
{
    if (!isTop(to))
        emit ChangeAfter(oldPath);

    if (m_singleExpand) {
        QTreeWidgetItem *oldItem = m_tree->itemFromIndex(from);
        QTreeWidgetItem *newItem = m_tree->itemFromIndex(to);
        bool oldIsAncestor = false;
        for (QTreeWidgetItem *up = newItem; up && !oldIsAncestor; up = up->parent())
            oldIsAncestor = up == oldItem;
        if (oldItem && !oldIsAncestor)
            m_tree->collapseItem(oldItem);
        if (newItem)
            m_tree->expandItem(newItem);
    }
}

bool ucFolderView::Go(int Where)
{
    if (Where == 0 && m_tree) {
        QTreeWidgetItem *item = m_tree->currentItem();
        if (item && item->parent() && item->parent() != m_top)
            m_tree->setCurrentItem(item->parent());
    }
    return false;
}

int ucFolderView::BorderStyle() const { return m_tree && m_tree->frameShape() != QFrame::NoFrame ? 1 : 0; }

void ucFolderView::BorderStyle(int Value)
{
    if (!m_tree || (Value != 0 && Value != 1))
        return;
    m_tree->setFrameStyle(Value == 1 ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
}

bool ucFolderView::Enabled() const { return isEnabled(); }

void ucFolderView::Enabled(bool Value)
{
    if (!m_tree)
        return;
    setEnabled(Value);
    m_tree->setEnabled(Value);
}

QFont ucFolderView::Font() const { return m_font; }

void ucFolderView::Font(const QFont &Value)
{
    if (!m_tree)
        return;
    m_font = Value;
    m_tree->setFont(m_font);
}

bool ucFolderView::HasButtons() const { return m_hasButtons; }

void ucFolderView::HasButtons(bool Value)
{
    if (!m_tree)
        return;
    m_hasButtons = Value;
    m_branchStyle->buttons = Value;
    m_tree->viewport()->update();
}

bool ucFolderView::HasLines() const { return m_hasLines; }

void ucFolderView::HasLines(bool Value)
{
    if (!m_tree)
        return;
    m_hasLines = Value;
    m_branchStyle->lines = Value;
    m_tree->viewport()->update();
}

bool ucFolderView::HideSelection() const { return m_hideSelection; }

void ucFolderView::HideSelection(bool Value)
{
    if (!m_tree)
        return;
    m_hideSelection = Value;
    m_delegate->hideSelection = Value;
    m_tree->viewport()->update();
}

bool ucFolderView::SingleExpand() const { return m_singleExpand; }

void ucFolderView::SingleExpand(bool Value)
{
    if (!m_tree)
        return;
    m_singleExpand = Value;
}

bool ucFolderView::TrackSelect() const { return m_trackSelect; }

void ucFolderView::TrackSelect(bool Value)
{
    if (!m_tree)
        return;
    m_trackSelect = Value;
    m_delegate->trackSelect = Value;
    if (Value)
        m_tree->viewport()->setAttribute(Qt::WA_Hover);
    m_tree->viewport()->update();
}

QString ucFolderView::path() const
{
    if (!m_tree)
        return QString();
    return pathOf(m_tree->currentIndex());
}

QString ucFolderView::chosenFolder() const
{
    if (!m_tree || !m_tree->currentItem() || m_tree->currentItem() == m_top)
        return QString();
    return path();
}

void ucFolderView::path(const QString &Value)
{
    if (!m_tree)
        return;
    const QString target = asFolder(Value);
    QTreeWidgetItem *found = nullptr;
    for (int cut = target.indexOf(QLatin1Char('/')); cut >= 0; cut = target.indexOf(QLatin1Char('/'), cut + 1)) {
        found = findRecord(target.left(cut + 1));
        if (!found)
            break;
        // Expanding reads the folder at once, so the next level can be found.
        if (cut + 1 < target.size())
            m_tree->expandItem(found);
    }
    m_tree->setCurrentItem(found);
}

bool ucFolderView::PathIsRoot() const { return m_tree && m_tree->currentItem() == m_top; }

bool ucFolderView::PathParentIsRoot() const
{
    return m_tree && m_tree->currentItem() && m_tree->currentItem()->parent() == m_top;
}

bool ucFolderView::PathIsValid(const QString &Path) const
{
    if (!m_tree)
        return false;
    // Anything in the folder whose name starts with the part after the last "/"; a folder's own path
    // ending in "/" always finds its "." entry.
    const int cut = int(Path.lastIndexOf(QLatin1Char('/')));
    const QString folder = cut >= 0 ? Path.left(cut + 1) : QStringLiteral(".");
    QDirIterator it(folder, QStringList{Path.mid(cut + 1) + QLatin1Char('*')},
                    QDir::AllEntries | QDir::Hidden | QDir::System);
    return it.hasNext();
}

bool ucFolderView::eventFilter(QObject *watched, QEvent *event)
{
    if (m_viewport && watched == m_viewport && event->type() == QEvent::Resize)
        fitColumn();
    if (m_viewport && watched == m_viewport && event->type() == QEvent::MouseButtonDblClick
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // Raised before the tree expands or collapses the item, as the host may want to act first.
        emit DblClick();
        // A folder without subfolders shows no expand button, yet its files are what the user is
        // after: a double click reads and opens it.
        QTreeWidgetItem *item = m_tree->itemAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        if (item && item != m_top && !item->data(0, FilledRole).toBool()
            && item->childIndicatorPolicy() == QTreeWidgetItem::DontShowIndicator
            && IsFolder(m_paths.value(item->data(0, RecordRole).toInt()).path)) {
            fillFolder(item);
            if (item->childCount() > 0)
                m_tree->expandItem(item);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool ucFolderView::forwardNavigationKey(QKeyEvent *event)
{
    if (!m_tree)
        return false;
    switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down: break;
    default: return false;
    }
    // Navigation keys belong to the tree, never to the host's focus chain. A key the tree ignores comes back
    // here through the parent chain and stops.
    if (!m_forwarding) {
        m_forwarding = true;
        const std::unique_ptr<QKeyEvent> copy(event->clone());
        QCoreApplication::sendEvent(m_tree, copy.get());
        m_forwarding = false;
    }
    event->accept();
    return true;
}

void ucFolderView::keyPressEvent(QKeyEvent *event)
{
    if (!forwardNavigationKey(event))
        QWidget::keyPressEvent(event);
}

void ucFolderView::keyReleaseEvent(QKeyEvent *event)
{
    if (!forwardNavigationKey(event))
        QWidget::keyReleaseEvent(event);
}
