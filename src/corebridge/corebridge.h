#pragma once

#include "coreinstance.h"
#include "delayprobe.h"
#include "portallocator.h"
#include "statsclient.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovana {

// The state behind the exported functions: the one running core, its statistics
// client, the resources directory. StartCore and StopCore are serialised; the probes
// and GetTraffic may run on other threads at the same time and only read a snapshot.
class CoreBridge
{
public:
    static CoreBridge &instance();

    std::string startCore(const std::string &configJson);
    void stopCore();
    std::string traffic();
    int64_t measureOutboundDelay(const std::string &configJson, const std::string &probeUrl);
    int64_t measureDelay(const std::string &probeUrl);
    void setResourcesDir(const std::string &path);
    std::string version();

    // Stops the running core at process exit, when nothing else holds it.
    void shutdown();

private:
    CoreBridge() = default;

    struct Located
    {
        std::optional<CoreExecutable> executable;
        std::string error;
        std::vector<std::string> environment;
    };
    Located locate();
    void stopLocked();

    std::mutex lifecycleMutex_; // StartCore / StopCore, in that order before the others
    std::unique_ptr<CoreInstance> running_;
    PortAllocator::Lease apiLease_;
    std::vector<PortAllocator::Lease> inboundLeases_; // keeps probes off the core's ports

    std::mutex stateMutex_; // snapshot read by probes and traffic
    std::optional<DelayProbe::Proxy> proxy_;
    std::shared_ptr<StatsClient> stats_;
    std::string resourcesDir_;
    std::string version_; // of the executable at versionOf_
    std::string versionOf_;

    std::mutex trafficMutex_; // one statistics call at a time
    TrafficTotals lastTotals_;
};

}
