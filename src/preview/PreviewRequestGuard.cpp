/** @file PreviewRequestGuard.cpp
 *  The preview browser's request filter. */
#include "PreviewRequestGuard.h"

#include "PreviewScheme.h"

void PreviewRequestGuard::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (info.requestUrl().scheme().toLatin1() == PreviewSchemeName)
        return;
    info.block(true);
    m_blocked << info.requestUrl().toString();
}
