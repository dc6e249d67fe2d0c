/** @file RenameLabelDialog.h
 *  Asks for a label's new name and shows the places the rename will change (file, line and the
 *  line's text) before anything is changed. */
#pragma once

#include "script/LabelReferences.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QTreeWidget;

class RenameLabelDialog : public QDialog
{
    Q_OBJECT

public:
    RenameLabelDialog(const QString &label, const QVector<LabelPlace> &places, QWidget *parent = nullptr);

    QString newName() const;
    QLineEdit *nameBox() const { return m_name; }
    QTreeWidget *placeList() const { return m_places; }
    QDialogButtonBox *buttons() const { return m_buttons; }

private:
    QLineEdit *m_name;
    QTreeWidget *m_places;
    QDialogButtonBox *m_buttons;
};
