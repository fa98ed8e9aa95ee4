#pragma once

#include <chrono>

namespace tovana {

// Waits of the application frame; tests shorten them.
struct FrameTimings {
    std::chrono::milliseconds startScreenDelay{500};

    static FrameTimings &current()
    {
        static FrameTimings timings;
        return timings;
    }
};

}
