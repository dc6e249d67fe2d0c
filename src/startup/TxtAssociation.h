/** @file TxtAssociation.h
 *  The ".txt" association: the open command that points at this program, reading and writing
 *  the stored command, and the question at start-up. */
#pragma once

#include <QString>

/// The two forms of the open command.
enum class CommandStyle {
    Windows, ///< folder\name.exe %1, all in lower case
    Posix,   ///< folder/name %1, letter case kept: a lowercased path would not exist
};

/// What GetTxtOpenCommand answers when the stored command cannot be read.
extern const QString TxtCommandUnreadable;
/// The title of the start-up question.
extern const QString AssociationTitle;

/// The open command for an executable in programFolder.
QString FormTxtOpenCommand(const QString &programFolder, const QString &executableFileName,
                           CommandStyle style
#ifdef _WIN32
                           = CommandStyle::Windows
#else
                           = CommandStyle::Posix
#endif
);

/// This program's open command, formed once (Main forms it before its question) from the
/// program folder and the executable's name; it does not change afterwards.
const QString &TxtOpenCommand();

/// The command that opens text files now, or "ErrNo" when it cannot be read.
QString GetTxtOpenCommand();
/// Makes command the opener of text files; a failure is told to the user and answers false.
bool SetTxtOpenCommand(const QString &command);
/// Gives text files back: on Windows the command becomes "NOTEPAD.EXE %1"; elsewhere the
/// program's default is taken out, so the opener from before (or the system's) returns.
bool GiveBackTxtOpenCommand();
/// Whether the stored command is this program's, compared without regard to letter case.
bool TxtAssociated();

/// The start-up question: asked when text files are not opened by this program; Yes associates.
void OfferTxtAssociation();
