/** @file ServerLabels.h
 *  The labels the server itself deals with: those it answers without a section of the script (the
 *  dialogue's end, a merchant's own dialogues), and those it enters without a reference (the
 *  dialogue's start, labels run on events, input labels). */
#pragma once

#include <QStringList>
#include <QStringView>

class LabelIndex;

/// "exit", "close", "buy", "sell", …: look a reference up with resolve(), a name with find().
const LabelIndex &serverAnsweredLabels();
/// The same names, in lower case, for lists that offer them.
const QStringList &serverAnsweredLabelNames();
/// Whether the server enters a label although no reference names it: "main" where a dialogue
/// starts, "_…" and "~…" run on events, "@…" of "[@@input]" after the player typed, and the
/// dialogues it answers itself ("buy", "sell", …). The label as after its section's first "@".
bool serverEntersLabel(QStringView label);
