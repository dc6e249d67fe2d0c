/** @file ScriptedPrompt.h
 *  A prompt that answers message boxes and file dialogs from a test's script and records them. */
#pragma once

#include "prompt/UserPrompt.h"

#include <QList>
#include <QStringList>

// Replaces the program's prompt with itself through UserPrompt::install while it lives, and
// installs null again when destroyed, so create it before the code under test asks anything.
class ScriptedPrompt : public UserPrompt
{
public:
    // One record per message box or question, appended in the order they were asked.
    struct Shown {
        QString text;
        QString title;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons = {};
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton; ///< Enter's answer, where chosen
    };

    ScriptedPrompt() { UserPrompt::install(this); }
    ~ScriptedPrompt() override { UserPrompt::install(nullptr); }

    // When the list is empty, message and question answer Cancel, so a test that scripts nothing
    // sees every box cancelled.
    QList<QMessageBox::StandardButton> answers; ///< next message box answers, first first
    // When the list runs out, each dialog returns a null QString, the same as a cancelled dialog.
    QStringList paths;                          ///< next file dialog answers ("" cancels)
    QList<Shown> shown;                         ///< message boxes shown
    // Only save dialogs add the proposed name; open dialogs record "title|filter" and folder
    // dialogs "title|start".
    QStringList dialogs;                        ///< file dialogs shown: "title|filter|proposed"

    QMessageBox::StandardButton message(const QString &text, const QString &title, QMessageBox::StandardButtons buttons,
                                        QMessageBox::Icon icon) override
    {
        // A plain message has no default button, so defaultButton stays NoButton in this record.
        shown << Shown{text, title, icon, buttons};
        return answers.isEmpty() ? QMessageBox::Cancel : answers.takeFirst();
    }
    // The escape button, the last parameter, is neither recorded nor used.
    QMessageBox::StandardButton question(const QString &text, const QString &title,
                                         QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
                                         QMessageBox::StandardButton defaultButton, QMessageBox::StandardButton) override
    {
        shown << Shown{text, title, icon, buttons, defaultButton};
        return answers.isEmpty() ? QMessageBox::Cancel : answers.takeFirst();
    }
    QString openFileName(const QString &title, const QString &filter) override
    {
        dialogs << title + '|' + filter;
        return paths.isEmpty() ? QString() : paths.takeFirst();
    }
    QString saveFileName(const QString &title, const QString &filter, const QString &proposedName) override
    {
        dialogs << title + '|' + filter + '|' + proposedName;
        return paths.isEmpty() ? QString() : paths.takeFirst();
    }
    QString folderName(const QString &title, const QString &start) override
    {
        dialogs << title + '|' + start;
        return paths.isEmpty() ? QString() : paths.takeFirst();
    }
};
