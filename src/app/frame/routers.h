#pragma once

namespace tovana {

class Router;

struct Routers {
    // Fills the table with every named route of the application.
    static void configureRoutes(Router &router);
};

}
