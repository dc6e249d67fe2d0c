/** @file FileChooser.cpp
 *  A folder's entries in a list, a name box and a filter, all reachable from the keyboard: arrows
 *  and Enter in the list, Backspace or Alt+U for the folder above, a typed name or path. */
#include "FileChooser.h"

#include "platform/FileName.h"
#include "platform/FileStamp.h"
#include "platform/FolderListing.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>

#include <algorithm>

namespace {

// Item data: NameRole holds the entry's name as stored, which can differ from the shown text;
// FolderRole holds whether it is a folder.
constexpr int NameRole = Qt::UserRole;
constexpr int FolderRole = Qt::UserRole + 1;

// Where the last chooser ended, shared by every chooser in the program; while empty, lastFolder
// falls back to the current folder.
QString g_lastFolder;

// Avoids a doubled slash at the root: joined("/", "a") gives "/a", and joined("/home", "a") gives
// "/home/a".
QString joined(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// "/home/a" gives "/home"; "/home" has its slash at 0 and gives "/", as do "/" and a text without
// any slash.
QString parentOf(const QString &folder)
{
    const int slash = int(folder.lastIndexOf(QLatin1Char('/')));
    return slash <= 0 ? QStringLiteral("/") : folder.left(slash);
}

bool readable(const QString &folder)
{
    // The callback stops at the first entry, because only ForEachFolderEntry's own result is
    // wanted, not the entries.
    return ForEachFolderEntry(folder, true, [](const FolderEntry &) { return false; });
}

/// "desc (*.a *.b)" -> its patterns; a description without a list matches every name.
QVector<QRegularExpression> patternsOf(const QString &entry)
{
    QVector<QRegularExpression> patterns;
    const int open = int(entry.lastIndexOf(QLatin1Char('(')));
    if (open < 0 || !entry.endsWith(QLatin1Char(')')))
        return patterns;
    // "Images (*.png *.jpg)" gives the text between the last "(" and the final ")", "*.png *.jpg",
    // split at spaces.
    for (const QString &p : entry.mid(open + 1, entry.size() - open - 2).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // A catch-all anywhere in the list empties it, which fillList reads as matching every
        // name.
        if (p == QLatin1String("*") || p == QLatin1String("*.*"))
            return {};
        patterns << QRegularExpression::fromWildcard(p, Qt::CaseInsensitive);
    }
    return patterns;
}

} // namespace

FileChooser::FileChooser(Mode mode, const QString &title, const QString &filter, const QString &folder, QWidget *parent)
    : QDialog(parent),
      m_mode(mode),
      m_location(new QLineEdit),
      m_up(new QPushButton(QStringLiteral("上一级(&U)"))),
      m_list(new QListWidget),
      m_name(new QLineEdit),
      m_filter(new QComboBox),
      m_ok(new QPushButton(mode == Mode::Folder         ? QStringLiteral("选择文件夹(&S)")
                               : mode == Mode::SaveFile ? QStringLiteral("保存(&S)")
                                                        : QStringLiteral("打开(&O)")))
{
    setWindowTitle(title);
    auto *cancel = new QPushButton(QStringLiteral("取消"));
    auto *locationLabel = new QLabel(QStringLiteral("查找范围(&I):"));
    locationLabel->setBuddy(m_location);
    auto *nameLabel = new QLabel(mode == Mode::Folder ? QStringLiteral("文件夹(&N):") : QStringLiteral("文件名(&N):"));
    nameLabel->setBuddy(m_name);
    auto *filterLabel = new QLabel(QStringLiteral("文件类型(&T):"));
    filterLabel->setBuddy(m_filter);
    // With these two not auto-default, Enter reaches the default OK button, and from it
    // enterPressed, wherever the focus is.
    m_up->setAutoDefault(false);
    cancel->setAutoDefault(false);
    m_ok->setDefault(true);
    m_list->setUniformItemSizes(true);

    // m_patterns runs parallel to the filter box, index for index, so fillList can look up the
    // current entry's patterns by its index.
    for (const QString &entry : filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts)) {
        m_filter->addItem(entry);
        m_patterns << patternsOf(entry);
    }
    // With no filter given there is one entry whose empty list matches every name.
    if (m_filter->count() == 0) {
        m_filter->addItem(QStringLiteral("全部 (*)"));
        m_patterns << QVector<QRegularExpression>();
    }

