#pragma once

#include "account/screenref.h"
#include "account/serverdownload.h"
#include "config/loadbalancingstrategy.h"
#include "engine/connectionhealth.h"
#include "engine/controllertimings.h"
#include "engine/publicipsource.h"
#include "engine/v2rayrawstatus.h"
#include "engine/v2raystatus.h"
#include "frame/toaster.h"
#include "storage/server.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace tovana {

class AppModel;
class DesktopServiceHost;
class LibcoreDesktopService;
class Navigator;
class S;
class StateModel;

// The home screen's state object: drives a connect or a disconnect from the
// switch to the status shown, and keeps the screen's picture of the
// connection, the public IP address and the account up to date.
//
// It drives the application's one LibcoreDesktopService (kept by a
// DesktopServiceHost, so that a connection outlives the screen), checks the
// subscription before a connect, builds the configuration of the selected
// server or of the balanced group, follows the service's status reports, runs
// the screen's timers, connects once by itself after start when the user asked
// for it, and refreshes the subscription and the server list.
//
// Everything runs on the UI event loop. Overlap is kept out by flags (a
// connect in progress, the guard after a disconnect, a refresh in progress) and
// stale public-IP answers by a sequence number. After dispose() the controller
// shows nothing and changes nothing the screen sees; the connection stays up.
class ConnectionController : public QObject {
    Q_OBJECT
    // The display status: state ("CONNECTED" / "DISCONNECTED"), duration and byte totals.
    Q_PROPERTY(QString state READ state NOTIFY v2rayStatusChanged)
    Q_PROPERTY(QString duration READ duration NOTIFY v2rayStatusChanged)
    Q_PROPERTY(qint64 upload READ upload NOTIFY v2rayStatusChanged)
    Q_PROPERTY(qint64 download READ download NOTIFY v2rayStatusChanged)
    // Connection time shown on the screen, refreshed every second.
    Q_PROPERTY(QString clockText READ clockText NOTIFY clockTextChanged)
    Q_PROPERTY(bool isConnecting READ isConnecting NOTIFY isConnectingChanged)
    Q_PROPERTY(bool isCoolingDown READ isCoolingDown NOTIFY isCoolingDownChanged)
    // Mode and balancing profile of the connection being made or held; null when there is none.
    Q_PROPERTY(QVariant connectedBalanced READ connectedBalancedValue NOTIFY connectedModeChanged)
    Q_PROPERTY(QVariant connectedProfileIndex READ connectedProfileIndexValue NOTIFY connectedModeChanged)
    // The stored selected index (negative: automatic choice), null before the list was read.
    Q_PROPERTY(QVariant selectedIndex READ selectedIndexValue WRITE setSelectedIndexValue NOTIFY serversChanged)
    // The stored servers as {name, info, flag, ping} maps.
    Q_PROPERTY(QVariantList servers READ serverList NOTIFY serversChanged)
    Q_PROPERTY(int serverCount READ serverCount NOTIFY serversChanged)
    // getServer() as {name, info, flag, ping}.
    Q_PROPERTY(QVariantMap server READ serverValue NOTIFY serversChanged)
    // Public IP address and its place; null while looking.
    Q_PROPERTY(QVariant publicIp READ publicIpValue NOTIFY publicIpChanged)
    Q_PROPERTY(QVariant publicIpLocation READ publicIpLocationValue NOTIFY publicIpChanged)
    // Latency probe of the live connection: null (none, or a balanced
    // connect), -2 while measuring, the shown value or -1 afterwards, -998
    // when the measurement raised.
    Q_PROPERTY(QVariant pingState READ pingStateValue NOTIFY pingStateChanged)
    Q_PROPERTY(bool isUpdating READ isUpdating NOTIFY isUpdatingChanged)
    // Whether traffic really passes while connected (healthy otherwise).
    Q_PROPERTY(tovana::ConnectionHealth::State health READ health NOTIFY healthChanged)

public:
    using PingFunction = std::function<QCoro::Task<int>(QString data, bool connected)>;
    using SubscribeFunction =
        std::function<QCoro::Task<std::optional<bool>>(ScreenRef screen, S s, std::function<void()> on403)>;
    using UpdateServerFunction = std::function<QCoro::Task<ServerDownload>(ScreenRef screen, S s)>;
    using UpdateAppFunction = std::function<QCoro::Task<void>(ScreenRef screen)>;

    // What the controller works with; anything left empty is the product's own.
    struct Dependencies {
        // Null: the ones the window's root installed (Application).
        Toaster *toaster = nullptr;
        Navigator *navigator = nullptr;
        // The home screen's server-change notifier, handed to the list import.
        StateModel *stateModel = nullptr;
        ControllerTimings timings;
        // Keeps the service; the process-wide host when empty.
        std::shared_ptr<DesktopServiceHost> serviceHost;
        // Loads the core library; LibcoreDesktopService::initialize when empty.
        std::function<void()> initializeCore;
        std::shared_ptr<PublicIpSource> publicIp;
        // pingCustom.
        PingFunction pingCustom;
        // ApiHelper::getSubscribe with the panel settings and no status callback.
        SubscribeFunction getSubscribe;
        // tryUpdateServer.
        UpdateServerFunction tryUpdateServer;
        // tryUpdateApp.
        UpdateAppFunction tryUpdateApp;
        // A uniformly random index below n (n >= 1).
        std::function<int(int n)> randomIndex;
    };

