/*
 * Turns a route name into a shown screen. navigate asks the application's router for a RoutePage,
 * hands it to the Navigator by push, replace or replaceAll, and returns the page's state object.
 * goWebView builds its route name from JSON-then-percent-encoded parameters. It then turns the
 * returned state object into a task that completes when that object is destroyed, using
 * DestroyedAwaiter. goLoginPage also reports the session as ended once the stack has been
 * replaced.
 */
#include "frame/navigatorutil.h"

#include "frame/application.h"
#include "frame/framelog.h"
#include "frame/navigator.h"
#include "frame/routecodec.h"
#include "frame/router.h"
#include "frame/routes.h"
#include "frame/sessionend.h"

#include <QPointer>

#include <coroutine>

namespace tovana {

namespace {

enum class Mode { Push, Replace, ReplaceAll };

// Returns the state object of the shown page: it lives exactly as long as the
// page does (null when nothing was shown or the page has none).
QObject *navigate(Navigator *context, const QString &routeName, Mode mode, RouteArguments arguments = {})
{
    Router *router = Application::router();
    // Without a stack nothing can be shown, and without a router there is no table to match; the
    // caller gets null, which untilDestroyed treats as already gone.
    if (!context || !router)
        return nullptr;
    auto page = router->match(routeName, std::move(arguments));
    if (!page) {
        // Logs only the path: the part after '?' is dropped from the message.
        qCDebug(lcFrame) << "Navigator: no route for" << routeName.section(QLatin1Char('?'), 0, 0);
        return nullptr;
    }
    // Read before the move, because passing the page by value moves the unique_ptr out and leaves
    // page->model empty.
    QObject *model = page->model.get();
    if (mode == Mode::Replace)
        context->replace(std::move(*page));
    else if (mode == Mode::ReplaceAll)
        context->replaceAll(std::move(*page));
    else
        context->push(std::move(*page));
    return model;
}

// Resumes the awaiting coroutine when `object` is destroyed (at once when it
// is already gone).
class DestroyedAwaiter {
public:
    explicit DestroyedAwaiter(QObject *object)
        : m_object(object)
    {
    }
    // A copy made before the wait holds no connection yet.
    DestroyedAwaiter(const DestroyedAwaiter &other)
        : m_object(other.m_object)
    {
    }
    DestroyedAwaiter &operator=(const DestroyedAwaiter &) = delete;
    // Disconnecting here means a destroyed awaiter, and the coroutine frame holding it, cannot be
    // resumed by a later destroyed signal.
    ~DestroyedAwaiter() { QObject::disconnect(m_connection); }

    // A null QPointer means the object is gone or was never given, so the coroutine does not
    // suspend at all.
    bool await_ready() const noexcept { return m_object.isNull(); }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        // The coroutine resumes from inside the destroyed signal, while the object is still being
        // torn down.
        m_connection = QObject::connect(m_object.data(), &QObject::destroyed, [waiting] { waiting.resume(); });
    }
    void await_resume() const noexcept {}

private:
    QPointer<QObject> m_object;
    QMetaObject::Connection m_connection;
};

// With a null object the task completes at once, for example when goWebView found no matching
// route.
QCoro::Task<void> untilDestroyed(QObject *object)
{
    co_await DestroyedAwaiter(object);
}

}

void NavigatorUtil::goLoginPage(Navigator *context)
{
    // Nothing of a signed-in session stays beneath the sign-in screen.
    navigate(context, QString::fromLatin1(Routes::login), Mode::ReplaceAll);
    // Runs whether or not the login route matched, since navigate's result is not checked.
    SessionEnd::notifyEnded();
}

void NavigatorUtil::goDashboardPage(Navigator *context)
{
    navigate(context, QString::fromLatin1(Routes::dashboard), Mode::Replace);
}

void NavigatorUtil::goSettingPage(Navigator *context)
{
    navigate(context, QString::fromLatin1(Routes::settings), Mode::Push);
}

void NavigatorUtil::goAboutPage(Navigator *context)
{
    navigate(context, QString::fromLatin1(Routes::about), Mode::Push);
}

QString NavigatorUtil::webViewRouteName(const QString &subtitle, const QString &url)
{
    // For subtitle Help, jsonEncode gives "Help" with quotes, which is percent-encoded to
    // %22Help%22, so the name contains &subtitleName=%22Help%22.
    return QString::fromLatin1(Routes::webView) + QStringLiteral("?titleName=")
        + RouteCodec::encodeParameter(QStringLiteral("Tovana")) + QStringLiteral("&subtitleName=")
        + RouteCodec::encodeParameter(subtitle) + QStringLiteral("&url=")
        + RouteCodec::encodeParameter(url);
}

QCoro::Task<void> NavigatorUtil::goWebView(Navigator *context, const QString &subtitle, const QString &url)
{
    // The flag travels as the text false, which encodeComponent leaves unchanged and
    // webViewHandler compares with true. Both callback entries hold an empty std::any, so
    // argumentOf yields empty functions for them.
    ArgumentMap arguments{
        {QStringLiteral("onExitedUrl"), std::any()},
        {QStringLiteral("requiredClearCacheAndStorage"),
         RouteCodec::encodeComponent(RouteCodec::jsonEncode(false))},
        {QStringLiteral("callbackExitUrl"), std::any()},
    };
    return untilDestroyed(
        navigate(context, webViewRouteName(subtitle, url), Mode::Push, RouteArguments(std::move(arguments))));
}

void NavigatorUtil::goBack(Navigator *context)
{
    // Skipped without a router too, like the other navigations.
    if (context && Application::router())
        context->pop();
}

}
