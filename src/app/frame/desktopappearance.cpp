/*
 * Tracks whether the desktop prefers dark. With D-Bus, outside macOS and with a connected session
 * bus, it reads the portal's colour scheme asynchronously and subscribes to SettingChanged.
 * Otherwise it samples the application palette once and samples it again on each palette-change
 * event. Every update goes through setDark, which emits changed only when the value flips.
 */
#include "frame/desktopappearance.h"

#include "frame/framelog.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

#ifdef TOVANA_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#endif

namespace tovana {

namespace {

#ifdef TOVANA_HAVE_DBUS
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");

// Read() answers a variant holding a variant; unwrap down to the value.
QVariant unwrap(QVariant value)
{
    // The bound of four stops unwrapping after that many nested QDBusVariant layers.
    for (int depth = 0; depth < 4 && value.canConvert<QDBusVariant>(); ++depth)
        value = value.value<QDBusVariant>().variant();
    return value;
}
#endif

}

DesktopAppearance::DesktopAppearance(QObject *parent)
    : QObject(parent)
{
#if defined(TOVANA_HAVE_DBUS) && !defined(Q_OS_MACOS)
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        // Once the bus is connected the portal is the only source, even if the Read fails: the
        // palette is never consulted, and the value stays light until a SettingChanged arrives.
        m_usePortal = true;
        bus.connect(kPortalService, kPortalPath, kSettings, QStringLiteral("SettingChanged"), this,
                    SLOT(onSettingChanged(QString, QString, QDBusVariant)));
        askPortal();
    }
#endif
    if (!m_usePortal) {
        m_dark = paletteIsDark();
        if (qGuiApp)
            qGuiApp->installEventFilter(this);
    }
}

std::optional<bool> DesktopAppearance::darkFromColorScheme(uint value)
{
    switch (value) {
    case 1:
        return true;
    case 2:
        return false;
    default:
        return std::nullopt;
    }
}

void DesktopAppearance::askPortal()
{
#ifdef TOVANA_HAVE_DBUS
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettings, QStringLiteral("Read"));
    call << kAppearance << kColorScheme;
    // The call times out after 2000 ms; the watcher is parented to this object and freed with
    // deleteLater in its finished handler.
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        const QDBusMessage reply = finished->reply();
        // An error reply or an empty argument list keeps the current value.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            qCDebug(lcFrame) << "DesktopAppearance: no portal colour scheme, staying light";
            return;
        }
        const QVariant value = unwrap(reply.arguments().first());
        bool ok = false;
        const uint scheme = value.toUInt(&ok);
        // A scheme of 0 or any unknown number maps to light through value_or(false); a value that
        // does not convert to an integer is ignored.
        if (ok)
            setDark(darkFromColorScheme(scheme).value_or(false));
    });
#endif
}

void DesktopAppearance::onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
#ifdef TOVANA_HAVE_DBUS
    // Other settings come through the same signal and are ignored here.
    if (group != kAppearance || key != kColorScheme)
        return;
    bool ok = false;
    const uint scheme = unwrap(value.variant()).toUInt(&ok);
    if (ok)
        setDark(darkFromColorScheme(scheme).value_or(false));
#else
    Q_UNUSED(group);
    Q_UNUSED(key);
    Q_UNUSED(value);
#endif
}

void DesktopAppearance::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    emit changed();
}

bool DesktopAppearance::paletteIsDark() const
{
    if (!qGuiApp)
        return false;
    const QPalette palette = QGuiApplication::palette();
    // Dark is inferred when the window background is darker than its text, for example lightness
    // 30 against 220.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

bool DesktopAppearance::eventFilter(QObject *watched, QEvent *event)
{
    // The filter only observes; it always passes the event on, so normal handling continues.
    if (watched == qGuiApp && event->type() == QEvent::ApplicationPaletteChange)
        setDark(paletteIsDark());
    return QObject::eventFilter(watched, event);
}

}