    static const QString kConnected;     // "CONNECTED"
    static const QString kDisconnected;  // "DISCONNECTED"

    explicit ConnectionController(AppModel *model, QObject *parent = nullptr);
    ConnectionController(AppModel *model, Dependencies dependencies, QObject *parent = nullptr);
    ~ConnectionController() override;

    // Starts everything: the core library, the stored servers, the clock, and
    // once the event loop runs, the public IP, the refresh, the automatic
    // connect and the periodic refresh.
    Q_INVOKABLE void initState();
    // The screen goes: timers stop, answers still in flight are dropped. The
    // connection is left as it is.
    Q_INVOKABLE void dispose();

    // The switch moved to `on`. Switching off marks the disconnect as the
    // user's own, which ends automatic connects for this screen.
    QCoro::Task<bool> _handleManualConnectToggle(bool on, AppModel &model);
    // The same for the screen, not awaited.
    Q_INVOKABLE void toggleConnection(bool on);

    // Connects when disconnected, disconnects when connected. True when a
    // connect was handed to the service or a disconnect was done.
    QCoro::Task<bool> startOrStop(AppModel &model, bool connectOnly = false);
    // Builds the configuration of `server`, or of `group` when given, and
    // starts the service with it. True when the start was handed over.
    QCoro::Task<bool> connect(std::optional<std::vector<Server>> group, LoadBalancingStrategy strategy,
                              bool connectOnly, bool optimizeRouting, Server server);

    // Reloads the stored servers and the selected index.
    QCoro::Task<void> initData();
    Q_INVOKABLE void reloadData();
    // The server shown and used for a single-server connect.
    Server getServer() const;
    // The entry shown for automatic choice.
    static Server buildForAuto();

    // Refreshes the subscription and, when due, the server list; does nothing
    // while a refresh runs or after dispose.
    QCoro::Task<void> initUpdateSync(S s);

    // 0: may connect; 1: no subscription (or an unreadable one); 2: expired.
    static int canConnectXrayFromSub();
    static int canConnectXrayFromSub(qint64 nowMs);

    // No traffic through the one server chosen: every other stored server is
    // probed as the server list probes them, and the connection moves to the
    // fastest that answers, saying which (or that none answered). True when
    // it moved. `automatic`: the stored setting asked for it.
    QCoro::Task<bool> failover(bool automatic);
    Q_INVOKABLE void failoverNow();

    // Measures the latency of the live connection into pingState.
    QCoro::Task<void> delay(QString data);
    void setPingState(std::optional<int> value);

    // Whether the screen is still shown (not disposed).
    bool isShown() const { return ScreenPresence::isShown(_screen.data()); }
    ScreenRef screenRef() const;
    LibcoreDesktopService &v2rayDesktop();
    // The home screen's server-change notifier, handed to the list import.
    // A screen declared in QML gets it after the controller was created.
    StateModel *stateModel() const { return _deps.stateModel; }
    void setStateModel(StateModel *stateModel) { _deps.stateModel = stateModel; }

    const V2RayStatus &v2rayStatus() const { return _v2rayStatus; }
    ConnectionHealth::State health() const;
    // What a log line shows in a toast: a core's refusal of the
    // configuration as a fixed sentence with a short, masked part of the
    // core's words; any other line as it is.
    static QString coreRefusalText(const QString &line);
    QString state() const { return _v2rayStatus.state; }
    QString duration() const { return _v2rayStatus.duration; }
    qint64 upload() const { return _v2rayStatus.upload; }
    qint64 download() const { return _v2rayStatus.download; }
    QString clockText() const { return _clockText; }
    bool isConnecting() const { return _isConnecting; }
    bool isCoolingDown() const { return _isCoolingDown; }
    bool isUpdating() const { return _isUpdating; }
    bool userStopped() const { return _userStopped; }
    bool autoConnectHandled() const { return _autoConnectHandled; }
    bool vpnReady() const { return _vpnReady; }
    std::optional<bool> connectedBalanced() const { return _connectedBalanced; }
    std::optional<int> connectedProfileIndex() const { return _connectedProfileIndex; }
    std::optional<qint64> selectedIndex() const { return _selectedIndex; }
    void setSelectedIndex(std::optional<qint64> index);
    const std::optional<std::vector<Server>> &servers() const { return _servers; }
    std::optional<QString> publicIp() const { return _publicIp; }
    std::optional<QString> publicIpLocation() const { return _publicIpLocation; }
    std::optional<int> pingState() const { return _pingState; }
    quint64 ipRequestSeq() const { return _ipRequestSeq; }

