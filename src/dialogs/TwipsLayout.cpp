/** @file TwipsLayout.cpp
 *  Twips layouts of the dialogs. */
#include "TwipsLayout.h"

#include <QAbstractButton>
#include <QDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionGroupBox>

namespace TwipsLayout {

namespace {
int px(int twips) { return (twips + TwipsPerPixel / 2) / TwipsPerPixel; }
} // namespace

void place(QWidget *w, int left, int top, int width, int height)
{
    const QSize hint = w->sizeHint();
    int wpx = px(width);
    int hpx = qMax(px(height), hint.height());
    // Check boxes, option buttons and labels carry their own text: cutting it would hide the caption.
    if ((qobject_cast<QAbstractButton *>(w) && !qobject_cast<QPushButton *>(w)) || qobject_cast<QLabel *>(w))
        wpx = qMax(wpx, hint.width());
    // A control made taller than its twips height stays centred on the line it was laid out on.
    w->setGeometry(px(left), px(top) - (hpx - px(height)) / 2, wpx, hpx);
}

void placeAutoSized(QWidget *w, int left, int top)
{
    w->adjustSize();
    w->move(px(left), px(top));
}

void clearCaption(QGroupBox *frame)
{
    QStyleOptionGroupBox option;
    option.initFrom(frame);
    option.text = frame->title();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QStyle *style = frame->style();
    const QRect caption = style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame);
    const QRect contents = style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, frame);
    const auto controls = frame->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    int top = frame->height();
    for (const QWidget *w : controls)
        top = qMin(top, w->y());
    // Laid out for a caption drawn on the frame's top line: clear of it once below half a caption.
    if (controls.isEmpty() || top >= contents.top() + caption.height() / 2)
        return;
    const int shift = caption.height();
    int bottom = 0;
    for (QWidget *w : controls) {
        w->move(w->x(), w->y() + shift);
        bottom = qMax(bottom, w->geometry().bottom());
    }
    const int grow = bottom + 4 - frame->height();
    if (grow <= 0)
        return;
    frame->resize(frame->width(), frame->height() + grow);
    QWidget *dialog = frame->window();
    const int dialogGrow = frame->geometry().bottom() + 8 - dialog->height();
    if (dialogGrow > 0)
        dialog->setFixedHeight(dialog->height() + dialogGrow);
}

void setUpFixedDialog(QDialog *dialog, const QString &caption, int clientWidth, int clientHeight)
{
    dialog->setWindowTitle(caption);
    dialog->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                           | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    dialog->setFixedSize(px(clientWidth), px(clientHeight));
    const QWidget *owner = dialog->parentWidget();
    const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen)
        dialog->move(screen->availableGeometry().center() - dialog->rect().center());
}

} // namespace TwipsLayout
