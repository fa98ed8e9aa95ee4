#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWindow;

namespace tovana {

// Where desktop notifications go (the tray icon's balloon).
class NotificationSink {
public:
    virtual ~NotificationSink() = default;
    virtual void notify(const QString &title, const QString &body) = 0;
};

// Desktop notifications of what happened while the user was not looking:
// a connection that was up ended without the user asking
// (ConnectionController::connectionLost), and the automatic connect at start
// failed (ConnectionController::autoConnectFailed). Nothing is shown while
// the window is on screen and active, and each event is told at most once:
// one lost connection per connection that came up, one failed automatic
// connect per controller; traffic that stops passing while connected, once
// per episode (ConnectionController::healthTrouble), and the move to another
// server that followed (failedOver). The texts are the added messages of the current
// language; the controller's message, when it has one, is the body.
class Notifier : public QObject {
    Q_OBJECT

public:
    using Attended = std::function<bool()>;

    explicit Notifier(QObject *parent = nullptr);
    ~Notifier() override;

    void setSink(NotificationSink *sink) { m_sink = sink; }
    NotificationSink *sink() const { return m_sink; }

    // Whether the user is looking at the window now; without one, never.
    void setAttended(Attended attended) { m_attended = std::move(attended); }
    // The window: attended while shown, not minimised and active.
    void setWindow(QWindow *window);
    static bool windowAttended(const QWindow *window);

    // Follows `controller`'s connectionLost(QString) and
    // autoConnectFailed(QString) (any object with those signals); replaces
    // the one before, and its automatic connect counts anew.
    void watch(QObject *controller);
    QObject *watched() const { return m_watched.data(); }

    // The connection is up: a later loss is a new event.
    void setConnected(bool connected);

public slots:
    void onConnectionLost(const QString &message);
    void onAutoConnectFailed(const QString &message);
    // Traffic stopped passing (a ConnectionHealth::State); the controller
    // tells each episode once.
    void onHealthTrouble(int state);
    // The connection moved to another server by itself.
    void onFailedOver(const QString &serverName);

signals:
    // After a notification went to the sink.
    void notified(const QString &title, const QString &body);

private:
    void send(const QString &title, const QString &body);
    bool attended() const;

    NotificationSink *m_sink = nullptr;
    Attended m_attended;
    QPointer<QObject> m_watched;
    QMetaObject::Connection m_lostConnection;
    QMetaObject::Connection m_autoConnection;
    QMetaObject::Connection m_healthConnection;
    QMetaObject::Connection m_failoverConnection;
    bool m_lossTold = false;
    bool m_autoTold = false;
};

}
