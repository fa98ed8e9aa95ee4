#pragma once

#include "engine/connectiontype.h"
#include "engine/v2rayrawstatus.h"
#include "storage/logmask.h"

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QTcpSocket;
class QTimer;

namespace tovana {

class TaskCompletion;
class CommandRunner;
class CoreBinding;
class HostResolver;
class MacosTunHelper;
class SystemProxy;

// Turns one finished Xray configuration into a running connection and takes it
// down again: free local ports, the servers' IPv4 addresses, the rewritten
// inbounds and server addresses, the core, then the chosen mode (nothing, the
// system proxy, or TUN mode). While the core runs, its traffic totals are
// sampled once a second. Outcomes arrive through the two callbacks only.
//
// While connected, the core's local HTTP inbound is watched, and in TUN mode
// the helper too: a core or helper that stops by itself (killed, crashed)
// ends the connection as stopVPN would (the mode undone, the core stopped,
// disconnected reported) and lastLoss() tells why.
//
// Runs on the UI event loop. The caller does not overlap startVPN and stopVPN;
// the service itself runs the mode changes of a start, a stop, a lost
// connection and a shutdown one at a time.
class LibcoreDesktopService {
public:
    using LogCallback = std::function<void(const QString &line)>;
    using StatusCallback = std::function<void(const V2rayStatus &status)>;

    // What the service drives; anything left empty is the product's own.
    struct Dependencies {
        std::shared_ptr<CoreBinding> core;
        std::shared_ptr<SystemProxy> systemProxy;
        MacosTunHelper *tunHelper = nullptr;
        std::shared_ptr<CommandRunner> runner;
        std::shared_ptr<HostResolver> resolver;
        std::chrono::milliseconds trafficInterval{1000};
        // Watch the core's local HTTP inbound while connected (with every
        // traffic sample). Unset: only when `core` is the product's own binding.
        std::optional<bool> watchCore;
        // Whether TUN mode arms the kill switch; empty: the stored setting.
        std::function<bool()> killSwitch;
        // The panel's host name or address: TUN mode keeps it on the
        // physical gateway beside the servers (not when it is this machine).
        // Empty: no panel.
        std::function<QString()> panelHost;
    };

    // Why the last connection ended without stopVPN or shutdown being asked.
    enum class Loss {
        none,
        // The core stopped listening on its local ports: it died or was killed.
        coreStopped,
        // TUN mode: the helper that carries the tunnel ended by itself.
        tunHelperStopped,
    };

    LibcoreDesktopService(LogCallback onLog, StatusCallback onStatus);
    LibcoreDesktopService(LogCallback onLog, StatusCallback onStatus, Dependencies dependencies);
    // Stops a core that is still running (the mode cannot be undone here:
    // use shutdown() first when quitting).
    ~LibcoreDesktopService();
    LibcoreDesktopService(const LibcoreDesktopService &) = delete;
    LibcoreDesktopService &operator=(const LibcoreDesktopService &) = delete;

    // Once per application start: binds the core library, applies its memory
    // limit and tells it where the resources are. Throws CoreLibraryError.
    static void initialize();

    // Never throws; reports connected or disconnected.
    QCoro::Task<void> startVPN(QString configJson, ConnectionType type, std::optional<QString> primaryHost,
                               QStringList serverHosts);
    // Undoes the mode, stops the core, reports disconnected.
    QCoro::Task<void> stopVPN();
    // For quitting: like stopVPN, but the mode's undo gets at most `limit`;
    // the core is stopped and disconnected reported in every case. Does
    // nothing when nothing is running or applied.
    QCoro::Task<void> shutdown(std::chrono::milliseconds limit);

    // The network changed or the machine woke up while connected: what the
    // mode set up for the network goes in again (the system proxy on every
    // network service, a joined one too; in TUN mode the servers' routes on
    // the current gateway). Nothing while no mode is applied.
    QCoro::Task<void> followNetwork(QString why);
    // The core starts again with the same configuration and ports while the
    // mode stays in place, for a connection that did not recover by itself;
    // the traffic totals go on from where they were. False when nothing runs;
    // a core that does not start again ends the connection as a lost one.
    QCoro::Task<bool> restartCore();

    // A free port on 127.0.0.1: `preferred` when it is free, else one the system assigns.
    static QCoro::Task<int> findPortNonUse(int preferred);

    // Probes through a temporary core built from the configuration, or through
    // the running core: milliseconds, <= 0 when the probe failed.
    QCoro::Task<qint64> getServerDelay(QString configJson);
    QCoro::Task<qint64> getConnectedDelay();

    // Why TUN mode cannot work here, in words for the window; empty when it can.
    QString tunUnavailableReason();

    bool isRunning() const { return m_isRunning; }
    // Set just before `disconnected` is reported for a connection that ended
    // by itself; none again from the next startVPN, stopVPN or shutdown.
    Loss lastLoss() const { return m_lastLoss; }
    // The kill switch holds the Internet blocked after a TUN connection
    // dropped; the next start, stopVPN, shutdown or liftBlock() ends that.
    bool internetBlocked() const { return m_blocked; }
    // Lifts a held block (the kill switch was turned off); nothing otherwise.
    QCoro::Task<void> liftBlock();
    ConnectionType connectionType() const { return m_connectionType; }
    int socksPort() const { return m_socksPort; }
    int httpPort() const { return m_httpPort; }
    QStringList bypassIps() const { return m_bypassIps; }

