/** @file GeneralDateTime.h
 *  A date and time as the system shows its general date-and-time: the short date, then the time
 *  with seconds, without a time-zone name. */
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

/// Chinese systems, and C/POSIX ones, which set no language of their own, write
/// "2026/12/13 1:38:26"; every other locale keeps its own formats.
QString GeneralDateTime(const QLocale &locale, const QDateTime &when);
