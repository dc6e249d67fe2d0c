/** @file ucFolderView.h
 *  The folder tree control: drives, folders and files as one tree, each folder read at its first expansion. */
#pragma once

#include <QFont>
#include <QString>
#include <QVector>
#include <QWidget>

class QFileInfo;
class QModelIndex;
class QTreeWidget;
class QTreeWidgetItem;

/**
 * Hosts a tree of the computer's drives, folders and files. Every tree item carries, as its data, the index of
 * a record in the path table; folder paths end in "/", file paths do not, which is how a host tells them apart.
 *
 * Nothing exists until Initialize(): before it, reads give the defaults and writes are ignored.
 * ChangeBefore passes Cancel by reference, so it must be connected directly (Qt::DirectConnection, or
 * AutoConnection from the same thread).
 */
class ucFolderView : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ucFolderView)

public:
    explicit ucFolderView(QWidget *parent = nullptr);
    ~ucFolderView() override;

    bool Initialize();
    bool Go(int Where);

    int BorderStyle() const;
    void BorderStyle(int Value);
    bool Enabled() const;
    void Enabled(bool Value);
    QFont Font() const;
    void Font(const QFont &Value);
    bool HasButtons() const;
    void HasButtons(bool Value);
    bool HasLines() const;
    void HasLines(bool Value);
    bool HideSelection() const;
    void HideSelection(bool Value);
    QString path() const;
    void path(const QString &Value);
    /// The folder the caret is on, or an empty text while it is on the computer item (which path()
    /// reads as the first drive).
    QString chosenFolder() const;
    bool PathIsRoot() const;
    bool PathParentIsRoot() const;
    bool PathIsValid(const QString &Path) const;
    bool SingleExpand() const;
    void SingleExpand(bool Value);
    bool TrackSelect() const;
    void TrackSelect(bool Value);

    /** The entry's attribute value as the listing filter knows it: 16 directory, 32 archive (a regular file),
     *  +1 read-only (not writable), +2 hidden (name starts with "."); 128 when nothing applies. */
    static int attributeValue(const QString &fileName, bool isDir, bool isRegularFile, bool isWritable);
    static int attributeValue(const QFileInfo &info);
    /** False for the exact values the listing leaves out: 2, 7, 18, 22, 38 and 39. */
    static bool isListedAttribute(int value);
    /** True only for 16 and 17: such entries are stored as folders, with a trailing "/". */
    static bool isFolderAttribute(int value);

signals:
    void ChangeAfter(const QString &OldPath);
    void DblClick();
    void ChangeBefore(const QString &NewPath, bool &Cancel);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    class CaretModel;
    class BranchStyle;
    class ItemDelegate;

    struct PathRecord {
        QTreeWidgetItem *item;
        QString path;
    };

    void fillDrives();
    void fillFolder(QTreeWidgetItem *item);
    void fitColumn();
    int appendRecord(QTreeWidgetItem *item, const QString &path);
    QString pathOf(const QModelIndex &index) const;
    QTreeWidgetItem *findRecord(const QString &path) const;
    bool isTop(const QModelIndex &index) const;
    bool allowCaretMove(const QModelIndex &from, const QModelIndex &to);
    void caretMoved(const QModelIndex &from, const QModelIndex &to, const QString &oldPath);
    bool forwardNavigationKey(QKeyEvent *event);

    QTreeWidget *m_tree = nullptr;
    QWidget *m_viewport = nullptr; ///< the tree's viewport, which this control filters
    QTreeWidgetItem *m_top = nullptr;
    BranchStyle *m_branchStyle = nullptr;
    ItemDelegate *m_delegate = nullptr;
    QVector<PathRecord> m_paths;
    QFont m_font;
    bool m_initialised = false;
    bool m_forwarding = false;
    bool m_hasButtons = true;
    bool m_hasLines = true;
    bool m_hideSelection = false;
    bool m_singleExpand = false;
    bool m_trackSelect = false;
};
