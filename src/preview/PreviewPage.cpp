/** @file PreviewPage.cpp
 *  The preview's web page. */
#include "PreviewPage.h"

#include "PreviewScheme.h"

#include <QUrlQuery>
#include <QWebEngineSettings>

PreviewPage::PreviewPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
    QWebEngineSettings *s = settings();
    // The page's own script stays on (it cancels the context menu and selecting); what the
    // rendered text could reach with it is switched off here, and the page's content security
    // policy lets no other script run.
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
}

void PreviewPage::open(const QUrl &url)
{
    m_expected = url;
    load(url);
}

bool PreviewPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame)
{
    // The page's click on a choice: handed to the program, never followed.
    if (isMainFrame && url.scheme().toLatin1() == PreviewSchemeName && url.host() == QLatin1String("page")
        && url.path() == QLatin1String("/walk")) {
        emit choiceFollowed(QUrlQuery(url).queryItemValue(QStringLiteral("label"), QUrl::FullyDecoded));
        return false;
    }
    if (isMainFrame && !m_expected.isEmpty() && url == m_expected) {
        m_expected.clear();
        return true;
    }
    return false;
}

QWebEnginePage *PreviewPage::createWindow(WebWindowType)
{
    return nullptr;
}

void PreviewPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &)
{
    // The page's refusals of what the rendered text asks for are expected; nothing for the log.
}
