/*
 * Turns stored subscription data and connection state into what the home screen shows. Free
 * functions in tovana::home compute each text, tone and choice from plain values. HomeViewModel
 * caches their results and rebuilds status and location when the HomeController or AppModel
 * signals, emitting a change signal only when a cached value differs. Server selection is a round
 * trip: serverListRequest describes the list to open, and serverListClosed applies what the list
 * returned. The device hash is loaded once and asynchronously.
 */
#include "ui/homeviewmodel.h"

#include "account/iddevice.h"
#include "account/jsonmap.h"
#include "account/subscriptioninfo.h"
#include "config/loadbalancingprofile.h"
#include "frame/appmodel.h"
#include "frame/application.h"
#include "frame/framelog.h"
#include "frame/s.h"
#include "frame/screenpresence.h"
#include "frame/toaster.h"
#include "frame/transferutil.h"
#include "storage/server.h"
#include "storage/settings.h"
#include "ui/appcontext.h"
#include "ui/homecontroller.h"
#include "ui/settingsrules.h"
#include "ui/traymodel.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace tovana::home {

using json = nlohmann::ordered_json;

namespace {

// Marked for translation; translated where they are returned.
const char *const kBusyRefusal = QT_TRANSLATE_NOOP("Tovana", "Vui lòng chờ kết nối hoàn tất");
const char *const kConnectedRefusal = QT_TRANSLATE_NOOP("Tovana", "Hãy ngắt kết nối trước khi đổi máy chủ");
const char *const kNextConnectToast = QT_TRANSLATE_NOOP("Tovana", "Chế độ mới áp dụng ở lần kết nối tiếp theo");
const QString kConnected = QStringLiteral("CONNECTED");
const QString kDisconnected = QStringLiteral("DISCONNECTED");

// A missing key counts as zero bytes.
qint64 fieldBytes(const json &info, const char *key)
{
    const auto it = info.find(key);
    return it == info.end() ? 0 : Utils::byteCount(*it);
}

// An absent value becomes an empty QString.
QString text(const std::optional<std::string> &value)
{
    return value ? QString::fromStdString(*value) : QString();
}

}

double Plan::fraction() const
{
    // An unlimited plan always shows an empty bar.
    if (unlimited())
        return 0;
    // A zero allowance gives infinity or NaN, which the check turns into 0. Otherwise the value is
    // clamped: 9 GiB used of 10 GiB gives 0.9, and 12 of 10 gives 1.0.
    const double f = double(used) / double(allowance);
    return std::isfinite(f) ? std::clamp(f, 0.0, 1.0) : 0.0;
}

Plan Plan::fromSubscription(const std::optional<QString> &stored, qint64 nowMs)
{
    Plan plan;
    // Missing text, text that is not JSON and JSON that is not an object all give the default
    // Plan.
    if (!stored)
        return plan;
    json info;
    try {
        // json::parse throws on malformed input; the catch turns that into the default Plan.
        info = json::parse(stored->toStdString());
    } catch (const std::exception &) {
        return plan;
    }
    if (!info.is_object())
        return plan;

    const auto planField = info.find("plan");
    // Any non-null "plan" value counts as having a plan, even false or 0.
    plan.hasPlan = planField != info.end() && !planField->is_null();
    // A negative count is as good as none.
    const qint64 u = std::max<qint64>(0, fieldBytes(info, "u"));
    const qint64 d = std::max<qint64>(0, fieldBytes(info, "d"));
    // The sum saturates instead of wrapping: u at the qint64 maximum plus d = 1 stays at the
    // maximum.
    if (__builtin_add_overflow(u, d, &plan.used))
        plan.used = std::numeric_limits<qint64>::max();
    plan.allowance = fieldBytes(info, "transfer_enable");

    std::optional<json> expiredAt;
    if (const auto e = info.find("expired_at"); e != info.end())
        expiredAt = *e;
    // An absent expired_at is passed on as nullopt.
    plan.daysLeft = Utils::_daysLeft(expiredAt, nowMs);

    // "user_id" is preferred, then "id"; with neither, the id is empty.
    plan.userId = Utils::textOf(info, "user_id").value_or(Utils::textOf(info, "id").value_or(QString()));
    return plan;
}

