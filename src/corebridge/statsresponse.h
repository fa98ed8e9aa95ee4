#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovana {

struct TrafficTotals
{
    int64_t download = 0;
    int64_t upload = 0;
};

// The answer of the core's StatsService.QueryStats: one gRPC message frame holding
// repeated Stat { string name = 1; int64 value = 2; } in field 1.
class StatsResponse
{
public:
    using Stat = std::pair<std::string, int64_t>;

    // The counters of one response body; nothing when the body is malformed or compressed.
    static std::optional<std::vector<Stat>> parse(std::string_view grpcBody);

    // Sums "inbound>>>TAG>>>traffic>>>downlink" and "...>>>uplink" over every inbound
    // but the one tagged excludedTag (the API's own).
    static TrafficTotals inboundTotals(const std::vector<Stat> &stats, const std::string &excludedTag);

    // The request body: an empty QueryStatsRequest (pattern "", reset false) in one frame.
    static std::string emptyRequestFrame();
};

}
