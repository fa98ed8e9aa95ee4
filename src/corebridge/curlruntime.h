#pragma once

namespace tovana {

// libcurl's process-wide set-up, done once before the first handle is made.
class CurlRuntime
{
public:
    static void ensureInitialized();
};

}
