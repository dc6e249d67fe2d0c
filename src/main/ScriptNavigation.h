/** @file ScriptNavigation.h
 *  What the main window offers for finding one's way through scripts, beside its own menus and
 *  panes: the label page of the side panel, jumps to labels and back, find in files with its
 *  results pane, command help on the documents, and the recent files. */
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QPointer>
#include <QVector>

class CommandHelp;
class LabelReferenceJob;
struct LabelReferenceResult;
class FindResultsPane;
class LabelOutlinePane;
class QMenu;
class QTabWidget;
class QTreeWidget;
class QWidget;
class QMdiSubWindow;
class QsciScintillaBase;
class ScriptTexts;
class frmDoc;
class frmMain;

class ScriptNavigation : public QObject
{
    Q_OBJECT

public:
    explicit ScriptNavigation(frmMain *main);

    /// The snippet tree was filled: its rows are the command help.
    void SnippetsLoaded();
    /// A file was opened or saved under this path.
    void FileUsed(const QString &path);

    LabelOutlinePane *outlinePane() const { return m_outline; }
    FindResultsPane *resultsPane() const { return m_results; }
    /// The tabs below the document area that hold the results pane and other lists.
    QTabWidget *bottomPanes() const { return m_bottom; }
    /// Shows one of the bottom panes' tabs.
    void showBottomPane(QWidget *pane);
    /// Adds a tab to the bottom panes; while it is the one shown last, F4 / Shift+F4 step through
    /// the rows of rows that name a place (those holding data in lineRole).
    void addBottomPane(QWidget *pane, const QString &title, QTreeWidget *rows, int lineRole);
    QMenu *recentMenu() const { return m_recent; }

    // The commands, as the menu items run them.
    void JumpToLabel();
    /// "转到标签": a label of the active document chosen by its name (Ctrl+Shift+O).
    void GoToLabel();
    /// Shows the "脚本标签" page with the keyboard in its filter box (Ctrl+Shift+E).
    void FilterLabels();
    /// The next / previous place of the results or problems list, whichever was shown last (F4, Shift+F4).
    void NextResult() { stepResult(true); }
    void PreviousResult() { stepResult(false); }
    void JumpBack();
    void FindInFiles();
    /// Lists every place that names the label under the caret in the results pane (Shift+F12).
    void FindReferences();
    /// Renames the label under the caret and every place that names it, after showing them (F2).
    void RenameLabel();

private:
    void addMenuItems();
    void documentActivated(QMdiSubWindow *sub);
    void fillRecentMenu();
    void showNotice(const QString &text);
    /// A short text as a tip at a place of a document, leaving the status bar's panels alone.
    void showTipAt(QsciScintillaBase *sci, long position, const QString &text);
    void wireJumper(frmDoc *doc, QsciScintillaBase *sci);
    void openLabelInFile(const QString &path, int line, const QString &labelText);
    /// The open documents' texts as their editors hold them.
    ScriptTexts openTexts() const;
    /// The errors the check finds in files (as texts and the disk hold them), for telling what a
    /// rename broke.
    QStringList errorsIn(const QStringList &paths, const ScriptTexts &texts) const;
    frmDoc *documentOf(QsciScintillaBase *sci) const;
    /// Works out the label under the active document's caret and starts looking for its places.
    void startLabelSearch(bool forRename);
    void labelSearchFinished(const LabelReferenceResult &result);
    void showReferences(const LabelReferenceResult &result);
    void renameLabel(const LabelReferenceResult &result);
    /// The open documents' texts, the label's own document being the one the rename changes.
    ScriptTexts renameTexts() const;
    frmDoc *openDocumentAt(const QString &path) const;
    void openHit(const QString &path, int line, int utf8Column, int utf8Length);
    void showResults();
    static bool caretLineInSight(QsciScintillaBase *sci);
    void stepResult(bool forward);

    frmMain *m_main;
    LabelOutlinePane *m_outline;
    FindResultsPane *m_results;
    QTabWidget *m_bottom;
    CommandHelp *m_help;
    LabelReferenceJob *m_referenceJob;
    bool m_searchForRename = false;
    QString m_searchLabel; ///< the label the running search is about
    QString m_searchPath;  ///< its file
    int m_searchLine = -1; ///< its line
    QMenu *m_recent = nullptr;
    QString m_browsedAtLastSearch; ///< the file browser's folder when the last search started
    /// The components jumps started from, across documents, latest last (Alt+Left goes back).
    QVector<QPointer<QsciScintillaBase>> m_jumpHistory;
    struct PlaceList {
        QTreeWidget *rows = nullptr;
        int lineRole = 0;
    };
    QHash<QWidget *, PlaceList> m_placeLists; ///< by bottom pane
};
