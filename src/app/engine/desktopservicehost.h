#pragma once

#include "engine/connectionhealth.h"
#include "engine/connectionkeeper.h"
#include "engine/networkevents.h"
#include "engine/libcoredesktopservice.h"

#include <QObject>
#include <QPointer>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace tovana {

// Keeps the application's one LibcoreDesktopService. The home screen's
// connection controller drives it and listens to it while the screen lives;
// when the screen goes, the connection stays up and the service stays here,
// where the next home screen finds it again and the application's quit path
// ends it.
class DesktopServiceHost {
public:
    // `dependencies` go to the service when it is created.
    explicit DesktopServiceHost(LibcoreDesktopService::Dependencies dependencies = {});
    ~DesktopServiceHost();
    DesktopServiceHost(const DesktopServiceHost &) = delete;
    DesktopServiceHost &operator=(const DesktopServiceHost &) = delete;

    // The process-wide host.
    static std::shared_ptr<DesktopServiceHost> shared();

    // The service, created on first use. Its log lines and status records go
    // to the current listener, and nowhere while there is none.
    LibcoreDesktopService &service();
    bool hasService() const { return _service != nullptr; }

    // Whether traffic really passes while the service is connected: it
    // watches from each connect to the next disconnect, probing through the
    // service's core, spaced by the stored health interval.
    ConnectionHealth &health() { return *_health; }
    // Puts the connection back after sleep and network changes; hears the
    // sources given to addNetworkEvents().
    ConnectionKeeper &keeper() { return *_keeper; }
    // Seconds between probes while all is well, read at each connect;
    // unset: the stored setting.
    void setHealthInterval(std::function<int()> seconds) { *_healthInterval = std::move(seconds); }
    // `source` reports sleep and network changes to the keeper from now on;
    // the host keeps it.
    void addNetworkEvents(std::unique_ptr<NetworkEvents> source);
    // This platform's sources: logind and the kernel's route notifications
    // on Linux (the clocks where logind is missing); the clocks and Qt's
    // network information on macOS.
    static std::vector<std::unique_ptr<NetworkEvents>> platformNetworkEvents();

    // `owner`'s callbacks receive the service's reports from now on, until
    // another listener is set, clearListener(owner) is called or owner is
    // destroyed.
    void setListener(QObject *owner, LibcoreDesktopService::LogCallback onLog,
                     LibcoreDesktopService::StatusCallback onStatus);
    void clearListener(QObject *owner);

    // For quitting: ends a running connection (mode undone within `limit`,
    // core stopped). Does nothing when no service was ever created.
    QCoro::Task<void> shutdown(std::chrono::milliseconds limit);

private:
    struct Listener {
        QPointer<QObject> owner;
        LibcoreDesktopService::LogCallback onLog;
        LibcoreDesktopService::StatusCallback onStatus;
    };

    LibcoreDesktopService::Dependencies _dependencies;
    // Shared with the service's callbacks, which may run while a listener changes.
    std::shared_ptr<Listener> _listener = std::make_shared<Listener>();
    std::unique_ptr<LibcoreDesktopService> _service;
    std::shared_ptr<ConnectionHealth> _health;
    std::shared_ptr<std::function<int()>> _healthInterval = std::make_shared<std::function<int()>>();
    std::unique_ptr<ConnectionKeeper> _keeper;
    std::vector<std::unique_ptr<NetworkEvents>> _networkEvents;
};

}
