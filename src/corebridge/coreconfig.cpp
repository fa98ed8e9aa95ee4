/*
 * Reads and edits core configurations held as nlohmann JSON. parse yields a JSON object or throws
 * invalid_argument. addStatsApi adds a statistics API inbound and a routing rule for the running
 * core. forProbe cuts a configuration down to one local SOCKS inbound for a latency probe.
 * endpoints lists the inbounds a local client can reach. adaptToCore removes "quic" sniffing for
 * V2Ray. The helpers replace a value of the wrong type with an empty one rather than failing.
 */
#include "coreconfig.h"

#include <arpa/inet.h>

#include <algorithm>
#include <set>
#include <stdexcept>

namespace tovana {

namespace {

using Json = CoreConfig::Json;

Json &objectAt(Json &parent, const char *key)
{
    // operator[] creates a missing key as null, and a value of any other type is overwritten, so
    // existing non-object contents are lost.
    Json &value = parent[key];
    if (!value.is_object())
        value = Json::object();
    return value;
}

Json &arrayAt(Json &parent, const char *key)
{
    Json &value = parent[key];
    if (!value.is_array())
        value = Json::array();
    return value;
}

std::string stringAt(const Json &object, const char *key)
{
    if (!object.is_object())
        return {};
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Gives 0 for no usable port. For example, 1080 or "1080" give 1080, while 70000, "1000-2000" and
// "env:PORT" give 0.
int portOf(const Json &inbound)
{
    const auto it = inbound.find("port");
    if (it == inbound.end())
        return 0;
    if (it->is_number_integer()) {
        const auto port = it->get<long long>();
        return port > 0 && port < 65536 ? static_cast<int>(port) : 0;
    }
    if (it->is_string()) {
        // A single port written as text; ranges and environment references are skipped.
        const std::string text = it->get<std::string>();
        // Five digits at most keeps stoi from overflowing; "99999" passes this check and is then
        // rejected by the range test.
        if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= '0' && c <= '9'; }))
            return 0;
        const int port = std::stoi(text);
        return port > 0 && port < 65536 ? port : 0;
    }
    return 0;
}

// The address a local client connects to for a listen address; "" when it is not an
// IP address (a Unix socket path, a host name).
std::string connectHostFor(const std::string &listen)
{
    // Wildcard and empty listen addresses map to loopback, where a local client can connect.
    if (listen.empty() || listen == "0.0.0.0")
        return "127.0.0.1";
    if (listen == "::" || listen == "[::]")
        return "::1";
    in_addr v4 {};
    in6_addr v6 {};
    if (::inet_pton(AF_INET, listen.c_str(), &v4) == 1 || ::inet_pton(AF_INET6, listen.c_str(), &v6) == 1)
        return listen;
    if (listen == "localhost")
        return "127.0.0.1";
    return {};
}

std::set<std::string> inboundTags(const Json &inbounds)
{
    std::set<std::string> tags;
    for (const Json &inbound : inbounds) {
        const std::string tag = stringAt(inbound, "tag");
        if (!tag.empty())
            tags.insert(tag);
    }
    return tags;
}

// With "api" and "api-2" taken, the result is "api-3".
std::string uniqueTag(const std::string &base, const std::set<std::string> &taken)
{
    if (!taken.count(base))
        return base;
    for (int i = 2;; ++i) {
        std::string candidate = base + "-" + std::to_string(i);
        if (!taken.count(candidate))
            return candidate;
    }
}

}

Json CoreConfig::parse(const std::string &text)
{
    Json config;
    try {
        config = Json::parse(text);
    } catch (const nlohmann::json::exception &e) {
        throw std::invalid_argument(std::string("configuration is not valid JSON: ") + e.what());
    }
    if (!config.is_object())
        throw std::invalid_argument("configuration is not a JSON object");
    return config;
}

