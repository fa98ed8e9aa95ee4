#include "frame/navigatorutil.h"

#include "frame/application.h"
#include "frame/framelog.h"
#include "frame/navigator.h"
#include "frame/routecodec.h"
#include "frame/router.h"
#include "frame/routes.h"

namespace tovana {

namespace {

enum class Mode { Push, Replace };

void navigate(Navigator *context, const QString &routeName, Mode mode, RouteArguments arguments = {})
{
    Router *router = Application::router();
    if (!context || !router)
        return;
    auto page = router->match(routeName, std::move(arguments));
    if (!page) {
        qCDebug(lcFrame) << "Navigator: no route for" << routeName.section(QLatin1Char('?'), 0, 0);
        return;
    }
    if (mode == Mode::Replace)
        context->replace(std::move(*page));
    else
        context->push(std::move(*page));
}

}

void NavigatorUtil::goLoginPage(Navigator *context)
{
    navigate(context, QString::fromLatin1(Routes::login), Mode::Replace);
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
    return QString::fromLatin1(Routes::webView) + QStringLiteral("?titleName=")
        + RouteCodec::encodeParameter(QStringLiteral("Tovana")) + QStringLiteral("&subtitleName=")
        + RouteCodec::encodeParameter(subtitle) + QStringLiteral("&url=")
        + RouteCodec::encodeParameter(url);
}

void NavigatorUtil::goWebView(Navigator *context, const QString &subtitle, const QString &url)
{
    ArgumentMap arguments{
        {QStringLiteral("onExitedUrl"), std::any()},
        {QStringLiteral("requiredClearCacheAndStorage"),
         RouteCodec::encodeComponent(RouteCodec::jsonEncode(false))},
        {QStringLiteral("callbackExitUrl"), std::any()},
    };
    navigate(context, webViewRouteName(subtitle, url), Mode::Push, RouteArguments(std::move(arguments)));
}

void NavigatorUtil::goBack(Navigator *context)
{
    if (context && Application::router())
        context->pop();
}

}
