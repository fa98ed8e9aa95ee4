#include "ui/webpagestate.h"

#include <QHostAddress>
#include <QUrl>

#include "frame/application.h"
#include "frame/framelog.h"
#include "frame/navigatorutil.h"
#include "frame/platformservices.h"
#include "frame/screenpresence.h"
#include "frame/webviewrequest.h"
#include "storage/appconfig.h"

#include <QCoreApplication>
#include <QtGui/qtguiglobal.h>

#if QT_CONFIG(opengl) && !defined(Q_OS_MACOS)
#include <QOpenGLContext>
// Qt's process-wide context that other contexts share resources with (what
// Qt::AA_ShareOpenGLContexts creates when it is set before the application
// object). Exported by Qt GUI for the modules that need it, the web engine among them.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
Q_GUI_EXPORT QOpenGLContext *qt_gl_global_share_context();
QT_END_NAMESPACE
#endif

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace tovana {

namespace {

#if QT_CONFIG(opengl) && !defined(Q_OS_MACOS)
QOpenGLContext *g_shareContext = nullptr;

void dropShareContext()
{
    if (qt_gl_global_share_context() == g_shareContext)
        qt_gl_set_global_share_context(nullptr);
    delete g_shareContext;
    g_shareContext = nullptr;
}
#endif

// The web engine expects the shared context to exist when it starts; the
// window program only creates it with a GPU scene graph (the software one
// draws without OpenGL and loads no driver at start). Without it the engine
// dereferences a null context. Creating it now, when the first page is about
// to open, costs nothing at start; it need not succeed (without OpenGL the
// engine composes in software), it only has to exist.
void ensureShareContext()
{
#if QT_CONFIG(opengl) && !defined(Q_OS_MACOS)
    if (qt_gl_global_share_context())
        return;
    g_shareContext = new QOpenGLContext;
    g_shareContext->create();
    qt_gl_set_global_share_context(g_shareContext);
    qAddPostRoutine(dropShareContext);
#endif
}

bool runsAsRoot()
{
#ifdef Q_OS_UNIX
    return ::geteuid() == 0;
#else
    return false;
#endif
}

// The engine's sandbox stays on. Chromium cannot start it as root ("Running
// as root without --no-sandbox is not supported"); there the page is not
// shown, except in test runs that ask for it (containers run as root). A
// sandbox switched off from outside (QTWEBENGINE_DISABLE_SANDBOX, or
// --no-sandbox among the engine's flags) is switched on again.
void keepTheSandbox()
{
    const bool testWithout = qgetenv(WebPageState::kTestWithoutSandbox) == "1";
    if (runsAsRoot() && testWithout) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        qCDebug(lcFrame).noquote() << "Web engine: a test run as root, sandbox off";
        return;
    }
    if (qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        qCDebug(lcFrame).noquote() << "Web engine: QTWEBENGINE_DISABLE_SANDBOX ignored, the sandbox stays on";
    }
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (flags.contains("no-sandbox")) {
        QList<QByteArray> kept;
        for (const QByteArray &flag : flags.split(' '))
            if (!flag.contains("no-sandbox"))
                kept << flag;
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", kept.join(' '));
        qCDebug(lcFrame).noquote() << "Web engine: --no-sandbox ignored, the sandbox stays on";
    }
}

}

WebPageState::WebPageState(QObject *parent)
    : QObject(parent)
    , m_blockedPrefix(AppConfig::instance().blockedVideoPrefix)
{
}

void WebPageState::setRequest(WebViewRequest *request)
{
    if (request == m_request)
        return;
    m_request = request;
    m_left = false;
    emit requestChanged();
    emit contentChanged();
}

void WebPageState::setBlockedPrefix(const QString &prefix)
{
    if (prefix == m_blockedPrefix)
        return;
    m_blockedPrefix = prefix;
    emit blockedPrefixChanged();
}

QString WebPageState::title() const
{
    return m_request ? m_request->titleName() : QString();
}

QString WebPageState::subtitle() const
{
    return m_request ? m_request->subtitleName() : QString();
}

QString WebPageState::pageUrl() const
{
    return m_request ? m_request->url().trimmed() : QString();
}

bool WebPageState::clearFirst() const
{
    return m_request && m_request->clearCacheAndStorage();
}

WebPageState::Content WebPageState::content() const
{
    if (pageUrl().isEmpty())
        return NoAddress;
    if (m_engineFailed || !PlatformServices::webViewAvailable() || !isPageAddress(pageUrl()))
        return Unavailable;
    return Page;
}

QString WebPageState::message() const
{
    switch (content()) {
    case NoAddress:
        return noAddressMessage();
    case Unavailable:
        return unavailableMessage();
    case Page:
        break;
    }
    return {};
}

bool WebPageState::canOpenInBrowser() const
{
    const QUrl url(pageUrl());
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

QString WebPageState::noAddressMessage()
{
    return tr("Không có địa chỉ trang web để mở.");
}

QString WebPageState::unavailableMessage()
{
    return tr("Không thể hiển thị trang web trong ứng dụng. Bạn có thể mở trang này bằng trình duyệt.");
}

QString WebPageState::styleScript()
{
    return QStringLiteral(
        "(function () {"
        " var style = document.createElement('style');"
        " style.textContent = '#page-header { display: none; }"
        " #main-container { padding-top: 0 !important; }';"
        " (document.head || document.documentElement).appendChild(style);"
        "})();");
}

bool WebPageState::isWebScheme(const QString &url)
{
    if (url == QLatin1String("about:blank"))
        return true;
    const QString scheme = QUrl(url).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool WebPageState::isPageAddress(const QString &url)
{
    const QUrl address(url);
    if (!address.isValid() || address.host().isEmpty())
        return false;
    const QString scheme = address.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = address.host().toLower();
    const QHostAddress ip(host);
    return host == QLatin1String("localhost") || (!ip.isNull() && ip.isLoopback());
}

bool WebPageState::engineAllowed(bool asRoot, const QByteArray &testWithoutSandbox)
{
    return !asRoot || testWithoutSandbox == "1";
}

bool WebPageState::engineAllowedHere()
{
    return engineAllowed(runsAsRoot(), qgetenv(kTestWithoutSandbox));
}

bool WebPageState::allowNavigation(const QString &url, bool mainFrame)
{
    const bool refused = (m_request && m_request->isExitUrl(url))
                         || (!m_blockedPrefix.isEmpty() && url.startsWith(m_blockedPrefix))
                         || (mainFrame && !isWebScheme(url));
    if (refused)
        emit navigationRefused(url);
    return !refused;
}

void WebPageState::addressChanged(const QString &url)
{
    const QString address = url.isEmpty() ? QStringLiteral("null") : url;
    // The request may go with the screen while the exit action runs.
    const QPointer<WebViewRequest> request = m_request;
    if (!request || !request->isExitUrl(address))
        return;
    if (!m_left && ScreenPresence::isShown(this)) {
        m_left = true;
        NavigatorUtil::goBack(Application::navigator());
    }
    if (request)
        request->exited();
}

void WebPageState::engineFailed()
{
    if (m_engineFailed)
        return;
    m_engineFailed = true;
    qCDebug(lcFrame).noquote() << "Web engine: the web view could not be created";
    emit contentChanged();
}

bool WebPageState::prepareEngine()
{
    if (!PlatformServices::webViewAvailable())
        return false;
    if (!engineAllowedHere()) {
        // The program registers no web view then; this is a caller that did.
        engineFailed();
        return false;
    }
    static bool prepared = false;
    if (!prepared) {
        prepared = true;
        keepTheSandbox();
        ensureShareContext();
    }
    return true;
}

}
