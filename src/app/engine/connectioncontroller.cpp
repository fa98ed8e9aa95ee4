/*
 * Drives the home screen's connection. It loads the server list, starts and stops the Xray service
 * through the service host, and turns the service's status reports, log lines and health states
 * into properties, toasts and signals. A connect runs through startOrStop, which checks the
 * guards, then connect, which builds the configuration with XrayConfigBuilder and hands it to
 * startVPN; the outcome arrives later in _onStatus. Coroutines hold a QPointer to the controller
 * and check it after each await, because dispose() or destruction may happen while they wait.
 */
#include "engine/connectioncontroller.h"

#include "account/apihelper.h"
#include "account/serverlistupdated.h"
#include "account/subscriptioninfo.h"
#include "account/updatecheck.h"
#include "account/webmodel.h"
#include "config/loadbalancingprofile.h"
#include "config/xrayconfigbuilder.h"
#include "engine/connectiontype.h"
#include "engine/desktopservicehost.h"
#include "engine/enginelog.h"
#include "engine/libcoredesktopservice.h"
#include "engine/pingcustom.h"
#include "engine/presetsettings.h"
#include "engine/publicipanswer.h"
#include "engine/publicipclient.h"
#include "frame/appmodel.h"
#include "frame/sessionend.h"
#include "frame/application.h"
#include "frame/navigatorutil.h"
#include "frame/s.h"
#include "storage/appconfig.h"
#include "storage/logmask.h"
#include "storage/settings.h"
#include "storage/webhelper.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include <chrono>
#include <coroutine>
#include <exception>
#include <limits>
#include <stdexcept>
#include <utility>

namespace tovana {

using json = nlohmann::ordered_json;

// These are the two service states the controller acts on. In any other state startOrStop refuses,
// and no public-IP refresh is scheduled.
const QString ConnectionController::kConnected = QStringLiteral("CONNECTED");
const QString ConnectionController::kDisconnected = QStringLiteral("DISCONNECTED");

namespace {

// Marked for translation; shown through translated().
const char *const kWaitToast = QT_TRANSLATE_NOOP("Tovana", "Vui Lòng Chờ 2 Giây...");
const char *const kNoSubscriptionToast = QT_TRANSLATE_NOOP("Tovana", "Chưa có gói đăng ký, vui lòng mua gói và thử lại !!");
const char *const kExpiredToast = QT_TRANSLATE_NOOP("Tovana", "Gói đăng ký đã hết hạn, vui lòng gia hạn và tải lại thông tin !!");
const char *const kTrafficToast = QT_TRANSLATE_NOOP("Tovana",
    "Bạn đã hết dung lượng, kết nối có thể bị gián đoạn. Vui lòng mua thêm dung lượng.");
const char *const kSessionExpiredToast = QT_TRANSLATE_NOOP("Tovana", "Đã Hết Đăng Nhập, Vui Lòng Đăng Nhập Lại !!");
const char *const kCoreStoppedToast = QT_TRANSLATE_NOOP("Tovana", "Mất kết nối: lõi Xray đã dừng.");
const char *const kTunHelperStoppedToast = QT_TRANSLATE_NOOP("Tovana", "Mất kết nối: trình trợ giúp TUN đã dừng.");
const char *const kAutoConnectFailedPrefix = QT_TRANSLATE_NOOP("Tovana", "Không thể tự động kết nối: ");
const char *const kAutoConnectFailedText = QT_TRANSLATE_NOOP("Tovana", "Không thể tự động kết nối.");

// A text marked above, in the program's language.
QString translated(const char *text)
{
    // The context must match the one given to QT_TRANSLATE_NOOP above, or the lookup finds no
    // translation and returns the text unchanged.
    return QCoreApplication::translate("Tovana", text);
}

// Runs a task nobody waits for; a failure ends in the log, never in the loop.
QCoro::Task<void> runDetached(QCoro::Task<void> task, QString what)
{
    // The caller has already created the task; awaiting it here keeps an exception in the log with
    // the `what` prefix, instead of letting it escape into the event loop.
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        qCDebug(lcEngine).noquote() << what + QString::fromUtf8(e.what());
    } catch (...) {
        qCDebug(lcEngine).noquote() << what + QStringLiteral("unknown error");
    }
}

QString trimmed(const std::optional<std::string> &text)
{
    // An absent text becomes an empty QString, so callers test isEmpty() rather than the optional.
    return text ? QString::fromStdString(*text).trimmed() : QString();
}

QVariantMap serverMap(const Server &server)
{
    QVariantMap map;
    map.insert(QStringLiteral("name"), server.name ? QString::fromStdString(*server.name) : QString());
    map.insert(QStringLiteral("info"), server.info ? QString::fromStdString(*server.info) : QString());
    map.insert(QStringLiteral("flag"), server.flag ? QString::fromStdString(*server.flag) : QString());
    // A missing ping becomes a null QVariant rather than 0, so an unmeasured server stays distinct
    // from one measured at 0 ms.
    map.insert(QStringLiteral("ping"), server.ping ? QVariant(*server.ping) : QVariant());
    return map;
}

qint64 nowMicros()
{
    using namespace std::chrono;
    // Used in _fetchPublicIp as the "_" query value, so each lookup URL differs from the one
    // before.
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

}

// One public-IP lookup the controller waits for. Its answer, or the
// controller going, resumes the waiting frame at once.
struct ConnectionController::PublicIpWait {
    // The one suspended frame waiting on this lookup. It is empty until it is awaited and again
    // after finish().
    std::coroutine_handle<> waiter;
    std::optional<PublicIpResponse> response;
    std::exception_ptr error;
    bool done = false;

    void finish()
    {
        done = true;
        // The handle is cleared before it is resumed, so a second finish(), from dispose() racing
        // the answer, cannot resume the same frame twice.
        if (auto resumed = std::exchange(waiter, {}))
            resumed.resume();
    }

