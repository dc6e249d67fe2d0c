/** @file PreviewScheme.cpp
 *  The preview page's own scheme. */
#include "PreviewScheme.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

const QByteArray PreviewSchemeName = QByteArrayLiteral("zorpreview");

void RegisterPreviewScheme()
{
    // When no scheme of that name is registered, schemeByName gives one with another name;
    // comparing names makes a second call do nothing.
    if (QWebEngineUrlScheme::schemeByName(PreviewSchemeName).name() == PreviewSchemeName)
        return;
    QWebEngineUrlScheme scheme(PreviewSchemeName);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // A secure origin of its own; the page's content security policy still applies.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl PreviewUrl(const QString &fileName)
{
    QUrl url;
    url.setScheme(QString::fromLatin1(PreviewSchemeName));
    url.setHost(QStringLiteral("page"));
    // The name gets a leading slash here, which requestStarted strips again with mid(1): "tmp.htm"
    // becomes "/tmp.htm" and back.
    url.setPath(QLatin1Char('/') + fileName);
    return url;
}

QByteArray PreviewContentType(const QString &fileName)
{
    static const struct {
        const char *name;
        const char *type;
    } files[] = {
        {"tmp.htm", "text/html;charset=utf-8"},
        {"c.c", "text/css;charset=utf-8"},
        {"top.gif", "image/gif"},
        {"bg.gif", "image/gif"},
        {"bottom.gif", "image/gif"},
    };
    for (const auto &file : files) {
        // Names match without letter case, so "TMP.HTM" gets the HTML type; a name outside the
        // table gets an empty type, which requestStarted answers as not found.
        if (fileName.compare(QLatin1String(file.name), Qt::CaseInsensitive) == 0)
            return QByteArray(file.type);
    }
    return QByteArray();
}

PreviewSchemeHandler::PreviewSchemeHandler(const QString &folder, QObject *parent)
    : QWebEngineUrlSchemeHandler(parent), m_folder(folder)
{
}

void PreviewSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    const QUrl url = job->requestUrl();
    // Only GET on the host "page" is served; any other method or host is refused outright.
    if (job->requestMethod() != QByteArrayLiteral("GET") || url.host() != QStringLiteral("page")) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    // Only a bare name out of the table: no sub-folders, no way out of the folder.
    const QString name = url.path().mid(1);
    const QByteArray type = PreviewContentType(name);
    // A slash still in the name after the leading one is stripped means a sub-folder, refused like
    // a name outside the table.
    if (type.isEmpty() || name.contains(QLatin1Char('/'))) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    const QString path = m_folder + QLatin1Char('/') + name;
    QFile file(path);
    // isFile rejects a folder or a missing entry of that name before the open is tried.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The buffer is parented to the job, so it goes when the job does; the whole file is read at
    // once.
    auto *body = new QBuffer(job);
    body->setData(file.readAll());
    job->reply(type, body);
    // Each name served is appended, in order of request, repeats included.
    m_served << name;
}
