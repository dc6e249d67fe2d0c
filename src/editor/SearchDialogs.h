/** @file SearchDialogs.h
 *  The find, replace and go-to dialogs as the editor wrapper sees them. The dialogs sit above the
 *  editor and call into it, so the wrapper reaches them only through this interface, which the
 *  dialogs library installs when the main window is built. */
#pragma once

#include <QString>

class QWidget;
class clsScintilla;

class SearchDialogs
{
public:
    /// What the find dialog held when it was left; DoWhat is 0 when cancelled, 1 for find.
    struct FindAnswer {
        qint16 DoWhat = 0;
        QString text;
        bool up = false;
        bool wrap = false;
        bool matchCase = false;
        bool wholeWord = false;
        bool regExp = false;
    };
    /// What the go-to dialog held when it was left; iWhatToDo is 0 when cancelled, 1 for go.
    struct GotoAnswer {
        qint32 iWhatToDo = 0;
        QString line;
        QString column;
    };

    virtual ~SearchDialogs() = default;

    /// Shows a fresh find dialog modally over owner, its search box holding text.
    virtual FindAnswer AskFind(QWidget *owner, const QString &text) = 0;
    /// Shows the replace dialog without blocking, bound to sci; an open one is reused and rebound.
    /// A non-empty text goes into its search box.
    virtual void ShowReplace(clsScintilla *sci, QWidget *owner, const QString &text) = 0;
    /// Shows a fresh go-to dialog modally over owner with the three captions of its labels.
    virtual GotoAnswer AskGoto(QWidget *owner, const QString &curLine, const QString &column,
                               const QString &lineCount) = 0;

    /// The dialogs in use, or null when none are installed (then the Do members do nothing).
    static SearchDialogs *installed();
    /// Installs the dialogs; not owned. nullptr removes them.
    static void install(SearchDialogs *dialogs);
};
