/** @file GeneralDateTime.cpp
 *  The general date-and-time text. */
#include "GeneralDateTime.h"

#include <QRegularExpression>

QString GeneralDateTime(const QLocale &locale, const QDateTime &when)
{
    if (locale.language() == QLocale::Chinese || locale.language() == QLocale::C)
        return when.toString(QStringLiteral("yyyy/M/d H:mm:ss"));
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // The time-zone name is not part of it, nor the brackets some locales put around it.
    timeFormat.remove(QRegularExpression(QStringLiteral("\\s*\\[?t+\\]?")));
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.toString(when.time(), timeFormat.trimmed());
}