    QVariant connectedBalancedValue() const;
    QVariant connectedProfileIndexValue() const;
    QVariant selectedIndexValue() const;
    void setSelectedIndexValue(const QVariant &value);
    QVariantList serverList() const;
    int serverCount() const;
    QVariantMap serverValue() const;
    QVariant publicIpValue() const;
    QVariant publicIpLocationValue() const;
    QVariant pingStateValue() const;

signals:
    void v2rayStatusChanged();
    void clockTextChanged();
    void isConnectingChanged();
    void isCoolingDownChanged();
    void connectedModeChanged();
    void serversChanged();
    void publicIpChanged();
    void pingStateChanged();
    void isUpdatingChanged();
    void healthChanged();
    // The stored subscription was refreshed: values derived from it are to be read again.
    void subscriptionRefreshed();
    // A connection that was up ended without the user asking (the core
    // stopped, ...); emitted once per loss, after the status shows it.
    void connectionLost(const QString &message);
    // Traffic stopped passing as it should (a ConnectionHealth::State, not
    // healthy); once per episode, until a probe passes again.
    void healthTrouble(int state);
    // The connection moved to `serverName` because its server carried no traffic.
    void failedOver(const QString &serverName);
    // The automatic connect after start could not connect; never for the
    // user's own connects.
    void autoConnectFailed(const QString &message);

private:
    bool _initializeVpn();
    QCoro::Task<void> _initAppData();
    QCoro::Task<void> _maybeAutoConnectOnce(AppModel &model);
    // The server of a single-server connect: a random one for automatic
    // choice, else getServer(); none when there is no server.
    std::optional<Server> _pickSingleServer();

    void _onLog(const QString &line);
    void _onStatus(const V2rayStatus &raw);

    void _refreshPublicIpNow();
    void _schedulePublicIpRefresh(const QString &state);
    QCoro::Task<void> _fetchPublicIp(QString state, quint64 number);
    // None when the controller went (or was disposed) before the answer came:
    // its lookups never wait longer than it lives.
    QCoro::Task<std::optional<PublicIpResponse>> _requestPublicIp(QUrl url, QString state);
    // Resumes every lookup still waiting, with none.
    void _cancelPublicIpLookups();

    void _startCooldown2s();
    void _onClockTick();
    void _onUpdateTick();

    void _setConnecting(bool value);
    void _setCoolingDown(bool value);
    void _setUpdating(bool value);
    void _clearConnectedMode();
    // Why a connect did not happen, for autoConnectFailed while an automatic
    // connect runs.
    void _noteConnectFailure(const QString &text);
    void _finishAutoConnect(bool connected);
    void _toast(const QString &text, ToastType type = ToastType::info, std::chrono::milliseconds duration = std::chrono::seconds(3),
                std::optional<int> maxLines = std::nullopt);
    std::function<void()> _sessionExpiredHandler();
    Toaster *toaster() const;
    Navigator *navigator() const;

    QPointer<AppModel> _model;
    bool _failingOver = false;
    // The current episode of bad health was told (healthTrouble) / failed over.
    bool _troubleTold = false;
    bool _failoverSpent = false;
    void _onHealth(ConnectionHealth::State state);
    // failover(automatic), not awaited.
    void _startFailover(bool automatic);
    Dependencies _deps;
    // Exists while the screen is shown; deleted by dispose().
    QPointer<QObject> _screen;

    V2RayStatus _v2rayStatus;
    QString _lastState;
    bool _isConnecting = false;
    bool _isCoolingDown = false;
    QTimer *_cooldownTimer = nullptr;
    bool _userStopped = false;
    bool _autoConnectHandled = false;
    std::optional<bool> _connectedBalanced;
    std::optional<int> _connectedProfileIndex;
    bool _probeAfterConnect = false;
    // The server of the single-server connect in progress or held, for its probe.
    std::optional<Server> _connectedServer;
    std::optional<qint64> _selectedIndex;
    std::optional<std::vector<Server>> _servers;
    std::optional<QString> _publicIp;
    std::optional<QString> _publicIpLocation;
    QTimer *_ipTimer = nullptr;
    QString _ipTimerState;
    quint64 _ipTimerSeq = 0;
    quint64 _ipRequestSeq = 0;
    QString _clockText = QStringLiteral("00:00:00");
    QTimer *_clockTimer = nullptr;
    QTimer *_updateTimer = nullptr;
    bool _isUpdating = false;
    bool _vpnReady = false;
    bool _started = false;
    std::optional<int> _pingState;
    // The automatic connect is under way (until its outcome is known), and
    // the reason it failed, when one was shown.
    bool _autoConnecting = false;
    std::optional<QString> _autoConnectFailure;
    // Public-IP lookups waiting for their answer (see _requestPublicIp).
    struct PublicIpWait;
    std::vector<std::weak_ptr<PublicIpWait>> _publicIpWaits;
};

}