std::string CoreConfig::addStatsApi(Json &config, int apiPort)
{
    // Makes sure a "stats" object exists and keeps any contents it already has.
    objectAt(config, "stats");

    Json &api = objectAt(config, "api");
    std::string apiTag = stringAt(api, "tag");
    // An existing API tag is reused, so the routing rule added below points at the configured API.
    if (apiTag.empty()) {
        apiTag = "api";
        api["tag"] = apiTag;
    }
    Json &services = arrayAt(api, "services");
    if (std::find(services.begin(), services.end(), Json("StatsService")) == services.end())
        services.push_back("StatsService");

    Json &system = objectAt(objectAt(config, "policy"), "system");
    system["statsInboundUplink"] = true;
    system["statsInboundDownlink"] = true;

    Json &inbounds = arrayAt(config, "inbounds");
    std::set<std::string> taken = inboundTags(inbounds);
    // Inbounds without a tag get unique ones such as "inbound" and then "inbound-2", checked
    // against every tag already present.
    for (Json &inbound : inbounds) {
        if (inbound.is_object() && stringAt(inbound, "tag").empty()) {
            const std::string tag = uniqueTag("inbound", taken);
            inbound["tag"] = tag;
            taken.insert(tag);
        }
    }
    const std::string inboundTag = uniqueTag("api", taken);
    // The API inbound listens only on loopback at apiPort.
    inbounds.push_back(Json {{"tag", inboundTag},
                             {"listen", "127.0.0.1"},
                             {"port", apiPort},
                             {"protocol", "dokodemo-door"},
                             {"settings", Json {{"address", "127.0.0.1"}}}});

    Json &rules = arrayAt(objectAt(config, "routing"), "rules");
    // The rule is inserted at the front so that it comes before all of the configuration's own
    // rules.
    rules.insert(rules.begin(), Json {{"type", "field"},
                                      {"inboundTag", Json::array({inboundTag})},
                                      {"outboundTag", apiTag}});
    // Returns the tag of the added inbound, not the API tag.
    return inboundTag;
}

Json CoreConfig::forProbe(const Json &config, int socksPort)
{
    Json probe = config;
    // Keeps the tag of the first tagged socks inbound, or uses "in_proxy" if there is none, so
    // routing rules naming that tag still refer to an inbound that exists.
    std::string tag = "in_proxy";
    if (const auto it = probe.find("inbounds"); it != probe.end() && it->is_array()) {
        for (const Json &inbound : *it) {
            if (stringAt(inbound, "protocol") == "socks" && !stringAt(inbound, "tag").empty()) {
                tag = stringAt(inbound, "tag");
                break;
            }
        }
    }
    // The API and every original inbound are dropped; the probe copy keeps only the outbounds and
    // routing of the configuration.
    probe.erase("api");
    probe["inbounds"] = Json::array({Json {{"tag", tag},
                                           {"listen", "127.0.0.1"},
                                           {"port", socksPort},
                                           {"protocol", "socks"},
                                           {"settings", Json {{"auth", "noauth"}, {"udp", false}}}}});
    return probe;
}

std::vector<InboundEndpoint> CoreConfig::endpoints(const Json &config)
{
    std::vector<InboundEndpoint> result;
    const auto it = config.find("inbounds");
    if (it == config.end() || !it->is_array())
        return result;
    for (const Json &inbound : *it) {
        if (!inbound.is_object())
            continue;
        const int port = portOf(inbound);
        const std::string host = connectHostFor(stringAt(inbound, "listen"));
        // Inbounds with no usable port or with a non-IP listen address, such as a socket path, are
        // left out.
        if (port == 0 || host.empty())
            continue;
        result.push_back({stringAt(inbound, "tag"), stringAt(inbound, "protocol"), host, port});
    }
    return result;
}

// The pointer refers into `endpoints` and stays valid only while that vector is unchanged.
const InboundEndpoint *CoreConfig::firstOf(const std::vector<InboundEndpoint> &endpoints,
                                           const std::string &protocol)
{
    const auto it = std::find_if(endpoints.begin(), endpoints.end(),
                                 [&](const InboundEndpoint &e) { return e.protocol == protocol; });
    return it == endpoints.end() ? nullptr : &*it;
}


void CoreConfig::adaptToCore(Json &config, CoreKind kind)
{
    // Only V2Ray configurations are changed; other kinds are returned untouched.
    if (kind != CoreKind::V2Ray || !config.is_object())
        return;
    auto inbounds = config.find("inbounds");
    if (inbounds == config.end() || !inbounds->is_array())
        return;
    for (Json &inbound : *inbounds) {
        if (!inbound.is_object())
            continue;
        auto sniffing = inbound.find("sniffing");
        if (sniffing == inbound.end() || !sniffing->is_object())
            continue;
        auto dest = sniffing->find("destOverride");
        if (dest == sniffing->end() || !dest->is_array())
            continue;
        Json kept = Json::array();
        for (const Json &protocol : *dest) {
            // Entries that are not strings are kept, and only the exact string "quic" is removed.
            if (!(protocol.is_string() && protocol.get<std::string>() == "quic"))
                kept.push_back(protocol);
        }
        *dest = std::move(kept);
    }
}

}
