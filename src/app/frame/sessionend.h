#pragma once

#include <QObject>

#include <QCoroTask>

#include <functional>

namespace tovana {

class Navigator;

// The end of a signed-in session, by the user (sign-out) or by the panel
// (it refused the session): the connection is taken down the way quitting
// takes it down (core stopped, connection mode undone, crash record
// cleared) before the screens of the session go.
namespace SessionEnd {

// Tells whoever keeps something of a session (the web pages' cookies and
// storage) that the session is over: ended() is emitted each time the
// sign-in screen replaces the screens of a session.
class Notifier : public QObject {
    Q_OBJECT

public:
    static Notifier &instance();

signals:
    void ended();
};

// Emits Notifier::ended().
void notifyEnded();

using ConnectionCloser = std::function<QCoro::Task<void>()>;

// What takes the connection down; the window installs the product's. Empty:
// there is no connection to close (tests that have none).
void setConnectionCloser(ConnectionCloser closer);

// Takes the connection down; at once when there is nothing to close.
QCoro::Task<void> closeConnection();

// closeConnection(), then the sign-in screen as the only screen, on the
// navigator `navigator` answers once the connection is down (none: no
// navigation). Callers need not await it.
QCoro::Task<void> closeThenSignIn(std::function<Navigator *()> navigator);

}

}