    // The configuration with the local ports in its inbounds (an HTTP inbound
    // added when there is none) and the resolved addresses in place of server
    // host names (keys of `hostMap` are lower-case). Freedom outbounds are
    // bound to `interfaceName` when given. The input unchanged when anything fails.
    static QString _injectPortAndIp(const QString &configJson, int socksPort, int httpPort,
                                    const QHash<QString, QString> &hostMap,
                                    const std::optional<QString> &interfaceName);
    // Some routing rule sends traffic to the "direct" outbound.
    static bool _usesDirectRouting(const QString &configJson);
    // Some routing rule sends 8.8.8.8 or 1.1.1.1 through a proxy or balancer.
    static bool _routesDnsThroughTunnel(const QString &configJson);
    // The core's "download,upload" text as (download, upload); 0 for a piece that is not a number.
    static std::pair<qint64, qint64> _parseTraffic(const QString &text);
    static bool _isPortAvailable(int port);

private:
    struct Resolution {
        QStringList resolved;                // every address found, no repeats, in order
        QHash<QString, QString> hostMap;     // lower-case host -> first IPv4 address
        QStringList unresolved;
    };

    QCoro::Task<bool> _resolveTarget(QString host, Resolution &resolution);
    QCoro::Task<void> _resolveConfigAddresses(const QString &configJson, Resolution &resolution);
    QCoro::Task<std::optional<QString>> _getPhysicalInterface();
    // Undoes what the mode step applied; touches nothing of `this`, so it may
    // outlive the service when a bounded shutdown stops waiting for it. Takes
    // its own copies of the arguments before it first suspends.
    // `done`, when given, is marked finished at the end.
    static QCoro::Task<void> _undoMode(ConnectionType type, const std::shared_ptr<SystemProxy> &proxy,
                                       MacosTunHelper *tun, const QStringList &bypassIps, const LogCallback &log,
                                       const std::shared_ptr<TaskCompletion> &done);
    // The undo of the current mode, with the proxy or helper it needs; `done`
    // as for _undoMode. Touches `this` only before it returns.
    QCoro::Task<void> _undoCurrentMode(std::shared_ptr<TaskCompletion> done = {});
    // One mode change at a time. _beginOperation marks a start, stop, loss or
    // shutdown as running until the returned completion is marked finished;
    // _waitForOperation waits until none runs (at most `limit`, when given):
    // false when the time ran out or the service went meanwhile.
    std::shared_ptr<TaskCompletion> _beginOperation();
    QCoro::Task<bool> _waitForOperation(std::optional<std::chrono::milliseconds> limit);
    // The core's owner is asked whether it runs; its HTTP port, when the owner
    // cannot tell or says it runs, is a second opinion (refused: it stopped).
    void _checkCoreAlive();
    // _onConnectionGone from the event loop (callers run inside a traffic tick,
    // within the timer that the ending deletes), unless the service went first.
    void _onConnectionGoneLater(Loss loss);
    void _onConnectionGone(Loss loss);
    QCoro::Task<void> _endLostConnection(Loss loss);
    void _stopCoreQuietly();
    void _startTrafficPolling();
    void _stopTrafficPolling();
    void _trafficTick();
    void _report(ConnectionState state);
    void _log(const QString &line);

    CoreBinding &core();
    std::shared_ptr<SystemProxy> systemProxy();
    MacosTunHelper &tunHelper();
    bool _killSwitchOn() const;
    CommandRunner &runner();
    HostResolver &resolver();

    LogCallback m_onLog;
    StatusCallback m_onStatus;
    Dependencies m_deps;

    std::unique_ptr<QTimer> m_trafficTimer;
    bool m_isRunning = false;
    bool m_modeApplied = false;
    bool m_blocked = false;
    // From the connected report of a start until the connection ends.
    bool m_connectedUp = false;
    // A shutdown asked the start in flight to stop.
    bool m_startCancelled = false;
    bool m_watchCore = false;
    Loss m_lastLoss = Loss::none;
    // The start, stop or loss in flight; finished() when it ends.
    std::shared_ptr<TaskCompletion> m_operation;
    std::unique_ptr<QTcpSocket> m_coreProbe;
    bool m_coreProbeInFlight = false;
    ConnectionType m_connectionType = ConnectionType::vpn;
    QElapsedTimer m_startClock;
    int m_socksPort = 10809;
    int m_httpPort = 10810;
    QStringList m_bypassIps;
    // What the running core was started with, for restartCore().
    QString m_coreConfig;
    // The configuration's passwords, ids and keys, masked in every line
    // (log, toast, notification) from its start until the next start or stop.
    std::vector<std::unique_ptr<LogMask::Hold>> m_configSecrets;
    // The totals of cores replaced by restartCore() (download, upload).
    std::pair<qint64, qint64> m_trafficBase{0, 0};
    // Cleared when the service is destroyed; coroutines check it after every await.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}
