/** @file RecentFiles.cpp
 *  Stored under the program's settings, beside the options dialog's position. Each name is kept
 *  as its bytes: a settings string would turn a name that is not UTF-8 into another name. */
#include "RecentFiles.h"

#include "platform/FileName.h"
#include "platform/FileStamp.h"

#include <QSettings>

namespace {

QSettings store() { return QSettings(QStringLiteral("ScintillaClass"), QStringLiteral("ZorEditor")); }
const QString Key = QStringLiteral("RecentFiles/List");

QString pathOf(const QVariant &value)
{
    // Lists written before names were kept as bytes hold strings.
    if (value.typeId() == QMetaType::QByteArray)
        return FileNameFromBytes(value.toByteArray());
    return value.toString();
}

void save(const QStringList &paths)
{
    QVariantList values;
    for (const QString &path : paths)
        values << FileNameBytes(path);
    store().setValue(Key, values);
}

} // namespace

QStringList RecentFiles::list()
{
    const QVariant stored = store().value(Key);
    QStringList paths;
    // A list of one entry comes back from the settings file as that entry alone.
    if (stored.typeId() == QMetaType::QByteArray || stored.typeId() == QMetaType::QString)
        paths << pathOf(stored);
    else
        for (const QVariant &value : stored.toList())
            paths << pathOf(value);
    paths.removeAll(QString());
    return paths.mid(0, Capacity);
}

void RecentFiles::add(const QString &path)
{
    if (path.isEmpty())
        return;
    const QString absolute = AbsoluteFileName(path);
    const FileStamp file = FileStamp::of(absolute);
    QStringList paths = list();
    // One entry per file: older spellings of it, links to it included, go.
    paths.removeIf([&absolute, &file](const QString &entry) {
        return entry == absolute || (file.exists && FileStamp::of(entry).sameFile(file));
    });
    paths.prepend(absolute);
    save(paths.mid(0, Capacity));
}

void RecentFiles::remove(const QString &path)
{
    QStringList paths = list();
    paths.removeAll(path);
    save(paths);
}
