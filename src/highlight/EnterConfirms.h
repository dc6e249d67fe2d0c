/** @file EnterConfirms.h
 *  Enter in an editable combo box presses its dialog's default button, as it does in a text box:
 *  the combo box would otherwise keep the key for itself. */
#pragma once

#include <QObject>

class QComboBox;
class QPushButton;

class EnterConfirms : public QObject
{
    Q_OBJECT

public:
    /// Watches box; Enter there clicks button. Owned by box.
    static void install(QComboBox *box, QPushButton *button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    EnterConfirms(QComboBox *box, QPushButton *button);

    QComboBox *m_box;
    QPushButton *m_button;
};
