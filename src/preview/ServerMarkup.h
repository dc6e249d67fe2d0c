/** @file ServerMarkup.h
 *  Dialogue markup that newer servers write, read before the "#SAY" replacement table: colour
 *  braces with "=" and "{Color=…}", text elements ("<Text:…>", "<MText:…>", a choice where they end
 *  in "/@label", their place on the box and style left out or applied), pictures and item icons of
 *  the game client (shown as small framed placeholders), line breaks ("<NewLine…>"), layout
 *  elements, "<>" and hidden lists of labels (left out), colour suffixes ("<勇士/SCOLOR=154>"), an
 *  "&" before an element, other colour forms, and angle-bracket markup nobody knows, which is shown
 *  as written, dimmed, instead of vanishing into the page as an unknown tag. Everything this
 *  produces is inert HTML: text, "font", "span", "br" and links whose address is "javascript:". */
#pragma once

#include <QString>

class MarkupFragments;

/// The colour of a colour number as the replacement table gives it ("red", "#008200", "#FFFFFF"
/// for numbers it does not list), or an empty text for 12, which ends a colour.
QString SayColour(int number);

/// The start of a choice's link, keeping the label it leads to (as written after the "@").
QString ChoiceLinkOpen(const QString &label);

/// Reads the newer servers' markup in dialogue text. Elements become tokens of fragments; the
/// script's older forms (choices "<text/@label>", variables "<$NAME>", "{FCOLOR/n}") stay in the text
/// for the replacement table, and "{FCOLOR=n}" and "{Color=n}" are rewritten to "{FCOLOR/n}" so
/// that they colour exactly as that does.
QString ReadServerMarkup(const QString &dialogue, MarkupFragments &fragments);
