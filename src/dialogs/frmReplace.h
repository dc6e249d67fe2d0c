/** @file frmReplace.h
 *  The replace dialog: modeless, bound to one editor wrapper, which it drives directly to find the
 *  next occurrence, replace one and replace all. It stays open until the user closes it. */
#pragma once

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class clsScintilla;

class frmReplace : public QDialog
{
    Q_OBJECT

public:
    explicit frmReplace(QWidget *owner = nullptr);
    frmReplace(const frmReplace &) = delete;
    frmReplace &operator=(const frmReplace &) = delete;

    /// The wrapper the buttons work on; a wrapper that has gone makes them do nothing.
    QPointer<clsScintilla> cScintilla;

    /// Binds the dialog to sci (null: none, the buttons disabled).
    void Bind(clsScintilla *sci);
    /// The wrapper of the document that became active (null when none is). A dialog whose own
    /// document was closed takes it, once, as a new Ctrl+H there would.
    void EditorActivated(clsScintilla *sci);

    QLabel *lblData[2];
    QComboBox *cmbFind;
    QComboBox *cmbReplace;
    QCheckBox *chkWrap;
    QCheckBox *chkWhole;
    QCheckBox *chkCase;
    QCheckBox *chkRegExp;
    QPushButton *cmdFindNext;
    QPushButton *cmdReplace;
    QPushButton *cmdReplaceAll;
    QPushButton *cmdClose;
    QLabel *lblReplace;

    void FindNextClick();
    void ReplaceClick();
    void ReplaceAllClick();

private:
    bool findNext();
    void boundEditorGone();
    void enableButtons();

    QPointer<clsScintilla> m_active;
    QMetaObject::Connection m_boundGone;
    bool m_orphaned = false;
};
