#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <string>

namespace tovana {

// A public resolver pair the user can choose for the "dns" section of every
// server's configuration. Value 0 (Google) is the default.
struct DnsPreset {
    int value;
    std::string label;
    std::string note;
    std::array<std::string, 2> servers;

    // The four presets, by value.
    static const std::array<DnsPreset, 4> &all();
    // The preset with that value; preset 0 for a value outside 0 to 3.
    static const DnsPreset &fromValue(std::int64_t value);
};

namespace Utils {

// The "dns" section for a preset value: {"servers": [first, second]}.
// A value outside 0 to 3 gives the default preset.
nlohmann::ordered_json dnsCustom(std::int64_t presetValue);

}

}
