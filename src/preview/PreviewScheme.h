/** @file PreviewScheme.h
 *  Serves the preview page's folder to the HTML view under a scheme of its own, each file with its
 *  right type (the stylesheet is named "c.c"), and only the page's own five files. */
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

/// The scheme the preview page is served under.
extern const QByteArray PreviewSchemeName;

/// Registers the scheme with the web engine; must run before the engine starts (before the
/// first view or profile), and may run more than once.
void RegisterPreviewScheme();

/// The address of a page file, "zorpreview://page/<name>".
QUrl PreviewUrl(const QString &fileName);

/// The content type a page file is served with, or an empty array for a name that is not one
/// of the page's files.
QByteArray PreviewContentType(const QString &fileName);

class PreviewSchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT

public:
    /// Serves the page files of folder.
    explicit PreviewSchemeHandler(const QString &folder, QObject *parent = nullptr);

    void requestStarted(QWebEngineUrlRequestJob *job) override;

    /// The page files handed to the view so far, in order.
    QStringList servedFiles() const { return m_served; }

private:
    QString m_folder;
    QStringList m_served;
};
