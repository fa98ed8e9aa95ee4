#pragma once

#include "ui/notifier.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QWindow;

namespace tovana {

class HomeViewModel;

// What the tray icon and its menu show and do: the connection's state as the
// home screen shows it (status line, server or profile), Connect/Disconnect,
// Open and Quit. It follows the home screen that is currently shown (the
// application context tells it, see AppContext::homeChanged); without one
// (signed out, before the first screen) it shows the disconnected state and
// Connect leads to the window instead. A home screen reports itself to the
// current tray when it gets its controller.
//
// It also carries the desktop notifications (Notifier) of the shown home
// screen's controller: a connection lost or a failed automatic connect while
// the window is hidden or not active goes to the notification sink (the tray
// icon).
class TrayModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(IconState iconState READ iconState NOTIFY changed)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
    Q_PROPERTY(QString locationLine READ locationLine NOTIFY changed)
    Q_PROPERTY(QString toggleText READ toggleText NOTIFY changed)
    Q_PROPERTY(bool toggleEnabled READ toggleEnabled NOTIFY changed)
    Q_PROPERTY(QString toolTip READ toolTip NOTIFY changed)

public:
    // Degraded: connected, but traffic does not pass as it should.
    enum class IconState { Disconnected, Connecting, Connected, Degraded };
    Q_ENUM(IconState)

    explicit TrayModel(QObject *parent = nullptr);
    ~TrayModel() override;

    // The program's tray, which every home screen reports to; nullptr
    // without a tray (tests, desktops without one).
    static TrayModel *current();
    static void setCurrent(TrayModel *tray);

    // The shown home screen's view model, or nullptr.
    void setHome(HomeViewModel *home);
    HomeViewModel *home() const;

    // Where notifications go (the tray icon); none: nothing is shown.
    void setNotificationSink(NotificationSink *sink) { _notifier.setSink(sink); }
    // The main window, whose being looked at holds notifications back.
    void setWindow(QWindow *window) { _notifier.setWindow(window); }
    Notifier &notifier() { return _notifier; }

    IconState iconState() const;
    QString statusLine() const;
    QString locationLine() const;
    QString toggleText() const;
    bool toggleEnabled() const;
    QString toolTip() const;

    // Outside text (a server's name) as a menu item shows it: "&" doubled,
    // so that it marks no shortcut and stays visible.
    static QString menuText(const QString &text);
    // Text for a desktop whose tray tooltips and notifications read markup
    // (the Linux desktops): "<", ">", "&" and quotes escaped, so that it
    // shows as the plain text it is.
    static QString markupSafe(const QString &text);

    static QString openText() { return tr("Mở Tovana"); }
    static QString quitText() { return tr("Thoát"); }

    // Connect or Disconnect, as the home screen's switch does; without a home
    // screen it asks for the window (openRequested).
    Q_INVOKABLE void toggle();
    Q_INVOKABLE void open() { emit openRequested(); }
    Q_INVOKABLE void quit() { emit quitRequested(); }

signals:
    void changed();
    void openRequested();
    void quitRequested();

private:
    QPointer<HomeViewModel> _home;
    QMetaObject::Connection _statusConnection;
    QMetaObject::Connection _locationConnection;
    QMetaObject::Connection _destroyedConnection;
    QMetaObject::Connection _controllerConnection;
    QMetaObject::Connection _connectedConnection;
    Notifier _notifier;

    void followController();
};

}
