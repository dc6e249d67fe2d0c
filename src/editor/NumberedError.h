/** @file NumberedError.h
 *  A failure that carries a number, a source and a description. */
#pragma once

#include <QString>
#include <stdexcept>

class NumberedError : public std::runtime_error
{
public:
    NumberedError(quint32 number, const QString &source, const QString &description)
        : std::runtime_error(description.toStdString()),
          m_number(number),
          m_source(source),
          m_description(description)
    {}

    quint32 number() const { return m_number; }
    QString source() const { return m_source; }
    QString description() const { return m_description; }

private:
    quint32 m_number;
    QString m_source;
    QString m_description;
};
