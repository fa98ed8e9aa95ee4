/*
 * Declares lcFrame so frame sources can log through qCDebug.
 */
#pragma once

#include <QLoggingCategory>

namespace tovana {

Q_DECLARE_LOGGING_CATEGORY(lcFrame)

}
