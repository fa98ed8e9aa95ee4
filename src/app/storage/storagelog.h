#pragma once

#include <QLoggingCategory>

namespace tovana {

// The storage subsystem's one logging category, "tovana.storage".
Q_DECLARE_LOGGING_CATEGORY(lcStorage)

}