    struct Awaiter {
        PublicIpWait &wait;
        // An already finished wait does not suspend, so awaiting it after the answer has arrived
        // returns at once.
        bool await_ready() const noexcept { return wait.done; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { wait.waiter = handle; }
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() { return Awaiter{*this}; }
};

namespace {

// Runs one lookup of `source` and hands its outcome to `wait`, unless the
// wait was given up meanwhile. Takes its own copies before it suspends.
template<typename Wait>
QCoro::Task<void> deliverPublicIp(const std::shared_ptr<PublicIpSource> &sourceArg, const QUrl &urlArg,
                                  std::optional<int> socksPort, const std::shared_ptr<Wait> &waitArg)
{
    // Copies are made before the first co_await, because the references may point into the
    // caller's temporaries, which end once this coroutine suspends.
    const std::shared_ptr<PublicIpSource> source = sourceArg;
    const QUrl url = urlArg;
    const std::shared_ptr<Wait> wait = waitArg;
    try {
        PublicIpResponse response = co_await source->request(url, socksPort);
        // done is already set when _cancelPublicIpLookups finished the wait first; the late answer
        // or error is then dropped.
        if (!wait->done) {
            wait->response = std::move(response);
            wait->finish();
        }
    } catch (...) {
        if (!wait->done) {
            wait->error = std::current_exception();
            wait->finish();
        }
    }
}

}

ConnectionController::ConnectionController(AppModel *model, QObject *parent)
    : ConnectionController(model, Dependencies{}, parent)
{
}

ConnectionController::ConnectionController(AppModel *model, Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , _model(model)
    , _deps(std::move(dependencies))
    , _screen(new QObject(this))
{
    // Each dependency left empty gets the production implementation, so a caller can replace any
    // subset through Dependencies.
    if (!_deps.serviceHost)
        _deps.serviceHost = DesktopServiceHost::shared();
    if (!_deps.initializeCore)
        _deps.initializeCore = [] { LibcoreDesktopService::initialize(); };
    if (!_deps.publicIp)
        _deps.publicIp = std::make_shared<PublicIpClient>(_deps.timings);
    if (!_deps.pingCustom)
        _deps.pingCustom = [](QString data, bool connected) { return tovana::pingCustom(std::move(data), connected); };
    if (!_deps.getSubscribe) {
        _deps.getSubscribe = [](ScreenRef screen, S s, std::function<void()> on403) {
            return ApiHelper::getSubscribe(WebModel::getWeb(), std::move(screen), s, {}, std::move(on403));
        };
    }
    if (!_deps.tryUpdateServer)
        _deps.tryUpdateServer = [](ScreenRef screen, S s) { return tovana::tryUpdateServer(std::move(screen), s); };
    if (!_deps.tryUpdateApp)
        _deps.tryUpdateApp = [](ScreenRef screen) { return tovana::tryUpdateApp(std::move(screen)); };
    if (!_deps.randomIndex)
        _deps.randomIndex = [](int n) { return static_cast<int>(QRandomGenerator::global()->bounded(n)); };

    _clockTimer = new QTimer(this);
    QObject::connect(_clockTimer, &QTimer::timeout, this, &ConnectionController::_onClockTick);
    _cooldownTimer = new QTimer(this);
    _cooldownTimer->setSingleShot(true);
    // The cooldown ends only while the screen is shown; otherwise isCoolingDown keeps its value.
    QObject::connect(_cooldownTimer, &QTimer::timeout, this, [this] {
        if (isShown())
            _setCoolingDown(false);
    });
    _ipTimer = new QTimer(this);
    _ipTimer->setSingleShot(true);
    QObject::connect(_ipTimer, &QTimer::timeout, this, [this] {
        // The fetch runs only if the state is still the one the refresh was scheduled for. A state
        // change in between has already rescheduled the timer with a new state and sequence
        // number.
        if (isShown() && _v2rayStatus.state == _ipTimerState)
            runDetached(_fetchPublicIp(_ipTimerState, _ipTimerSeq), QStringLiteral("Public IP check failed: "));
    });
    _updateTimer = new QTimer(this);
    QObject::connect(_updateTimer, &QTimer::timeout, this, &ConnectionController::_onUpdateTick);

    // The service reports here while this screen lives; a service kept from
    // an earlier screen reports here too from now on.
    _deps.serviceHost->setListener(
        this, [this](const QString &line) { _onLog(line); }, [this](const V2rayStatus &status) { _onStatus(status); });
    QObject::connect(&_deps.serviceHost->health(), &ConnectionHealth::stateChanged, this,
                     [this](ConnectionHealth::State state) { _onHealth(state); });
    QObject::connect(&_deps.serviceHost->health(), &ConnectionHealth::probed, this, [this](qint64 delayMs) {
        // A positive delay while healthy ends the trouble episode. The next trouble is then
        // announced again, and automatic failover may run once more.
        if (delayMs > 0 && _deps.serviceHost->health().state() == ConnectionHealth::State::healthy) {
            // Traffic passes again: the episode is over.
            _troubleTold = false;
            _failoverSpent = false;
        }
    });
}

void ConnectionController::_onHealth(ConnectionHealth::State state)
{
    // A hidden screen ignores health changes entirely, including the signal.
    if (!isShown())
        return;
    emit healthChanged();
    // Only trouble during an established connection is reported. A healthy state, or any state
    // while not connected, stops here.
    if (state == ConnectionHealth::State::healthy || _v2rayStatus.state != kConnected)
        return;
    qCDebug(lcEngine).noquote() << (state == ConnectionHealth::State::noTraffic
                                        ? QStringLiteral("Health: no traffic passes")
                                        : QStringLiteral("Health: the connection is unstable"));
    // healthTrouble fires once per episode; the flag is cleared by a healthy probe.
    if (!_troubleTold) {
        _troubleTold = true;
        emit healthTrouble(int(state));
    }
    // Automatic failover runs only for a single-server connection (_connectedBalanced holds false,
    // not merely unset), once per episode, and only when the setting allows it.
    if (state == ConnectionHealth::State::noTraffic && !_failoverSpent && Utils::getAutoFailover()
        && _connectedBalanced == std::optional<bool>(false)) {
        _failoverSpent = true;
        _startFailover(true);
    }
}

void ConnectionController::failoverNow()
{
    _startFailover(false);
}

void ConnectionController::_startFailover(bool automatic)
{
    runDetached(
        [](QPointer<ConnectionController> self, bool automatic) -> QCoro::Task<void> {
            if (self)
                co_await self->failover(automatic);
        }(this, automatic),
        QStringLiteral("Failover failed: "));
}

QCoro::Task<bool> ConnectionController::failover(bool automatic)
{
    // A failover already running, a hidden screen, a connect in progress, a balanced or unknown
    // mode, or no list or model refuses with false.
    if (_failingOver || !isShown() || _v2rayStatus.state != kConnected || _isConnecting
        || _connectedBalanced != std::optional<bool>(false) || !_servers || !_model)
        co_return false;
    QPointer<ConnectionController> self(this);
    _failingOver = true;
    // The destructor clears _failingOver on every exit path, including each co_return, as long as
    // the controller still exists.
    struct Reset {
        QPointer<ConnectionController> self;
        ~Reset()
        {
            if (self)
                self->_failingOver = false;
        }
    } reset{self};

    // The failing server is identified by its trimmed data, and entries with the same data are
    // left out of the probes.
    const QString dead = trimmed((_connectedServer ? *_connectedServer : getServer()).data);
    // A copy is taken, because _servers may be replaced by initData while the probes are awaited.
    const std::vector<Server> servers = *_servers;
    qCDebug(lcEngine).noquote() << (automatic ? QStringLiteral("Failover (automatic): probing the other servers")
                                              : QStringLiteral("Failover: probing the other servers"));
    // The other servers, a few probes at a time, as the server list does.
    constexpr std::size_t kAtOnce = 8;
    std::optional<std::size_t> best;
    int bestDelay = 0;
    const PingFunction ping = _deps.pingCustom;
    // Each batch's probes are all created before any is awaited. With 20 servers the batches start
    // at 0, 8 and 16, and the last holds 4.
    for (std::size_t first = 0; first < servers.size(); first += kAtOnce) {
        std::vector<std::pair<std::size_t, QCoro::Task<int>>> batch;
        for (std::size_t i = first; i < std::min(servers.size(), first + kAtOnce); ++i) {
            const QString data = trimmed(servers[i].data);
            if (data.isEmpty() || data == dead)
                continue;
            batch.emplace_back(i, ping(data, false));
        }
        for (auto &[index, probe] : batch) {
            int delay = -1;
            try {
                // A probe that throws counts as unreachable (-1), like one that reports it.
                delay = co_await std::move(probe);
            } catch (...) {
                delay = -1;
            }
            // The shown latency: 0 for a server a few milliseconds away, -1 unreachable.
            if (delay >= 0 && (!best || delay < bestDelay)) {
                best = index;
                bestDelay = delay;
            }
        }
        // Checked once per batch: a controller gone or hidden since the awaits stops the search.
        if (!self || !self->isShown())
            co_return false;
    }
    if (!best) {
        _toast(S::of().failoverNone(), ToastType::err);
        co_return false;
    }
    // The probes took time, so a disconnect or a new connect since then cancels the move.
    if (_v2rayStatus.state != kConnected || _isConnecting)
        co_return false;

    const Server chosen = servers[*best];
    const QString chosenName = QString::fromStdString(chosen.name.value_or(std::string()));
    qCDebug(lcEngine).noquote() << QStringLiteral("Failover: moving to %1 (%2 ms)").arg(chosenName).arg(bestDelay);
    // The stored index is written before the property, so the reconnect's getServer() picks the
    // chosen server.
    co_await Utils::setIndex(qint64(*best));
    if (!self)
        co_return false;
    setSelectedIndex(qint64(*best));
    // Not the user's disconnect: no guard before the new connect.
    co_await v2rayDesktop().stopVPN();
    if (!self)
        co_return false;
    // A disconnect reported by stopVPN starts the cooldown in _onStatus, and startOrStop would
    // then refuse; it is ended here so the reconnect proceeds at once.
    _cooldownTimer->stop();
    _setCoolingDown(false);
    const bool started = co_await startOrStop(*_model, false);
    if (!self)
        co_return started;
    if (started) {
        _toast(S::of().failedOverTo().arg(chosenName), ToastType::success, std::chrono::seconds(5));
        emit failedOver(chosenName);
    }
    co_return started;
}

ConnectionHealth::State ConnectionController::health() const
{
    return _deps.serviceHost->health().state();
}

ConnectionController::~ConnectionController()
{
    // dispose() returns early once the screen is gone. Cancelling here as well ends any wait
    // created after that, so no frame stays suspended past the controller.
    dispose();
    _cancelPublicIpLookups();
}

// ---- A. Start-up -------------------------------------------------------------

void ConnectionController::initState()
{
    // This runs once per controller, and only while its screen is shown.
    if (_started || !isShown())
        return;
    _started = true;
    // If initialization fails, the controller still starts, but automatic connect is skipped
    // later.
    _vpnReady = _initializeVpn();
    runDetached(initData(), QStringLiteral("initData failed: "));
    // The clock text is recomputed each interval; _onClockTick emits only when the text changes.
    _clockTimer->start(_deps.timings.clockInterval);
    // The rest once the event loop runs, that is after the first frame.
    QTimer::singleShot(0, _screen.data(), [this] { runDetached(_initAppData(), QStringLiteral("Start-up failed: ")); });
}

bool ConnectionController::_initializeVpn()
{
    try {
        // An exception from the core is logged and reported as false, not propagated.
        _deps.initializeCore();
        return true;
    } catch (const std::exception &e) {
        qCDebug(lcEngine).noquote() << QStringLiteral("VPN initialization failed: ") + QString::fromUtf8(e.what());
    } catch (...) {
        qCDebug(lcEngine).noquote() << QStringLiteral("VPN initialization failed: unknown error");
    }
    return false;
}

QCoro::Task<void> ConnectionController::_initAppData()
{
    QPointer<ConnectionController> self(this);
    if (!isShown())
        co_return;
    // The public IP lookup starts first and is not awaited, so the subscription refresh does not
    // wait on it.
    _refreshPublicIpNow();
    try {
        co_await initUpdateSync(S::of());
    } catch (const std::exception &e) {
        // The refresh failing must not cost the automatic connect and the
        // periodic refresh.
        qCDebug(lcEngine).noquote() << QStringLiteral("Refresh failed: ") + QString::fromUtf8(e.what());
    }
    if (!self || !self->isShown())
        co_return;
    // The list is loaded again after the refresh, so a server update done by it is seen before the
    // automatic connect.
    co_await initData();
    if (!self || !self->isShown())
        co_return;
    // Automatic connect needs the core initialized in initState and a model still present.
    if (_vpnReady && _model)
        co_await _maybeAutoConnectOnce(*_model);
    if (!self || !self->isShown())
        co_return;
    // The periodic refresh starts only after start-up finished with the screen still shown.
    _updateTimer->start(_deps.timings.refreshInterval);
}

void ConnectionController::_onUpdateTick()
{
    // A refresh runs on a tick only while disconnected; the one already running makes
    // initUpdateSync return at once.
    if (isShown() && _v2rayStatus.state == kDisconnected)
        runDetached(initUpdateSync(S::of()), QStringLiteral("Refresh failed: "));
}

void ConnectionController::_onClockTick()
{
    // The duration text comes from the service's status; when not connected the clock reads zero.
    const QString text = _v2rayStatus.state == kConnected ? _v2rayStatus.duration : QStringLiteral("00:00:00");
    if (text == _clockText)
        return;
    _clockText = text;
    emit clockTextChanged();
}

// ---- B, C. Automatic connect and the switch ---------------------------------

QCoro::Task<void> ConnectionController::_maybeAutoConnectOnce(AppModel &model)
{
    // Automatic connect is tried at most once per controller, and never after the user stopped a
    // connection.
    if (_autoConnectHandled || _userStopped)
        co_return;
    if (!Utils::getIsAutoConnect())
        co_return;
    // The attempt counts as handled before the login and state checks, so a refusal here is not
    // retried later.
    _autoConnectHandled = true;
    if (!WebHelper::getLogin() || _v2rayStatus.state != kDisconnected || !_servers || _servers->empty())
        co_return;
    QPointer<ConnectionController> self(this);
    _autoConnecting = true;
    _autoConnectFailure.reset();
    const bool handed = co_await startOrStop(model, true);
    if (!self)
        co_return;
    // Handed to the service: the status tells the outcome.
    if (!handed && _autoConnecting)
        _finishAutoConnect(false);
}

void ConnectionController::_noteConnectFailure(const QString &text)
{
    // Only the first reason of an automatic attempt is kept; later errors from the same attempt do
    // not replace it.
    if (_autoConnecting && !_autoConnectFailure)
        _autoConnectFailure = text;
}

void ConnectionController::_finishAutoConnect(bool connected)
{
    _autoConnecting = false;
    // The reason is taken and cleared in one step. An empty but present reason, set by _onStatus
    // for a failed start, gives the generic text.
    const std::optional<QString> failure = std::exchange(_autoConnectFailure, std::nullopt);
    // Refusals without a reason (the user acted first, a connection was
    // already up) are no failures.
    if (connected || !failure)
        return;
    emit autoConnectFailed(failure->isEmpty() ? translated(kAutoConnectFailedText)
                                            : translated(kAutoConnectFailedPrefix) + *failure);
}

QCoro::Task<bool> ConnectionController::_handleManualConnectToggle(bool on, AppModel &model)
{
    // A manual off also ends automatic connect for this controller, since startOrStop refuses
    // connectOnly calls once _userStopped is set.
    if (!on) {
        _userStopped = true;
        _autoConnectHandled = true;
    }
    co_return co_await startOrStop(model, false);
}

void ConnectionController::toggleConnection(bool on)
{
    if (!_model)
        return;
    auto toggle = [](ConnectionController *self, bool on, AppModel *model) -> QCoro::Task<void> {
        co_await self->_handleManualConnectToggle(on, *model);
    };
    runDetached(toggle(this, on, _model.data()), QStringLiteral("Connection switch failed: "));
}

// ---- D. startOrStop and connect ---------------------------------------------

std::optional<Server> ConnectionController::_pickSingleServer()
{
    // A negative index means "auto": a random server from the list. An unset index counts as 0 and
    // goes to getServer().
    if (_selectedIndex.value_or(0) < 0) {
        if (!_servers || _servers->empty())
            return std::nullopt;
        const int n = static_cast<int>(_servers->size());
        int i = _deps.randomIndex(n);
        // A result outside [0, n) from the injected function falls back to the first server.
        if (i < 0 || i >= n)
            i = 0;
        return (*_servers)[static_cast<std::size_t>(i)];
    }
    return getServer();
}

QCoro::Task<bool> ConnectionController::startOrStop(AppModel &model, bool connectOnly)
{
    // An automatic connect yields to a user's stop, even one made after it was scheduled.
    if (connectOnly && _userStopped)
        co_return false;
    // During the cooldown after a disconnect, only a manual press shows the wait toast.
    if (_isCoolingDown) {
        if (!connectOnly)
            _toast(translated(kWaitToast));
        co_return false;
    }
    if (_isConnecting)
        co_return false;

    QPointer<ConnectionController> self(this);
    // Pressing the switch while connected disconnects. An automatic caller never disconnects, and
    // connectOnly returns false here.
    if (_v2rayStatus.state == kConnected) {
        if (connectOnly)
            co_return false;
        _userStopped = true;
        _autoConnectHandled = true;
        // No probe is due after this disconnect, even if the connect's probe has not run yet.
        _probeAfterConnect = false;
        // The rest of the disconnect happens in the status handler.
        co_await v2rayDesktop().stopVPN();
        co_return true;
    }
    // Intermediate states, such as the service still starting, refuse rather than queue.
    if (_v2rayStatus.state != kDisconnected)
        co_return false;

    const bool balanced = model.isLoadBalanced();
    const LoadBalancingProfile &profile = LoadBalancingProfile::fromIndex(Utils::getLoadBalancingProfileIndex());
    std::optional<std::vector<Server>> group;
    // A balanced connect uses the full stored list rather than _servers; the count below comes
    // from that list.
    if (balanced)
        group = Utils::getListData();

    const std::size_t count = balanced ? group->size() : (_servers ? _servers->size() : 0);
    if (count == 0)
        co_return false;

    std::optional<Server> server;
    if (balanced) {
        // In balanced mode this entry only names the connection. _connectedServer stays empty, and
        // connect() uses the group.
        Server entry;
        entry.flag = "AUTO";
        entry.name = profile.title;
        entry.info = profile.description;
        server = entry;
    } else {
        server = _pickSingleServer();
    }
    if (!server)
        co_return false;

    // TUN mode that cannot work on this machine is refused before anything starts.
    if (getConnectionType() == ConnectionType::vpn) {
        // A non-empty reason means TUN cannot run here. It becomes the automatic-connect failure
        // and an error toast.
        const QString reason = v2rayDesktop().tunUnavailableReason();
        if (!reason.isEmpty()) {
            qCDebug(lcEngine).noquote() << QStringLiteral("Connect refused: ") + reason;
            _noteConnectFailure(reason);
            _toast(reason, ToastType::err);
            co_return false;
        }
    }

    // Code 1 means no subscription (or unreadable data), 2 an expired one, and 0 allowed.
    switch (canConnectXrayFromSub()) {
    case 1:
        _noteConnectFailure(translated(kNoSubscriptionToast));
        _toast(translated(kNoSubscriptionToast));
        co_return false;
    case 2:
        _noteConnectFailure(translated(kExpiredToast));
        _toast(translated(kExpiredToast));
        co_return false;
    default:
        break;
    }
    // Exhausted traffic only warns; the connect goes on.
    if (Utils::isTrafficExhausted())
        _toast(translated(kTrafficToast));

    if (_v2rayStatus.state != kDisconnected || (connectOnly && _userStopped))
        co_return false;

    // From here on the mode reflects the attempt. A failed connect clears it below, and _onStatus
    // clears it when the service reports the start failed.
    _setConnecting(true);
    _connectedBalanced = balanced;
    _connectedProfileIndex = balanced ? std::optional<int>(profile.index) : std::nullopt;
    emit connectedModeChanged();
    // The last ping belongs to a single server, so it is blanked for a balanced connection.
    if (balanced)
        setPingState(std::nullopt);
    // A latency probe after connecting is only done for a single server.
    _probeAfterConnect = !balanced;
    _connectedServer = balanced ? std::nullopt : server;

    const bool ok = co_await connect(std::move(group), profile.strategy, connectOnly, model.isOptimizeRouting(), *server);
    if (!self)
        co_return ok;
    // True means the configuration reached startVPN; whether the connection comes up is reported
    // through _onStatus.
    if (ok) {
        Utils::setTimeConnection(QDateTime::currentMSecsSinceEpoch());
        co_return true;
    }
    // The mode and the connecting flag are reset here, since no status report will follow a
    // connect that never started.
    _clearConnectedMode();
    _setConnecting(false);
    co_return false;
}

QCoro::Task<bool> ConnectionController::connect(std::optional<std::vector<Server>> group, LoadBalancingStrategy strategy,
                                                bool connectOnly, bool optimizeRouting, Server server)
{
    // The user may have stopped between startOrStop's checks and this call.
    if (connectOnly && _userStopped)
        co_return false;

    std::vector<std::string> configs;
    std::vector<std::string> names;
    if (group) {
        for (std::size_t i = 0; i < group->size(); ++i) {
            const Server &node = (*group)[i];
            configs.push_back(trimmed(node.data).toStdString());
            const QString name = trimmed(node.name);
            // Unnamed group members are numbered from 1, so the third unnamed entry gets 3; the
            // builder names skipped servers this way.
            names.push_back(name.isEmpty() ? QCoreApplication::translate("Tovana", "Máy chủ %1").arg(i + 1).toStdString()
                                           : name.toStdString());
        }
    } else {
        configs.push_back(trimmed(server.data).toStdString());
        const QString name = trimmed(server.name);
        names.push_back((name.isEmpty() ? QCoreApplication::translate("Tovana", "Máy chủ đã chọn") : name).toStdString());
    }

    QPointer<ConnectionController> self(this);
    XrayBuiltConfig built;
    std::optional<QString> failure;
    QString origin;
    try {
        built = co_await XrayConfigBuilder::build(std::move(configs), std::move(names), group.has_value(),
                                                  optimizeRouting, strategy, Utils::xrayBuildSettings());
    } catch (const XrayConfigBuildException &e) {
        failure = QString::fromStdString(e.message());
        origin = QString::fromStdString(XrayConfigBuildException::originOf(e));
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
        origin = QString::fromStdString(XrayConfigBuildException::originOf(e));
    }
    // The controller may have gone while the build ran; nothing further is touched.
    if (!self)
        co_return false;
    if (failure) {
        qCDebug(lcEngine).noquote() << QStringLiteral("Xray config build failed: ") + *failure + QLatin1Char('\n')
                + QStringLiteral("  at XrayConfigBuilder.build: ") + origin;
        _noteConnectFailure(QCoreApplication::translate("Tovana", "Không thể tạo cấu hình: ") + *failure);
        _toast(QCoreApplication::translate("Tovana", "Không thể tạo cấu hình: ") + *failure, ToastType::err,
               std::chrono::seconds(6));
        co_return false;
    }

    // Skipped group members are announced once, with the first warning in a toast of at most two
    // lines; the full list goes to the log.
    if (built.skippedCount >= 1) {
        QStringList warnings;
        for (const std::string &w : built.warnings)
            warnings << QString::fromStdString(w);
        qCDebug(lcEngine).noquote() << QStringLiteral("Skipped Xray nodes: ") + warnings.join(QStringLiteral(" | "));
        _toast(QCoreApplication::translate("Tovana", "Đã bỏ qua %1 máy chủ lỗi. ").arg(built.skippedCount) + warnings.value(0),
               ToastType::info, std::chrono::seconds(5), 2);
    }

    // State is rechecked after the build's await, since a status report or a user stop may have
    // arrived meanwhile.
    if (_v2rayStatus.state != kDisconnected || (connectOnly && _userStopped))
        co_return false;

    LibcoreDesktopService &service = v2rayDesktop();
    // Returning false lets startOrStop reset the connecting flag, since no new status would
    // arrive.
    if (service.isRunning()) {
        // A connection kept from an earlier home screen: its next traffic
        // sample shows it here; starting again would change nothing.
        qCDebug(lcEngine).noquote() << QStringLiteral("Connect skipped: a connection is still running");
        co_return false;
    }
    std::optional<QString> primary;
    // Only a single-server connection passes a primary address, the first address the builder
    // found; every address goes in hosts.
    if (!built.isLoadBalanced && !built.serverAddresses.empty())
        primary = QString::fromStdString(built.serverAddresses.front());
    QStringList hosts;
    for (const std::string &host : built.serverAddresses)
        hosts << QString::fromStdString(host);
    co_await service.startVPN(QString::fromStdString(built.configJson), getConnectionType(), primary, hosts);
    co_return true;
}

// ---- Servers ------------------------------------------------------------------

QCoro::Task<void> ConnectionController::initData()
{
    // The list and index are read from Utils storage. serversChanged covers both, and the current
    // server derived from them.
    _servers = Utils::getListData();
    _selectedIndex = Utils::getIndex();
    emit serversChanged();
    co_return;
}

// This is a fire-and-forget wrapper for callers that cannot await.
void ConnectionController::reloadData()
{
    runDetached(initData(), QStringLiteral("initData failed: "));
}

Server ConnectionController::buildForAuto()
{
    Server server;
    server.flag = "AUTO";
    server.name = QCoreApplication::translate("Tovana", "Auto Server").toStdString();
    server.info = QCoreApplication::translate("Tovana", "Tự chọn máy chủ tốt hoặc ngẫu nhiên").toStdString();
    return server;
}

// No servers gives a NO_SERVER entry, and a negative index gives the auto entry. An index past the
// end gives the first server: index 5 of three servers returns entry 0.
Server ConnectionController::getServer() const
{
    const std::size_t n = _servers ? _servers->size() : 0;
    if (n == 0) {
        Server none;
        none.flag = "NO_SERVER";
        // The name is left empty when the strings object is not yet available.
        none.name = S::maybeOf() ? S::of().noServer().toStdString() : std::string();
        return none;
    }
    const qint64 i = _selectedIndex.value_or(0);
    if (i < 0)
        return buildForAuto();
    if (static_cast<quint64>(i) >= n)
        return _servers->front();
    return (*_servers)[static_cast<std::size_t>(i)];
}

void ConnectionController::setSelectedIndex(std::optional<qint64> index)
{
    // Setting the same index again emits nothing.
    if (index == _selectedIndex)
        return;
    _selectedIndex = index;
    emit serversChanged();
}

// ---- Subscription check -------------------------------------------------------

int ConnectionController::canConnectXrayFromSub()
{
    // The current wall-clock time in milliseconds is used; the overload below takes any time.
    return canConnectXrayFromSub(QDateTime::currentMSecsSinceEpoch());
}

int ConnectionController::canConnectXrayFromSub(qint64 nowMs)
{
    const std::optional<QString> text = Utils::getSubscribeInfo();
    // No stored subscription text counts as no subscription.
    if (!text)
        return 1;
    try {
        const json info = json::parse(text->toStdString());
        if (!info.is_object())
            throw std::invalid_argument("subscription is not a JSON object");
        const auto plan = info.find("plan");
        // A missing or null plan means no subscription, whatever expired_at says.
        if (plan == info.end() || plan->is_null())
            return 1;
        const auto expiredAt = info.find("expired_at");
        // A plan without an expiry never expires.
        if (expiredAt == info.end() || expiredAt->is_null())
            return 0;
        // A non-integer expiry throws into the catch below and so counts as no subscription.
        if (!expiredAt->is_number_integer())
            throw std::invalid_argument("expired_at is not an integer: " + expiredAt->dump());
        // expired_at counts seconds; compared in milliseconds without overflow.
        bool expired;
        if (expiredAt->is_number_unsigned()) {
            const auto seconds = expiredAt->get<std::uint64_t>();
            // Unsigned seconds too large to multiply by 1000 count as not expired. Otherwise
            // 1700000000 becomes 1700000000000 ms and is compared with nowMs.
            expired = seconds < static_cast<std::uint64_t>(std::numeric_limits<qint64>::max() / 1000)
                && static_cast<qint64>(seconds) * 1000 < nowMs;
        } else {
            const auto seconds = expiredAt->get<std::int64_t>();
            // Signed seconds so negative that multiplying would underflow count as expired, before
            // the multiplication is evaluated.
            expired = seconds < std::numeric_limits<qint64>::min() / 1000 || seconds * 1000 < nowMs;
        }
        return expired ? 2 : 0;
    } catch (const std::exception &e) {
        qCDebug(lcEngine).noquote() << QStringLiteral("Err canConnectXrayFromSub: ") + QString::fromUtf8(e.what());
        // Any parse or type error is logged and treated as "no subscription", so the connect is
        // refused.
        return 1;
    }
}

// ---- E. Service callbacks -----------------------------------------------------

void ConnectionController::_onLog(const QString &line)
{
    // Every service line reaches the debug log. The log's own masking, if any, is not applied
    // here.
    qCDebug(lcEngine).noquote() << QStringLiteral("Log Desktop: ") + line;
    const QString lower = line.toLower();
    // A line containing "error" or "failed", in any case, becomes an error toast while shown.
    // During a connect it is also recorded as the automatic-connect reason.
    if ((lower.contains(QStringLiteral("error")) || lower.contains(QStringLiteral("failed"))) && isShown()) {
        const QString shown = coreRefusalText(line);
        if (_isConnecting)
            _noteConnectFailure(shown);
        _toast(shown, ToastType::err);
    }
}

QString ConnectionController::coreRefusalText(const QString &line)
{
    static const QString refused = QStringLiteral("StartCore failed: ");
    // Lines other than the core's start refusal are shown as they are.
    if (!line.startsWith(refused))
        return line;
    // The core's own words quote the configuration: only a short, masked
    // part of them goes after a fixed sentence, the innermost cause of its
    // chain ("building outbound > building stream settings > cause").
    constexpr qsizetype kLongest = 120;
    const QString words = line.mid(refused.size()).simplified();
    // Example: "StartCore failed: building outbound > building stream settings > bad key" gives
    // the reason "bad key"; without " > " the whole text is kept.
    const qsizetype innermost = words.lastIndexOf(QStringLiteral(" > "));
    QString reason = LogMask::apply(innermost >= 0 ? words.mid(innermost + 3) : words);
    // A reason of 121 or more characters is cut to 119, plus an ellipsis, which makes exactly
    // kLongest.
    if (reason.size() > kLongest)
        reason = reason.left(kLongest - 1) + QChar(0x2026);
    // A refusal with nothing left after masking shows the fixed sentence alone.
    return reason.isEmpty() ? S::of().coreRefused() : S::of().coreRefused() + QStringLiteral(" (") + reason + u')';
}

void ConnectionController::_onStatus(const V2rayStatus &raw)
{
    // prev is the previous raw state. _v2rayStatus is updated only further down, so the checks
    // above still see the old status.
    const V2RayStatus s = V2RayStatus::parseFromDesktop(raw);
    const QString prev = _lastState;
    _lastState = s.state;

    // The public IP is refreshed only on a change into connected or disconnected, not for repeated
    // reports of the same state.
    if (s.state != prev && (s.state == kConnected || s.state == kDisconnected))
        _schedulePublicIpRefresh(s.state);

    // A connection that was up and ended by itself, not by stopVPN.
    auto loss = LibcoreDesktopService::Loss::none;
    // Any drop from connected clears the mode and starts the cooldown. lastLoss() tells whether
    // the service saw the connection end on its own; only that is reported at the end.
    if (s.state == kDisconnected && prev == kConnected) {
        _clearConnectedMode();
        _startCooldown2s();
        loss = v2rayDesktop().lastLoss();
    }

    if (s.state == kConnected && _probeAfterConnect && isShown()) {
        // The server this connect used; the latency is measured through the
        // running core.
        std::optional<Server> server = _connectedServer ? _connectedServer : _pickSingleServer();
        const QString data = server ? trimmed(server->data) : QString();
        // The one-shot uses the screen object as its context, so dispose() deleting it drops a
        // probe that has not yet run.
        QTimer::singleShot(_deps.timings.probeDelay, _screen.data(), [this, data] {
            runDetached(delay(data), QStringLiteral("Probe failed: "));
        });
        _probeAfterConnect = false;
    }

    std::optional<bool> autoConnectOutcome;
    // Connected or disconnected ends a pending connect; other states leave the spinner running.
    if (_isConnecting) {
        if (s.state == kConnected) {
            _setConnecting(false);
            autoConnectOutcome = true;
        } else if (s.state == kDisconnected) {
            // The start failed.
            _clearConnectedMode();
            _setConnecting(false);
            autoConnectOutcome = false;
        }
    }

    // The new status is published before the automatic-connect outcome and the loss are announced,
    // so their listeners read the current state.
    _v2rayStatus = s;
    emit v2rayStatusChanged();

    if (autoConnectOutcome && _autoConnecting) {
        // A failed start with no reason recorded gets an empty one, so _finishAutoConnect still
        // reports it, with the generic text.
        if (!*autoConnectOutcome && !_autoConnectFailure)
            _autoConnectFailure = QString();
        _finishAutoConnect(*autoConnectOutcome);
    }
    // Only a loss the service noticed on its own gets the toast and connectionLost; stopVPN's own
    // disconnects do not.
    if (loss != LibcoreDesktopService::Loss::none) {
        const bool helper = loss == LibcoreDesktopService::Loss::tunHelperStopped;
        qCDebug(lcEngine).noquote() << (helper ? QStringLiteral("Connection lost: the TUN helper stopped by itself")
                                               : QStringLiteral("Connection lost: the core stopped by itself"));
        const QString text = translated(helper ? kTunHelperStoppedToast : kCoreStoppedToast);
        _toast(text, ToastType::err);
        emit connectionLost(text);
    }
}

QCoro::Task<void> ConnectionController::delay(QString data)
{
    // -2 marks a probe in progress, and -998 a probe that threw; other values come from the ping
    // function.
    setPingState(-2);
    QPointer<ConnectionController> self(this);
    const bool connected = _v2rayStatus.state == kConnected;
    const PingFunction ping = _deps.pingCustom;
    try {
        // Through the running core when connected; otherwise the server is probed directly.
        const int value = co_await ping(data, connected);
        if (self)
            self->setPingState(value);
    } catch (...) {
        if (self)
            self->setPingState(-998);
    }
}

void ConnectionController::setPingState(std::optional<int> value)
{
    // The same value twice, including two unset values, emits nothing.
    if (value == _pingState)
        return;
    _pingState = value;
    emit pingStateChanged();
}

// ---- F. Refresh -------------------------------------------------------------------

QCoro::Task<void> ConnectionController::initUpdateSync(S s)
{
    // Only one refresh runs at a time; a second request while updating or hidden returns at once.
    if (_isUpdating || !isShown())
        co_return;
    _setUpdating(true);
    // Cleared however the refresh ends.
    struct ClearUpdating {
        QPointer<ConnectionController> controller;
        ~ClearUpdating()
        {
            if (controller)
                controller->_setUpdating(false);
        }
    } clear{this};

    // Dependencies are copied into the frame before the first await, because the controller may go
    // while the subscription request waits.
    const QPointer<ConnectionController> self(this);
    const ScreenRef screen = screenRef();
    const SubscribeFunction getSubscribe = _deps.getSubscribe;
    const UpdateAppFunction updateApp = _deps.tryUpdateApp;
    const UpdateServerFunction updateServer = _deps.tryUpdateServer;

    // The handler passed in runs when the request ends with 403.
    co_await getSubscribe(screen, s, _sessionExpiredHandler());
    if (!self)
        co_return;
    if (self->isShown())
        emit self->subscriptionRefreshed();
    // The update check runs on its own and is not awaited; its failure is only logged.
    runDetached(updateApp(screen), QStringLiteral("Update check failed: "));

    // The server list is updated automatically only when the setting allows it and Utils does not
    // veto it.
    if (!Utils::getIsAutoUpdateServer() || Utils::isShouldNotUpdateServer())
        co_return;
    try {
        co_await updateServer(screen, s);
    } catch (const std::exception &e) {
        qCDebug(lcEngine).noquote() << QStringLiteral("Auto Update Server Error: ") + QString::fromUtf8(e.what());
    }
}

std::function<void()> ConnectionController::_sessionExpiredHandler()
{
    QPointer<ConnectionController> self(this);
    // The handler holds only a QPointer. The login flag is always cleared, but toast and
    // navigation happen only while the screen is shown.
    return [self] {
        if (self && self->isShown())
            self->_toast(translated(kSessionExpiredToast));
        // The store changes memory at once; the write completes on its own.
        WebHelper::setLogin(false);
        if (self && self->isShown()) {
            // The connection goes first, then every screen of the session.
            SessionEnd::closeThenSignIn([self]() -> Navigator * { return self ? self->navigator() : Application::navigator(); });
        }
    };
}

// ---- G. Public IP ------------------------------------------------------------------

void ConnectionController::_refreshPublicIpNow()
{
    // Any scheduled fetch is dropped, and the new sequence number makes a lookup already in flight
    // stale.
    _ipTimer->stop();
    ++_ipRequestSeq;
    runDetached(_fetchPublicIp(_v2rayStatus.state, _ipRequestSeq), QStringLiteral("Public IP check failed: "));
}

// The shown IP is cleared at once, and a new lookup follows after publicIpDelay with the given
// state and the new sequence number.
void ConnectionController::_schedulePublicIpRefresh(const QString &state)
{
    _ipTimer->stop();
    ++_ipRequestSeq;
    if (isShown()) {
        _publicIp.reset();
        _publicIpLocation.reset();
        emit publicIpChanged();
    }
    _ipTimerState = state;
    _ipTimerSeq = _ipRequestSeq;
    _ipTimer->start(_deps.timings.publicIpDelay);
}

QCoro::Task<void> ConnectionController::_fetchPublicIp(QString state, quint64 number)
{
    const QPointer<ConnectionController> self(this);
    // This text is used only in the failure log, naming how the lookup was routed.
    const QString route = state == kConnected ? QStringLiteral("SOCKS5") : QStringLiteral("direct");
    try {
        QUrl url(AppConfig::instance().publicIpUrl);
        QUrlQuery query(url);
        // The existing "_" parameter is replaced, so the URL never carries two of them.
        query.removeAllQueryItems(QStringLiteral("_"));
        query.addQueryItem(QStringLiteral("_"), QString::number(nowMicros()));
        url.setQuery(query);

        const std::optional<PublicIpResponse> response = co_await _requestPublicIp(url, state);
        // None: the controller went; nothing of it is touched.
        if (!response || !self || response->statusCode != 200)
            co_return;
        const PublicIpAnswer::Place place = PublicIpAnswer::placeOf(response->body);
        // The answer is kept only if the lookup is still the newest and the state is unchanged: a
        // lookup started connected, finishing after a disconnect, is dropped.
        if (!self->isShown() || number != self->_ipRequestSeq || self->_v2rayStatus.state != state)
            co_return;
        self->_publicIp = place.ip;
        self->_publicIpLocation = place.location;
        emit self->publicIpChanged();
    } catch (const std::exception &e) {
        // A lookup through the connection that throws asks health to check now. A direct lookup
        // only logs.
        qCDebug(lcEngine).noquote() << QStringLiteral("Public IP check failed (") + route + QStringLiteral("): ")
                + QString::fromUtf8(e.what());
        // Through the connection: a sign that it may not carry traffic.
        if (self && state == kConnected)
            self->_deps.serviceHost->health().checkNow(QStringLiteral("a request through the connection failed"));
    }
}

QCoro::Task<std::optional<PublicIpResponse>> ConnectionController::_requestPublicIp(QUrl url, QString state)
{
    // When connected, the lookup goes through the core's SOCKS port; otherwise it goes direct.
    std::optional<int> socksPort;
    if (state == kConnected)
        socksPort = v2rayDesktop().socksPort();
    auto wait = std::make_shared<PublicIpWait>();
    // Finished waits are pruned here, so the list holds only lookups still pending.
    std::erase_if(_publicIpWaits, [](const std::weak_ptr<PublicIpWait> &w) { return w.expired(); });
    _publicIpWaits.push_back(wait);
    // The request runs in a frame of its own, which keeps the source; this
    // one only waits, and dispose() ends the wait.
    deliverPublicIp(_deps.publicIp, url, socksPort, wait);
    // Resumes on the answer, the error, or cancellation, whichever comes first.
    co_await *wait;
    // From here on `this` may be gone: only the wait is read.
    if (wait->error)
        std::rethrow_exception(wait->error);
    // Empty when cancelled, since finish() was then called with no response set.
    co_return wait->response;
}

void ConnectionController::_cancelPublicIpLookups()
{
    // Taken out first: resuming a waiter may start nothing new here, but the
    // list must not change while it is walked.
    const auto waits = std::exchange(_publicIpWaits, {});
    // Only waits not yet answered are finished; they resume with neither response nor error.
    for (const std::weak_ptr<PublicIpWait> &weak : waits) {
        if (const auto wait = weak.lock(); wait && !wait->done)
            wait->finish();
    }
}

// ---- H. Guard ----------------------------------------------------------------------

void ConnectionController::_startCooldown2s()
{
    // Restarting the timer makes a second drop extend the cooldown rather than end it early.
    _cooldownTimer->stop();
    _setCoolingDown(true);
    _cooldownTimer->start(_deps.timings.cooldown);
}

// ---- I. dispose ----------------------------------------------------------------------

void ConnectionController::dispose()
{
    // _screen is deleted below, so a second call does nothing.
    if (!_screen)
        return;
    _updateTimer->stop();
    _cooldownTimer->stop();
    _ipTimer->stop();
    // Incrementing the sequence number makes any lookup still in flight stale in _fetchPublicIp.
    ++_ipRequestSeq;
    _clockTimer->stop();
    // Ends every pending one-shot of the screen and marks it gone.
    delete _screen.data();
    // Lookups still waiting end now, with nothing to show.
    _cancelPublicIpLookups();
    // The service keeps running; its reports no longer come here.
    _deps.serviceHost->clearListener(this);
}

// ---- Helpers -------------------------------------------------------------------------

ScreenRef ConnectionController::screenRef() const
{
    // The reference carries the screen object whose deletion in dispose() marks the screen gone.
    return ScreenRef(_screen.data(), _deps.stateModel);
}

LibcoreDesktopService &ConnectionController::v2rayDesktop()
{
    return _deps.serviceHost->service();
}

// Each setter emits only on a real change, so repeated calls cost no signal.
void ConnectionController::_setConnecting(bool value)
{
    if (_isConnecting == value)
        return;
    _isConnecting = value;
    emit isConnectingChanged();
}

void ConnectionController::_setCoolingDown(bool value)
{
    if (_isCoolingDown == value)
        return;
    _isCoolingDown = value;
    emit isCoolingDownChanged();
}

void ConnectionController::_setUpdating(bool value)
{
    if (_isUpdating == value)
        return;
    _isUpdating = value;
    emit isUpdatingChanged();
}

void ConnectionController::_clearConnectedMode()
{
    // All three connected fields are cleared together, with one signal.
    _connectedBalanced.reset();
    _connectedProfileIndex.reset();
    _connectedServer.reset();
    emit connectedModeChanged();
}

void ConnectionController::_toast(const QString &text, ToastType type, std::chrono::milliseconds duration,
                                  std::optional<int> maxLines)
{
    // Toasts are never shown for a hidden screen, even for errors.
    if (!isShown())
        return;
    // Toasts say what the log says, masked the same way.
    if (Toaster *t = toaster())
        t->showToast(LogMask::apply(text), type, duration, maxLines);
}

Toaster *ConnectionController::toaster() const
{
    // An injected toaster replaces the application's; the same holds for the navigator below.
    return _deps.toaster ? _deps.toaster : Application::toaster();
}

Navigator *ConnectionController::navigator() const
{
    return _deps.navigator ? _deps.navigator : Application::navigator();
}

QVariant ConnectionController::connectedBalancedValue() const
{
    return _connectedBalanced ? QVariant(*_connectedBalanced) : QVariant();
}

QVariant ConnectionController::connectedProfileIndexValue() const
{
    return _connectedProfileIndex ? QVariant(*_connectedProfileIndex) : QVariant();
}

QVariant ConnectionController::selectedIndexValue() const
{
    return _selectedIndex ? QVariant(*_selectedIndex) : QVariant();
}

void ConnectionController::setSelectedIndexValue(const QVariant &value)
{
    // A null or non-numeric value unsets the index, which getServer() then treats as 0.
    bool ok = false;
    const qint64 index = value.toLongLong(&ok);
    setSelectedIndex(value.isNull() || !ok ? std::nullopt : std::optional<qint64>(index));
}

QVariantList ConnectionController::serverList() const
{
    QVariantList list;
    if (_servers) {
        for (const Server &server : *_servers)
            list << serverMap(server);
    }
    return list;
}

int ConnectionController::serverCount() const
{
    return _servers ? static_cast<int>(_servers->size()) : 0;
}

QVariantMap ConnectionController::serverValue() const
{
    return serverMap(getServer());
}

QVariant ConnectionController::publicIpValue() const
{
    return _publicIp ? QVariant(*_publicIp) : QVariant();
}

QVariant ConnectionController::publicIpLocationValue() const
{
    return _publicIpLocation ? QVariant(*_publicIpLocation) : QVariant();
}

QVariant ConnectionController::pingStateValue() const
{
    return _pingState ? QVariant(*_pingState) : QVariant();
}

}
