/*
 * Builds and owns the one LibcoreDesktopService, together with the ConnectionHealth watch and the
 * ConnectionKeeper around it. The keeper's actions and the health probe call back into the host,
 * and do nothing while no service exists. service() creates the service lazily; its callbacks
 * first feed the health watch, then forward to whatever listener is set at that moment.
 * Network-event sources are handed to the keeper as they are added, and destroyed before it.
 */
#include "engine/desktopservicehost.h"

#include "engine/clockgapsleepwatch.h"
#include "engine/defaultroutewatch.h"
#include "engine/logindsleepwatch.h"
#include "engine/qtnetworkwatch.h"
#include "storage/appconfig.h"
#include "storage/settings.h"

#include <QUrl>

namespace tovana {

namespace {

// The health watch runs from each connect to the next disconnect and sees
// every traffic sample.
void followStatus(ConnectionHealth &health, const std::function<int()> &interval, const V2rayStatus &status)
{
    // Any status other than connected ends the watch, so the next connected status starts a fresh
    // one.
    if (status.state != ConnectionState::connected) {
        health.end();
        return;
    }
    // Only the first connected status of a connection sets the interval and begins watching. The
    // interval is read at that moment and kept until the watch ends.
    if (!health.watching()) {
        ConnectionHealth::Timing timing = health.timing();
        timing.interval = std::chrono::seconds(interval ? interval() : Utils::getHealthIntervalSeconds());
        health.setTiming(timing);
        health.begin();
    }
    // Only records with a positive duration feed the traffic counts.
    if (status.duration.count() > 0)
        health.noteTraffic(status.totalDownload, status.totalUpload);
}

}

DesktopServiceHost::DesktopServiceHost(LibcoreDesktopService::Dependencies dependencies)
    : _dependencies(std::move(dependencies))
{
    // The host outlives its health watch and the probes it starts.
    _health = std::make_shared<ConnectionHealth>([this]() -> QCoro::Task<qint64> {
        // No service, or one that is not running, counts as a failed probe.
        if (!_service || !_service->isRunning())
            co_return -1;
        co_return co_await _service->getConnectedDelay();
    });
    ConnectionKeeper::Actions actions;
    // Connected means a running service with an active health watch, so the keeper acts only
    // between a connect and the next disconnect.
    actions.connected = [this] { return _service && _service->isRunning() && _health->watching(); };
    actions.followNetwork = [this](QString why) -> QCoro::Task<void> {
        if (_service)
            co_await _service->followNetwork(std::move(why));
    };
    actions.restartCore = [this]() -> QCoro::Task<bool> {
        if (!_service)
            co_return false;
        co_return co_await _service->restartCore();
    };
    _keeper = std::make_unique<ConnectionKeeper>(std::move(actions), _health);
}

DesktopServiceHost::~DesktopServiceHost()
{
    // The sources go before the keeper they report to.
    _networkEvents.clear();
    _keeper.reset();
}

void DesktopServiceHost::addNetworkEvents(std::unique_ptr<NetworkEvents> source)
{
    // The keeper gets the raw pointer before the host takes ownership. The pointer stays valid
    // because the host keeps the source until its destructor clears the list.
    _keeper->watch(source.get());
    _networkEvents.push_back(std::move(source));
}

std::vector<std::unique_ptr<NetworkEvents>> DesktopServiceHost::platformNetworkEvents()
{
    std::vector<std::unique_ptr<NetworkEvents>> sources;
#if defined(Q_OS_LINUX)
    // logind is used when its connection listens. Otherwise the clock-gap watch detects sleep.
    auto logind = std::make_unique<LogindSleepWatch>();
    if (logind->listening())
        sources.push_back(std::move(logind));
    else
        sources.push_back(std::make_unique<ClockGapSleepWatch>());
    sources.push_back(std::make_unique<DefaultRouteWatch>());
#else
    sources.push_back(std::make_unique<ClockGapSleepWatch>());
    sources.push_back(std::make_unique<QtNetworkWatch>());
#endif
    return sources;
}

std::shared_ptr<DesktopServiceHost> DesktopServiceHost::shared()
{
    // Built once, on the first call, with this platform's sources attached. Every call returns the
    // same host.
    static const auto host = [] {
        LibcoreDesktopService::Dependencies dependencies;
        // Read each time the service asks, so a changed panel URL is seen at the next start.
        dependencies.panelHost = [] { return QUrl(AppConfig::instance().panelBaseUrl).host(); };
        auto made = std::make_shared<DesktopServiceHost>(std::move(dependencies));
        for (auto &source : platformNetworkEvents())
            made->addNetworkEvents(std::move(source));
        return made;
    }();
    return host;
}

LibcoreDesktopService &DesktopServiceHost::service()
{
    if (!_service) {
        // The callbacks hold the listener weakly; the host owns it.
        std::weak_ptr<Listener> weak = _listener;
        auto onLog = [weak](const QString &line) {
            const auto listener = weak.lock();
            // owner is a QPointer, so a destroyed owner reads as null and its callbacks are
            // skipped even without clearListener.
            if (!listener || !listener->owner || !listener->onLog)
                return;
            // A copy: the listener may change while it handles the line.
            const auto onLog = listener->onLog;
            onLog(line);
        };
        auto onStatus = [weak, health = std::weak_ptr<ConnectionHealth>(_health),
                         interval = _healthInterval](const V2rayStatus &status) {
            // The health watch follows every status, whether or not a listener is set.
            if (const auto watch = health.lock())
                followStatus(*watch, *interval, status);
            const auto listener = weak.lock();
            if (!listener || !listener->owner || !listener->onStatus)
                return;
            const auto onStatus = listener->onStatus;
            onStatus(status);
        };
        _service = std::make_unique<LibcoreDesktopService>(std::move(onLog), std::move(onStatus), _dependencies);
    }
    return *_service;
}

void DesktopServiceHost::setListener(QObject *owner, LibcoreDesktopService::LogCallback onLog,
                                     LibcoreDesktopService::StatusCallback onStatus)
{
    // Replaces the previous listener outright; only one listener receives reports at a time.
    _listener->owner = owner;
    _listener->onLog = std::move(onLog);
    _listener->onStatus = std::move(onStatus);
}

void DesktopServiceHost::clearListener(QObject *owner)
{
    // A clear from a stale owner leaves a newer listener in place.
    if (_listener->owner != owner)
        return;
    _listener->owner = nullptr;
    _listener->onLog = nullptr;
    _listener->onStatus = nullptr;
}

QCoro::Task<void> DesktopServiceHost::shutdown(std::chrono::milliseconds limit)
{
    // Never creates a service just to shut it down.
    if (!_service)
        co_return;
    co_await _service->shutdown(limit);
}

}
