#pragma once

#include "config/loadbalancingstrategy.h"

#include <array>
#include <cstdint>
#include <string>

namespace tovana {

// One of the three balancing profiles the user picks from; its strategy goes
// to the builder when all servers are used at once.
struct LoadBalancingProfile {
    int index;
    std::string title;
    std::string description;
    LoadBalancingStrategy strategy;

    // The three profiles, by index.
    static const std::array<LoadBalancingProfile, 3> &all();
    // The profile with that index; profile 0 for any index it does not know.
    static const LoadBalancingProfile &fromIndex(std::int64_t index);
};

}
