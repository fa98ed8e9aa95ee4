/*
 * Holds one process-wide PlatformTimings in a function-local static, built with the defaults at
 * first use. current returns a reference to it, so readers see any later set, and set replaces all
 * fields at once.
 */
#include "engine/platformtimings.h"

namespace tovana {

namespace {
PlatformTimings &storage()
{
    static PlatformTimings timings;
    return timings;
}
}

const PlatformTimings &PlatformTimings::current()
{
    return storage();
}

void PlatformTimings::set(const PlatformTimings &timings)
{
    storage() = timings;
}

PlatformTimings PlatformTimings::immediate()
{
    // Only the three waits are zeroed; commandTimeout and passwordCheckTimeout keep their
    // defaults.
    PlatformTimings t;
    t.tunStartDelay = std::chrono::milliseconds{0};
    t.helperSettleDelay = std::chrono::milliseconds{0};
    t.interfaceDelay = std::chrono::milliseconds{0};
    return t;
}

}
