#pragma once

#include "coreexecutable.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace tovana {

// One local inbound the core should be listening on once it has started.
struct InboundEndpoint
{
    std::string tag;
    std::string protocol;
    std::string host; // numeric address to connect to
    int port = 0;
};

// Rewrites of a core configuration done by the bridge before the core sees it.
// Everything the configuration already holds is kept; only what is named is added.
class CoreConfig
{
public:
    using Json = nlohmann::ordered_json;

    // Parses the text; throws std::invalid_argument with a readable reason when it is
    // not a JSON object.
    static Json parse(const std::string &text);

    // Adds the statistics API: "stats", "api" with StatsService, the inbound counters of
    // the system policy, a dokodemo-door inbound on 127.0.0.1:apiPort and, first of all
    // routing rules, the rule from that inbound to the API. Inbounds without a tag get
    // one so that their traffic is counted. Answers the tag of the added inbound.
    static std::string addStatsApi(Json &config, int apiPort);

    // The configuration of a latency probe: the inbounds replaced by one SOCKS inbound
    // on 127.0.0.1:socksPort (it keeps the tag of the first SOCKS inbound so routing
    // rules naming it still apply) and no API section, which would bind a port of its own.
    static Json forProbe(const Json &config, int socksPort);

    // Drops what the given core does not understand and would refuse the whole
    // configuration for. V2Ray 4 has no QUIC sniffer: "quic" is taken out of every
    // inbound's sniffing destOverride (Xray keeps it).
    static void adaptToCore(Json &config, CoreKind kind);

    // The inbounds with a fixed TCP port, with the address a local client reaches them at.
    static std::vector<InboundEndpoint> endpoints(const Json &config);

    // The first inbound of the given protocol among endpoints, or nullptr.
    static const InboundEndpoint *firstOf(const std::vector<InboundEndpoint> &endpoints,
                                          const std::string &protocol);
};

}
