/** @file PreviewRequestGuard.h
 *  Lets the preview's browser fetch only the page's own files: every request to another scheme
 *  (local files, the network, data addresses) is blocked, whatever the rendered text asks for. */
#pragma once

#include <QStringList>
#include <QWebEngineUrlRequestInterceptor>

class PreviewRequestGuard : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

    /// The addresses refused so far.
    QStringList blocked() const { return m_blocked; }

private:
    QStringList m_blocked;
};
