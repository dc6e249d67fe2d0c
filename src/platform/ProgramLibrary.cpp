/** @file ProgramLibrary.cpp
 *  Loading the program's own libraries. */
#include "ProgramLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPluginLoader>

QStringList ProgramLibraryFolders()
{
    const QString program = QCoreApplication::applicationDirPath();
    // The executable's folder comes first and the installed-copy folder second, cleaned of "..",
    // so a library beside the executable is found before an installed one.
    QStringList folders{program, QDir::cleanPath(program + QStringLiteral("/../lib/zoreditor"))};
    for (const QString &path : QCoreApplication::libraryPaths()) {
        // Qt's library paths follow, skipping any that exactly repeat a folder already listed.
        if (!folders.contains(path))
            folders << path;
    }
    return folders;
}

QObject *ProgramLibraryInstance(const QString &name, QString *error)
{
    // The loaders stay for the whole process: their libraries are never unloaded.
    static QHash<QString, QPluginLoader *> loaders;
    // A name loaded before answers from its kept loader; only successful loads are kept, so a name
    // that failed is searched for again on every call.
    if (QPluginLoader *loaded = loaders.value(name))
        return loaded->instance();

#ifdef Q_OS_WIN
    const QString fileName = name + QStringLiteral(".dll");
#else
    const QString fileName = QStringLiteral("lib") + name + QStringLiteral(".so");
#endif
    QStringList reasons;
    // Folders are tried in order; a file that is present but will not load adds its reason, and
    // the next folder is tried.
    for (const QString &folder : ProgramLibraryFolders()) {
        const QString path = folder + QLatin1Char('/') + fileName;
        if (!QFileInfo(path).isFile())
            continue;
        auto *loader = new QPluginLoader(path);
        if (QObject *instance = loader->instance()) {
            loaders.insert(name, loader);
            return instance;
        }
        reasons << loader->errorString();
        delete loader;
    }
    // With no file found at all, the error names the folders searched; otherwise it gives every
    // load failure, one per line.
    if (error) {
        *error = reasons.isEmpty()
            ? QStringLiteral("%1 not found in %2").arg(fileName, ProgramLibraryFolders().join(QStringLiteral(", ")))
            : reasons.join(QLatin1Char('\n'));
    }
    return nullptr;
}
