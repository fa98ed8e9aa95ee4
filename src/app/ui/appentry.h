#pragma once

class QQmlApplicationEngine;

namespace tovana {

// The library's entry: opens the store, builds the application state and loads
// the root QML into the given engine. Returns false when the root failed to load.
bool startApp(QQmlApplicationEngine &engine);

}
