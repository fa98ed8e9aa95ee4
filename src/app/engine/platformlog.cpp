/*
 * Defines the platform logging category declared in the header, under the name
 * "tovana.engine.platform".
 */
#include "engine/platformlog.h"

namespace tovana {

Q_LOGGING_CATEGORY(lcPlatform, "tovana.engine.platform")

}