QString expiryLabel(const Plan &plan)
{
    // The order matters: no plan outranks everything, and no day count reads as lifetime before
    // expiry is checked.
    if (!plan.hasPlan)
        return QCoreApplication::translate("Tovana", "Không Có");
    if (!plan.daysLeft)
        return QCoreApplication::translate("Tovana", "Trọn Đời");
    if (plan.expired())
        return QCoreApplication::translate("Tovana", "Hết Hạn");
    return settings::dayCountText(QT_TRANSLATE_N_NOOP("Tovana", "%n Ngày"), *plan.daysLeft);
}

QString percentText(double fraction)
{
    // The negated test also catches NaN, which shows as "100%". Below 10% one decimal is kept:
    // 0.0534 gives "5.3%", and 0.456 gives "46%".
    const double p = fraction * 100.0;
    if (!(p < 100.0))
        return QStringLiteral("100%");
    return QString::number(p, 'f', p >= 10.0 ? 0 : 1) + QLatin1Char('%');
}

BarTone barTone(double fraction)
{
    // 0.85 gives Warning and 1.0 gives Brand; NaN fails both tests and gives Success.
    if (fraction >= 1.0)
        return BarTone::Brand;
    if (fraction >= 0.8)
        return BarTone::Warning;
    return BarTone::Success;
}

QString usageText(const Plan &plan)
{
    if (plan.unlimited())
        return QCoreApplication::translate("Tovana", "Không giới hạn");
    return TransferUtil::toHumanReadable(double(plan.used)) + QStringLiteral(" / ")
        + TransferUtil::toHumanReadable(double(plan.allowance)) + QStringLiteral("  ") + percentText(plan.fraction());
}

QString planWarning(const Plan &plan)
{
    const bool expired = plan.expired();
    const bool exhausted = plan.exhausted();
    // When both apply, one combined message is shown instead of two.
    if (expired && exhausted)
        return QCoreApplication::translate("Tovana", "Gói đã hết hạn & hết dung lượng.");
    if (expired)
        return QCoreApplication::translate("Tovana", "Gói đã hết hạn.");
    if (exhausted)
        return QCoreApplication::translate("Tovana", "Đã hết dung lượng gói.");
    return {};
}

QString statusTitle(bool connecting, bool coolingDown, bool connected, const QString &connectedText)
{
    // Connecting outranks cooling down, which outranks connected.
    if (connecting)
        return QCoreApplication::translate("Tovana", "Đang Kết Nối...");
    if (coolingDown)
        return QCoreApplication::translate("Tovana", "Vui Lòng Chờ...");
    if (connected)
        return connectedText;
    return QCoreApplication::translate("Tovana", "Đã Ngắt Kết Nối");
}

QString healthLine(bool connected, ConnectionHealth::State health)
{
    // A disconnected or healthy connection shows no health line.
    if (!connected)
        return {};
    switch (health) {
    case ConnectionHealth::State::unstable:
        return S::of().healthUnstable();
    case ConnectionHealth::State::noTraffic:
        return S::of().healthNoTraffic();
    case ConnectionHealth::State::healthy:
        break;
    }
    return {};
}

QString ipLine(bool connected, const std::optional<QString> &ip, const std::optional<QString> &place)
{
    QString line = connected ? QCoreApplication::translate("Tovana", "IP mới")
                             : QCoreApplication::translate("Tovana", "IP thật");
    // Until the IP is known the line ends with a checking notice; the place is appended only when
    // known.
    if (!ip)
        return line + QCoreApplication::translate("Tovana", " · đang kiểm tra...");
    line += QStringLiteral(" · ") + *ip;
    if (place)
        line += QStringLiteral(" · ") + *place;
    return line;
}

