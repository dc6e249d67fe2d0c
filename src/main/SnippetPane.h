/** @file SnippetPane.h
 *  The snippet library pane: a tree of script command categories and snippets read from the
 *  snippet file, and a read-only box under it that explains the snippet last clicked. */
#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

class SnippetPane : public QWidget
{
    Q_OBJECT

public:
    /// The item data role holding a node's key: "A|n" for category n, "B|" + insert text + "|" +
    /// description for a snippet. The key carries everything a click needs.
    static constexpr int KeyRole = Qt::UserRole;

    explicit SnippetPane(QWidget *parent = nullptr);
    SnippetPane(const SnippetPane &) = delete;
    SnippetPane &operator=(const SnippetPane &) = delete;

    /// Adds the categories and snippets of the snippet file strFile to the tree. A missing or
    /// empty file adds nothing. A row with fewer than three fields reads the missing ones as
    /// empty; rows that share a key are all shown.
    void FillTree(const QString &strFile);

    /// Places the tree, label, rule and description box in the pane's current size.
    void arrange();

    QTreeWidget *TreeView1;
    QLabel *Label1;
    QFrame *Line1;
    QPlainTextEdit *Text1;

signals:
    /// A snippet node was clicked; insertText is what goes into the active document.
    void SnippetChosen(const QString &insertText);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void nodeClicked(QTreeWidgetItem *item);
};
