#pragma once

#include <chrono>

namespace tovana {

// How long the window program's quit may take (the connection's mode undone,
// the core stopped, the stored password forgotten) before it leaves anyway.
// Whoever waits for the program to quit waits longer than this.
inline constexpr std::chrono::milliseconds kProgramShutdownLimit{15000};

}
