/*
 * Defines the tovana.frame logging category that frame code writes to.
 */
#include "frame/framelog.h"

namespace tovana {

Q_LOGGING_CATEGORY(lcFrame, "tovana.frame")

}
