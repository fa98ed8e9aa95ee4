#include "ui/webpagestate.h"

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

// Chromium refuses to start its sandbox as root ("Running as root without
// --no-sandbox is not supported"), which is how CI and containers run the
// program and its tests. Only then is the sandbox switched off; an ordinary
// user keeps it.
void allowRootWithoutSandbox()
{
#ifdef Q_OS_UNIX
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        qCDebug(lcFrame).noquote() << "Web engine: running as root, sandbox off";
    }
#endif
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
    if (m_engineFailed || !PlatformServices::webViewAvailable())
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

QString WebPageState::noAddressMessage()
{
    return QStringLiteral("Không có địa chỉ trang web để mở.");
}

QString WebPageState::unavailableMessage()
{
    return QStringLiteral("Không thể hiển thị trang web trong ứng dụng. Bạn có thể mở trang này bằng trình duyệt.");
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
    static bool prepared = false;
    if (!prepared) {
        prepared = true;
        allowRootWithoutSandbox();
        ensureShareContext();
    }
    return true;
}

}
