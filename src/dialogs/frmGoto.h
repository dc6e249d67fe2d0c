/** @file frmGoto.h
 *  The go-to dialog: a line and a column, counted from 1, typed as digits only; its labels show the
 *  caret's line and column counted from 0 and the number of lines, as its caller fills them. */
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class frmGoto : public QDialog
{
    Q_OBJECT

public:
    explicit frmGoto(QWidget *owner = nullptr);
    frmGoto(const frmGoto &) = delete;
    frmGoto &operator=(const frmGoto &) = delete;

    /// How the dialog was left: 0 cancelled (also by Esc or the close box), 1 go.
    qint32 iWhatToDo = 0;

    QLabel *lblData[2];
    QLineEdit *txtLine;
    QLineEdit *txtColumn;
    QLabel *lblCurLine;
    QLabel *lblColumn;
    QLabel *lblLineCount;
    QPushButton *cmdGo;
    QPushButton *cmdCancel;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
