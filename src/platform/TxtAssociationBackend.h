/** @file TxtAssociationBackend.h
 *  Where the open command of text files is kept: the registry on Windows, the desktop's default
 *  application for text/plain elsewhere. The start-up code sees only this interface. */
#pragma once

#include <QString>

#include <memory>
#include <optional>

class TxtAssociationBackend
{
public:
    virtual ~TxtAssociationBackend() = default;

    /// The command that opens text files now, in the form "<program> %1"; nullopt when it cannot
    /// be read.
    virtual std::optional<QString> ReadCommand() const = 0;
    /// Makes command ("<program> %1") the opener of text files; false when it could not be stored.
    virtual bool WriteCommand(const QString &command) = 0;
    /// Gives text files back to the opener they had before this program took them.
    virtual bool GiveBack() = 0;
    /// Why the last write or give-back failed, in the user's language ("" when it did not).
    virtual QString LastError() const { return QString(); }
};

/// The backend of the platform the program runs on, on the current user's settings.
std::unique_ptr<TxtAssociationBackend> SystemTxtAssociation();
