/** @file UserPrompt.h
 *  Every message box and file dialog of the program goes through this one interface, so that a
 *  person sees the real dialogs and a test answers them itself. */
#pragma once

#include <QList>
#include <QMessageBox>
#include <QPair>
#include <QString>

class QPrinter;

class UserPrompt
{
public:
    virtual ~UserPrompt() = default;

    /// A message box; answers the button pressed.
    virtual QMessageBox::StandardButton message(const QString &text, const QString &title,
                                                QMessageBox::StandardButtons buttons, QMessageBox::Icon icon) = 0;
    /// A message box whose default button (Enter) and escape button (Esc) are chosen; a prompt
    /// that does not care about them answers it as message().
    virtual QMessageBox::StandardButton question(const QString &text, const QString &title,
                                                 QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
                                                 QMessageBox::StandardButton defaultButton,
                                                 QMessageBox::StandardButton escapeButton)
    {
        Q_UNUSED(defaultButton);
        Q_UNUSED(escapeButton);
        return message(text, title, buttons, icon);
    }
    /// A question whose buttons carry texts of their own; each is a standard button underneath,
    /// which is what is answered. A prompt that does not show texts answers it as question().
    virtual QMessageBox::StandardButton choice(const QString &text, const QString &title,
                                               const QList<QPair<QMessageBox::StandardButton, QString>> &buttons,
                                               QMessageBox::Icon icon, QMessageBox::StandardButton defaultButton,
                                               QMessageBox::StandardButton escapeButton)
    {
        QMessageBox::StandardButtons standard;
        for (const auto &b : buttons)
            standard |= b.first;
        return question(text, title, standard, icon, defaultButton, escapeButton);
    }
    /// An open-file dialog; filter in Qt's form ("desc (*.a *.b);;…"). Answers "" when cancelled.
    virtual QString openFileName(const QString &title, const QString &filter) = 0;
    /// A save-file dialog that asks before overwriting; answers "" when cancelled.
    virtual QString saveFileName(const QString &title, const QString &filter, const QString &proposedName) = 0;
    /// A folder dialog starting at start; answers "" when cancelled (also for prompts that do not
    /// offer one).
    virtual QString folderName(const QString &title, const QString &start)
    {
        Q_UNUSED(title)
        Q_UNUSED(start)
        return {};
    }

    /// The print dialog for printer (printer, pages, copies, a PDF file); false when cancelled
    /// (also for prompts that do not offer one).
    virtual bool printSetup(QPrinter &printer)
    {
        Q_UNUSED(printer)
        return false;
    }

    /// The prompt in use: the desktop's dialogs unless another was installed.
    static UserPrompt &current();
    /// Installs another prompt (a test's); nullptr restores the desktop's. Not owned.
    static void install(UserPrompt *prompt);
};

/// The real dialogs of the desktop.
class DesktopPrompt : public UserPrompt
{
public:
    QMessageBox::StandardButton message(const QString &text, const QString &title, QMessageBox::StandardButtons buttons,
                                        QMessageBox::Icon icon) override;
    QMessageBox::StandardButton question(const QString &text, const QString &title, QMessageBox::StandardButtons buttons,
                                         QMessageBox::Icon icon, QMessageBox::StandardButton defaultButton,
                                         QMessageBox::StandardButton escapeButton) override;
    QMessageBox::StandardButton choice(const QString &text, const QString &title,
                                       const QList<QPair<QMessageBox::StandardButton, QString>> &buttons,
                                       QMessageBox::Icon icon, QMessageBox::StandardButton defaultButton,
                                       QMessageBox::StandardButton escapeButton) override;
    QString openFileName(const QString &title, const QString &filter) override;
    QString saveFileName(const QString &title, const QString &filter, const QString &proposedName) override;
    QString folderName(const QString &title, const QString &start) override;
    bool printSetup(QPrinter &printer) override;
};
