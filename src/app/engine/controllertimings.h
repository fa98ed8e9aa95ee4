#pragma once

#include <chrono>

namespace tovana {

// Every duration the connection controller waits for, in one place. The
// product uses the defaults; tests shorten them without changing behaviour.
struct ControllerTimings {
    // Refresh of the connection clock on the home screen.
    std::chrono::milliseconds clockInterval{1000};
    // Guard after a disconnect during which the switch is refused.
    std::chrono::milliseconds cooldown{2000};
    // Delay of the public-IP lookup after a change between connected and disconnected.
    std::chrono::milliseconds publicIpDelay{2000};
    // Refresh of subscription and server list while disconnected.
    std::chrono::milliseconds refreshInterval{300'000};
    // Delay of the latency probe after a single-server connect.
    std::chrono::milliseconds probeDelay{1000};

    // Public-IP lookup without the tunnel: the whole request.
    std::chrono::milliseconds publicIpDirectTimeout{8000};
    // Public-IP lookup through the core's SOCKS5 inbound: each of connecting,
    // waiting for the response head and reading the body.
    std::chrono::milliseconds publicIpSocksStepTimeout{8000};
};

}
