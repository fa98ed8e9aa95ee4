#pragma once

#include <chrono>

namespace tovana {

// Waits of the account screens and checks, in one place so that tests can
// shorten them.
struct AccountTimings {
    // Send-code cooldown of the password reset form: this many ticks.
    int codeCooldownSeconds = 60;
    std::chrono::milliseconds codeCooldownTick{1000};
    // Least time between two update checks.
    std::chrono::milliseconds updateCheckInterval{30 * 60 * 1000};

    static AccountTimings &current()
    {
        static AccountTimings timings;
        return timings;
    }
};

}
