/** @file mCommonDialog.h
 *  The open and save dialogs, taking filters in the "description|pattern|…" form the highlighter
 *  table keeps. */
#pragma once

#include <QString>

namespace mCommonDialog {

/// "desc|*.a;*.b|desc2|*.c|" turned into the dialogs' form "desc (*.a *.b);;desc2 (*.c)".
/// A description that already ends in a parenthesised pattern list has that list replaced, and
/// "*.*" becomes "*" so that names without an extension are listed too.
QString MakeFilterString(const QString &filter);

/// The open dialog; "" when cancelled.
QString ShowOpen(const QString &title, const QString &filter, const QString &defaultExtension);

/// The save dialog, asking before it overwrites; "" when cancelled.
QString ShowSave(const QString &filter, const QString &proposedName, const QString &title);

} // namespace mCommonDialog
