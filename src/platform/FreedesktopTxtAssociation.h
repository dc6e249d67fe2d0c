/** @file FreedesktopTxtAssociation.h
 *  The text-file association on a freedesktop desktop: a desktop entry for the program in the
 *  user's applications folder, named first among the text/plain defaults of the user's
 *  mimeapps.list. Giving back takes the entry out of that list again, so whatever stood before
 *  (or the system's default) opens text files once more. */
#pragma once

#include "TxtAssociationBackend.h"

#include <QStringList>

class FreedesktopTxtAssociation : public TxtAssociationBackend
{
public:
    /// The file name (desktop file id) of the program's entry, the one the package installs.
    static const QString DesktopId;
    /// The id of the entry a copy of the program that is not the packaged one writes, where the
    /// packaged entry is installed: the same id would hide the package's entry from the menus.
    static const QString LocalDesktopId;

    /// configHome holds mimeapps.list; dataHome and then dataDirs hold applications/ folders.
    FreedesktopTxtAssociation(const QString &configHome, const QString &dataHome, const QStringList &dataDirs);
    /// The folders QStandardPaths names for the current user.
    static std::unique_ptr<FreedesktopTxtAssociation> FromStandardPaths();

    std::optional<QString> ReadCommand() const override;
    bool WriteCommand(const QString &command) override;
    bool GiveBack() override;
    QString LastError() const override;

    /// The Exec value for "<program> %1": the program quoted where the desktop standard asks, the
    /// file placeholder %f. A command without " %1" is a program alone.
    static QString ExecFromCommand(const QString &command);
    /// The command "<arguments joined by spaces>" of an Exec value, file placeholders as %1;
    /// nullopt when the value is not well formed (an open quote).
    static std::optional<QString> CommandFromExec(const QString &exec);

    QString MimeAppsPath() const;
    QString EntryPath() const;
    /// The desktop file id the association of command uses: the packaged entry where it starts
    /// command (or none is installed), LocalDesktopId where it starts another copy.
    QString OwnEntryId(const QString &command) const;

private:
    /// The packaged entry in the system's applications folders, or "".
    QString packagedEntry() const;
    /// The command of the entry at path.
    static std::optional<QString> entryCommand(const QString &path);
    static bool runsSameProgram(const std::optional<QString> &entryCommand, const QString &command);
    bool saveMimeApps(const QByteArray &text);
    /// The file of a desktop file id in the applications folders, or "" when it is not installed.
    QString findEntry(const QString &desktopId) const;

    QString m_configHome;
    QString m_dataHome;
    QStringList m_dataDirs;
    QString m_lastError;
};
