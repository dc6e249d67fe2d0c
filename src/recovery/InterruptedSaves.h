/** @file InterruptedSaves.h
 *  At start, puts right what saves that a kill interrupted left behind (see SaveJournal.h). */
#pragma once

#include "platform/SaveJournal.h"

#include <QList>

/// Deals with the save journals of processes that are gone: a replacing save's leftover temporary
/// file is removed (that file and no other); a file that an in-place write left cut off is
/// completed with the content that was being saved, with a message; where the file changed since,
/// the person is asked whether to open the content that was being saved beside it (Enter), or to
/// keep the journal for the next start (Esc). Answers the journals whose content is to be opened:
/// the caller opens each (newBytes, file) and then removes the journal.
QList<SaveJournal> RecoverInterruptedSaves();
