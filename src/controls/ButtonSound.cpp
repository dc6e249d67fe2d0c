/** @file ButtonSound.cpp
 *  Loading the sound library. */
#include "ButtonSound.h"

#include "platform/ProgramLibrary.h"

#include <QDebug>

ButtonSoundLibrary *LoadButtonSoundLibrary()
{
    static bool warned = false;
    QString error;
    auto *library = qobject_cast<ButtonSoundLibrary *>(ProgramLibraryInstance(QStringLiteral("zoreditor-sound"), &error));
    if (!library && !warned) {
        warned = true; // a missing library only silences the buttons: said once
        qWarning().noquote() << "button sounds are off:" << error;
    }
    return library;
}
