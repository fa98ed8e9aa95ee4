/*
 * Forwards each QML call unchanged to TransferUtil::toHumanReadable.
 */
#include "ui/transferutilqml.h"

#include "frame/transferutil.h"

namespace tovana {

QString TransferUtilQml::toHumanReadable(double bytes) const
{
    return TransferUtil::toHumanReadable(bytes);
}

}
