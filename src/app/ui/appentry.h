#pragma once

#include <QCoroTask>

class QQmlApplicationEngine;

namespace tovana {

// The library's entry. Opens the preference store (the one the window
// program registered, else QSettings with the system keychain) and nothing
// else before it is open; then builds the application state, makes it known
// to QML, loads the root into `engine` and shows the first route.
// The result is false when the root failed to load.
QCoro::Task<bool> startApp(QQmlApplicationEngine &engine);

// The same with the store already open (tests).
bool showRoot(QQmlApplicationEngine &engine);

// Ends what the application holds before the process exits: the connection
// (system proxy or TUN mode undone, core stopped) within a bounded time, and
// the administrator password kept for this run.
QCoro::Task<void> stopApp();

}
