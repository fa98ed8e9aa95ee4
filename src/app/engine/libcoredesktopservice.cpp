/*
 * Runs one connection through the core. startVPN picks two free local ports, resolves server
 * hosts, rewrites the configuration with those ports and addresses, starts the core, then applies
 * the mode: TUN helper, system proxy, or nothing. Stop, shutdown, block lifting, network
 * following, core restart and loss handling share the flags m_isRunning, m_modeApplied,
 * m_connectedUp and m_blocked. Each of them first waits for m_operation, so only one changes them
 * at a time. A traffic timer reports totals and spots a core or helper that stopped. m_alive lets
 * coroutines resuming after destruction return untouched.
 */
#include "engine/libcoredesktopservice.h"

#include "engine/corebinding.h"
#include "engine/hostresolver.h"
#include "engine/libcorebinding.h"
#include "engine/libcoreffi.h"
#include "engine/macostunhelper.h"
#include "engine/physicalinterface.h"
#include "engine/platformtimings.h"
#include "engine/systemproxy.h"
#include "engine/taskcompletion.h"
#include "storage/settings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <QCoroSignal>
#include <QCoroTimer>

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <vector>

namespace tovana {

namespace {

using Json = nlohmann::ordered_json;

// Preferred local ports. findPortNonUse falls back to a port the system picks when one is taken.
constexpr int kPreferredSocksPort = 10809;
constexpr int kPreferredHttpPort = 10810;

// A start that cannot go on; its message is the text after "startVPN error: ".
class StartFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A start that a shutdown asked to stop.
class StartCancelled : public std::runtime_error {
public:
    // Thrown by checkCancelled. It is caught apart from other failures, so the log says the
    // application is closing.
    StartCancelled() : std::runtime_error("cancelled") {}
};

// Marks an operation finished however its coroutine ends.
struct OperationMark {
    explicit OperationMark(std::shared_ptr<TaskCompletion> completion) : done(std::move(completion)) {}
    OperationMark(const OperationMark &) = delete;
    OperationMark &operator=(const OperationMark &) = delete;
    // Runs on return, throw and co_return alike, so waiters in _waitForOperation are woken on
    // every path.
    ~OperationMark()
    {
        if (done)
            done->markFinished();
    }
    std::shared_ptr<TaskCompletion> done;
};

std::chrono::milliseconds remainingOf(const QDeadlineTimer &deadline)
{
    // A negative remaining time, as from an expired deadline, becomes 0 ms.
    return std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime()));
}

