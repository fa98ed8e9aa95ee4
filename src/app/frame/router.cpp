/*
 * Stores routes in definition order. A route name is cut at its first '?', the path is compared
 * exactly, and the first route with that path gets the parsed query and the arguments.
 */
#include "frame/router.h"

#include "frame/routecodec.h"

namespace tovana {

void Router::define(const QString &path, RouteHandler handler)
{
    m_routes.push_back(Route{path, std::move(handler)});
}

std::optional<RoutePage> Router::match(const QString &routeName, RouteArguments arguments) const
{
    const qsizetype question = routeName.indexOf(QLatin1Char('?'));
    const QString path = question < 0 ? routeName : routeName.left(question);
    // With duplicate paths, the first one defined always wins.
    for (const Route &route : m_routes) {
        if (route.path != path)
            continue;
        RouteMatch match;
        match.path = path;
        if (question >= 0)
            match.query = RouteCodec::parseQuery(routeName.mid(question + 1));
        match.arguments = std::move(arguments);
        RoutePage page = route.handler(match);
        // Set after the handler runs, so a handler's own path, such as the screen name from
        // RoutePage::direct, never reaches the caller.
        page.path = path;
        return page;
    }
    return std::nullopt;
}

QStringList Router::paths() const
{
    QStringList list;
    for (const Route &route : m_routes)
        list << route.path;
    return list;
}

}
