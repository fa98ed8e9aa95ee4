#pragma once

#include "statsresponse.h"

#include <optional>
#include <string>

typedef void CURL;

namespace tovana {

// Asks a running core's StatsService (gRPC over plain HTTP/2 on 127.0.0.1) for its
// counters and sums the traffic of the local inbounds. Keeps its connection between
// calls; one caller at a time.
class StatsClient
{
public:
    StatsClient(int port, std::string serviceName, std::string apiInboundTag);
    ~StatsClient();
    StatsClient(const StatsClient &) = delete;
    StatsClient &operator=(const StatsClient &) = delete;

    std::optional<TrafficTotals> query();

private:
    enum class Outcome { Ok, Unimplemented, Failed };
    Outcome call(const std::string &service, std::string &body);

    int port_;
    std::string service_;
    std::string apiInboundTag_;
    CURL *curl_ = nullptr;
};

}
