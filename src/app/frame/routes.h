/*
 * Holds the path of each named route as a compile-time string; Routers::configureRoutes binds each
 * one to its handler.
 */
#pragma once

namespace tovana {

// The named routes of the application.
struct Routes {
    static constexpr char root[] = "/";
    static constexpr char dashboard[] = "/dashboard";
    static constexpr char settings[] = "/settings";
    static constexpr char about[] = "/about";
    static constexpr char login[] = "/login";
    static constexpr char webView[] = "/web-view";
};

}
