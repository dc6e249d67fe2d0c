/** @file DialogSearchHost.cpp
 *  Opening the search dialogs for the editor wrapper and reading what they held. */
#include "DialogSearchHost.h"

#include "frmFind.h"
#include "frmGoto.h"
#include "editor/clsScintilla.h"
#include "frmReplace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

// Builds a fresh modal find dialog on each call and reads its fields once exec() returns, however
// the dialog was closed; DoWhat carries the action the dialog recorded.
SearchDialogs::FindAnswer DialogSearchHost::AskFind(QWidget *owner, const QString &text)
{
    frmFind dialog(owner);
    // An empty text leaves the combo's edit text as the dialog set it.
    if (!text.isEmpty())
        dialog.cmbFind->setEditText(text);
    dialog.exec();
    FindAnswer answer;
    answer.DoWhat = dialog.DoWhat;
    answer.text = dialog.cmbFind->currentText();
    answer.up = dialog.optUp->isChecked();
    answer.wrap = dialog.chkWrap->isChecked();
    answer.matchCase = dialog.chkCase->isChecked();
    answer.wholeWord = dialog.chkWhole->isChecked();
    answer.regExp = dialog.chkRegExp->isChecked();
    return answer;
}

void DialogSearchHost::ShowReplace(clsScintilla *sci, QWidget *owner, const QString &text)
{
    // Only one replace dialog exists at a time; WA_DeleteOnClose deletes it on close, the QPointer
    // then reads null, and the next call builds a new one.
    if (!m_replace) {
        m_replace = new frmReplace(owner);
        m_replace->setAttribute(Qt::WA_DeleteOnClose);
    }
    // The stored active editor reaches a newly built dialog here, because EditorActivated only
    // forwards to a dialog that already exists.
    m_replace->EditorActivated(m_active);
    m_replace->Bind(sci);
    if (!text.isEmpty())
        m_replace->cmbFind->setEditText(text);
    // Raising and activating brings an already open dialog to the front.
    m_replace->show();
    m_replace->raise();
    m_replace->activateWindow();
    m_replace->cmbFind->setFocus();
}

SearchDialogs::GotoAnswer DialogSearchHost::AskGoto(QWidget *owner, const QString &curLine, const QString &column,
                                                    const QString &lineCount)
{
    frmGoto dialog(owner);
    dialog.lblCurLine->setText(curLine);
    dialog.lblColumn->setText(column);
    dialog.lblLineCount->setText(lineCount);
    // Lets each label grow to its new text.
    for (QLabel *label : {dialog.lblCurLine, dialog.lblColumn, dialog.lblLineCount})
        label->adjustSize();
    dialog.exec();
    return GotoAnswer{dialog.iWhatToDo, dialog.txtLine->text(), dialog.txtColumn->text()};
}

DialogSearchHost &DialogSearchHost::Instance()
{
    // Built on the first call and shared afterwards.
    static DialogSearchHost host;
    return host;
}

void DialogSearchHost::Install() { SearchDialogs::install(&Instance()); }

void DialogSearchHost::EditorActivated(clsScintilla *sci)
{
    m_active = sci;
    if (m_replace)
        m_replace->EditorActivated(sci);
}

frmReplace *DialogSearchHost::ReplaceDialog() const { return m_replace; }
