/*
 * Backs the settings screen. The constructor reads the stored switches and period once. After
 * that, refresh() and its three helpers re-read the subscription, e-mail, password state, DNS
 * preset, connection mode and version, and each emits its signal only when a value differs.
 * Setters first update the local field and emit, then hand the store write to detach() without
 * waiting for it. Coroutines hold a QPointer to the model and check it, and usually isShown(),
 * after each await, so answers that arrive after the screen is gone change nothing. The footer
 * texts start as "loading..." and loadFooter() fills them once from replaceable sources, with
 * "unknown" when a source throws.
 */
#include "ui/settingsscreenmodel.h"

#include "account/iddevice.h"
#include "account/subscriptioninfo.h"
#include "config/dnspreset.h"
#include "engine/desktopservicehost.h"
#include "engine/libcoreffi.h"
#include "engine/macostunhelper.h"
#include "frame/appmodel.h"
#include "frame/application.h"
#include "frame/framelog.h"
#include "frame/navigatorutil.h"
#include "frame/platformservices.h"
#include "frame/s.h"
#include "frame/screenpresence.h"
#include "frame/sessionend.h"
#include "storage/appconfig.h"
#include "storage/settings.h"
#include "storage/webhelper.h"
#include "ui/appcontext.h"
#include "ui/traymodel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QUrl>
#include <QVariantMap>

#include <exception>

