/** @file ServerLabels.h
 *  The labels the server answers without a section of the script: the dialogue's end and a
 *  merchant's own dialogues. A reference to one of them leads somewhere although the file does not
 *  define it. */
#pragma once

#include <QStringList>

class LabelIndex;

/// "exit", "close", "buy", "sell", …: look a reference up with resolve(), a name with find().
const LabelIndex &serverAnsweredLabels();
/// The same names, in lower case, for lists that offer them.
const QStringList &serverAnsweredLabelNames();
