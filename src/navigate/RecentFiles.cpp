/** @file RecentFiles.cpp
 *  Stored under the program's settings, beside the options dialog's position. */
#include "RecentFiles.h"

#include <QSettings>

namespace {

QSettings store() { return QSettings(QStringLiteral("ScintillaClass"), QStringLiteral("ZorEditor")); }
const QString Key = QStringLiteral("RecentFiles/List");

} // namespace

QStringList RecentFiles::list()
{
    QStringList paths = store().value(Key).toStringList();
    paths.removeAll(QString());
    return paths.mid(0, Capacity);
}

void RecentFiles::add(const QString &path)
{
    if (path.isEmpty())
        return;
    QStringList paths = list();
    paths.removeAll(path);
    paths.prepend(path);
    store().setValue(Key, paths.mid(0, Capacity));
}

void RecentFiles::remove(const QString &path)
{
    QStringList paths = list();
    paths.removeAll(path);
    store().setValue(Key, paths);
}
