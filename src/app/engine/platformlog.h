#pragma once

#include <QLoggingCategory>

namespace tovana {

// Diagnostics of the platform side of the engine (system proxy, TUN helper,
// external commands), "tovana.engine.platform". Never a password or a key.
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

}
