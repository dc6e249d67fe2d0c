/** @file LexerList.h
 *  The lexers a new language can use, in the order of the component's lexer numbers. */
#pragma once

#include <QStringList>

/// The 74 lexer names as the new-language dialog lists them (many end in a blank).
const QStringList &LexerNames();

/// The lexer number of list position i: the component has no lexers 29 and 30, so positions from
/// 29 on are numbered two higher.
int LexerNumber(int position);
