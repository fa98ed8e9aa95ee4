/*
 * Holds the process-wide router, navigator and toaster as file-level pointers behind static
 * accessors; they start null, and the setters overwrite them without owning or deleting anything.
 */
#include "frame/application.h"

namespace tovana {

namespace {
Router *g_router = nullptr;
Navigator *g_navigator = nullptr;
Toaster *g_toaster = nullptr;
}

Router *Application::router() { return g_router; }
void Application::setRouter(Router *router) { g_router = router; }
Navigator *Application::navigator() { return g_navigator; }
void Application::setNavigator(Navigator *navigator) { g_navigator = navigator; }
Toaster *Application::toaster() { return g_toaster; }
void Application::setToaster(Toaster *toaster) { g_toaster = toaster; }

}
