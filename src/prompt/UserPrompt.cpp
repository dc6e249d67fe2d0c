/** @file UserPrompt.cpp
 *  The desktop's message boxes and file dialogs. */
#include "UserPrompt.h"

#include "FileChooser.h"
#include "platform/FileName.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPushButton>

namespace {
// The prompt set by install(), not owned; while it is null, current() answers the desktop prompt
// instead.
UserPrompt *g_installed = nullptr;
}

UserPrompt &UserPrompt::current()
{
    // Built on the first call and kept to the end of the program; install(nullptr) makes current()
    // answer this one again.
    static DesktopPrompt desktop;
    return g_installed ? *g_installed : desktop;
}

void UserPrompt::install(UserPrompt *prompt) { g_installed = prompt; }

QMessageBox::StandardButton DesktopPrompt::message(const QString &text, const QString &title,
                                                   QMessageBox::StandardButtons buttons, QMessageBox::Icon icon)
{
    // The box opens over whichever window is active; exec() gives the pressed standard button as
    // an int, cast back here.
    QMessageBox box(icon, title, text, buttons, QApplication::activeWindow());
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QMessageBox::StandardButton DesktopPrompt::question(const QString &text, const QString &title,
                                                    QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
                                                    QMessageBox::StandardButton defaultButton,
                                                    QMessageBox::StandardButton escapeButton)
{
    QMessageBox box(icon, title, text, buttons, QApplication::activeWindow());
    box.setDefaultButton(defaultButton);
    box.setEscapeButton(escapeButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QMessageBox::StandardButton DesktopPrompt::choice(const QString &text, const QString &title,
                                                  const QList<QPair<QMessageBox::StandardButton, QString>> &buttons,
                                                  QMessageBox::Icon icon, QMessageBox::StandardButton defaultButton,
                                                  QMessageBox::StandardButton escapeButton)
{
    // The box starts with no buttons; each pair adds its standard button and replaces that
    // button's label with the pair's text. The answer is still the standard button, so callers
    // compare StandardButtons, not texts.
    QMessageBox box(icon, title, text, QMessageBox::NoButton, QApplication::activeWindow());
    for (const auto &b : buttons)
        box.addButton(b.first)->setText(b.second);
    box.setDefaultButton(defaultButton);
    box.setEscapeButton(escapeButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString DesktopPrompt::openFileName(const QString &title, const QString &filter)
{
    // An open dialog always starts in the folder where the last dialog was left.
    FileChooser chooser(FileChooser::Mode::OpenFile, title, filter, FileChooser::lastFolder(),
                        QApplication::activeWindow());
    // A cancelled dialog answers an empty string, as the interface promises.
    return chooser.exec() == QDialog::Accepted ? chooser.chosenPath() : QString();
}

QString DesktopPrompt::saveFileName(const QString &title, const QString &filter, const QString &proposedName)
{
    // A proposed path starts in its folder; a bare name in the folder the last dialog was left in.
    const qsizetype slash = proposedName.lastIndexOf(QLatin1Char('/'));
    // "/home/a/b.txt" gives slash 7 and folder "/home/a". "/b.txt" gives slash 0, which qMax
    // raises to 1, so the folder is "/" rather than "". "b.txt" gives slash -1, so the last folder
    // is used.
    const QString folder = slash < 0 ? FileChooser::lastFolder() : proposedName.left(qMax<qsizetype>(slash, 1));
    FileChooser chooser(FileChooser::Mode::SaveFile, title, filter, folder, QApplication::activeWindow());
    // mid(slash + 1) is the bare name in every case, since slash -1 gives mid(0); it is put in the
    // name box in display form.
    chooser.proposeName(FileNameForDisplay(proposedName.mid(slash + 1)));
    return chooser.exec() == QDialog::Accepted ? chooser.chosenPath() : QString();
}

QString DesktopPrompt::folderName(const QString &title, const QString &start)
{
    // There is no filter. The dialog starts at start, or at the nearest existing folder above it
    // when start is gone.
    FileChooser chooser(FileChooser::Mode::Folder, title, QString(), start, QApplication::activeWindow());
    return chooser.exec() == QDialog::Accepted ? chooser.chosenPath() : QString();
}

bool DesktopPrompt::printSetup(QPrinter &printer)
{
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    // Printing to a file, page ranges and collated copies are offered; the two options below are
    // switched off.
    dialog.setOption(QAbstractPrintDialog::PrintToFile);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    // False when the dialog is cancelled; printer then holds whatever the dialog left in it.
    return dialog.exec() == QDialog::Accepted;
}
