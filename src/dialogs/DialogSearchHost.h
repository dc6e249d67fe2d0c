/** @file DialogSearchHost.h
 *  The search dialogs the editor wrapper's DoFind, DoReplace and DoGoto open: fresh modal find and
 *  go-to dialogs, and the one replace dialog that stays open and is rebound to the latest wrapper. */
#pragma once

#include "editor/SearchDialogs.h"

#include <QPointer>

class frmFind;
class frmGoto;
class frmReplace;

class DialogSearchHost : public SearchDialogs
{
public:
    FindAnswer AskFind(QWidget *owner, const QString &text) override;
    void ShowReplace(clsScintilla *sci, QWidget *owner, const QString &text) override;
    GotoAnswer AskGoto(QWidget *owner, const QString &curLine, const QString &column, const QString &lineCount) override;

    /// The open replace dialog, or null.
    frmReplace *ReplaceDialog() const;

    /// The main window's word that another document (null: none) became active.
    void EditorActivated(clsScintilla *sci);

    /// Installs the program's one host as the wrapper's search dialogs.
    static void Install();
    /// The program's one host.
    static DialogSearchHost &Instance();

private:
    QPointer<frmReplace> m_replace;
    QPointer<clsScintilla> m_active;
};
