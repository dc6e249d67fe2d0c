/** @file UserGuide.cpp
 *  The guide's window. */
#include "UserGuide.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

UserGuide::UserGuide(QWidget *parent) : QDialog(parent), m_text(new QTextBrowser)
{
    setWindowTitle(QStringLiteral("使用说明"));
    // If the guide resource cannot be opened, the browser stays empty and the window still shows.
    QFile guide(QStringLiteral(":/guide/guide.md"));
    if (guide.open(QIODevice::ReadOnly))
        m_text->setMarkdown(QString::fromUtf8(guide.readAll()));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text, 1);
    layout->addWidget(buttons);
    // Wholly on the screen, as large as reading wants.
    QSize size(760, 680);
    // Bounded to 90% of the available screen: on 1366 x 728, the limit is 1229 x 655, so the
    // window becomes 760 x 655.
    if (const QScreen *s = parent ? parent->screen() : screen())
        size = size.boundedTo(s->availableGeometry().size() * 9 / 10);
    resize(size);
    m_text->setFocus();
}

UserGuide *UserGuide::showOver(QWidget *parent)
{
    // The QPointer turns null once the guide is deleted; a guide made over a different parent is
    // replaced by a new one.
    static QPointer<UserGuide> shown;
    if (!shown || shown->parentWidget() != parent)
        shown = new UserGuide(parent);
    shown->show();
    shown->raise();
    shown->activateWindow();
    return shown;
}
