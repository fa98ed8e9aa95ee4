#pragma once

#include <QLoggingCategory>

namespace tovana {

// Diagnostics of the core binding, the VPN service and the latency probes,
// "tovana.engine". Never a password, a server's credentials or a key.
Q_DECLARE_LOGGING_CATEGORY(lcEngine)

}
