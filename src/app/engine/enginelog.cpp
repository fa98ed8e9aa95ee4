/*
 * Defines the lcEngine logging category that the header declares.
 */
#include "engine/enginelog.h"

namespace tovana {

Q_LOGGING_CATEGORY(lcEngine, "tovana.engine")

}
