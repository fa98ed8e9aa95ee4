#pragma once

#include "frame/webviewrequest.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqml.h>

namespace tovana {

// The rules of the web page screen. The screen shows the request's title and
// subtitle; the web view asks allowNavigation() before every navigation,
// reports every address change to addressChanged(), and runs styleScript()
// after every finished load.
class WebPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tovana::WebViewRequest *request READ request WRITE setRequest NOTIFY requestChanged)
    // Navigations to addresses that begin with this are refused; the
    // configured blocked prefix unless set. Empty: nothing is refused by prefix.
    Q_PROPERTY(QString blockedPrefix READ blockedPrefix WRITE setBlockedPrefix NOTIFY blockedPrefixChanged)
    Q_PROPERTY(QString title READ title NOTIFY requestChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY requestChanged)
    Q_PROPERTY(QString pageUrl READ pageUrl NOTIFY requestChanged)
    Q_PROPERTY(bool clearFirst READ clearFirst NOTIFY requestChanged)
    Q_PROPERTY(tovana::WebPageState::Content content READ content NOTIFY contentChanged)
    // What the screen shows in place of the page (empty while it shows the page).
    Q_PROPERTY(QString message READ message NOTIFY contentChanged)
    // Whether the address may be handed to the browser (http or https only).
    Q_PROPERTY(bool canOpenInBrowser READ canOpenInBrowser NOTIFY requestChanged)
    Q_PROPERTY(QString styleScript READ styleScript CONSTANT)

public:
    enum Content {
        Page,         // the web view
        NoAddress,    // the request has no address to load
        Unavailable,  // no web view here, or not for this address
    };
    Q_ENUM(Content)

    explicit WebPageState(QObject *parent = nullptr);

    WebViewRequest *request() const { return m_request; }
    void setRequest(WebViewRequest *request);
    QString blockedPrefix() const { return m_blockedPrefix; }
    void setBlockedPrefix(const QString &prefix);

    QString title() const;
    QString subtitle() const;
    QString pageUrl() const;
    bool clearFirst() const;
    Content content() const;
    QString message() const;
    bool canOpenInBrowser() const;

    // Hides the page's own header (#page-header) and the space kept for it
    // on top of #main-container.
    static QString styleScript();

    // Whether the view may go to `url`: not to an address the request calls
    // its exit, not to one that begins with the blocked prefix, and in the
    // main frame to nothing but http, https and about:blank (another scheme
    // is never handed to another program). navigationRefused() tells of a
    // refusal.
    Q_INVOKABLE bool allowNavigation(const QString &url, bool mainFrame = true);
    // Whether a page in the main frame may have this address's scheme.
    static bool isWebScheme(const QString &url);
    // Whether the screen loads a page from this address: https, or http to
    // this machine's loopback address (nothing on the network can read or
    // change that). Anything else is offered to the browser instead (file:
    // and other schemes never load).
    static bool isPageAddress(const QString &url);
    // Whether the web engine may start in this process: its sandbox needs a
    // user other than root; as root only when kTestWithoutSandbox is "1"
    // (test runs in containers), which then turns the sandbox off. The
    // program registers its web view only when this holds.
    static bool engineAllowed(bool runsAsRoot, const QByteArray &testWithoutSandbox);
    // engineAllowed() for this process.
    static bool engineAllowedHere();
    static constexpr const char *kTestWithoutSandbox = "TOVANA_TEST_WEB_WITHOUT_SANDBOX";
    // The view's address became `url` ("null" when it has none). For an exit
    // address: the screen is popped (once, while it is shown) and the
    // request's exit action runs (once per change).
    Q_INVOKABLE void addressChanged(const QString &url);

    // Gets the process ready for the web engine, the first time a page is
    // about to be shown; false when there is no web view to show it in.
    // The engine's sandbox stays on (switched on again when the environment
    // turned it off), unless engineAllowed() let a test run as root.
    Q_INVOKABLE bool prepareEngine();
    // The web view could not be created (the engine's module is missing):
    // the screen says so instead.
    Q_INVOKABLE void engineFailed();

    static QString noAddressMessage();
    static QString unavailableMessage();

signals:
    void requestChanged();
    void blockedPrefixChanged();
    void contentChanged();
    void navigationRefused(const QString &url);

private:
    QPointer<WebViewRequest> m_request;
    QString m_blockedPrefix;
    bool m_left = false;
    bool m_engineFailed = false;
};

}
