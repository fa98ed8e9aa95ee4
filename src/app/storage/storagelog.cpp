/*
 * Defines the storage logging category that the header declares.
 */
#include "storage/storagelog.h"

namespace tovana {

Q_LOGGING_CATEGORY(lcStorage, "tovana.storage")

}
