/** @file RegistryTxtAssociation.cpp
 *  Reading and writing the open command of the text-file class in the registry. */
#include "RegistryTxtAssociation.h"

#ifdef _WIN32

#include "Cp936Codec.h"

#include <QByteArray>

#include <windows.h>

namespace {
const char CommandKey[] = "txtfile\\shell\\open\\command";
}

// The %1 placeholder is where the opened file's name goes in the command.
const QString RegistryTxtAssociation::RestoreCommand = QStringLiteral("NOTEPAD.EXE %1");

std::unique_ptr<TxtAssociationBackend> SystemTxtAssociation() { return std::make_unique<RegistryTxtAssociation>(); }

std::optional<QString> RegistryTxtAssociation::ReadCommand() const
{
    HKEY key = nullptr;
    // A key that is missing or cannot be opened reads as no command (nullopt), not as an empty
    // one.
    if (RegOpenKeyA(HKEY_CLASSES_ROOT, CommandKey, &key) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD size = 0;
    // This first query passes no buffer and only learns the value's size in bytes; the second
    // query fills a buffer of that size.
    if (RegQueryValueExA(key, nullptr, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) {
        RegCloseKey(key);
        return std::nullopt;
    }
    QByteArray buffer(qsizetype(size), '\0');
    const LONG result = RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE *>(buffer.data()), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return std::nullopt;
    // The stored value may or may not end in a NUL, so the text is cut at the first one; neither
    // the terminator nor anything after it is decoded.
    const qsizetype nul = buffer.indexOf('\0');
    return Cp936::decode(nul < 0 ? buffer : buffer.left(nul));
}

bool RegistryTxtAssociation::WriteCommand(const QString &command)
{
    HKEY key = nullptr;
    // RegCreateKeyA opens the key or creates it, so writing also works where the class has no open
    // command yet.
    if (RegCreateKeyA(HKEY_CLASSES_ROOT, CommandKey, &key) != ERROR_SUCCESS)
        return false;
    // REG_SZ data counts its terminating NUL, so one is appended and included in the size.
    const QByteArray value = Cp936::encode(command) + '\0';
    const LONG result =
        RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE *>(value.constData()), DWORD(value.size()));
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

// Giving back writes the fixed RestoreCommand, not whatever command stood there before.
bool RegistryTxtAssociation::GiveBack() { return WriteCommand(RestoreCommand); }

#endif // _WIN32
