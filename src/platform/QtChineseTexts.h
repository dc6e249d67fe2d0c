/** @file QtChineseTexts.h
 *  Qt's own texts (message box buttons, file dialogs, the document windows' menu) in Chinese,
 *  whatever the user's locale: the whole interface is Chinese. */
#pragma once

class QCoreApplication;

/// Installs Qt's Simplified Chinese translations into app; false when they cannot be found, in
/// which case Qt's texts stay English.
bool InstallQtChineseTexts(QCoreApplication &app);
