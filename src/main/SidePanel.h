/** @file SidePanel.h
 *  The main window's left panel: two switchable panes, the snippet library and a file browser
 *  whose double click opens script files. */
#pragma once

#include <QWidget>

class QToolBox;
class SnippetPane;
class ucFolderView;

class SidePanel : public QWidget
{
    Q_OBJECT

public:
    /// What a double click in the file browser does with the path of the item under it.
    enum class BrowserAction {
        Nothing, ///< a folder or a drive (its path ends in "/"); the tree opens or closes it itself
        Open,    ///< a script or text file, by the last three characters of its name
        Refuse,  ///< anything else counts as binary and is refused with a message
    };
    Q_ENUM(BrowserAction)

    explicit SidePanel(QWidget *parent = nullptr);
    SidePanel(const SidePanel &) = delete;
    SidePanel &operator=(const SidePanel &) = delete;

    SnippetPane *snippets() const { return Picture4; }
    ucFolderView *folderView() const { return ucFolderView1; }

    /// Adds a pane after the panel's own two.
    void addPane(QWidget *pane, const QString &caption, const QString &toolTip, const QString &icon);

    /// The action for a double click on the browser item with this path.
    static BrowserAction actionForPath(const QString &path);

    /// Stands in for the panel selector: one page per pane, currentChanged as the pane selection.
    QToolBox *PanelControl1;

signals:
    /// The user double-clicked a file that the editor opens.
    void OpenRequested(const QString &path);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setUpPanes();
    void arrangeSidePanel();
    void arrangeFilePane();
    void folderViewDblClick();

    SnippetPane *Picture4;
    QWidget *ePic;
    ucFolderView *ucFolderView1;
};
