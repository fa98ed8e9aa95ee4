/*
 * Holds the web page screen's fixed inputs and two optional callbacks. The first decides whether a
 * url ends the page, the second reacts to leaving it. With no callbacks, isExitUrl returns false
 * and exited does nothing.
 */
#include "frame/webviewrequest.h"

namespace tovana {

// Arguments are taken by value and moved in, so temporaries cost no extra copy.
WebViewRequest::WebViewRequest(QString titleName, QString subtitleName, QString url,
                               bool clearCacheAndStorage, ExitUrlPredicate onExitedUrl,
                               ExitCallback callbackExitUrl, QObject *parent)
    : QObject(parent)
    , m_titleName(std::move(titleName))
    , m_subtitleName(std::move(subtitleName))
    , m_url(std::move(url))
    , m_clearCacheAndStorage(clearCacheAndStorage)
    , m_onExitedUrl(std::move(onExitedUrl))
    , m_callbackExitUrl(std::move(callbackExitUrl))
{
}

bool WebViewRequest::isExitUrl(const QString &url) const
{
    return m_onExitedUrl && m_onExitedUrl(url);
}

void WebViewRequest::exited() const
{
    if (m_callbackExitUrl)
        m_callbackExitUrl();
}

}
