/** @file frmReplace.cpp
 *  The replace dialog's controls and its buttons. */
#include "frmReplace.h"

#include "FlattenControls.h"
#include "TwipsLayout.h"
#include "prompt/UserPrompt.h"
#include "editor/clsScintilla.h"

#include <Qsci/qsciscintillabase.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

using Sc = QsciScintillaBase;
using TwipsLayout::place;

frmReplace::frmReplace(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmReplace"));
    // Being modeless, the dialog lets the document be edited while it stays open.
    setModal(false);
    lblData[0] = new QLabel(QStringLiteral("查找内容:"), this);
    lblData[0]->setObjectName(QStringLiteral("lblData0"));
    cmbFind = new QComboBox(this);
    cmbFind->setObjectName(QStringLiteral("cmbFind"));
    lblData[1] = new QLabel(QStringLiteral("替换为:"), this);
    lblData[1]->setObjectName(QStringLiteral("lblData1"));
    cmbReplace = new QComboBox(this);
    cmbReplace->setObjectName(QStringLiteral("cmbReplace"));
    // Both boxes are editable and do not add typed text to their own lists.
    for (QComboBox *box : {cmbFind, cmbReplace}) {
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
    }
    lblData[0]->setBuddy(cmbFind);
    lblData[1]->setBuddy(cmbReplace);
    chkWrap = new QCheckBox(QStringLiteral("Wrap aroun&d"), this);
    chkWrap->setObjectName(QStringLiteral("chkWrap"));
    chkWhole = new QCheckBox(QStringLiteral("整字匹配(&O)"), this);
    chkWhole->setObjectName(QStringLiteral("chkWhole"));
    chkCase = new QCheckBox(QStringLiteral("区分大小写(&S)"), this);
    chkCase->setObjectName(QStringLiteral("chkCase"));
    chkRegExp = new QCheckBox(QStringLiteral("正规表达式(&E)"), this);
    chkRegExp->setObjectName(QStringLiteral("chkRegExp"));
    cmdFindNext = new QPushButton(QStringLiteral("查找下一个(&F)"), this);
    cmdFindNext->setObjectName(QStringLiteral("cmdFindNext"));
    cmdReplace = new QPushButton(QStringLiteral("替换(&R)"), this);
    cmdReplace->setObjectName(QStringLiteral("cmdReplace"));
    cmdReplaceAll = new QPushButton(QStringLiteral("替换全部(&A)"), this);
    cmdReplaceAll->setObjectName(QStringLiteral("cmdReplaceAll"));
    cmdClose = new QPushButton(QStringLiteral("关闭"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    lblReplace = new QLabel(this);
    lblReplace->setObjectName(QStringLiteral("lblReplace"));

    TwipsLayout::setUpFixedDialog(this, QStringLiteral("替换"), 7365, 2490);
    TwipsLayout::placeAutoSized(lblData[0], 120, 180);
    place(cmbFind, 1320, 120, 3975, 315);
    TwipsLayout::placeAutoSized(lblData[1], 120, 660);
    place(cmbReplace, 1320, 600, 3975, 315);
    place(chkWrap, 120, 1200, 2535, 255);
    place(chkWhole, 120, 1500, 2535, 255);
    place(chkCase, 120, 1800, 2655, 255);
    place(chkRegExp, 120, 2100, 1695, 195);
    place(cmdFindNext, 5520, 120, 1695, 375);
    place(cmdReplace, 5520, 600, 1695, 375);
    place(cmdReplaceAll, 5520, 1080, 1695, 375);
    place(cmdClose, 5520, 1560, 1695, 375);
    // lblReplace starts empty. Only a successful replace-all fills it, and ReplaceAllClick widens
    // it leftwards when its text needs more room.
    place(lblReplace, 5520, 2040, 1695, 255);

    // Wrap-around starts ticked. The other options start clear because a QCheckBox starts
    // unchecked.
    chkWrap->setChecked(true);
    cmdFindNext->setDefault(true);
    QWidget *order[] = {cmbFind,   cmbReplace,  chkWrap,    chkWhole,      chkCase,
                        chkRegExp, cmdFindNext, cmdReplace, cmdReplaceAll, cmdClose};
    // The loop starts at 1 so that each call chains one control to the one before it: ten controls
    // take nine calls.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    cmbFind->setFocus();

    connect(cmdFindNext, &QPushButton::clicked, this, &frmReplace::FindNextClick);
    connect(cmdReplace, &QPushButton::clicked, this, &frmReplace::ReplaceClick);
    connect(cmdReplaceAll, &QPushButton::clicked, this, &frmReplace::ReplaceAllClick);
    // "关闭", Esc and the close box all end in finished: the dialog goes and the editor gets the focus.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    // finished is emitted for accept, reject and the close box alike. The QPointer check skips the
    // focus call when the wrapper has been destroyed.
    connect(this, &QDialog::finished, this, [this] {
        if (cScintilla)
            cScintilla->SetFocus();
    });

    FlattenControls(this);
}

void frmReplace::Bind(clsScintilla *sci)
{
    // The destroyed connection of the previous wrapper is dropped first, so that wrapper going
    // away later can no longer mark this dialog orphaned. Disconnecting a connection that was
    // never made does nothing.
    disconnect(m_boundGone);
    cScintilla = sci;
    // A fresh binding is never orphaned. A null sci still leaves the buttons disabled through the
    // null check in enableButtons().
    m_orphaned = false;
    if (sci)
        m_boundGone = connect(sci, &QObject::destroyed, this, [this] { boundEditorGone(); });
    enableButtons();
}

void frmReplace::EditorActivated(clsScintilla *sci)
{
    m_active = sci;
    // The dialog moves only while orphaned. While its own wrapper lives, activating another
    // document leaves the binding alone.
    if (m_orphaned && sci)
        Bind(sci);
}

// For example, the dialog is bound to A while B is active, and A closes: the dialog is orphaned,
// then the deferred call binds it to B. If A was also the active one, m_active is null by then and
// the dialog waits for EditorActivated.
void frmReplace::boundEditorGone()
{
    // Buttons that silently did nothing would look broken: take the document that is active once
    // the closing one has gone, or wait, disabled, for the next one.
    m_orphaned = true;
    enableButtons();
    // The zero-delay call runs after the current event work, so the active document can change
    // first. It rebinds only if nothing rebound the dialog in the meantime.
    QTimer::singleShot(0, this, [this] {
        if (m_orphaned && m_active)
            Bind(m_active);
    });
}

void frmReplace::enableButtons()
{
    // Both conditions must hold for the three action buttons to be enabled. Close is never
    // disabled.
    const bool bound = cScintilla && !m_orphaned;
    for (QPushButton *button : {cmdFindNext, cmdReplace, cmdReplaceAll})
        button->setEnabled(bound);
}

// Returns what FindText returns. ReplaceClick replaces only when this is true.
bool frmReplace::findNext()
{
    // The boxes are read afresh at each press; this dialog's searches always run forward.
    return cScintilla->FindText(cmbFind->currentText(), false, false, chkWrap->isChecked(), chkCase->isChecked(), false,
                                chkWhole->isChecked(), chkRegExp->isChecked());
}

void frmReplace::FindNextClick()
{
    // A wrapper destroyed since the last press leaves the QPointer null. The press then does
    // nothing.
    if (cScintilla)
        findNext();
}

void frmReplace::ReplaceClick()
{
    // A press first searches. The replacement then goes over whatever the search selected, and
    // nothing changes when it finds nothing.
    if (!cScintilla || !findNext())
        return;
    clsScintilla &sci = *cScintilla;
    const QString replacement = cmbReplace->currentText();
    if (!replacement.isEmpty()) {
        sci.ReplaceSel(replacement);
        // From the last character of the replacement on, as many characters as the replacement has.
        const long p = sci.GetCurPos();
        // SCI_POSITIONBEFORE steps back one whole character, so a multi-byte UTF-8 character is
        // never split.
        const long anchor = sci.SendEditor(Sc::SCI_POSITIONBEFORE, p);
        // toUcs4 counts code points, so a character outside the BMP counts once, as
        // SCI_POSITIONRELATIVE counts characters.
        const long characters = long(replacement.toUcs4().size());
        long caret = sci.SendEditor(Sc::SCI_POSITIONRELATIVE, anchor, characters);
        // The component answers 0 for a place beyond the end of the document.
        if (caret == 0 && characters > 0)
            caret = sci.GetLen();
        sci.SetSel(anchor, caret);
    } else {
        // An empty replacement deletes the match. The caret is left where the match began, and the
        // search goes on so that the next match is selected for the next press.
        sci.ReplaceSel(QString());
        const long p = sci.GetCurPos();
        sci.SetSel(p, p);
        findNext();
    }
}

void frmReplace::ReplaceAllClick()
{
    if (!cScintilla)
        return;
    const QString search = cmbFind->currentText();
    // Wrap-around plays no part: replace-all covers the whole document.
    const qint32 count = cScintilla->ReplaceAll(search, cmbReplace->currentText(), chkCase->isChecked(), false,
                                                chkWhole->isChecked(), chkRegExp->isChecked());
    if (count <= 0) {
        UserPrompt::current().message(QStringLiteral("No instances of \"%1\" were found in document").arg(search),
                                      QCoreApplication::applicationName(), QMessageBox::Ok, QMessageBox::NoIcon);
        return;
    }
    lblReplace->setText(QStringLiteral("Replaced %1 times").arg(count));
    // A long count gets the room it needs, leftwards where the dialog ends.
    const int needed = lblReplace->sizeHint().width();
    if (needed > lblReplace->width()) {
        const int right = qMin(lblReplace->geometry().right(), width() - 4);
        lblReplace->setGeometry(qMax(0, right + 1 - needed), lblReplace->y(), needed, lblReplace->height());
    }
}
