/*
 * Registers each path from Routes with the RouterHandlers function that builds its screen, so the
 * router can turn a matched path into a page.
 */
#include "frame/routers.h"

#include "frame/router.h"
#include "frame/routerhandlers.h"
#include "frame/routes.h"

namespace tovana {

void Routers::configureRoutes(Router &router)
{
    // The route paths are plain ASCII constants, so fromLatin1 converts them exactly.
    router.define(QString::fromLatin1(Routes::root), &RouterHandlers::homeHandler);
    router.define(QString::fromLatin1(Routes::dashboard), &RouterHandlers::dashboardHandler);
    router.define(QString::fromLatin1(Routes::settings), &RouterHandlers::settingsHandler);
    router.define(QString::fromLatin1(Routes::about), &RouterHandlers::aboutHandler);
    router.define(QString::fromLatin1(Routes::login), &RouterHandlers::loginHandler);
    router.define(QString::fromLatin1(Routes::webView), &RouterHandlers::webViewHandler);
}

}