    auto *grid = new QGridLayout(this);
    grid->addWidget(locationLabel, 0, 0);
    grid->addWidget(m_location, 0, 1);
    grid->addWidget(m_up, 0, 2);
    grid->addWidget(m_list, 1, 0, 1, 3);
    grid->addWidget(nameLabel, 2, 0);
    grid->addWidget(m_name, 2, 1);
    grid->addWidget(m_ok, 2, 2);
    grid->addWidget(filterLabel, 3, 0);
    grid->addWidget(m_filter, 3, 1);
    grid->addWidget(cancel, 3, 2);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);
    if (mode == Mode::Folder) { // folders have no type
        filterLabel->hide();
        m_filter->hide();
    }
    setTabOrder(m_location, m_up);
    setTabOrder(m_up, m_list);
    setTabOrder(m_list, m_name);
    setTabOrder(m_name, m_filter);
    setTabOrder(m_filter, m_ok);
    setTabOrder(m_ok, cancel);
    resize(600, 420);

    // The filters catch Backspace in the list and Up or Down in the name box; see eventFilter.
    m_list->installEventFilter(this);
    m_location->installEventFilter(this);
    m_name->installEventFilter(this);
    connect(m_up, &QPushButton::clicked, this, &FileChooser::goUp);
    connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Up), this), &QShortcut::activated, this, &FileChooser::goUp);
    connect(m_ok, &QPushButton::clicked, this, &FileChooser::enterPressed);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &FileChooser::activate);
    // Moving in the list copies the shown text to the name box and keeps the stored name, which
    // acceptName prefers while the text is unchanged.
    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (!item)
            return;
        m_name->setText(item->text());
        m_listedName = item->data(NameRole).toString();
    });
    connect(m_filter, &QComboBox::currentIndexChanged, this, [this] { fillList(); });

    // The folder asked for, or the nearest one above it that can be listed.
    QString start = AbsoluteFileName(folder.isEmpty() ? lastFolder() : folder);
    // Climbs one folder at a time until a folder can be shown; the loop stops at "/" whether or
    // not that one shows.
    while (!showFolder(start) && start != QLatin1String("/"))
        start = parentOf(start);
    m_name->setFocus();
}

// Clears the listed name so the text counts as typed.
void FileChooser::proposeName(const QString &name)
{
    m_name->setText(name);
    m_listedName.clear();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Selects the part before the last dot, so typing replaces the name and keeps its extension:
    // "map.txt" selects "map". For ".bashrc" the dot is at 0, so the whole name is selected.
    m_name->setSelection(0, int(dot > 0 ? dot : name.size()));
}

QString FileChooser::lastFolder() { return g_lastFolder.isEmpty() ? CurrentFolder() : g_lastFolder; }

// Changes nothing and returns false when the path is not a folder or cannot be listed; otherwise
// it empties the name box and lists the new folder.
bool FileChooser::showFolder(const QString &folder)
{
    const QString absolute = AbsoluteFileName(folder);
    if (!IsFolder(absolute) || !readable(absolute))
        return false;
    m_folder = absolute;
    m_location->setText(FileNameForDisplay(m_folder));
    m_name->clear();
    m_listedName.clear();
    fillList();
    return true;
}

void FileChooser::fillList()
{
    m_list->clear();
    // value() gives an empty list for an index out of range, such as -1, so then every entry
    // passes.
    const QVector<QRegularExpression> &patterns = m_patterns.value(m_filter->currentIndex());
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
    QList<QListWidgetItem *> folders, files;
    for (const FolderEntry &entry : ListFolder(m_folder)) {
        if (entry.name.startsWith(QLatin1Char('.')))
            continue; // hidden, as everywhere on this system
        // Folders always pass the filter, and patterns are matched against the shown name, not the
        // stored one.
        const bool matches = entry.isDir || patterns.isEmpty()
            || std::any_of(patterns.cbegin(), patterns.cend(),
                           [&entry](const QRegularExpression &p) { return p.match(entry.displayName).hasMatch(); });
        // Drops files in folder mode, entries that are neither folder nor file, and files the
        // filter rejects.
        if ((!entry.isDir && (m_mode == Mode::Folder || !entry.isFile)) || !matches)
            continue;
        auto *item = new QListWidgetItem(entry.isDir ? folderIcon : fileIcon, entry.displayName);
        item->setData(NameRole, entry.name);
        item->setData(FolderRole, entry.isDir);
        (entry.isDir ? folders : files) << item;
    }
    // Folders first, then files, each group in the listing's order.
    for (QListWidgetItem *item : std::as_const(folders) + files)
        m_list->addItem(item);
    // With no current item, filling the list leaves the name box as it is.
    m_list->setCurrentItem(nullptr);
}

void FileChooser::goUp()
{
    const QString from = m_folder;
    // Nothing happens at the root or when the folder above cannot be shown.
    if (from == QLatin1String("/") || !showFolder(parentOf(from)))
        return;
    // The folder just left is where the list stands, so that Enter goes back into it.
    const QString name = from.mid(from.lastIndexOf(QLatin1Char('/')) + 1);
    // Compared with the stored name, because the last part of the path is the stored form.
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->data(NameRole).toString() == name) {
            m_list->setCurrentRow(i);
            break;
        }
    }
}

