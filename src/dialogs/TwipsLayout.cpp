/** @file TwipsLayout.cpp
 *  Twips layouts of the dialogs. */
#include "TwipsLayout.h"

#include <QAbstractButton>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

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
