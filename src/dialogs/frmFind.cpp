/** @file frmFind.cpp
 *  The find dialog's controls and its two buttons. */
#include "frmFind.h"

#include "FlattenControls.h"
#include "TwipsLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using TwipsLayout::place;

// Each control is made with the dialog, or its group box, as parent, so it is deleted with the
// dialog. The public members stay valid for as long as the dialog lives.
frmFind::frmFind(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmFind"));
    lblFind = new QLabel(QStringLiteral("查找内容:"), this);
    lblFind->setObjectName(QStringLiteral("lblFind"));
    cmbFind = new QComboBox(this);
    cmbFind->setObjectName(QStringLiteral("cmbFind"));
    // With NoInsert, pressing Enter in the box does not add the typed text to its list. The list
    // holds only the entries that code puts there.
    cmbFind->setEditable(true);
    cmbFind->setInsertPolicy(QComboBox::NoInsert);
    lblFind->setBuddy(cmbFind);
    cmdFind = new QPushButton(QStringLiteral("查找(&F)"), this);
    cmdFind->setObjectName(QStringLiteral("cmdFind"));
    cmdCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    frmDirection = new QGroupBox(QStringLiteral("方向"), this);
    frmDirection->setObjectName(QStringLiteral("frmDirection"));
    // The two direction buttons are children of the group box. They are exclusive only with each
    // other, and their positions further down are measured from the box, not from the dialog.
    optUp = new QRadioButton(QStringLiteral("向上(&U)"), frmDirection);
    optUp->setObjectName(QStringLiteral("optUp"));
    optDown = new QRadioButton(QStringLiteral("向下(&D)"), frmDirection);
    optDown->setObjectName(QStringLiteral("optDown"));
    chkWrap = new QCheckBox(QStringLiteral("Wrap aroun&d"), this);
    chkWrap->setObjectName(QStringLiteral("chkWrap"));
    chkWhole = new QCheckBox(QStringLiteral("全字匹配(&O)"), this);
    chkWhole->setObjectName(QStringLiteral("chkWhole"));
    chkCase = new QCheckBox(QStringLiteral("区分大小写(&S)"), this);
    chkCase->setObjectName(QStringLiteral("chkCase"));
    chkRegExp = new QCheckBox(QStringLiteral("正规表达式(&R)"), this);
    chkRegExp->setObjectName(QStringLiteral("chkRegExp"));

    TwipsLayout::setUpFixedDialog(this, QStringLiteral("查找"), 6525, 1845);
    TwipsLayout::placeAutoSized(lblFind, 240, 210);
    place(cmbFind, 1080, 150, 3615, 315);
    place(cmdFind, 4920, 120, 1455, 375);
    place(cmdCancel, 4920, 600, 1455, 375);
    place(frmDirection, 3120, 600, 1575, 855);
    place(optUp, 120, 240, 1215, 255);
    place(optDown, 120, 480, 1335, 255);
    TwipsLayout::clearCaption(frmDirection);
    place(chkWrap, 240, 600, 2535, 255);
    place(chkWhole, 240, 900, 2535, 255);
    place(chkCase, 240, 1200, 2655, 255);
    place(chkRegExp, 240, 1500, 2535, 195);

    // These are the starting choices. The other three boxes start clear because a QCheckBox starts
    // unchecked.
    optDown->setChecked(true);
    chkWrap->setChecked(true);
    // As the default button, Find is pressed by Enter in the search box, so Enter also sets DoWhat
    // to 1.
    cmdFind->setDefault(true);

    // Each call chains the next control after the previous one. The two direction buttons are
    // listed separately so that Tab can reach each of them.
    setTabOrder(cmbFind, cmdFind);
    setTabOrder(cmdFind, cmdCancel);
    setTabOrder(cmdCancel, optUp);
    setTabOrder(optUp, optDown);
    setTabOrder(optDown, chkWrap);
    setTabOrder(chkWrap, chkWhole);
    setTabOrder(chkWhole, chkCase);
    setTabOrder(chkCase, chkRegExp);
    // Focus is asked for before the dialog is shown, so the search box takes the keys as soon as
    // the window appears.
    cmbFind->setFocus();

    // DoWhat is set before accept(), so code reacting to the dialog's accepted or finished signal
    // already sees 1.
    connect(cmdFind, &QPushButton::clicked, this, [this] {
        DoWhat = 1;
        accept();
    });
    // Cancel leaves DoWhat unchanged. It ends like Esc and the close box do.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    DoWhat = 0;
    // Called last, once every control exists and has its place.
    FlattenControls(this);
}
