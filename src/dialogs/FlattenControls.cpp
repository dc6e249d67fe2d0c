/** @file FlattenControls.cpp
 *  The flat edge of dialog controls. */
#include "FlattenControls.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeView>

namespace {

// A picture box is a drawing surface or a holder of other controls: a bare QFrame, or a label that
// shows a picture rather than text.
bool isPictureBox(const QWidget *w)
{
    if (w->metaObject() == &QFrame::staticMetaObject)
        return true;
    const auto *label = qobject_cast<const QLabel *>(w);
    return label && !label->pixmap().isNull();
}

bool isFlattenedKind(const QWidget *w)
{
    return qobject_cast<const QPushButton *>(w) || qobject_cast<const QLineEdit *>(w)
        || qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w)
        || qobject_cast<const QListView *>(w) || qobject_cast<const QTreeView *>(w)
        || qobject_cast<const QProgressBar *>(w) || isPictureBox(w);
}

// Composite controls whose inner line edit or list is their own business, not a control of the form.
bool isClosedComposite(const QWidget *w)
{
    return qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w);
}

void flattenBelow(QWidget *parent)
{
    const auto children = parent->children();
    for (QObject *child : children) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w || w->isWindow())
            continue;
        if (isFlattenedKind(w))
            FlattenBorder(w);
        // Picture boxes hold controls of their own; every other flattened kind and the composites
        // consist only of their inner parts.
        if (isClosedComposite(w) || (isFlattenedKind(w) && !isPictureBox(w)))
            continue;
        flattenBelow(w);
    }
}

} // namespace

void FlattenBorder(QWidget *control)
{
    if (!control)
        return;
    // Framed controls change their frame, so no style sheet reaches the controls they hold.
    if (auto *frame = qobject_cast<QFrame *>(control)) {
        frame->setFrameShape(QFrame::Box);
        frame->setFrameShadow(QFrame::Plain);
        frame->setLineWidth(1);
        frame->setMidLineWidth(0);
        return;
    }
    // A type selector matches subclasses too, and a line edit, button or progress bar holds no
    // controls the rule could spill onto.
    QString sheet = QStringLiteral("QLineEdit { border: 1px solid palette(window-text); }");
    if (qobject_cast<QPushButton *>(control)) {
        // Without the bevel a button must still show that it is pressed and where the focus is.
        sheet = QStringLiteral(
            "QPushButton { border: 1px solid palette(window-text); background: palette(button);"
            " padding: 3px 8px; }"
            " QPushButton:pressed { background: palette(mid); }"
            " QPushButton:focus { border-color: palette(highlight); }");
    } else if (qobject_cast<QProgressBar *>(control)) {
        sheet = QStringLiteral(
            "QProgressBar { border: 1px solid palette(window-text); text-align: center; }"
            " QProgressBar::chunk { background: palette(highlight); }");
    } else if (!qobject_cast<QLineEdit *>(control)) {
        sheet = QStringLiteral("* { border: 1px solid palette(window-text); }");
    }
    control->setStyleSheet(sheet);
}

void FlattenControls(QWidget *frm)
{
    if (frm)
        flattenBelow(frm);
}
