/** @file PreviewPage.h
 *  The preview's web page: shows its one page and nothing else. The rendered dialogue text comes
 *  from script files people pass around, so the page opens no windows, reads no local files and
 *  cannot be navigated away by anything in that text. */
#pragma once

#include <QUrl>
#include <QWebEnginePage>

class QWebEngineProfile;

class PreviewPage : public QWebEnginePage
{
    Q_OBJECT

public:
    PreviewPage(QWebEngineProfile *profile, QObject *parent = nullptr);

    /// Loads url: the one navigation the page accepts.
    void open(const QUrl &url);

signals:
    /// A choice of the dialogue was clicked: the label its link keeps.
    void choiceFollowed(const QString &label);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                  const QString &source) override;

private:
    QUrl m_expected;
};
