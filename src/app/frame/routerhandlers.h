#pragma once

#include "frame/routematch.h"
#include "frame/routepage.h"

namespace tovana {

// Builds the screen of each named route.
struct RouterHandlers {
    static RoutePage homeHandler(const RouteMatch &match);
    // A fresh StateModel for every visit of the home screen.
    static RoutePage dashboardHandler(const RouteMatch &match);
    static RoutePage settingsHandler(const RouteMatch &match);
    static RoutePage aboutHandler(const RouteMatch &match);
    static RoutePage loginHandler(const RouteMatch &match);
    // Query: titleName, subtitleName, url (each JSON text). Arguments: an
    // ArgumentMap with onExitedUrl, callbackExitUrl, requiredClearCacheAndStorage.
    static RoutePage webViewHandler(const RouteMatch &match);
};

}
