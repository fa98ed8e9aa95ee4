#pragma once

#include "coreconfig.h"
#include "corelocator.h"
#include "coreprocess.h"

#include <chrono>
#include <string>
#include <vector>

namespace tovana {

// One core process started from one configuration: written to a private file, run,
// awaited until every inbound with a port accepts connections, stopped and reaped.
class CoreInstance
{
public:
    static constexpr std::chrono::milliseconds defaultStartTimeout {10000};
    static constexpr std::chrono::milliseconds stopGrace {2000};

    CoreInstance(CoreExecutable executable, std::vector<std::string> extraEnvironment, bool outlivesCaller);
    ~CoreInstance();
    CoreInstance(const CoreInstance &) = delete;
    CoreInstance &operator=(const CoreInstance &) = delete;

    // "" once every inbound with a port accepts TCP connections; otherwise the reason:
    // the core's own output when it ended, or what was not listening at the deadline.
    // The configuration file is removed as soon as the core has read it.
    std::string start(const CoreConfig::Json &config, std::chrono::milliseconds timeout = defaultStartTimeout);

    void stop();

    bool running();

    const std::vector<InboundEndpoint> &endpoints() const { return endpoints_; }

    // True when a failure text says a port could not be bound.
    static bool isAddressInUse(const std::string &failure);

    // True when nothing accepts a bind on host:port (it is free to listen on).
    static bool canBind(const std::string &host, int port);

    // True when a TCP connection to host:port is accepted within the timeout.
    static bool acceptsConnection(const std::string &host, int port, std::chrono::milliseconds timeout);

private:
    CoreExecutable executable_;
    std::vector<std::string> extraEnvironment_;
    bool outlivesCaller_;
    std::vector<InboundEndpoint> endpoints_;
    CoreProcess process_;
};

}
