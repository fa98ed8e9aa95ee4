#pragma once

#include <QLoggingCategory>

namespace tovana {

// The account subsystem's diagnostics, "tovana.account".
Q_DECLARE_LOGGING_CATEGORY(lcAccount)
// Request and response tracing of HttpUtils, "tovana.account.http". Off unless
// enabled by a logging rule; what it writes is masked (no token, password or
// hardware identifier).
Q_DECLARE_LOGGING_CATEGORY(lcHttp)

}
