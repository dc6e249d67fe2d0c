/** @file SayConversion.h
 *  Turns the dialogue text of a "#SAY" block, in the script's own markup, into the HTML the
 *  preview page shows: line collection first, then the fixed table of replacements. */
#pragma once

#include <QRegularExpression>
#include <QString>

/// Replaces every match of pattern (ignoring case) in text; "$1".."$9" in replacement stand for
/// the groups, "$&" for the whole match and "$$" for a dollar sign.
QString RegexReplace(const QString &text, const QString &pattern, const QString &replacement);
QString RegexReplace(const QString &text, const QRegularExpression &pattern, const QString &replacement);

/// The dialogue lines of script (lines end in CR LF): the lines after the first line that is
/// exactly "#SAY" or "#ELSESAY" (any case, blanks around it ignored), up to the next label or
/// command line, without comment lines, trimmed and joined without separators. A line starting with
/// "#" that is no command ("#L02~:0:0:255:") while an element of the text is open goes on with it.
QString CollectDialogueText(const QString &script);

/// The newer servers' markup (ServerMarkup.h), then the replacement table, applied to collected
/// dialogue text. The choice step keeps the label in the link's "data-label"; angle brackets that no
/// step takes are written as entities.
QString ConvertMarkup(const QString &dialogue);

/// CollectDialogueText followed by ConvertMarkup: what the preview's "tt" element receives.
QString ConvertSay(const QString &script);
