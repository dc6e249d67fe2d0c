/** @file PropertyBag.cpp
 *  Saved control properties. */
#include "PropertyBag.h"

#include <QImage>
#include <QPixmap>

namespace {

bool isPicture(const QVariant &v) { return v.metaType().id() == QMetaType::QPixmap; }

} // namespace

// If either side is a picture, the two are compared as pictures. A variant holding no pixmap
// converts to a null one, so a null picture against an empty default counts as the same.
bool PropertyBag::sameValue(const QVariant &a, const QVariant &b)
{
    // QPixmap has no equality of its own; two empty pictures are the same, two others by their pixels.
    if (isPicture(a) || isPicture(b)) {
        const QPixmap pa = a.value<QPixmap>();
        const QPixmap pb = b.value<QPixmap>();
        if (pa.isNull() || pb.isNull())
            return pa.isNull() && pb.isNull();
        return pa.toImage() == pb.toImage();
    }
    return a == b;
}

void PropertyBag::WriteProperty(const QString &key, const QVariant &value, const QVariant &defaultValue)
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        // Keys match without regard to case, so writing "Caption" over "caption" replaces the
        // value but keeps the first spelling and its place.
        if (m_entries[i].first.compare(key, Qt::CaseInsensitive) == 0) {
            // A value that now equals the default drops the entry, so a later read falls back to
            // the reader's default.
            if (sameValue(value, defaultValue))
                m_entries.removeAt(i);
            else
                m_entries[i].second = value;
            return;
        }
    }
    // A new key goes at the end, and only when its value differs from the default.
    if (!sameValue(value, defaultValue))
        m_entries.append({key, value});
}

QVariant PropertyBag::ReadProperty(const QString &key, const QVariant &defaultValue) const
{
    for (const auto &entry : m_entries) {
        if (entry.first.compare(key, Qt::CaseInsensitive) == 0)
            return entry.second;
    }
    return defaultValue;
}

bool PropertyBag::contains(const QString &key) const
{
    for (const auto &entry : m_entries) {
        if (entry.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QStringList PropertyBag::keys() const
{
    QStringList list;
    // Keys come back in the spelling they were first written with.
    for (const auto &entry : m_entries)
        list << entry.first;
    return list;
}