Stats stats(bool connected, const QString &clockText, qint64 download, qint64 upload)
{
    // Placeholders while disconnected, whatever the controller last counted.
    if (!connected)
        return {QStringLiteral("00:00:00"), QStringLiteral("--"), QStringLiteral("--")};
    return {clockText, TransferUtil::toHumanReadable(double(download)), TransferUtil::toHumanReadable(double(upload))};
}

bool effectiveBalanced(const QString &state, std::optional<bool> connectedBalanced, bool appBalanced)
{
    // In any state other than DISCONNECTED, the mode the live connection started with wins, so
    // changing the setting mid-connection does not change what is shown.
    if (state != kDisconnected && connectedBalanced)
        return *connectedBalanced;
    return appBalanced;
}

const LoadBalancingProfile &effectiveProfile(const QString &state, bool balanced,
                                             std::optional<int> connectedProfileIndex, qint64 storedProfileIndex)
{
    // Likewise, the live connection's profile wins over the stored index while connected in
    // balanced mode.
    if (state != kDisconnected && balanced && connectedProfileIndex)
        return LoadBalancingProfile::fromIndex(*connectedProfileIndex);
    return LoadBalancingProfile::fromIndex(storedProfileIndex);
}

Location location(bool balanced, const LoadBalancingProfile &profile, int serverCount, const Server &shown,
                  bool connected)
{
    // Balanced mode shows AUTO with the profile's title, the server count and the profile's
    // description instead of one server.
    if (balanced) {
        return {QStringLiteral("AUTO"), QCoreApplication::translate("Tovana", profile.title.c_str()),
                QString::number(serverCount) + QCoreApplication::translate("Tovana", " máy chủ · ")
                    + QCoreApplication::translate("Tovana", profile.description.c_str())};
    }
    return {text(shown.flag), text(shown.name),
            connected ? QCoreApplication::translate("Tovana", "Đang kết nối")
                      : QCoreApplication::translate("Tovana", "Sẵn sàng")};
}

QString changeServerRefusal(bool busy, bool connected, bool balanced)
{
    // Being busy is refused first; a connected single-server choice is refused next. A balanced
    // change is allowed while connected, because it only takes effect on the next connect.
    if (busy)
        return QCoreApplication::translate("Tovana", kBusyRefusal);
    if (connected && !balanced)
        return QCoreApplication::translate("Tovana", kConnectedRefusal);
    return {};
}

qint64 serverListIndex(bool balanced, const LoadBalancingProfile &profile, std::optional<qint64> selectedIndex)
{
    // Balanced mode points the list at the profile row; otherwise it points at the selected
    // server, or row 0 when none is selected.
    return balanced ? profile.index : selectedIndex.value_or(0);
}

std::optional<qint64> serverListResult(const QVariant &result)
{
    // Only whole numbers are accepted. 3.0 gives 3, while 2.5, NaN, strings and other types give
    // none. Unsigned values above the qint64 maximum and doubles beyond 9e15 are rejected; doubles
    // hold whole numbers exactly up to 2^53, about 9.007e15.
    if (!result.isValid() || result.isNull())
        return std::nullopt;
    switch (result.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return result.toLongLong();
    case QMetaType::ULongLong: {
        const qulonglong value = result.toULongLong();
        if (value > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(value);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double value = result.toDouble();
        if (!std::isfinite(value) || value != std::floor(value) || std::fabs(value) > 9.0e15)
            return std::nullopt;
        return qint64(value);
    }
    default:
        return std::nullopt;
    }
}

QString choiceToast(bool balanced, bool connectedAtPress)
{
    // The toast appears only for a balanced choice made while connected.
    return balanced && connectedAtPress ? QCoreApplication::translate("Tovana", kNextConnectToast) : QString();
}

QString maskHash(const std::optional<QString> &hash)
{
    // With no hash yet the line shows "...". Up to 16 characters are shown whole; longer ones keep
    // the first 8 and last 6, so a 32-character hash shows as 15 characters.
    if (!hash)
        return QStringLiteral("...");
    if (hash->size() <= 16)
        return *hash;
    return hash->left(8) + QChar(0x2026) + hash->right(6);
}

QString deviceLine(const QString &userId, const QString &maskedHash)
{
    QString line;
    // With no user id, only the HWID part is shown.
    if (!userId.isEmpty())
        line = QStringLiteral("ID ") + userId + QStringLiteral("  ·  ");
    return line + QStringLiteral("HWID ") + maskedHash;
}

}