bool FileChooser::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (watched == m_list && key->key() == Qt::Key_Backspace) {
        goUp();
        return true;
    }
    // Up and down from the name box walk the list, as they do in the system's dialogs.
    if (watched == m_name && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && m_list->count() > 0) {
        const int row = m_list->currentRow();
        // Clamped at both ends; with no current row (-1), Down goes to 0 and Up goes to max(-2,
        // 0), which is also 0.
        m_list->setCurrentRow(key->key() == Qt::Key_Down ? qMin(row + 1, m_list->count() - 1) : qMax(row - 1, 0));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void FileChooser::enterPressed()
{
    // Enter reaches the default button from every box; what it does is the box's.
    QWidget *focus = QApplication::focusWidget();
    if (focus == m_list) {
        if (QListWidgetItem *item = m_list->currentItem())
            activate(item);
        return;
    }
    if (focus == m_location) {
        // A path that cannot be shown beeps and puts the current folder back in the box.
        const QString path = resolve(m_location->text());
        if (!showFolder(path)) {
            QApplication::beep();
            m_location->setText(FileNameForDisplay(m_folder));
        }
        return;
    }
    acceptName();
}

void FileChooser::acceptName()
{
    const QString text = m_name->text();
    // An empty name in folder mode chooses the folder being shown; otherwise it opens the current
    // list entry, if there is one.
    if (text.isEmpty()) {
        if (m_mode == Mode::Folder)
            choose(m_folder);
        else if (QListWidgetItem *item = m_list->currentItem())
            activate(item);
        return;
    }
    // The name the list put there stands for its own entry, even where another has the same look.
    const QString path = !m_listedName.isEmpty() && m_list->currentItem() && text == m_list->currentItem()->text()
        ? joined(m_folder, m_listedName)
        : resolve(text);
    // A folder named while choosing a file is opened instead of chosen.
    if (IsFolder(path)) {
        if (m_mode == Mode::Folder)
            choose(AbsoluteFileName(path));
        else if (!showFolder(path))
            QApplication::beep();
        return;
    }
    if (m_mode == Mode::Folder) {
        QApplication::beep(); // no such folder
        return;
    }
    if (m_mode == Mode::SaveFile && !replaceAllowed(path))
        return;
    choose(path); // a missing file's name too: the caller tells what it makes of it
}

void FileChooser::activate(QListWidgetItem *item)
{
    // Built from the stored name, not the shown text.
    const QString path = joined(m_folder, item->data(NameRole).toString());
    if (item->data(FolderRole).toBool()) {
        if (!showFolder(path))
            QApplication::beep();
        return;
    }
    if (m_mode == Mode::SaveFile && !replaceAllowed(path))
        return;
    choose(path);
}

bool FileChooser::replaceAllowed(const QString &path)
{
    // A missing file needs no asking.
    if (!FileStamp::of(path).exists)
        return true;
    const QString shown = FileNameForDisplay(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
    QMessageBox box(QMessageBox::Warning, windowTitle(), QStringLiteral("%1 已存在。\n要替换它吗?").arg(shown),
                    QMessageBox::Yes | QMessageBox::No, this);
    // No is the default, so a stray Enter does not replace the file.
    box.setDefaultButton(QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    if (box.exec() == QMessageBox::Yes)
        return true;
    // Another name, then: the name box has the keys again.
    activateWindow();
    m_name->setFocus();
    m_name->selectAll();
    return false;
}

void FileChooser::choose(const QString &path)
{
    m_chosen = path;
    // Folder mode remembers the chosen folder itself; the other modes remember the folder being
    // shown.
    g_lastFolder = m_mode == Mode::Folder ? path : m_folder;
    accept();
}

QString FileChooser::resolve(const QString &typed) const
{
    QString path = m_folder;
    QString rest = typed;
    // "/etc/x" starts at the root, "~" or "~/a" starts at home with the "~" dropped, and anything
    // else starts at the folder being shown. "~user" is an ordinary name.
    if (typed.startsWith(QLatin1Char('/'))) {
        path = QStringLiteral("/");
    } else if (typed == QLatin1String("~") || typed.startsWith(QLatin1String("~/"))) {
        path = QDir::homePath();
        rest = typed.mid(1);
    }
    for (const QString &part : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            // ".." is joined like a name and then passed through AbsoluteFileName.
            path = AbsoluteFileName(joined(path, part));
            continue;
        }
        QString next = joined(path, part);
        // When no entry has the part as its stored name, the folder is searched for an entry whose
        // shown name equals it, and that entry's stored name is used. If none matches, the typed
        // part stays.
        if (!FileStamp::of(next).exists) {
            ForEachFolderEntry(path, false, [&](const FolderEntry &entry) {
                if (entry.displayName != part)
                    return true;
                next = joined(path, entry.name);
                return false;
            });
        }
        path = next;
    }
    return path;
}
