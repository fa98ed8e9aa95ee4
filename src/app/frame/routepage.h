#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <any>
#include <functional>
#include <map>
#include <memory>

namespace tovana {

// The arguments a navigation hands to its route. Usually an ArgumentMap; any
// other value means "no arguments".
using RouteArguments = std::any;
using ArgumentMap = std::map<QString, std::any>;
// Values a web page route understands in its ArgumentMap.
using ExitUrlPredicate = std::function<bool(const QString &url)>;
using ExitCallback = std::function<void()>;

// A screen ready to be shown: which QML screen, its plain properties and the
// state object that lives exactly as long as the screen.
struct RoutePage {
    QString path;            // the route path, or the screen's name for direct steps
    QString screen;          // QML file name in screens/, without ".qml"
    QVariantMap properties;  // set on the screen when it is created
    std::unique_ptr<QObject> model;  // handed to the screen as "model"

    // A screen reached directly, not through the route table.
    static RoutePage direct(const QString &screen)
    {
        RoutePage page;
        page.path = screen;
        page.screen = screen;
        return page;
    }
};

}
