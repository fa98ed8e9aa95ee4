#pragma once

#include "support/inputreadiness.h"

#include <QObject>
#include <QString>

class QLocalServer;
class QQmlApplicationEngine;

namespace tovana {
class TrayModel;
}

namespace tovana::shell {

// Lets a test drive the real window of a separate process through input
// events, over a local socket (only in the tovana-driven build of the
// program, when TOVANA_UI_DRIVER names the socket). One command per line, one
// answer line each ("ok[ value]" or "err reason"):
//
//   click NAME          a left click in the middle of the visible item NAME,
//                       once it can take it: "err not ready ..." while it is
//                       disabled, fading, in a screen transition or moving
//                       (it must stand still from one request to the next)
//   key SEQUENCE        the key sequence to the window ("Ctrl+Q")
//   trigger NAME        triggers the menu Action NAME, as choosing it does
//   prop NAME PROPERTY  the property's value as text
//   close               closes the window as its title bar's button does
//   hide                hides the window, as a start with --start-hidden
//                       leaves it (the tray's Open shows it again)
//   tray ACTION         the tray menu's "toggle", "open" or "quit"
//   pid                 the program's process id
class UiDriver : public QObject {
    Q_OBJECT

public:
    UiDriver(QQmlApplicationEngine &engine, TrayModel &tray, QObject *parent = nullptr);
    bool listen(const QString &socketPath);

private:
    QString run(const QString &line);

    QQmlApplicationEngine &m_engine;
    TrayModel &m_tray;
    QLocalServer *m_server;
    testsupport::InputReadiness m_readiness;
};

}
