#pragma once

#include "frame/routepage.h"

#include <QObject>
#include <QString>

namespace tovana {

// What the web page screen is asked to show, and how it learns that it is done.
class WebViewRequest : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString titleName READ titleName CONSTANT)
    Q_PROPERTY(QString subtitleName READ subtitleName CONSTANT)
    Q_PROPERTY(QString url READ url CONSTANT)
    Q_PROPERTY(bool clearCacheAndStorage READ clearCacheAndStorage CONSTANT)
    Q_PROPERTY(bool hasExitCheck READ hasExitCheck CONSTANT)

public:
    WebViewRequest(QString titleName, QString subtitleName, QString url, bool clearCacheAndStorage,
                   ExitUrlPredicate onExitedUrl, ExitCallback callbackExitUrl,
                   QObject *parent = nullptr);

    QString titleName() const { return m_titleName; }
    QString subtitleName() const { return m_subtitleName; }
    QString url() const { return m_url; }
    bool clearCacheAndStorage() const { return m_clearCacheAndStorage; }
    bool hasExitCheck() const { return bool(m_onExitedUrl); }

    // Whether loading `url` means the page is done; false without a check.
    Q_INVOKABLE bool isExitUrl(const QString &url) const;
    // Runs the action for a page left because of isExitUrl, if there is one.
    Q_INVOKABLE void exited() const;

private:
    QString m_titleName;
    QString m_subtitleName;
    QString m_url;
    bool m_clearCacheAndStorage;
    ExitUrlPredicate m_onExitedUrl;
    ExitCallback m_callbackExitUrl;
};

}
