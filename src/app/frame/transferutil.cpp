/*
 * Formats a byte count in steps of 1024, up to PB, with two decimals.
 */
#include "frame/transferutil.h"

#include <array>

namespace tovana::TransferUtil {

QString toHumanReadable(double bytes)
{
    static constexpr std::array<const char *, 6> units{"B", "KB", "MB", "GB", "TB", "PB"};
    double value = bytes;
    std::size_t unit = 0;
    // The test is strict, so 1048576 stops at "1024.00 KB", while 1048577 gives "1.00 MB". Beyond
    // PB the value simply grows.
    while (value > 1024 && unit + 1 < units.size()) {
        value /= 1024;
        ++unit;
    }
    return QString::number(value, 'f', 2) + QLatin1Char(' ') + QLatin1String(units[unit]);
}

}
