/** @file frmGoto.cpp
 *  The go-to dialog's controls, buttons and the key filter of its two boxes. */
#include "frmGoto.h"

#include "FlattenControls.h"
#include "TwipsLayout.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using TwipsLayout::place;
using TwipsLayout::placeAutoSized;

// The dialog owns every control through Qt parenting. lblData[0] labels the line box and
// lblData[1] labels the column box.
frmGoto::frmGoto(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmGoto"));
    lblData[0] = new QLabel(QStringLiteral("目的行:"), this);
    lblData[0]->setObjectName(QStringLiteral("lblData0"));
    txtLine = new QLineEdit(this);
    txtLine->setObjectName(QStringLiteral("txtLine"));
    lblData[1] = new QLabel(QStringLiteral("列:"), this);
    lblData[1]->setObjectName(QStringLiteral("lblData1"));
    txtColumn = new QLineEdit(this);
    txtColumn->setObjectName(QStringLiteral("txtColumn"));
    lblCurLine = new QLabel(QStringLiteral("当前行: "), this);
    lblCurLine->setObjectName(QStringLiteral("lblCurLine"));
    lblColumn = new QLabel(QStringLiteral("列: "), this);
    lblColumn->setObjectName(QStringLiteral("lblColumn"));
    lblLineCount = new QLabel(QStringLiteral("末尾行:"), this);
    lblLineCount->setObjectName(QStringLiteral("lblLineCount"));
    cmdGo = new QPushButton(QStringLiteral("转到(&G)"), this);
    cmdGo->setObjectName(QStringLiteral("cmdGo"));
    cmdCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    lblData[0]->setBuddy(txtLine);
    lblData[1]->setBuddy(txtColumn);

    // Labels are placed by position only and size themselves to their text. The boxes and buttons
    // are given a full rectangle.
    TwipsLayout::setUpFixedDialog(this, QStringLiteral("转到"), 5175, 1425);
    placeAutoSized(lblData[0], 120, 165);
    place(txtLine, 1440, 120, 735, 285);
    placeAutoSized(lblData[1], 2400, 165);
    place(txtColumn, 3120, 120, 735, 285);
    placeAutoSized(lblCurLine, 120, 600);
    placeAutoSized(lblColumn, 2400, 600);
    placeAutoSized(lblLineCount, 120, 1080);
    place(cmdGo, 4080, 120, 975, 375);
    place(cmdCancel, 4080, 600, 975, 375);

    // Only digits are typed: characters from an input method never pass through the key filter.
    for (QLineEdit *box : {txtLine, txtColumn}) {
        // With input methods off, every character reaches the box as a KeyPress carrying text,
        // which is the only form the filter checks.
        box->setAttribute(Qt::WA_InputMethodEnabled, false);
        // The hint only steers on-screen keyboards. The filter below is what actually rejects
        // other characters.
        box->setInputMethodHints(Qt::ImhDigitsOnly);
        // The dialog sees each event of both boxes before the box does (see eventFilter).
        box->installEventFilter(this);
    }
    cmdGo->setDefault(true);
    setTabOrder(txtLine, txtColumn);
    setTabOrder(txtColumn, cmdGo);
    setTabOrder(cmdGo, cmdCancel);
    // Focus goes to the line box, so a number can be typed as soon as the dialog opens.
    txtLine->setFocus();

    // iWhatToDo is set before accept(), so anything reacting to the dialog ending already sees 1.
    connect(cmdGo, &QPushButton::clicked, this, [this] {
        iWhatToDo = 1;
        accept();
    });
    // Esc and the close box call reject() without this lambda and rely on the 0 that iWhatToDo
    // starts with.
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        iWhatToDo = 0;
        reject();
    });

    FlattenControls(this);
}

// Returning true swallows the event before the box sees it. Every other path hands the event to
// QDialog's filter.
bool frmGoto::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses aimed at the two boxes are checked. Other events, and the same events sent
    // to other objects, pass unchanged.
    if (event->type() == QEvent::KeyPress && (watched == txtLine || watched == txtColumn)) {
        // A typed character other than a digit is dropped. Keys without a printable character (Backspace,
        // Delete, arrows, Enter and Esc for the buttons, shortcuts) go on.
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // The check applies only to printable text typed without Ctrl or Alt. For example, "a" is
        // checked and dropped, and "7" is checked and kept. Backspace passes because its text is a
        // control character, and Ctrl+V passes because of its modifier.
        if (!text.isEmpty() && text.at(0).isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // One event may carry several characters. A single non-digit among them drops the
            // whole event.
            for (const QChar c : text) {
                // Only ASCII 0 to 9 pass. A full-width digit such as U+FF11 lies above '9' and is
                // dropped.
                if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                    return true;
            }
        }
    }
    // QDialog's filter does not stop key events on these boxes, so they reach the box.
    return QDialog::eventFilter(watched, event);
}