namespace tovana {

namespace {

// The process-wide default device source, overwritten by setDefaultSources(). Each new model
// copies it in its constructor, so a change reaches only models created afterwards. When it is
// empty, the real lookup is used.
SettingsScreenModel::TextSource &defaultDeviceSource()
{
    static SettingsScreenModel::TextSource source;
    return source;
}

// Works like the device default, but for the core version text.
SettingsScreenModel::TextSource &defaultCoreSource()
{
    static SettingsScreenModel::TextSource source;
    return source;
}

// Gets the real device text in two awaited steps: first the device identity, then its name.
QCoro::Task<QString> realDeviceName()
{
    const IDDevice device = co_await Utils::getDeviceID();
    co_return co_await device.getDeviceName();
}

// Initialises the core library on first use so that version() can be read; later calls skip
// init().
QCoro::Task<QString> realCoreVersion()
{
    if (!LibcoreFfi::isInitialized())
        LibcoreFfi::init();
    co_return LibcoreFfi::version();
}

// Runs a write whose result nobody waits for.
template <typename T>
void detach(QCoro::Task<T> task)
{
    // The wrapping coroutine takes the task and awaits it, so the caller can drop it at once; the
    // result is discarded.
    [](QCoro::Task<T> t) -> QCoro::Task<void> { co_await std::move(t); }(std::move(task));
}

// A popup (anything with "opened" and close()) that is still open.
bool isOpen(const QPointer<QObject> &dialog)
{
    // Returns false for a destroyed dialog (null QPointer) and for one whose "opened" property is
    // false or missing, because a missing property converts to false.
    return dialog && dialog->property("opened").toBool();
}

void closeDialog(const QPointer<QObject> &dialog)
{
    // Calls close() by name through the meta-object system, so any QObject with a close slot
    // works; a destroyed dialog is skipped.
    if (dialog)
        QMetaObject::invokeMethod(dialog.data(), "close");
}

}

// Copies the current default sources; setDeviceNameSource and setCoreVersionSource can replace
// them later.
SettingsScreenModel::SettingsScreenModel(QObject *parent)
    : QObject(parent)
    , _deviceSource(defaultDeviceSource())
    , _coreSource(defaultCoreSource())
{
    // The model's own switches and period are read from storage only here. From then on these
    // fields are what the screen shows, and each setter writes through.
    _autoConnect = Utils::getIsAutoConnect();
    _keepInTray = Utils::getKeepInTray();
    _killSwitch = Utils::getKillSwitch();
    _autoFailover = Utils::getAutoFailover();
    _autoUpdate = Utils::getIsAutoUpdateServer();
    _period = Utils::getTimeUpdateServerInt();
    // The input starts as the stored period written in decimal, so 660 becomes "660".
    _periodText = QString::number(_period);
    // Passing null lets AppContext supply the application's model. This also connects that model's
    // changed signal and emits appStateChanged once.
    setAppModel(nullptr);
    // Fills in the account, password, DNS, connection and version; each part emits only if it
    // differs from the field defaults.
    refresh();
}

SettingsScreenModel::~SettingsScreenModel() = default;

void SettingsScreenModel::setDefaultSources(TextSource device, TextSource core)
{
    // Affects only models constructed afterwards; existing models keep their copies.
    defaultDeviceSource() = std::move(device);
    defaultCoreSource() = std::move(core);
}

void SettingsScreenModel::setAppModel(AppModel *model)
{
    // An explicit model wins; null falls back to whatever AppContext supplies, which may itself be
    // null.
    model = AppContext::appModelOr(model);
    // The old connection is dropped first, so a replaced model no longer triggers appStateChanged.
    disconnect(_appModelConnection);
    _appModel = model;
    if (model)
        _appModelConnection = connect(model, &AppModel::changed, this, &SettingsScreenModel::appStateChanged);
    // Emitted without comparing, because every application-state property may now read from a
    // different model.
    emit appStateChanged();
}

void SettingsScreenModel::setClock(Clock clock)
{
    _clock = std::move(clock);
    // The account is derived again at once, because days left depend on the current time.
    refreshAccount();
}

AppModel *SettingsScreenModel::appModel() const
{
    return _appModel.data();
}

Toaster *SettingsScreenModel::toaster() const
{
    // Uses the injected toaster first, else the application's; toast() checks the result for null.
    return _toaster ? _toaster : Application::toaster();
}

Navigator *SettingsScreenModel::navigator() const
{
    return _navigator ? _navigator : Application::navigator();
}

qint64 SettingsScreenModel::now() const
{
    // Milliseconds since the epoch. An injected clock replaces the system time, which fixes the
    // day counts.
    return _clock ? _clock() : QDateTime::currentMSecsSinceEpoch();
}

bool SettingsScreenModel::isShown() const
{
    return ScreenPresence::isShown(this);
}

void SettingsScreenModel::toast(const QString &text, ToastType type, std::chrono::milliseconds duration)
{
    if (Toaster *t = toaster())
        t->showToast(text, type, duration);
}

// ---- Redraw ----------------------------------------------------------------------

void SettingsScreenModel::refresh()
{
    // Each helper compares with its stored value and emits its own signal only on a change, so
    // repeated redraws do not disturb bindings.
    refreshAccount();
    refreshSudo();
    refreshDns();

    const ConnectionType type = getConnectionType();
    if (type != _connectionType) {
        _connectionType = type;
        emit connectionChanged();
    }

    // The version comes from the platform's package info; while it is empty, the row shows "...
    // ".
    const QString version = PlatformServices::packageInfo().version;
    if (version != _version) {
        _version = version;
        emit versionChanged();
    }
}

void SettingsScreenModel::refreshAccount()
{
    // Days left come from both the subscription text and now(), so a new day alone can change the
    // account.
    const settings::Account account = settings::Account::fromSubscription(Utils::getSubscribeInfo(), now());
    const std::optional<QString> planName = Utils::getPlanName();
    const QString email = WebHelper::getEmail();
    // Account is compared field by field. The plan name and e-mail are included because
    // accountChanged covers them too.
    const bool same = account.hasPlan == _account.hasPlan && account.hasEnd == _account.hasEnd
        && account.daysLeft == _account.daysLeft && account.expiresAt == _account.expiresAt
        && account.used == _account.used && account.allowance == _account.allowance && planName == _planName
        && email == _email;
    if (same)
        return;
    _account = account;
    _planName = planName;
    _email = email;
    emit accountChanged();
}

void SettingsScreenModel::refreshSudo()
{
    // The helper instance is looked up on every call. When it differs from the one held, the old
    // connection is dropped and the new helper's sudoVerifiedChanged is wired back to this method,
    // so the subtitle follows later changes.
    MacosTunHelper *helper = &MacosTunHelper::instance();
    if (helper != _tunHelper) {
        disconnect(_tunConnection);
        _tunHelper = helper;
        _tunConnection = connect(helper, &MacosTunHelper::sudoVerifiedChanged, this, &SettingsScreenModel::refreshSudo);
    }
    const bool verified = helper->sudoVerified();
    if (verified == _sudoVerified)
        return;
    _sudoVerified = verified;
    emit sudoChanged();
}

void SettingsScreenModel::refreshDns()
{
    // The stored preset value is used directly as the segment index.
    const int index = Utils::selectedDnsCustom();
    if (index == _dnsIndex)
        return;
    _dnsIndex = index;
    emit dnsChanged();
}

QVariantList SettingsScreenModel::dnsPresets() const
{
    QVariantList list;
    // Builds one map per preset, in the order DnsPreset::all() yields them. The note goes through
    // the translation context; the label does not.
    for (const DnsPreset &preset : DnsPreset::all()) {
        list << QVariantMap{{QStringLiteral("value"), preset.value},
                            {QStringLiteral("label"), QString::fromStdString(preset.label)},
                            {QStringLiteral("note"), QCoreApplication::translate("Tovana", preset.note.c_str())}};
    }
    return list;
}

// ---- Footer ----------------------------------------------------------------------

void SettingsScreenModel::loadFooter()
{
    // Makes the footer load once per model, even if the screen calls loadFooter() again.
    if (_footerRequested)
        return;
    _footerRequested = true;
    // Both coroutines start here and are not awaited, so their texts may arrive in either order.
    loadDeviceText();
    loadCoreVersionText();
}

QCoro::Task<void> SettingsScreenModel::loadDeviceText()
{
    // Lets the code notice whether the model was destroyed while the source was being awaited.
    QPointer<SettingsScreenModel> self(this);
    // An empty source falls back to the real device-name lookup.
    const TextSource source = _deviceSource ? _deviceSource : TextSource(realDeviceName);
    QString text;
    try {
        // Only std::exception and its subclasses are caught; the text then becomes "unknown".
        text = co_await source();
    } catch (const std::exception &e) {
        qCDebug(lcFrame).noquote() << QStringLiteral("Device name failed: ") + QString::fromUtf8(e.what());
        text = settings::kUnknown;
    }
    // Nothing is stored when the model is gone, its screen is no longer shown, or the text is
    // unchanged, so footerChanged fires only for a real change.
    if (!self || !self->isShown() || self->_deviceText == text)
        co_return;
    self->_deviceText = text;
    emit self->footerChanged();
}

QCoro::Task<void> SettingsScreenModel::loadCoreVersionText()
{
    QPointer<SettingsScreenModel> self(this);
    const TextSource source = _coreSource ? _coreSource : TextSource(realCoreVersion);
    QString text;
    try {
        text = co_await source();
    } catch (const std::exception &e) {
        qCDebug(lcFrame).noquote() << QStringLiteral("Core version failed: ") + QString::fromUtf8(e.what());
        text = settings::kUnknown;
    }
    // As with the device text, a late or unchanged answer leaves the footer alone.
    if (!self || !self->isShown() || self->_coreVersionText == text)
        co_return;
    self->_coreVersionText = text;
    emit self->footerChanged();
}

// ---- Application state -----------------------------------------------------------

int SettingsScreenModel::themeIndex() const
{
    const AppModel *model = appModel();
    // Without an application model, the theme segment shows the system choice.
    return settings::themeSegmentIndex(model ? model->themeMode() : AppModel::ThemeMode::System);
}

int SettingsScreenModel::languageIndex() const
{
    const AppModel *model = appModel();
    // Without a model, a Vietnamese locale is assumed, which gives segment 0.
    return settings::languageSegmentIndex(model ? model->effectiveLocale() : QLocale(QLocale::Vietnamese));
}

bool SettingsScreenModel::optimizeRouting() const
{
    const AppModel *model = appModel();
    // False when there is no model.
    return model && model->isOptimizeRouting();
}

bool SettingsScreenModel::loadBalanced() const
{
    const AppModel *model = appModel();
    return model && model->isLoadBalanced();
}

void SettingsScreenModel::setThemeIndex(int index)
{
    // Without a model, the tap does nothing. The shown index is always read back from the model
    // and is not kept here.
    if (AppModel *model = appModel())
        model->setThemeMode(settings::themeForSegment(index));
}

void SettingsScreenModel::setLanguageIndex(int index)
{
    if (AppModel *model = appModel())
        model->setLocate(settings::languageForSegment(index));
}

void SettingsScreenModel::setOptimizeRouting(bool on)
{
    // The application state takes the change at once and returns to the
    // stored value when the store refuses it.
    if (AppModel *model = appModel())
        detach(model->updateOptimizeRouting(on));
}

void SettingsScreenModel::setLoadBalanced(bool on)
{
    // Like optimize routing: a detached update whose result is not awaited here.
    if (AppModel *model = appModel())
        detach(model->updateLoadBalanced(on));
}

// ---- Own settings ----------------------------------------------------------------

void SettingsScreenModel::setAutoConnect(bool on)
{
    // The local field changes first, so the switch shows the new state at once; the store write
    // runs detached and its result is not checked.
    if (on != _autoConnect) {
        _autoConnect = on;
        emit autoConnectChanged();
    }
    detach(Utils::setIsAutoConnect(on));
}

bool SettingsScreenModel::trayAvailable() const
{
    // Looked up when read, but the property is declared CONSTANT, so QML reads it once.
    return TrayModel::current() != nullptr;
}

void SettingsScreenModel::setKeepInTray(bool on)
{
    if (on != _keepInTray) {
        _keepInTray = on;
        emit keepInTrayChanged();
    }
    detach(Utils::setKeepInTray(on));
}

bool SettingsScreenModel::sudoRowShown() const
{
    // Needs the stored mode, not a running connection, to be vpn, and also needs the helper to ask
    // for a password.
    return _connectionType == ConnectionType::vpn && MacosTunHelper::instance().needsPassword();
}

QString SettingsScreenModel::connectionNote() const
{
    if (_connectionType != ConnectionType::vpn)
        return {};
    // The reason's first sentence: what is missing (the rest points here).
    const QString reason = MacosTunHelper::instance().unavailableReason();
    // Keeps the text up to and including the period of the first ". ": "No helper. Install it."
    // gives "No helper.", and a reason without ". " is returned whole.
    const qsizetype end = reason.indexOf(QStringLiteral(". "));
    return end < 0 ? reason : reason.left(end + 1);
}

void SettingsScreenModel::setKillSwitch(bool on)
{
    if (on != _killSwitch) {
        _killSwitch = on;
        emit killSwitchChanged();
    }
    detach(Utils::setKillSwitch(on));
    // Turning the switch off also asks the desktop service to lift a current block; turning it on
    // does nothing more here.
    if (!on)
        detach(DesktopServiceHost::shared()->service().liftBlock());
}

void SettingsScreenModel::setAutoFailover(bool on)
{
    if (on != _autoFailover) {
        _autoFailover = on;
        emit autoFailoverChanged();
    }
    detach(Utils::setAutoFailover(on));
}

void SettingsScreenModel::setAutoUpdate(bool on)
{
    if (on != _autoUpdate) {
        _autoUpdate = on;
        emit autoUpdateChanged();
    }
    detach(Utils::setIsAutoUpdateServer(on));
    // Applies only when auto-update is switched on with a blank input: the default 660 is then
    // shown and also stored.
    if (const auto period = settings::periodOnAutoUpdate(on, _periodText)) {
        setPeriod(*period, QString::number(*period));
        detach(Utils::setTimeUpdateServerInt(*period));
    }
}

QString SettingsScreenModel::editPeriod(const QString &text)
{
    // Non-digits are stripped, so "1a2" gives "12" and a period of 12. "abc" gives an empty input
    // but stores 660, and values above 99999 store 99999.
    const QString clean = settings::cleanPeriodText(text);
    const qint64 period = settings::periodFromText(clean);
    setPeriod(period, clean);
    detach(Utils::setTimeUpdateServerInt(period));
    return clean;
}

void SettingsScreenModel::setPeriod(qint64 period, const QString &text)
{
    // Both the number and the text are compared, because an empty text and "660" stand for the
    // same period.
    if (period == _period && text == _periodText)
        return;
    _period = period;
    _periodText = text;
    emit periodChanged();
}

void SettingsScreenModel::setConnectionIndex(int index)
{
    // The task runs on its own and is not awaited.
    setConnectionIndexTask(index);
}

QCoro::Task<void> SettingsScreenModel::setConnectionIndexTask(int index)
{
    QPointer<SettingsScreenModel> self(this);
    const ConnectionType type = settings::connectionForSegment(index);
    // The segment moves at once. The type is stored afterwards, and refresh() then re-reads it,
    // which moves the segment again if the store holds a different value.
    if (type != _connectionType) {
        _connectionType = type;
        emit connectionChanged();
    }
    co_await setConnectionType(type);
    if (self)
        self->refresh();
}

void SettingsScreenModel::forgetSudoPassword()
{
    forgetSudoPasswordTask();
}

QCoro::Task<void> SettingsScreenModel::forgetSudoPasswordTask()
{
    QPointer<SettingsScreenModel> self(this);
    // When the page is gone after the password has been forgotten, neither the redraw nor the
    // four-second notice happens.
    co_await MacosTunHelper::instance().forgetPassword();
    if (!self || !self->isShown())
        co_return;
    self->refresh();
    self->toast(settings::sudoNoticeText(), ToastType::info, settings::kSudoNoticeDuration);
}

void SettingsScreenModel::chooseDns(int value, QObject *dialog)
{
    chooseDnsTask(value, dialog);
}

QCoro::Task<void> SettingsScreenModel::chooseDnsTask(int value, QPointer<QObject> dialog)
{
    QPointer<SettingsScreenModel> self(this);
    // The label is taken from the chosen value before the await.
    const QString label = QString::fromStdString(DnsPreset::fromValue(value).label);
    co_await Utils::setSelectedDnsCustom(value);
    if (!self)
        co_return;
    // The DNS index is re-read even while the screen is hidden; only closing the dialog and the
    // toast need the dialog open and the screen shown.
    self->refreshDns();
    if (isOpen(dialog) && self->isShown()) {
        closeDialog(dialog);
        self->toast(settings::dnsChosenPrefix() + label, ToastType::info);
    }
}

void SettingsScreenModel::openPrivacyPolicy()
{
    const QString url = AppConfig::instance().privacyPolicyUrl;
    // When the link cannot be opened, an error toast shows the URL.
    if (!PlatformServices::launchUrl(QUrl(url)))
        toast(settings::linkFailedPrefix() + url, ToastType::err);
}

void SettingsScreenModel::factoryReset()
{
    // Only a toast appears; nothing is reset.
    toast(settings::factoryResetToastText(), ToastType::info);
}

void SettingsScreenModel::signOut(QObject *dialog)
{
    signOutTask(dialog);
}

QCoro::Task<void> SettingsScreenModel::signOutTask(QPointer<QObject> dialog)
{
    QPointer<SettingsScreenModel> self(this);
    // The connection goes first: nothing of it may outlive the session.
    co_await SessionEnd::closeConnection();
    if (!self)
        co_return;
    // The login flag is cleared only after the connection has ended; the model is checked after
    // each await because it may be destroyed in the meantime.
    co_await WebHelper::setLogin(false);
    if (!self)
        co_return;
    // The toast and the close happen only while the confirming dialog is still open.
    if (isOpen(dialog)) {
        self->toast(S::of().logoutSuccess(), ToastType::success);
        closeDialog(dialog);
    }
    // Goes to the sign-in page only if this screen is still shown, so a late answer never
    // navigates away from another page.
    if (self->isShown())
        NavigatorUtil::goLoginPage(self->navigator());
}

}
