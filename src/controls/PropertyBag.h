/** @file PropertyBag.h
 *  Saved properties of a control: keys with values, kept in the order they were written, where a
 *  value equal to the key's default is left out, so a reader falls back to that default. */
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class PropertyBag
{
public:
    /// Stores value under key unless it equals defaultValue (a key written twice keeps its place).
    void WriteProperty(const QString &key, const QVariant &value, const QVariant &defaultValue);
    /// The stored value of key, or defaultValue when the key was not saved.
    QVariant ReadProperty(const QString &key, const QVariant &defaultValue) const;

    bool contains(const QString &key) const;
    /// The saved keys in the order they were first written.
    QStringList keys() const;

    /// Whether two property values count as the same (pictures compare by their pixels).
    static bool sameValue(const QVariant &a, const QVariant &b);

private:
    QList<QPair<QString, QVariant>> m_entries;
};
