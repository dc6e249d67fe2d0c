/** @file frmFind.h
 *  The find dialog: asks for a search text and the options and hands them back; it searches nothing.
 *  Made anew for each use, so every opening starts with down, wrap-around ticked and the rest clear. */
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class frmFind : public QDialog
{
    Q_OBJECT

public:
    explicit frmFind(QWidget *owner = nullptr);
    frmFind(const frmFind &) = delete;
    frmFind &operator=(const frmFind &) = delete;

    /// How the dialog was left: 0 cancelled (also by Esc or the close box), 1 find.
    qint16 DoWhat = 0;

    // The controls the caller reads after the dialog returns.
    QLabel *lblFind;
    QComboBox *cmbFind;
    QPushButton *cmdFind;
    QPushButton *cmdCancel;
    QGroupBox *frmDirection;
    QRadioButton *optUp;
    QRadioButton *optDown;
    QCheckBox *chkWrap;
    QCheckBox *chkWhole;
    QCheckBox *chkCase;
    QCheckBox *chkRegExp;
};
