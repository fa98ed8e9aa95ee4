#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tovana {

// How the balancer of a balanced group picks a node.
enum class LoadBalancingStrategy {
    leastPing,
    leastLoad,
    roundRobin,
};

// The strategy's name as Xray spells it ("leastPing", "leastLoad", "roundRobin").
std::string_view toString(LoadBalancingStrategy strategy);

// The strategy with that exact name, or nothing.
std::optional<LoadBalancingStrategy> loadBalancingStrategyFromName(std::string_view name);

}