std::optional<Json> parseJson(const QString &text)
{
    try {
        // Any parse error gives nothing instead of an exception.
        return Json::parse(text.toStdString());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// The routing rules, or nothing when the text is not JSON or has no rule list.
std::optional<Json> routingRules(const QString &configJson)
{
    auto config = parseJson(configJson);
    if (!config || !config->is_object())
        return std::nullopt;
    // Each level must have the expected type; anything else gives nothing.
    auto routing = config->find("routing");
    if (routing == config->end() || !routing->is_object())
        return std::nullopt;
    auto rules = routing->find("rules");
    if (rules == routing->end() || !rules->is_array())
        return std::nullopt;
    return *rules;
}

qint64 parseCount(const QString &piece)
{
    bool ok = false;
    const qint64 value = piece.trimmed().toLongLong(&ok);
    // Text that is not a number counts as 0.
    return ok ? value : 0;
}

// Replaces a string "address" by its resolved IPv4 address when there is one.
void replaceAddress(Json &holder, const QHash<QString, QString> &hostMap)
{
    auto address = holder.find("address");
    if (address == holder.end() || !address->is_string())
        return;
    // Lowercased to match the hostMap keys, which are stored lowercase.
    const QString host = QString::fromStdString(address->get<std::string>()).toLower();
    auto mapped = hostMap.constFind(host);
    if (mapped != hostMap.constEnd())
        *address = mapped->toStdString();
}

void replaceEndpoint(Json &peer, const QHash<QString, QString> &hostMap)
{
    auto endpoint = peer.find("endpoint");
    if (endpoint == peer.end() || !endpoint->is_string())
        return;
    const QString text = QString::fromStdString(endpoint->get<std::string>());
    if (text.isEmpty())
        return;
    const QUrl url(QStringLiteral("udp://") + text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return;
    auto mapped = hostMap.constFind(url.host().toLower());
    if (mapped == hostMap.constEnd())
        return;
    QString replaced = *mapped;
    if (url.port() != -1)
        replaced += QLatin1Char(':') + QString::number(url.port());
    *endpoint = replaced.toStdString();
}

}

LibcoreDesktopService::LibcoreDesktopService(LogCallback onLog, StatusCallback onStatus)
    : LibcoreDesktopService(std::move(onLog), std::move(onStatus), Dependencies{})
{
}

LibcoreDesktopService::LibcoreDesktopService(LogCallback onLog, StatusCallback onStatus, Dependencies dependencies)
    : m_onLog(std::move(onLog))
    , m_onStatus(std::move(onStatus))
    , m_deps(std::move(dependencies))
{
    // A fake core has no ports to watch unless a test asks for it.
    m_watchCore = m_deps.watchCore.value_or(!m_deps.core);
    // Restarted at each start. Traffic statuses report its elapsed time as the connection's
    // duration.
    m_startClock.start();
}

LibcoreDesktopService::~LibcoreDesktopService()
{
    *m_alive = false;
    // m_alive is false before this runs, so suspended coroutines return on resume. The core is
    // stopped only when a start left it running.
    _stopTrafficPolling();
    if (m_isRunning)
        _stopCoreQuietly();
}

void LibcoreDesktopService::initialize()
{
    LibcoreFfi::init();
    LibcoreFfi::setMemoryLimit();
    // Resources are looked up one level above the executable's directory.
    LibcoreFfi::initEnv(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources"));
}

CoreBinding &LibcoreDesktopService::core()
{
    // Each accessor fills a missing dependency with the product default on first use; injected
    // ones are kept.
    if (!m_deps.core)
        m_deps.core = LibcoreBinding::shared();
    return *m_deps.core;
}

std::shared_ptr<SystemProxy> LibcoreDesktopService::systemProxy()
{
    if (!m_deps.systemProxy)
        m_deps.systemProxy = SystemProxy::createDefault();
    return m_deps.systemProxy;
}

MacosTunHelper &LibcoreDesktopService::tunHelper()
{
    if (!m_deps.tunHelper)
        m_deps.tunHelper = &MacosTunHelper::instance();
    return *m_deps.tunHelper;
}

QString LibcoreDesktopService::tunUnavailableReason()
{
    return tunHelper().unavailableReason();
}

CommandRunner &LibcoreDesktopService::runner()
{
    if (!m_deps.runner)
        m_deps.runner = CommandRunner::shared();
    return *m_deps.runner;
}

HostResolver &LibcoreDesktopService::resolver()
{
    if (!m_deps.resolver)
        m_deps.resolver = HostResolver::system();
    return *m_deps.resolver;
}

void LibcoreDesktopService::_log(const QString &line)
{
    if (m_onLog)
        m_onLog(line);
}

// A bare state record, without traffic figures.
void LibcoreDesktopService::_report(ConnectionState state)
{
    if (m_onStatus)
        m_onStatus(V2rayStatus::ofState(state));
}

bool LibcoreDesktopService::_isPortAvailable(int port)
{
    QTcpServer probe;
    // Only tells whether the loopback port can be bound at this moment. Another program can still
    // take it before the core binds it.
    const bool free = probe.listen(QHostAddress::LocalHost, static_cast<quint16>(port));
    probe.close();
    return free;
}

QCoro::Task<int> LibcoreDesktopService::findPortNonUse(int preferred)
{
    // Example: preferred 10809 and free gives 10809. If it is taken, listening on port 0 lets the
    // system choose a free port, whose number is read back and released. Failure to get any port
    // throws.
    if (preferred > 0 && preferred <= 65535 && _isPortAvailable(preferred))
        co_return preferred;
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error(
            (QCoreApplication::translate("Tovana", "no free local port: ") + probe.errorString()).toStdString());
    const int port = probe.serverPort();
    probe.close();
    co_return port;
}

QCoro::Task<bool> LibcoreDesktopService::_resolveTarget(QString host, Resolution &resolution)
{
    // On success, the first address is stored under the lowercased host and every new address
    // joins the bypass list. An empty host or an empty lookup gives false and records nothing.
    const QString trimmed = host.trimmed();
    if (trimmed.isEmpty())
        co_return false;
    const QStringList addresses = co_await resolver().lookupIpv4(trimmed);
    if (addresses.isEmpty())
        co_return false;
    resolution.hostMap.insert(trimmed.toLower(), addresses.first());
    for (const QString &address : addresses) {
        if (!resolution.resolved.contains(address))
            resolution.resolved.append(address);
    }
    co_return true;
}

QCoro::Task<void> LibcoreDesktopService::_resolveConfigAddresses(const QString &configJson, Resolution &resolution)
{
    // Throws on text that is not JSON or has no "outbounds". startVPN catches this and logs it
    // without failing the start.
    const Json config = Json::parse(configJson.toStdString());
    const Json &outbounds = config.at("outbounds");
    if (!outbounds.is_array())
        co_return;
    for (const Json &outbound : outbounds) {
        if (!outbound.is_object())
            continue;
        auto settings = outbound.find("settings");
        if (settings == outbound.end() || !settings->is_object())
            continue;
        // Server addresses sit under settings.vnext or settings.servers, the same places
        // _injectPortAndIp rewrites.
        for (const char *key : {"vnext", "servers"}) {
            auto list = settings->find(key);
            if (list == settings->end() || !list->is_array())
                continue;
            for (const Json &server : *list) {
                if (!server.is_object())
                    continue;
                auto address = server.find("address");
                if (address == server.end() || !address->is_string())
                    continue;
                const QString host = QString::fromStdString(address->get<std::string>());
                // Each host is looked up once per start.
                if (resolution.hostMap.contains(host.trimmed().toLower()))
                    continue;
                co_await _resolveTarget(host, resolution);
            }
        }
    }
}

QCoro::Task<std::optional<QString>> LibcoreDesktopService::_getPhysicalInterface()
{
    co_return co_await PhysicalInterface::find(runner());
}

// Never throws to the caller. Success reports connected. Any failure is logged as "startVPN error:
// …", whatever was applied is undone, and disconnected is reported. A call while running is
// refused with a log line.
QCoro::Task<void> LibcoreDesktopService::startVPN(QString configJson, ConnectionType type,
                                                  std::optional<QString> primaryHost, QStringList serverHosts)
{
    auto alive = m_alive;
    // Checked both before and after the wait, because another start may have finished while this
    // one waited.
    if (m_isRunning) {
        _log(QStringLiteral("Already running, stop first"));
        co_return;
    }
    // A lost connection may still be undoing its mode.
    const bool idle = co_await _waitForOperation(std::nullopt);
    if (!idle)
        co_return;
    if (m_isRunning) {
        _log(QStringLiteral("Already running, stop first"));
        co_return;
    }
    const OperationMark mark{_beginOperation()};
    if (m_blocked && type != ConnectionType::vpn) {
        // The held block goes before another mode starts; a new TUN start
        // takes it over instead (its routes replace the old ones).
        co_await _undoCurrentMode();
        if (!*alive)
            co_return;
        m_modeApplied = false;
        m_blocked = false;
    }
    // Per-start reset: a shutdown's cancellation, the last loss and the connected flag belong to
    // the previous connection.
    m_startCancelled = false;
    m_lastLoss = Loss::none;
    m_connectedUp = false;
    m_connectionType = type;
    m_configSecrets.clear();
    // A LogMask::Hold is kept for each credential found in the configuration, until the next start
    // or stopVPN clears them.
    for (const QString &secret : LogMask::credentialsIn(configJson))
        m_configSecrets.push_back(std::make_unique<LogMask::Hold>(secret));
    m_startClock.restart();
    bool coreStarted = false;
    // A set failure means the start must be unwound; cancelled only changes the log line.
    std::optional<QString> failure;
    bool cancelled = false;
    // After every suspension: a shutdown may have asked the start to stop.
    const auto checkCancelled = [this] {
        if (m_startCancelled)
            throw StartCancelled();
    };

    // Every step that can fail throws, so one handler below unwinds them all.
    try {
        m_socksPort = co_await findPortNonUse(kPreferredSocksPort);
        {
            // The SOCKS port stays taken while the HTTP port is chosen, so that
            // the system cannot hand out the same port twice.
            QTcpServer holdSocks;
            holdSocks.listen(QHostAddress::LocalHost, static_cast<quint16>(m_socksPort));
            // Example: if 10809 was taken and the system handed out 10810 for SOCKS, the HTTP port
            // prefers 10811 instead.
            m_httpPort = co_await findPortNonUse(m_socksPort == kPreferredHttpPort ? kPreferredHttpPort + 1
                                                                                   : kPreferredHttpPort);
        }

        // Every host at the same time, each once.
        Resolution resolution;
        QStringList hosts;
        QStringList seen;
        // Names that differ only in case or surrounding spaces are looked up once; the first
        // spelling is kept.
        for (const QString &host : std::as_const(serverHosts)) {
            const QString key = host.trimmed().toLower();
            if (seen.contains(key))
                continue;
            seen.append(key);
            hosts.append(host);
        }
        std::vector<QCoro::Task<QStringList>> lookups;
        lookups.reserve(hosts.size());
        for (const QString &host : std::as_const(hosts)) {
            const QString trimmed = host.trimmed();
            // An empty host gets an empty result, so it lands in unresolved like a failed lookup,
            // and lookups stays aligned with hosts.
            if (trimmed.isEmpty())
                lookups.push_back([]() -> QCoro::Task<QStringList> { co_return QStringList{}; }());
            else
                lookups.push_back(resolver().lookupIpv4(trimmed));
        }
        for (qsizetype i = 0; i < hosts.size(); ++i) {
            // All lookups were started above and are awaited here in order, so the total wait is
            // roughly that of the slowest lookup.
            const QStringList addresses = co_await std::move(lookups[i]);
            if (!*alive)
                co_return;
            // Unresolved hosts fail only a TUN start; other modes go on with the names unchanged.
            if (addresses.isEmpty()) {
                if (!resolution.unresolved.contains(hosts[i]))
                    resolution.unresolved.append(hosts[i]);
                continue;
            }
            resolution.hostMap.insert(hosts[i].trimmed().toLower(), addresses.first());
            for (const QString &address : addresses) {
                if (!resolution.resolved.contains(address))
                    resolution.resolved.append(address);
            }
        }
        checkCancelled();

        const bool tun = type == ConnectionType::vpn;
        if (tun) {
            // A primary host that is not among serverHosts is looked up on its own. Its failure
            // adds nothing to unresolved.
            if (primaryHost && !primaryHost->trimmed().isEmpty()
                && !resolution.hostMap.contains(primaryHost->trimmed().toLower())) {
                co_await _resolveTarget(*primaryHost, resolution);
                if (!*alive)
                    co_return;
                checkCancelled();
            }
            if (!resolution.unresolved.isEmpty())
                throw StartFailure((QCoreApplication::translate("Tovana", "Cannot resolve VPS endpoints: ")
                                    + resolution.unresolved.join(QStringLiteral(", ")))
                                       .toStdString());
            try {
                co_await _resolveConfigAddresses(configJson, resolution);
            } catch (const std::exception &e) {
                _log(QStringLiteral("Failed to resolve VPS IPs: ") + QString::fromUtf8(e.what()));
            }
            if (!*alive)
                co_return;
            checkCancelled();
            // With no server address at all, the start refuses TUN mode.
            if (resolution.resolved.isEmpty())
                throw StartFailure(
                    QCoreApplication::translate("Tovana", "DNS resolution failed for VPS. Cannot setup VPN routes safely.")
                        .toStdString());
        }

        if (tun) {
            const QString panel = m_deps.panelHost ? m_deps.panelHost().trimmed() : QString();
            // Skipped when the panel is also a server host, already present in hostMap.
            if (!panel.isEmpty() && !resolution.hostMap.contains(panel.toLower())) {
                // The panel stays reachable however the tunnel fares; without
                // its address it is reached through the tunnel, which works too.
                const QStringList addresses = co_await resolver().lookupIpv4(panel);
                if (!*alive)
                    co_return;
                checkCancelled();
                if (addresses.isEmpty())
                    _log(QStringLiteral("The panel's address was not found; it is reached through the tunnel"));
                for (const QString &address : addresses) {
                    // Loopback answers stay out of the bypass list.
                    if (!QHostAddress(address).isLoopback() && !resolution.resolved.contains(address))
                        resolution.resolved.append(address);
                }
            }
        }
        if (!resolution.resolved.isEmpty())
            _log(QStringLiteral("Bypass IPs: ") + resolution.resolved.join(QStringLiteral(", ")));
        // Kept for the undo: _undoCurrentMode passes these addresses to stopTun.
        m_bypassIps = resolution.resolved;

        std::optional<QString> interfaceName;
        // Only a TUN start whose rules name the "direct" outbound needs the physical interface. If
        // none is found, the start fails.
        if (tun && _usesDirectRouting(configJson)) {
            interfaceName = co_await _getPhysicalInterface();
            if (!*alive)
                co_return;
            checkCancelled();
            if (!interfaceName || interfaceName->isEmpty())
                throw StartFailure(QCoreApplication::translate(
                    "Tovana", "Cannot resolve the physical network interface for optimized routing.").toStdString());
            _log(QStringLiteral("Direct outbound interface: ") + *interfaceName);
        }

        const QString rewritten =
            _injectPortAndIp(configJson, m_socksPort, m_httpPort, resolution.hostMap, interfaceName);

        _log(QStringLiteral("Starting xray-core on port %1...").arg(m_socksPort));
        // A non-empty result is the core's reason. Nothing has been applied yet, so this path
        // reports disconnected itself and skips the unwinding below.
        const QString coreError = core().startCore(rewritten);
        if (!coreError.isEmpty()) {
            _log(QStringLiteral("StartCore failed: ") + coreError);
            _report(ConnectionState::disconnected);
            co_return;
        }
        coreStarted = true;
        // From here on, any failure also stops the core.
        m_isRunning = true;
        m_coreConfig = rewritten;
        // Totals start from this base. restartCore adds the old core's counts to it, so totals
        // survive a core restart.
        m_trafficBase = {0, 0};
        _log(QStringLiteral("xray-core started"));
        _startTrafficPolling();
        const QString socksUrl = QStringLiteral("socks5://127.0.0.1:%1").arg(m_socksPort);
        const QString httpUrl = QStringLiteral("http://127.0.0.1:%1").arg(m_httpPort);

        switch (type) {
        case ConnectionType::vpn: {
            _log(QStringLiteral("Starting XrayTun..."));
            // A wait from the platform timings before the helper starts.
            co_await QCoro::sleepFor(PlatformTimings::current().tunStartDelay);
            if (!*alive)
                co_return;
            checkCancelled();
            // Set before the attempt, so any unwinding, including a cancelled start, calls the
            // undo.
            m_modeApplied = true;
            tunHelper().setKillSwitch(_killSwitchOn());
            const bool started =
                co_await tunHelper().startTun(!_routesDnsThroughTunnel(configJson), socksUrl, m_bypassIps);
            if (!*alive)
                co_return;
            if (!started) {
                // Nothing was changed, or all of it was undone.
                m_modeApplied = false;
                const QString why = tunHelper().lastFailure();
                if (why.isEmpty())
                    throw StartFailure(QCoreApplication::translate(
                        "Tovana", "XrayTun did not start (no administrator password, or no SOCKS host)").toStdString());
                throw StartFailure((QCoreApplication::translate("Tovana", "XrayTun did not start: ") + why).toStdString());
            }
            checkCancelled();
            _log(QStringLiteral("XrayTun started"));
            break;
        }
        case ConnectionType::systemProxy: {
            _log(QStringLiteral("Setting system proxy..."));
            // Also set before apply, so a failed or partial apply is still cleared.
            m_modeApplied = true;
            const bool applied = co_await systemProxy()->apply(httpUrl, socksUrl);
            if (!*alive)
                co_return;
            if (!applied)
                throw StartFailure(QCoreApplication::translate("Tovana", "System proxy could not be set for %1 and %2")
                                       .arg(httpUrl, socksUrl)
                                       .toStdString());
            checkCancelled();
            _log(QStringLiteral("System proxy set"));
            break;
        }
        case ConnectionType::proxy:
            _log(QStringLiteral("Pure proxy mode — no system changes"));
            break;
        }
        // Only from here do traffic ticks report connected statuses and look for a stopped core or
        // helper.
        m_connectedUp = true;
        m_blocked = false;
        _report(ConnectionState::connected);
    } catch (const StartCancelled &) {
        cancelled = true;
        failure = QString();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // Success ends here, as does a coroutine resuming after destruction.
    if (!failure || !*alive)
        co_return;

    if (cancelled)
        _log(QStringLiteral("Start stopped: the application is closing"));
    else
        _log(QStringLiteral("startVPN error: ") + *failure);
    m_isRunning = false;
    _stopTrafficPolling();
    // The core must not keep its ports, nor a half-applied mode point at it.
    const bool undo = m_modeApplied;
    m_modeApplied = false;
    if (coreStarted) {
        if (undo) {
            co_await _undoCurrentMode();
            if (!*alive)
                co_return;
            m_blocked = false;
        }
        _stopCoreQuietly();
    }
    // A held block stays until the user connects, stops or quits.
    if (m_blocked)
        m_modeApplied = true;
    _report(ConnectionState::disconnected);
}

bool LibcoreDesktopService::_killSwitchOn() const
{
    // An injected kill-switch setting takes precedence over the stored one.
    return m_deps.killSwitch ? m_deps.killSwitch() : Utils::getKillSwitch();
}

QCoro::Task<void> LibcoreDesktopService::liftBlock()
{
    auto alive = m_alive;
    const bool idle = co_await _waitForOperation(std::nullopt);
    // Only a held block with nothing running is lifted; an operation in progress is waited for
    // first.
    if (!idle || !m_blocked || m_isRunning)
        co_return;
    const OperationMark mark{_beginOperation()};
    co_await _undoCurrentMode();
    if (!*alive)
        co_return;
    m_modeApplied = false;
    m_blocked = false;
    _log(QStringLiteral("The kill switch's block is lifted"));
}

QCoro::Task<void> LibcoreDesktopService::_undoMode(ConnectionType type, const std::shared_ptr<SystemProxy> &proxyArg,
                                                   MacosTunHelper *tun, const QStringList &bypassIpsArg,
                                                   const LogCallback &logArg,
                                                   const std::shared_ptr<TaskCompletion> &doneArg)
{
    // Own copies, taken before the first suspension: the caller's may be gone
    // when this resumes.
    const std::shared_ptr<SystemProxy> proxy = proxyArg;
    const QStringList bypassIps = bypassIpsArg;
    const LogCallback log = logArg;
    const OperationMark mark{doneArg};
    try {
        // The TUN stop gets the bypass addresses that were routed. The system proxy clear reports
        // false instead of throwing.
        if (type == ConnectionType::vpn && tun) {
            co_await tun->stopTun(bypassIps);
        } else if (type == ConnectionType::systemProxy && proxy) {
            const bool cleared = co_await proxy->clear();
            if (!cleared && log)
                log(QStringLiteral("stopVPN error: the system proxy could not be turned off; "
                                   "it stays recorded and is turned off at the next start"));
        }
    } catch (const std::exception &e) {
        // Errors are only logged; callers clear m_modeApplied either way, and the mark still
        // releases the operation.
        if (log)
            log(QStringLiteral("stopVPN error: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> LibcoreDesktopService::_undoCurrentMode(std::shared_ptr<TaskCompletion> done)
{
    // Not a coroutine: _undoMode copies its arguments before it first
    // suspends, so these locals may go when this returns. Named values only:
    // a conditional temporary inside a coroutine call's arguments is
    // destroyed twice by GCC 12.
    const ConnectionType type = m_connectionType;
    std::shared_ptr<SystemProxy> proxy;
    MacosTunHelper *tun = nullptr;
    if (type == ConnectionType::systemProxy)
        proxy = systemProxy();
    else if (type == ConnectionType::vpn)
        tun = &tunHelper();
    const QStringList bypassIps = m_bypassIps;
    const LogCallback log = m_onLog;
    return _undoMode(type, proxy, tun, bypassIps, log, done);
}

std::shared_ptr<TaskCompletion> LibcoreDesktopService::_beginOperation()
{
    // Replaces the previous completion. Waiters keep their own pointer to the one they await.
    m_operation = std::make_shared<TaskCompletion>();
    return m_operation;
}

// True once no operation is pending. False when the limit runs out or the service is destroyed.
// Without a limit, it waits as long as needed.
QCoro::Task<bool> LibcoreDesktopService::_waitForOperation(std::optional<std::chrono::milliseconds> limit)
{
    auto alive = m_alive;
    const std::optional<QDeadlineTimer> deadline =
        limit ? std::optional<QDeadlineTimer>(QDeadlineTimer(*limit)) : std::nullopt;
    // Another operation may begin as soon as the one awaited ends: waited for too.
    while (m_operation && !m_operation->isFinished()) {
        // Keeps the awaited completion alive even if m_operation is replaced meanwhile.
        const std::shared_ptr<TaskCompletion> pending = m_operation;
        if (deadline) {
            if (deadline->hasExpired())
                co_return false;
            // Each wait gets only what is left. Example: with a 3000 ms limit and a first
            // operation taking 2000 ms, the next one gets 1000 ms.
            co_await qCoro(pending.get(), &TaskCompletion::finished, remainingOf(*deadline));
        } else {
            co_await qCoro(pending.get(), &TaskCompletion::finished);
        }
        if (!*alive)
            co_return false;
    }
    co_return true;
}

void LibcoreDesktopService::_stopCoreQuietly()
{
    // Cleared on every stop; restartCore takes its own copy before calling this.
    m_coreConfig.clear();
    try {
        core().stopCore();
    } catch (const std::exception &e) {
        if (*m_alive)
            _log(QStringLiteral("stopVPN error: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> LibcoreDesktopService::stopVPN()
{
    auto alive = m_alive;
    // Cleared before the wait, so a loss detected meanwhile returns early instead of starting its
    // own undo.
    m_connectedUp = false;
    // A lost connection still undoing its mode finishes first.
    const bool idle = co_await _waitForOperation(std::nullopt);
    if (!idle)
        co_return;
    const OperationMark mark{_beginOperation()};
    m_connectedUp = false;
    m_lastLoss = Loss::none;
    co_await _undoCurrentMode();
    if (!*alive)
        co_return;
    m_modeApplied = false;
    m_blocked = false;
    _stopCoreQuietly();
    m_isRunning = false;
    _stopTrafficPolling();
    _report(ConnectionState::disconnected);
    _log(QStringLiteral("VPN stopped"));
    // The credentials held since the start are released.
    m_configSecrets.clear();
}

// Like stopVPN, but for quitting: all waiting shares one deadline of `limit`, and the core is
// stopped even if the mode's undo is still running.
QCoro::Task<void> LibcoreDesktopService::shutdown(std::chrono::milliseconds limit)
{
    auto alive = m_alive;
    const QDeadlineTimer deadline(limit);
    m_connectedUp = false;
    m_lastLoss = Loss::none;
    if (m_operation && !m_operation->isFinished()) {
        // A start stops at its next step and undoes what it applied; a stop
        // or a lost connection finishes its undo. Never two undos at once.
        m_startCancelled = true;
        // The wait uses part of the overall limit; the rest goes to the undo below.
        const bool idle = co_await _waitForOperation(remainingOf(deadline));
        if (!*alive)
            co_return;
        if (!idle) {
            // Whatever that start changes was recorded before the change: the
            // next start undoes it.
            _log(QStringLiteral("The connection start did not end in time; stopping the core"));
            if (m_isRunning)
                _stopCoreQuietly();
            m_isRunning = false;
            _stopTrafficPolling();
            _report(ConnectionState::disconnected);
            _log(QStringLiteral("VPN stopped"));
            co_return;
        }
    }
    // Nothing to end: no core and no mode. A held block keeps m_modeApplied set, so it is undone
    // here.
    if (!m_isRunning && !m_modeApplied)
        co_return;
    const OperationMark mark{_beginOperation()};
    if (m_modeApplied) {
        const auto done = std::make_shared<TaskCompletion>();
        // Not awaited: when it outlasts the limit it finishes on its own.
        _undoCurrentMode(done);
        // The undo runs until its first suspension before returning, so a quick one may already be
        // finished.
        if (!done->isFinished()) {
            const auto finished = co_await qCoro(done.get(), &TaskCompletion::finished, remainingOf(deadline));
            if (!*alive)
                co_return;
            // No value means the wait timed out. done is checked again in case it finished right
            // at the deadline.
            if (!finished.has_value() && !done->isFinished())
                _log(QStringLiteral("Undoing the connection mode did not finish in time; stopping the core"));
        }
        m_modeApplied = false;
        m_blocked = false;
    }
    // The core stops whether or not the undo finished in time.
    _stopCoreQuietly();
    m_isRunning = false;
    _stopTrafficPolling();
    _report(ConnectionState::disconnected);
    _log(QStringLiteral("VPN stopped"));
}

// Called from traffic ticks while connected with m_watchCore set. Both checks end in
// _onConnectionGone(Loss::coreStopped).
void LibcoreDesktopService::_checkCoreAlive()
{
    // The core's owner knows first; its inbound's port is a second opinion
    // (a port that refuses means a dead core even when the owner cannot tell,
    // but another program may take a dead core's port).
    if (core().isRunning() == false) {
        // An outstanding port probe is dropped, so its refusal cannot report the same loss a
        // second time.
        if (m_coreProbeInFlight) {
            m_coreProbeInFlight = false;
            m_coreProbe->abort();
        }
        // Deferred to the event loop, since this runs inside a traffic tick.
        _onConnectionGoneLater(Loss::coreStopped);
        return;
    }
    if (!m_coreProbe) {
        m_coreProbe = std::make_unique<QTcpSocket>();
        // Connects straight to the loopback port, never through an application proxy.
        m_coreProbe->setProxy(QNetworkProxy::NoProxy);
        QTcpSocket *probe = m_coreProbe.get();
        // A successful connect means the inbound answers; the socket is closed at once.
        QObject::connect(probe, &QTcpSocket::connected, probe, [this] {
            m_coreProbeInFlight = false;
            m_coreProbe->abort();
        });
        QObject::connect(probe, &QAbstractSocket::errorOccurred, probe, [this](QAbstractSocket::SocketError error) {
            if (!m_coreProbeInFlight)
                return;
            m_coreProbeInFlight = false;
            // Only a refusal counts as a dead core; timeouts and other errors are ignored.
            if (error != QAbstractSocket::ConnectionRefusedError)
                return;
            // Later, from the event loop: this may run inside connectToHost,
            // itself inside a traffic tick.
            QMetaObject::invokeMethod(m_coreProbe.get(), [this] { _onConnectionGone(Loss::coreStopped); }, Qt::QueuedConnection);
        });
    }
    if (m_coreProbeInFlight) {
        // No answer within a whole interval: that one is dropped.
        m_coreProbeInFlight = false;
        m_coreProbe->abort();
    }
    m_coreProbeInFlight = true;
    // Probes the HTTP inbound, whose port startVPN chose.
    m_coreProbe->connectToHost(QHostAddress(QHostAddress::LocalHost), static_cast<quint16>(m_httpPort));
}

void LibcoreDesktopService::_onConnectionGoneLater(Loss loss)
{
    std::weak_ptr<bool> alive = m_alive;
    // A zero-delay single shot. The weak m_alive makes it do nothing once the service is
    // destroyed.
    QTimer::singleShot(0, [this, alive, loss] {
        if (const auto held = alive.lock(); held && *held)
            _onConnectionGone(loss);
    });
}

void LibcoreDesktopService::_onConnectionGone(Loss loss)
{
    // Only a connection that is up and that nothing is already ending.
    if (!m_connectedUp || !m_isRunning || (m_operation && !m_operation->isFinished()))
        return;
    // Cleared at once, so a second report of the same loss returns at the check above.
    m_connectedUp = false;
    // Not awaited: it finishes on its own (its commands are bounded).
    _endLostConnection(loss);
}

// Runs as an operation, so starts and stops wait for it. m_isRunning drops first, so traffic ticks
// stop reporting.
QCoro::Task<void> LibcoreDesktopService::_endLostConnection(Loss loss)
{
    auto alive = m_alive;
    const OperationMark mark{_beginOperation()};
    m_isRunning = false;
    _stopTrafficPolling();
    // No "error" in these lines: the loss is shown once, by whoever reads lastLoss().
    _log(loss == Loss::tunHelperStopped ? QStringLiteral("The TUN helper stopped by itself; ending the connection")
                                        : QStringLiteral("xray-core stopped by itself; ending the connection"));
    // The mode is left in place only for an applied TUN mode whose helper reports an armed kill
    // switch.
    if (m_modeApplied && m_connectionType == ConnectionType::vpn && tunHelper().killSwitchArmed()) {
        // The kill switch: the block under the tunnel's routes holds, and
        // with it the servers' routes, until the user connects again, stops
        // or quits (each of which undoes the mode).
        m_blocked = true;
        _log(QStringLiteral("Kill switch: the Internet stays blocked until you connect again or quit"));
    } else if (m_modeApplied) {
        m_modeApplied = false;
        co_await _undoCurrentMode();
        if (!*alive)
            co_return;
    }
    _stopCoreQuietly();
    // Recorded after the undo, just before the disconnected report.
    m_lastLoss = loss;
    _report(ConnectionState::disconnected);
    _log(QStringLiteral("VPN stopped"));
}

QCoro::Task<void> LibcoreDesktopService::followNetwork(QString why)
{
    auto alive = m_alive;
    // Only an established connection with a mode in place follows network changes. Plain proxy
    // mode has nothing to redo.
    if (!m_connectedUp || !m_modeApplied)
        co_return;
    const bool idle = co_await _waitForOperation(std::nullopt);
    // Checked again after the wait, since a stop or a loss may have ended the connection
    // meanwhile.
    if (!idle || !m_connectedUp || !m_modeApplied || !m_isRunning)
        co_return;
    const OperationMark mark{_beginOperation()};
    switch (m_connectionType) {
    case ConnectionType::vpn:
        _log(why + QStringLiteral(": checking the servers' routes"));
        co_await tunHelper().followGateway();
        break;
    case ConnectionType::systemProxy: {
        _log(why + QStringLiteral(": setting the system proxy again"));
        // Reapplies the same local ports; the core keeps running throughout.
        const bool applied = co_await systemProxy()->apply(QStringLiteral("http://127.0.0.1:%1").arg(m_httpPort),
                                                           QStringLiteral("socks5://127.0.0.1:%1").arg(m_socksPort));
        if (*alive && !applied)
            _log(QStringLiteral("The system proxy could not be set again"));
        break;
    }
    case ConnectionType::proxy:
        break;
    }
}

// True when the core came back with the saved configuration. False when not connected, or when the
// new start failed, which then ends the connection as a core loss.
QCoro::Task<bool> LibcoreDesktopService::restartCore()
{
    auto alive = m_alive;
    if (!m_connectedUp || !m_isRunning)
        co_return false;
    const bool idle = co_await _waitForOperation(std::nullopt);
    if (!idle || !m_connectedUp || !m_isRunning)
        co_return false;
    QString error;
    {
        const OperationMark mark{_beginOperation()};
        // The inbound is closed for a moment: that is no loss.
        if (m_coreProbe) {
            m_coreProbeInFlight = false;
            m_coreProbe->abort();
        }
        try {
            // Example: with base (0,0) and the old core at "5000,800", the base becomes
            // (5000,800), and a later reading of "100,20" is reported as 5100 and 820.
            const auto [download, upload] = _parseTraffic(core().getTraffic());
            m_trafficBase.first += download;
            m_trafficBase.second += upload;
        } catch (const std::exception &) {
        }
        _log(QStringLiteral("Restarting xray-core: the connection did not recover by itself"));
        // Copied first, because _stopCoreQuietly clears m_coreConfig.
        const QString config = m_coreConfig;
        _stopCoreQuietly();
        error = core().startCore(config);
        if (error.isEmpty())
            m_coreConfig = config;
    }
    // The mark was released when the block ended, so _onConnectionGone below is not turned away by
    // an unfinished operation.
    if (error.isEmpty()) {
        _log(QStringLiteral("xray-core restarted"));
        co_return true;
    }
    _log(QStringLiteral("StartCore failed: ") + error);
    _onConnectionGone(Loss::coreStopped);
    co_return false;
}

QCoro::Task<qint64> LibcoreDesktopService::getServerDelay(QString configJson)
{
    // The core measures the outbound given here, independent of any running connection.
    co_return co_await core().measureOutboundDelay(std::move(configJson));
}

QCoro::Task<qint64> LibcoreDesktopService::getConnectedDelay()
{
    co_return co_await core().measureDelay();
}

void LibcoreDesktopService::_startTrafficPolling()
{
    // Any earlier timer is dropped, so only one ever ticks.
    _stopTrafficPolling();
    m_trafficTimer = std::make_unique<QTimer>();
    m_trafficTimer->setInterval(m_deps.trafficInterval);
    QObject::connect(m_trafficTimer.get(), &QTimer::timeout, [this] { _trafficTick(); });
    m_trafficTimer->start();
}

void LibcoreDesktopService::_stopTrafficPolling()
{
    if (m_trafficTimer) {
        m_trafficTimer->stop();
        m_trafficTimer.reset();
    }
}

// A stopped TUN helper ends the connection first. Then the core check runs, then the traffic
// report, and the last two only while connected.
void LibcoreDesktopService::_trafficTick()
{
    if (!m_isRunning)
        return;
    if (m_connectedUp && m_modeApplied && m_connectionType == ConnectionType::vpn && tunHelper().helperStopped()) {
        // Its routes lead into a tunnel nobody carries: the machine is
        // offline until they are deleted.
        _onConnectionGoneLater(Loss::tunHelperStopped);
        return;
    }
    // m_watchCore is false for an injected core unless the dependencies ask for it.
    if (m_watchCore && m_connectedUp)
        _checkCoreAlive();
    // "Connected" only once the mode is in place: while TUN mode or the
    // system proxy is still being set up, nothing goes through the core yet.
    if (!m_connectedUp)
        return;
    try {
        // Totals add m_trafficBase from earlier core runs. The duration is microseconds since the
        // last start.
        const auto [download, upload] = _parseTraffic(core().getTraffic());
        V2rayStatus status;
        status.duration = std::chrono::microseconds(m_startClock.nsecsElapsed() / 1000);
        status.state = ConnectionState::connected;
        status.totalDownload = m_trafficBase.first + download;
        status.totalUpload = m_trafficBase.second + upload;
        if (m_onStatus)
            m_onStatus(status);
    } catch (const std::exception &e) {
        _log(QStringLiteral("Traffic poll error: ") + QString::fromUtf8(e.what()));
    }
}

std::pair<qint64, qint64> LibcoreDesktopService::_parseTraffic(const QString &text)
{
    // Example: "1200,340" gives 1200 and 340. "500" gives 500 and 0. "x,y" gives 0 and 0.
    const QStringList pieces = text.split(QLatin1Char(','));
    const qint64 download = parseCount(pieces.value(0));
    const qint64 upload = parseCount(pieces.size() > 1 ? pieces.at(1) : QStringLiteral("0"));
    return {download, upload};
}

// True when any routing rule's outboundTag is "direct". False for unparseable text or when there
// is no rule list.
bool LibcoreDesktopService::_usesDirectRouting(const QString &configJson)
{
    const auto rules = routingRules(configJson);
    if (!rules)
        return false;
    for (const Json &rule : *rules) {
        if (!rule.is_object())
            continue;
        auto tag = rule.find("outboundTag");
        if (tag != rule.end() && tag->is_string() && tag->get<std::string>() == "direct")
            return true;
    }
    return false;
}

bool LibcoreDesktopService::_routesDnsThroughTunnel(const QString &configJson)
{
    const auto rules = routingRules(configJson);
    if (!rules)
        return false;
    for (const Json &rule : *rules) {
        if (!rule.is_object())
            continue;
        auto ip = rule.find("ip");
        if (ip == rule.end() || !ip->is_array())
            continue;
        bool namesPublicDns = false;
        for (const Json &entry : *ip) {
            if (entry.is_string() && (entry.get<std::string>() == "8.8.8.8" || entry.get<std::string>() == "1.1.1.1"))
                namesPublicDns = true;
        }
        if (!namesPublicDns)
            continue;
        // A null tag counts as no tag.
        auto balancer = rule.find("balancerTag");
        if (balancer != rule.end() && !balancer->is_null())
            return true;
        auto outbound = rule.find("outboundTag");
        if (outbound != rule.end() && !outbound->is_null() && !(outbound->is_string() && outbound->get<std::string>() == "direct"))
            return true;
    }
    return false;
}

// Writes the local ports, the resolved server addresses and, when given, the direct interface into
// the configuration. Unparseable or non-object text comes back unchanged.
QString LibcoreDesktopService::_injectPortAndIp(const QString &configJson, int socksPort, int httpPort,
                                                const QHash<QString, QString> &hostMap,
                                                const std::optional<QString> &interfaceName)
{
    try {
        Json config = Json::parse(configJson.toStdString());
        if (!config.is_object())
            return configJson;

        Json inbounds = Json::array();
        if (auto it = config.find("inbounds"); it != config.end() && it->is_array())
            inbounds = *it;
        bool hasHttp = false;
        for (Json &inbound : inbounds) {
            if (!inbound.is_object())
                continue;
            auto protocol = inbound.find("protocol");
            const std::string name = protocol != inbound.end() && protocol->is_string() ? protocol->get<std::string>() : "";
            if (name == "socks") {
                inbound["port"] = socksPort;
                Json &settings = inbound["settings"];
                if (!settings.is_object())
                    settings = Json::object();
                settings["udp"] = true;
            } else if (name == "http") {
                hasHttp = true;
                inbound["listen"] = "127.0.0.1";
                inbound["port"] = httpPort;
            }
        }
        // With no http inbound, one is added, because the system proxy and the core-alive probe
        // both use the HTTP port.
        if (!hasHttp) {
            Json http = Json::object();
            http["tag"] = "http_proxy";
            http["listen"] = "127.0.0.1";
            http["port"] = httpPort;
            http["protocol"] = "http";
            http["settings"] = Json{{"allowTransparent", false}};
            inbounds.push_back(std::move(http));
        }
        config["inbounds"] = std::move(inbounds);

        auto outbounds = config.find("outbounds");
        if (outbounds != config.end() && outbounds->is_array()) {
            for (Json &outbound : *outbounds) {
                if (!outbound.is_object())
                    continue;
                auto settings = outbound.find("settings");
                if (settings != outbound.end() && settings->is_object()) {
                    for (const char *key : {"vnext", "servers"}) {
                        auto list = settings->find(key);
                        if (list == settings->end() || !list->is_array())
                            continue;
                        for (Json &server : *list) {
                            if (server.is_object())
                                replaceAddress(server, hostMap);
                        }
                    }
                    // Also an address held directly in settings, and each peer's endpoint.
                    replaceAddress(*settings, hostMap);
                    auto peers = settings->find("peers");
                    if (peers != settings->end() && peers->is_array()) {
                        for (Json &peer : *peers) {
                            if (peer.is_object())
                                replaceEndpoint(peer, hostMap);
                        }
                    }
                }
                if (interfaceName) {
                    auto protocol = outbound.find("protocol");
                    // Only freedom outbounds are bound to the interface, through
                    // streamSettings.sockopt.interface.
                    if (protocol != outbound.end() && protocol->is_string() && protocol->get<std::string>() == "freedom") {
                        Json &stream = outbound["streamSettings"];
                        if (!stream.is_object())
                            stream = Json::object();
                        Json &sockopt = stream["sockopt"];
                        if (!sockopt.is_object())
                            sockopt = Json::object();
                        sockopt["interface"] = interfaceName->toStdString();
                    }
                }
            }
        }
        // Re-serialised with a two-space indent; ordered_json keeps the original key order.
        return QString::fromStdString(config.dump(2));
    } catch (const std::exception &) {
        return configJson;
    }
}

}