namespace tovana {

namespace {

const char *const kCopiedToast = QT_TRANSLATE_NOOP("Tovana", "Đã sao chép Device ID");

}

HomeViewModel::HomeViewModel(QObject *parent)
    : QObject(parent)
{
    // Resolves the application's AppModel, then fills every cache so the properties have values
    // before any controller is set.
    setAppModel(nullptr);
    refreshPlan();
    rebuildStatus();
    rebuildLocation();
}

void HomeViewModel::setAppModel(AppModel *model)
{
    // A null model resolves through AppContext; the old connection is dropped before the new one
    // is made.
    model = AppContext::appModelOr(model);
    disconnect(_appModelConnection);
    _appModel = model;
    if (model)
        _appModelConnection = connect(model, &AppModel::changed, this, &HomeViewModel::rebuildLocation);
    rebuildLocation();
}

AppModel *HomeViewModel::appModel() const
{
    return _appModel.data();
}

qint64 HomeViewModel::now() const
{
    // A clock set on the object replaces the system time, so the days left can be computed for a
    // fixed moment.
    return _clock ? _clock() : QDateTime::currentMSecsSinceEpoch();
}

bool HomeViewModel::isShown() const
{
    return ScreenPresence::isShown(this);
}

void HomeViewModel::setController(HomeController *controller)
{
    // Setting the same controller again neither reconnects nor emits.
    if (controller == _controller)
        return;
    // Every connection to the previous controller is dropped so that it no longer triggers
    // rebuilds here.
    for (const auto &connection : std::as_const(_connections))
        disconnect(connection);
    _connections.clear();
    _controller = controller;
    if (controller) {
        // Most controller signals affect only the status block; a change of v2ray status, mode or
        // servers also affects the location.
        auto status = [this] { rebuildStatus(); };
        _connections << connect(controller, &ConnectionController::v2rayStatusChanged, this, [this] {
            rebuildStatus();
            rebuildLocation();
        });
        _connections << connect(controller, &ConnectionController::clockTextChanged, this, status);
        _connections << connect(controller, &ConnectionController::isConnectingChanged, this, status);
        _connections << connect(controller, &ConnectionController::isCoolingDownChanged, this, status);
        _connections << connect(controller, &ConnectionController::publicIpChanged, this, status);
        _connections << connect(controller, &ConnectionController::healthChanged, this, status);
        _connections << connect(controller, &ConnectionController::connectedModeChanged, this,
                                &HomeViewModel::rebuildLocation);
        _connections << connect(controller, &ConnectionController::serversChanged, this,
                                &HomeViewModel::rebuildLocation);
        _connections << connect(controller, &ConnectionController::subscriptionRefreshed, this,
                                &HomeViewModel::refreshPlan);
        // Rebuilding when the controller goes refreshes the cached texts without it.
        _connections << connect(controller, &QObject::destroyed, this, [this] {
            rebuildStatus();
            rebuildLocation();
        });
    }
    rebuildStatus();
    rebuildLocation();
    emit controllerChanged();
    // The tray follows the home screen that has a controller.
    if (TrayModel *tray = TrayModel::current(); tray && controller)
        tray->setHome(this);
}

void HomeViewModel::setConnectedText(const QString &text)
{
    if (text == _connectedText)
        return;
    _connectedText = text;
    emit connectedTextChanged();
    rebuildStatus();
}

void HomeViewModel::rebuildStatus()
{
    const ConnectionController *c = _controller.data();
    // With no controller the screen reads as disconnected.
    const QString state = c ? c->state() : ConnectionController::kDisconnected;
    const bool connected = state == ConnectionController::kConnected;
    const bool connecting = c && c->isConnecting();
    const bool coolingDown = c && c->isCoolingDown();

    const bool busy = connecting || coolingDown;
    const QString title = home::statusTitle(connecting, coolingDown, connected, _connectedText);
    const QString ip = home::ipLine(connected, c ? c->publicIp() : std::nullopt,
                                    c ? c->publicIpLocation() : std::nullopt);
    const home::Stats stats = home::stats(connected, c ? c->clockText() : QString(), c ? c->download() : 0,
                                          c ? c->upload() : 0);
    const ConnectionHealth::State health = c ? c->health() : ConnectionHealth::State::healthy;
    // The health line is hidden while connecting or cooling down.
    const QString healthText = home::healthLine(connected && !busy, health);
    // Failover is offered only when connected and settled with no traffic, in single-server mode
    // (connectedBalanced exactly false, not unknown), with more than one server to move to.
    const bool failoverOffered = connected && !busy && health == ConnectionHealth::State::noTraffic && c
        && c->connectedBalanced() == std::optional<bool>(false) && c->serverCount() > 1;
    // The last state is recorded on every call, even when no cached field changes.
    const bool stateChanged = state != _lastState;
    _lastState = state;

    // One statusChanged covers all status fields and fires only when at least one of them differs.
    if (connected != _connected || busy != _busy || title != _statusTitle || ip != _ipLine
        || stats.clock != _stats.clock || stats.download != _stats.download || stats.upload != _stats.upload
        || healthText != _healthLine || failoverOffered != _failoverOffered) {
        _connected = connected;
        _busy = busy;
        _statusTitle = title;
        _ipLine = ip;
        _stats = stats;
        _healthLine = healthText;
        _failoverOffered = failoverOffered;
        emit statusChanged();
    }
    // Days left move with the clock: read again at every change of state.
    if (stateChanged)
        refreshPlan();
}

void HomeViewModel::rebuildLocation()
{
    const ConnectionController *c = _controller.data();
    const QString state = c ? c->state() : ConnectionController::kDisconnected;
    const AppModel *model = appModel();
    // With no model, the app setting counts as not balanced.
    const bool balanced = home::effectiveBalanced(state, c ? c->connectedBalanced() : std::nullopt,
                                                  model && model->isLoadBalanced());
    const LoadBalancingProfile &profile = home::effectiveProfile(
        state, balanced, c ? c->connectedProfileIndex() : std::nullopt, Utils::getLoadBalancingProfileIndex());
    const Server shown = c ? c->getServer() : Server{};
    const home::Location where = home::location(balanced, profile, c ? c->serverCount() : 0, shown,
                                                state == ConnectionController::kConnected);

    // Nothing changed: no locationChanged.
    if (balanced == _balanced && profile.index == _profileIndex && where.flag == _location.flag
        && where.name == _location.name && where.status == _location.status)
        return;
    _balanced = balanced;
    _profileIndex = profile.index;
    _location = where;
    emit locationChanged();
}

void HomeViewModel::refreshPlan()
{
    const home::Plan plan = home::Plan::fromSubscription(Utils::getSubscribeInfo(), now());
    // Every field is compared, so a re-read with equal data emits nothing.
    const bool same = plan.hasPlan == _plan.hasPlan && plan.used == _plan.used && plan.allowance == _plan.allowance
        && plan.daysLeft == _plan.daysLeft && plan.userId == _plan.userId;
    if (same)
        return;
    // The device line contains the user id, so a change of user also re-emits deviceChanged.
    const bool userChanged = plan.userId != _plan.userId;
    _plan = plan;
    emit planChanged();
    if (userChanged)
        emit deviceChanged();
}

QString HomeViewModel::expiryText() const
{
    return tr("HSD ") + home::expiryLabel(_plan);
}

HomeViewModel::Tone HomeViewModel::planTone() const
{
    switch (home::barTone(_plan.fraction())) {
    case home::BarTone::Brand:
        return Brand;
    case home::BarTone::Warning:
        return Warning;
    case home::BarTone::Success:
        break;
    }
    return Success;
}

void HomeViewModel::loadDeviceHash()
{
    // Only one request ever runs; a failed load is not retried because the flag stays set.
    if (_hashRequested)
        return;
    _hashRequested = true;
    // The QPointer is passed by value, so it lives in the coroutine frame; the task is not kept
    // and runs on its own. Exceptions from the load are logged at debug level and go no further.
    auto run = [](QPointer<HomeViewModel> self) -> QCoro::Task<void> {
        try {
            co_await self->loadDeviceHashTask();
        } catch (const std::exception &e) {
            qCDebug(lcFrame).noquote() << QStringLiteral("Device hash failed: ") + QString::fromUtf8(e.what());
        }
    };
    run(this);
}

QCoro::Task<void> HomeViewModel::loadDeviceHashTask()
{
    // Set here as well, for callers that await the task directly.
    _hashRequested = true;
    QPointer<HomeViewModel> self(this);
    // Copied before suspending, so the source that is called stays fixed while the request runs.
    const HashSource source = _hashSource;
    QString hash;
    if (source) {
        hash = co_await source();
    } else {
        const IDDevice device = co_await Utils::getDeviceID();
        hash = device.getMD5ID();
    }
    // If the object was destroyed or the hash is unchanged, nothing is emitted.
    if (!self || self->_hash == hash)
        co_return;
    self->_hash = hash;
    emit self->deviceChanged();
}

QVariantMap HomeViewModel::serverListRequest()
{
    const ConnectionController *c = _controller.data();
    // With no controller, or off screen, an empty map is returned and nothing is toasted.
    if (!c || !isShown())
        return {};
    // A refusal is shown as a toast and yields an empty map.
    const QString refusal = home::changeServerRefusal(_busy, _connected, _balanced);
    if (!refusal.isEmpty()) {
        toast(refusal);
        return {};
    }
    const LoadBalancingProfile &profile = LoadBalancingProfile::fromIndex(_profileIndex);
    QVariantMap request;
    // In balanced mode with profile index 2, currentIndex is 2; otherwise it is the selected
    // server's index, or 0.
    request.insert(QStringLiteral("currentIndex"), home::serverListIndex(_balanced, profile, c->selectedIndex()));
    request.insert(QStringLiteral("isLoadBalancing"), _balanced);
    request.insert(QStringLiteral("connectedAtPress"), _connected);
    return request;
}

void HomeViewModel::serverListClosed(const QVariantMap &request, const QVariant &result)
{
    const std::optional<qint64> index = home::serverListResult(result);
    // A missing or non-whole result, such as a list closed without a choice, changes nothing.
    if (!index || !isShown() || !_controller)
        return;
    const bool balanced = request.value(QStringLiteral("isLoadBalancing")).toBool();
    // The mode recorded at press decides, not the current one. A balanced choice sets no server
    // here; only the location is rebuilt, and the toast depends on whether a connection existed at
    // press.
    if (balanced) {
        rebuildLocation();
        const QString message =
            home::choiceToast(balanced, request.value(QStringLiteral("connectedAtPress")).toBool());
        if (!message.isEmpty())
            toast(message);
    } else {
        _controller->setSelectedIndex(*index);
        rebuildLocation();
    }
}

bool HomeViewModel::copyDeviceHash()
{
    // With no hash loaded yet, nothing is copied or toasted.
    if (!_hash)
        return false;
    // Only a GUI application has a clipboard.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::clipboard()->setText(*_hash);
    // The toast and true are returned even when no clipboard was available.
    toast(QCoreApplication::translate("Tovana", kCopiedToast));
    return true;
}

void HomeViewModel::toast(const QString &text)
{
    // Uses the toaster set on this object, else the application's; with neither, the message is
    // dropped.
    Toaster *toaster = _toaster ? _toaster : Application::toaster();
    if (toaster)
        toaster->showToast(text, ToastType::info, std::chrono::seconds(3));
}

void HomeViewModel::failover()
{
    // Acts only when the last status rebuild offered failover.
    if (HomeController *c = _controller.data(); c && _failoverOffered)
        c->failoverNow();
}

}
