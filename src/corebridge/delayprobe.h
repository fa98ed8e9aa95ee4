#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace tovana {

// Times one GET of a probe URL through a local proxy inbound of a core.
class DelayProbe
{
public:
    struct Proxy
    {
        std::string scheme; // "socks5h" or "http"
        std::string host;
        int port = 0;
    };

    static constexpr std::chrono::milliseconds connectTimeout {5000};
    static constexpr std::chrono::milliseconds totalTimeout {8000};

    // Whole milliseconds from the start of the request to the end of the answer, at
    // least 1; -1 when there was no answer, the answer was not 2xx or 3xx, or the URL
    // is not http(s).
    static int64_t measure(const std::string &url, const Proxy &proxy);
};

}
