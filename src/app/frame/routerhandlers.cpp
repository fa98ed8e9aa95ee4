/*
 * Maps each route to a QML screen. dashboardHandler attaches a StateModel to HomeExPage.
 * webViewHandler builds a WebViewRequest from JSON-decoded query values and from typed entries of
 * an ArgumentMap.
 */
#include "frame/routerhandlers.h"

#include "frame/routecodec.h"
#include "frame/statemodel.h"
#include "frame/webviewrequest.h"

namespace tovana {

namespace {

RoutePage screen(const char *name)
{
    return RoutePage::direct(QString::fromLatin1(name));
}

// The JSON text of the first value of a query parameter; empty when absent or
// not JSON.
QString jsonParameter(const RouteMatch &match, const QString &name)
{
    const auto raw = match.firstValue(name);
    if (!raw)
        return {};
    // firstValue is already percent-decoded, so %22Help%22 arrives as "Help" with quotes and comes
    // out as Help. A value that is not a JSON scalar gives empty text.
    return RouteCodec::jsonDecode(*raw).value_or(QString());
}

template <typename T>
T argumentOf(const ArgumentMap &map, const char *name)
{
    const auto found = map.find(QString::fromLatin1(name));
    if (found == map.end())
        return T{};
    // An entry of another type, or an empty std::any, yields T{} just like a missing entry.
    if (const T *value = std::any_cast<T>(&found->second))
        return *value;
    return T{};
}

}

RoutePage RouterHandlers::homeHandler(const RouteMatch &)
{
    return screen("DefaultAuthPage");
}

RoutePage RouterHandlers::dashboardHandler(const RouteMatch &)
{
    RoutePage page = screen("HomeExPage");
    page.model = std::make_unique<StateModel>();
    return page;
}

RoutePage RouterHandlers::settingsHandler(const RouteMatch &)
{
    return screen("SettingExPage");
}

RoutePage RouterHandlers::aboutHandler(const RouteMatch &)
{
    return screen("AboutPage");
}

RoutePage RouterHandlers::loginHandler(const RouteMatch &)
{
    return screen("AuthLoginExactV2Page");
}

RoutePage RouterHandlers::webViewHandler(const RouteMatch &match)
{
    ExitUrlPredicate onExitedUrl;
    ExitCallback callbackExitUrl;
    bool clear = false;
    // Arguments that are not an ArgumentMap leave both callbacks empty and clear false.
    if (const auto *map = std::any_cast<ArgumentMap>(&match.arguments)) {
        onExitedUrl = argumentOf<ExitUrlPredicate>(*map, "onExitedUrl");
        callbackExitUrl = argumentOf<ExitCallback>(*map, "callbackExitUrl");
        // Only the exact text true turns clearing on. goWebView sends false, so clearing stays
        // off.
        clear = argumentOf<QString>(*map, "requiredClearCacheAndStorage") == QLatin1String("true");
    }
    RoutePage page = screen("WebViewWidgetCustom");
    page.model = std::make_unique<WebViewRequest>(
        jsonParameter(match, QStringLiteral("titleName")),
        jsonParameter(match, QStringLiteral("subtitleName")),
        jsonParameter(match, QStringLiteral("url")), clear, std::move(onExitedUrl),
        std::move(callbackExitUrl));
    return page;
}

}
