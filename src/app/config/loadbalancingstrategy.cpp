/*
 * Maps balancing strategies to and from the names Xray expects.
 */
#include "config/loadbalancingstrategy.h"

namespace tovana {

std::string_view toString(LoadBalancingStrategy strategy)
{
    switch (strategy) {
    case LoadBalancingStrategy::leastLoad:
        return "leastLoad";
    case LoadBalancingStrategy::roundRobin:
        return "roundRobin";
    case LoadBalancingStrategy::leastPing:
        // leastPing falls through to the shared return, which also answers for any value outside
        // the enumerators.
        break;
    }
    return "leastPing";
}

std::optional<LoadBalancingStrategy> loadBalancingStrategyFromName(std::string_view name)
{
    for (auto s : {LoadBalancingStrategy::leastPing, LoadBalancingStrategy::leastLoad,
                   LoadBalancingStrategy::roundRobin}) {
        // The comparison is exact, so "leastping" or " leastPing" give nullopt.
        if (toString(s) == name)
            return s;
    }
    return std::nullopt;
}

}
