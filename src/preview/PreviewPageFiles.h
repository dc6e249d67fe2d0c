/** @file PreviewPageFiles.h
 *  The preview page's five files in the "TEMP" folder: the only files the preview ever reads. A
 *  name the page names goes through here; anything that is not one of the five, or not a plain
 *  name of a regular file in that folder, is refused without touching the disk. */
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class PreviewPageFiles
{
public:
    /// The files of the page in folder.
    explicit PreviewPageFiles(const QString &folder) : m_folder(folder) {}

    /// "tmp.htm", "c.c", "top.gif", "bg.gif", "bottom.gif".
    static const QStringList &names();
    /// The bytes of the page file name; empty where it is not a page file, is missing or cannot be
    /// read.
    QByteArray read(const QString &name);
    /// The page files read so far, in order.
    QStringList filesRead() const { return m_read; }

private:
    QString m_folder;
    QStringList m_read;
};
