#pragma once

#include <chrono>

namespace tovana {

// Every fixed wait of the connection modes, in one place so that tests and the
// dry-run planner can shorten them.
struct PlatformTimings {
    // Before TUN mode starts after the core came up.
    std::chrono::milliseconds tunStartDelay{2000};
    // After the leftover helper was killed, before the new one starts.
    std::chrono::milliseconds helperSettleDelay{500};
    // Between starting the helper and configuring its interface.
    std::chrono::milliseconds interfaceDelay{2000};
    // Upper bound for one external command (a privileged route change, a
    // networksetup or gsettings call); a command that takes longer is killed.
    std::chrono::milliseconds commandTimeout{20000};
    // Upper bound for the password check (`sudo -S -v`).
    std::chrono::milliseconds passwordCheckTimeout{15000};

    // The process-wide values.
    static const PlatformTimings &current();
    static void set(const PlatformTimings &timings);
    // Every wait zero (commands keep their timeouts).
    static PlatformTimings immediate();
};

}
