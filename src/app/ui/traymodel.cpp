/*
 * Keeps the tray's view of the connection in step with one HomeViewModel, which it holds weakly.
 * setHome moves five signal connections onto the new screen, points the Notifier at that screen's
 * controller and emits changed. After that, each property getter derives its text from iconState
 * and the screen's own values. A file-wide QPointer records the program's tray, so current()
 * returns null once that tray is destroyed.
 */
#include "ui/traymodel.h"

#include "ui/homecontroller.h"
#include "ui/homeviewmodel.h"

namespace tovana {

namespace {
QPointer<TrayModel> g_current;
}

TrayModel::TrayModel(QObject *parent)
    : QObject(parent)
{
}

TrayModel::~TrayModel() = default;

TrayModel *TrayModel::current()
{
    return g_current.data();
}

void TrayModel::setCurrent(TrayModel *tray)
{
    g_current = tray;
}

void TrayModel::setHome(HomeViewModel *home)
{
    // Returning early for the same screen keeps its signals from being connected twice.
    if (home == _home)
        return;
    // Every old connection is dropped before _home changes, so a replaced screen no longer drives
    // this tray. Disconnecting a default-constructed Connection does nothing, which covers the
    // first call.
    for (auto *c : {&_statusConnection, &_locationConnection, &_destroyedConnection, &_controllerConnection,
                    &_connectedConnection})
        disconnect(*c);
    _home = home;
    if (home) {
        _statusConnection = connect(home, &HomeViewModel::statusChanged, this, &TrayModel::changed);
        _locationConnection = connect(home, &HomeViewModel::locationChanged, this, &TrayModel::changed);
        // On destruction the QPointer reads null, and changed makes the getters fall back to the
        // disconnected texts.
        _destroyedConnection = connect(home, &QObject::destroyed, this, &TrayModel::changed);
        _controllerConnection = connect(home, &HomeViewModel::controllerChanged, this, &TrayModel::followController);
        _connectedConnection = connect(home, &HomeViewModel::statusChanged, this, [this] {
            if (_home)
                _notifier.setConnected(_home->connected());
        });
    }
    // This runs for nullptr too, so the notifier stops watching the previous screen's controller.
    followController();
    emit changed();
}

void TrayModel::followController()
{
    // The connected flag is refreshed along with the watched controller, so it never keeps the
    // previous controller's value.
    _notifier.watch(_home ? static_cast<QObject *>(_home->controller()) : nullptr);
    if (_home)
        _notifier.setConnected(_home->connected());
}

HomeViewModel *TrayModel::home() const
{
    return _home.data();
}

TrayModel::IconState TrayModel::iconState() const
{
    // The order matters. busy is tested before connected, so a busy screen reports Connecting even
    // while connected. Degraded needs connected and not busy.
    if (!_home)
        return IconState::Disconnected;
    if (_home->busy())
        return IconState::Connecting;
    if (!_home->connected())
        return IconState::Disconnected;
    return _home->degraded() ? IconState::Degraded : IconState::Connected;
}

QString TrayModel::statusLine() const
{
    if (!_home)
        return tr("Đã Ngắt Kết Nối");
    if (_home->degraded())
        return _home->statusTitle() + QStringLiteral(" — ") + _home->healthLine();
    return _home->statusTitle();
}

QString TrayModel::locationLine() const
{
    if (!_home)
        return tr("Mở Tovana để đăng nhập và chọn máy chủ");
    const QString name = _home->locationName().trimmed();
    return name.isEmpty() ? tr("Chưa chọn máy chủ") : name;
}

QString TrayModel::toggleText() const
{
    const IconState state = iconState();
    // Connecting falls to "connect" here. toggleEnabled is false in that state, so the item cannot
    // act on it.
    return state == IconState::Connected || state == IconState::Degraded ? tr("Ngắt kết nối") : tr("Kết nối");
}

bool TrayModel::toggleEnabled() const
{
    return iconState() != IconState::Connecting;
}

QString TrayModel::toolTip() const
{
    return QStringLiteral("Tovana — ") + statusLine() + QStringLiteral("\n") + locationLine();
}

QString TrayModel::menuText(const QString &text)
{
    // A copy is made because replace works in place. "R&D" becomes "R&&D".
    return QString(text).replace(u'&', QStringLiteral("&&"));
}

QString TrayModel::markupSafe(const QString &text)
{
    return text.toHtmlEscaped();
}

void TrayModel::toggle()
{
    HomeController *controller = _home ? _home->controller() : nullptr;
    // Without a controller, the window is requested whatever the icon state is.
    if (!controller) {
        emit openRequested();
        return;
    }
    if (!toggleEnabled())
        return;
    const IconState state = iconState();
    // true asks for a connection (the Disconnected state); Connected and Degraded pass false to
    // disconnect.
    controller->toggleConnection(state != IconState::Connected && state != IconState::Degraded);
}

}
