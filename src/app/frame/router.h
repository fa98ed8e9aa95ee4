#pragma once

#include "frame/routematch.h"
#include "frame/routepage.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace tovana {

using RouteHandler = std::function<RoutePage(const RouteMatch &)>;

// A path-based route table. A route name is a path optionally followed by
// "?" and a query; the path must equal a defined one exactly.
class Router {
public:
    void define(const QString &path, RouteHandler handler);
    std::optional<RoutePage> match(const QString &routeName, RouteArguments arguments = {}) const;
    QStringList paths() const;

private:
    struct Route {
        QString path;
        RouteHandler handler;
    };
    std::vector<Route> m_routes;
};

}
