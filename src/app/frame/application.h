#pragma once

namespace tovana {

class Navigator;
class Router;
class Toaster;

// Process-wide handles the root installs: the route table, the screen stack
// and the toast. Each may be absent (before the root exists, or in tests).
class Application {
public:
    static Router *router();
    static void setRouter(Router *router);
    static Navigator *navigator();
    static void setNavigator(Navigator *navigator);
    static Toaster *toaster();
    static void setToaster(Toaster *toaster);
};

}
