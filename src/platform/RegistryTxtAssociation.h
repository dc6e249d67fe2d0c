/** @file RegistryTxtAssociation.h
 *  The text-file association on Windows: the default value of txtfile\shell\open\command under
 *  HKEY_CLASSES_ROOT, a code page 936 text. Compiled only where the program is built for Windows. */
#pragma once

#include "TxtAssociationBackend.h"

#ifdef _WIN32

class RegistryTxtAssociation : public TxtAssociationBackend
{
public:
    /// What giving back writes: the system's own editor.
    static const QString RestoreCommand;

    std::optional<QString> ReadCommand() const override;
    bool WriteCommand(const QString &command) override;
    bool GiveBack() override;
};

#endif
