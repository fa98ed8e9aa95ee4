/*
 * Keeps at most one proxy core process for the whole program, starts and stops it, reports its
 * traffic, and measures latency through it or through a short-lived core of its own. startCore
 * parses and adapts the JSON, holds the ports its inbounds name, and then tries up to three times
 * with a fresh statistics port. It publishes the instance, leases, proxy and statistics client
 * only once a start succeeds. lifecycleMutex_ serialises start and stop. stateMutex_ guards the
 * snapshot that traffic, measureDelay, version and locate copy out. trafficMutex_ lets only one
 * statistics query run at a time.
 */
#include "corebridge.h"

#include "coreprocess.h"

#include <sys/stat.h>

#include <cstdlib>
#include <set>
#include <stdexcept>

namespace tovana {

namespace {

// Only a failure that looks like an address already in use is retried, so a broken configuration
// fails on its first attempt.
constexpr int startAttempts = 3;

bool fileExists(const std::string &path)
{
    struct stat st {};
    // Only a regular file counts; a directory or a missing path gives false.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The core reads geoip.dat and geosite.dat from its asset directory.
std::vector<std::string> assetEnvironment(const std::string &resourcesDir)
{
    // Asset variables are set only for an absolute directory holding at least one of the two data
    // files; otherwise the core gets no asset variables.
    if (resourcesDir.empty() || resourcesDir[0] != '/'
        || !(fileExists(resourcesDir + "/geoip.dat") || fileExists(resourcesDir + "/geosite.dat")))
        return {};
    return {"XRAY_LOCATION_ASSET=" + resourcesDir, "V2RAY_LOCATION_ASSET=" + resourcesDir};
}

}

CoreBridge &CoreBridge::instance()
{
    // Never destroyed: probe threads may still be inside it while the process exits.
    static CoreBridge *bridge = [] {
        auto *b = new CoreBridge;
        std::atexit([] { CoreBridge::instance().shutdown(); });
        return b;
    }();
    return *bridge;
}

CoreBridge::Located CoreBridge::locate()
{
    std::string resources;
    {
        // The directory is copied under the lock so that CoreLocator runs without holding
        // stateMutex_.
        std::lock_guard lock(stateMutex_);
        resources = resourcesDir_;
    }
    Located located;
    located.executable = CoreLocator::locate(resources, located.error);
    located.environment = assetEnvironment(resources);
    return located;
}

std::string CoreBridge::startCore(const std::string &configJson)
{
    std::lock_guard lifecycle(lifecycleMutex_);
    // One core at a time: a new start replaces the running one.
    stopLocked();

    CoreConfig::Json base;
    try {
        base = CoreConfig::parse(configJson);
    } catch (const std::exception &e) {
        return e.what();
    }
    const Located located = locate();
    if (!located.executable)
        return located.error;
    CoreConfig::adaptToCore(base, located.executable->kind);

    // The ports the configuration names are kept from the probes while it runs.
    std::vector<PortAllocator::Lease> inboundLeases;
    std::set<int> named;
    for (const InboundEndpoint &endpoint : CoreConfig::endpoints(base)) {
        // A port named by several inbounds is held once. A failed hold means a latency probe's
        // lease has the port, so the start stops here without launching anything.
        if (!named.insert(endpoint.port).second)
            continue;
        PortAllocator::Lease lease = PortAllocator::instance().hold(endpoint.port);
        if (!lease)
            return "address already in use: port " + std::to_string(endpoint.port) + " is taken by a latency probe";
        inboundLeases.push_back(std::move(lease));
    }

    std::string failure;
    for (int attempt = 0; attempt < startAttempts; ++attempt) {
        PortAllocator::Lease lease = PortAllocator::instance().reserve();
        if (!lease)
            return "no free local port for the statistics API";
        // Each attempt starts again from a copy of base, so the statistics API from a failed
        // attempt is not added twice.
        CoreConfig::Json config = base;
        std::string apiTag;
        try {
            apiTag = CoreConfig::addStatsApi(config, lease.port());
        } catch (const std::exception &e) {
            return std::string("cannot prepare the configuration: ") + e.what();
        }
        auto instance = std::make_unique<CoreInstance>(*located.executable, located.environment, true);
        failure = instance->start(config);
        if (failure.empty()) {
            const auto &endpoints = instance->endpoints();
            std::optional<DelayProbe::Proxy> proxy;
            // The first socks inbound is preferred, using socks5h so host names resolve through
            // the proxy. Otherwise the first http inbound is used. With neither, measureDelay
            // returns -1.
            if (const auto *socks = CoreConfig::firstOf(endpoints, "socks"))
                proxy = DelayProbe::Proxy {"socks5h", socks->host, socks->port};
            else if (const auto *http = CoreConfig::firstOf(endpoints, "http"))
                proxy = DelayProbe::Proxy {"http", http->host, http->port};
            auto stats = std::make_shared<StatsClient>(lease.port(), located.executable->statsServiceName(), apiTag);
            // The instance and leases are stored first; proxy_ and stats_ are set last under
            // stateMutex_, so readers only see them for a core that is already recorded.
            running_ = std::move(instance);
            apiLease_ = std::move(lease);
            inboundLeases_ = std::move(inboundLeases);
            std::lock_guard state(stateMutex_);
            proxy_ = proxy;
            stats_ = std::move(stats);
            return {};
        }
        // Another program may have taken our statistics port between the choice and
        // the core's bind; the application's own ports were checked before the start.
        if (!CoreInstance::isAddressInUse(failure) || failure.rfind("address already in use: ", 0) == 0)
            break;
    }
    // After three busy-port failures, this is the text of the last one.
    return failure;
}

void CoreBridge::stopCore()
{
    std::lock_guard lifecycle(lifecycleMutex_);
    stopLocked();
}

void CoreBridge::stopLocked()
{
    {
        std::lock_guard state(stateMutex_);
        // The snapshot is cleared before the process stops, so traffic and measureDelay stop
        // reaching its ports first.
        proxy_.reset();
        stats_.reset();
    }
    if (running_) {
        running_->stop();
        running_.reset();
    }
    // The ports are given back only after the process has stopped, so a probe cannot be handed a
    // port the core still holds.
    apiLease_.release();
    inboundLeases_.clear();
    std::lock_guard traffic(trafficMutex_);
    // The totals are reset so that a failed query against the next core does not repeat this
    // core's figures.
    lastTotals_ = {};
}

std::string CoreBridge::traffic()
{
    std::shared_ptr<StatsClient> stats;
    {
        std::lock_guard state(stateMutex_);
        stats = stats_;
    }
    // The shared_ptr copy keeps the client alive even if stopCore resets stats_ while the query
    // runs.
    std::lock_guard lock(trafficMutex_);
    if (!stats)
        return "0,0";
    // A failed query repeats the last totals rather than dropping them to zero.
    if (const auto totals = stats->query())
        lastTotals_ = *totals;
    // The result is "download,upload" in the client's units, e.g. "2048,512". It is "0,0" when no
    // core is running.
    return std::to_string(lastTotals_.download) + "," + std::to_string(lastTotals_.upload);
}

// Returns -1 for every kind of failure. It runs a separate core on its own leased port and does
// not take lifecycleMutex_, so it can run alongside startCore and stopCore.
int64_t CoreBridge::measureOutboundDelay(const std::string &configJson, const std::string &probeUrl)
{
    CoreConfig::Json base;
    try {
        base = CoreConfig::parse(configJson);
    } catch (const std::exception &) {
        return -1;
    }
    const Located located = locate();
    if (!located.executable)
        return -1;
    CoreConfig::adaptToCore(base, located.executable->kind);

    for (int attempt = 0; attempt < startAttempts; ++attempt) {
        PortAllocator::Lease lease = PortAllocator::instance().reserve();
        if (!lease)
            return -1;
        CoreConfig::Json config;
        try {
            config = CoreConfig::forProbe(base, lease.port());
        } catch (const std::exception &) {
            return -1;
        }
        // Started from this thread: the probe is over before the thread returns.
        CoreInstance instance(*located.executable, located.environment, false);
        const std::string failure = instance.start(config);
        if (failure.empty()) {
            const int64_t millis = DelayProbe::measure(probeUrl, {"socks5h", "127.0.0.1", lease.port()});
            instance.stop();
            return millis;
        }
        if (!CoreInstance::isAddressInUse(failure))
            return -1;
    }
    return -1;
}

int64_t CoreBridge::measureDelay(const std::string &probeUrl)
{
    // A copy is taken so that the lock is not held during a measurement that may be slow.
    std::optional<DelayProbe::Proxy> proxy;
    {
        std::lock_guard state(stateMutex_);
        proxy = proxy_;
    }
    if (!proxy)
        return -1;
    return DelayProbe::measure(probeUrl, *proxy);
}

void CoreBridge::setResourcesDir(const std::string &path)
{
    std::lock_guard state(stateMutex_);
    resourcesDir_ = path;
}

std::string CoreBridge::version()
{
    const Located located = locate();
    if (!located.executable)
        return "unavailable";
    const std::string &path = located.executable->path;
    {
        std::lock_guard state(stateMutex_);
        // The cached text is reused only while the same executable path is located; a different
        // path runs the version query again.
        if (!version_.empty() && versionOf_ == path)
            return version_;
    }
    CoreProcess process;
    CoreProcess::Launch launch;
    launch.executable = path;
    launch.arguments = located.executable->versionArguments();
    std::string error;
    if (!process.start(launch, error))
        return "unavailable";
    // The process gets up to five seconds to exit. Stopping it with a zero wait afterwards covers
    // both the timeout and the normal exit.
    if (!process.waitForExit(std::chrono::seconds(5))) {
        process.stop(std::chrono::milliseconds(0));
        return "unavailable";
    }
    process.stop(std::chrono::milliseconds(0));
    std::string text = process.output();
    // Only the first line is kept, with a trailing "\r" removed, so the text is the same for "\n"
    // and "\r\n" output.
    text = text.substr(0, text.find('\n'));
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    if (text.empty())
        return "unavailable";
    std::lock_guard state(stateMutex_);
    version_ = text;
    versionOf_ = path;
    return text;
}

void CoreBridge::shutdown()
{
    // If another thread is inside startCore or stopCore at exit, shutdown skips the stop instead
    // of blocking the exit.
    std::unique_lock lifecycle(lifecycleMutex_, std::try_to_lock);
    if (lifecycle.owns_lock())
        stopLocked();
}

}
