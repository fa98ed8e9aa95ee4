// The bridge's rewrites of a configuration before the core sees it.
#include "coreconfig.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tovana {
namespace {

using Json = CoreConfig::Json;

// addStatsApi(config, 40001) returns "api". It adds an empty stats object and an api object, and
// adds the inbound statistics flags beside the existing system flags while the level policy stays
// as it was. It names the untagged inbound "inbound", appends a dokodemo-door inbound on port
// 40001, and puts the API rule ahead of the existing rules.
TEST(CoreConfig, AddsTheStatisticsApiAroundWhatIsThere)
{
    Json config = CoreConfig::parse(R"({
        "log": {"loglevel": "none"},
        "policy": {"levels": {"8": {"handshake": 4}}, "system": {"statsOutboundUplink": true}},
        "inbounds": [{"tag": "in_proxy", "port": 10809, "protocol": "socks"}, {"port": 10810, "protocol": "http"}],
        "routing": {"domainStrategy": "UseIp", "rules": [{"type": "field", "outboundTag": "direct"}]}
    })");
    const std::string tag = CoreConfig::addStatsApi(config, 40001);
    EXPECT_EQ(tag, "api");

    EXPECT_EQ(config["stats"], Json::object());
    EXPECT_EQ(config["api"], Json::parse(R"({"tag": "api", "services": ["StatsService"]})"));
    EXPECT_EQ(config["policy"]["levels"]["8"]["handshake"], 4);
    EXPECT_EQ(config["policy"]["system"],
              Json::parse(R"({"statsOutboundUplink": true, "statsInboundUplink": true, "statsInboundDownlink": true})"));
    ASSERT_EQ(config["inbounds"].size(), 3u);
    EXPECT_EQ(config["inbounds"][1]["tag"], "inbound"); // untagged inbounds are counted too
    EXPECT_EQ(config["inbounds"][2],
              Json::parse(R"({"tag": "api", "listen": "127.0.0.1", "port": 40001, "protocol": "dokodemo-door",
                              "settings": {"address": "127.0.0.1"}})"));
    ASSERT_EQ(config["routing"]["rules"].size(), 2u);
    EXPECT_EQ(config["routing"]["rules"][0],
              Json::parse(R"({"type": "field", "inboundTag": ["api"], "outboundTag": "api"})"));
    EXPECT_EQ(config["routing"]["rules"][1]["outboundTag"], "direct");
    EXPECT_EQ(config["routing"]["domainStrategy"], "UseIp");
    // The original key order survives; new keys go to the end.
    EXPECT_EQ(config.begin().key(), "log");
}

// "api" and "api-2" are taken by inbounds, so the new tag is "api-3". The existing api keeps its
// tag "ctl" and gains StatsService, and the non-object routing is replaced by one that holds the
// API rule.
TEST(CoreConfig, KeepsAnApiOfItsOwnAndAvoidsTagClashes)
{
    Json config = CoreConfig::parse(R"({
        "api": {"tag": "ctl", "services": ["HandlerService"]},
        "inbounds": [{"tag": "api", "port": 1, "protocol": "socks"}, {"tag": "api-2", "port": 2, "protocol": "http"}],
        "routing": "nonsense"
    })");
    const std::string tag = CoreConfig::addStatsApi(config, 40002);
    EXPECT_EQ(tag, "api-3");
    EXPECT_EQ(config["api"], Json::parse(R"({"tag": "ctl", "services": ["HandlerService", "StatsService"]})"));
    EXPECT_EQ(config["routing"]["rules"][0],
              Json::parse(R"({"type": "field", "inboundTag": ["api-3"], "outboundTag": "ctl"})"));
}

TEST(CoreConfig, ProbeConfigurationHasOneSocksInboundAndNoApi)
{
    const Json config = CoreConfig::parse(R"({
        "api": {"tag": "api", "services": ["StatsService"]},
        "inbounds": [{"tag": "in_http", "port": 10810, "protocol": "http"},
                     {"tag": "in_proxy", "port": 10809, "protocol": "socks", "listen": "0.0.0.0"}],
        "outbounds": [{"tag": "proxy", "protocol": "vmess"}],
        "routing": {"rules": [{"type": "field", "inboundTag": ["in_proxy"], "outboundTag": "proxy"}]}
    })");
    const Json probe = CoreConfig::forProbe(config, 40003);
    EXPECT_FALSE(probe.contains("api"));
    EXPECT_EQ(probe["inbounds"],
              Json::parse(R"([{"tag": "in_proxy", "listen": "127.0.0.1", "port": 40003, "protocol": "socks",
                               "settings": {"auth": "noauth", "udp": false}}])"));
    EXPECT_EQ(probe["outbounds"], config["outbounds"]);
    EXPECT_EQ(probe["routing"], config["routing"]);

    // Without inbounds, the probe inbound still gets the tag "in_proxy".
    const Json bare = CoreConfig::forProbe(CoreConfig::parse(R"({"outbounds": []})"), 40004);
    EXPECT_EQ(bare["inbounds"][0]["tag"], "in_proxy");
}

TEST(CoreConfig, EndpointsAreTheInboundsALocalClientCanReach)
{
    const Json config = CoreConfig::parse(R"({"inbounds": [
        {"tag": "a", "port": 1080, "protocol": "socks"},
        {"tag": "b", "port": "1081", "listen": "0.0.0.0", "protocol": "http"},
        {"tag": "c", "port": 1082, "listen": "::", "protocol": "socks"},
        {"tag": "d", "port": 1083, "listen": "192.168.1.5", "protocol": "socks"},
        {"tag": "e", "port": "2000-2010", "protocol": "socks"},
        {"tag": "f", "port": 1084, "listen": "/run/core.sock", "protocol": "socks"},
        {"tag": "g", "protocol": "socks"},
        {"tag": "h", "port": 70000, "protocol": "socks"},
        "not an object"
    ]})");
    const auto endpoints = CoreConfig::endpoints(config);
    ASSERT_EQ(endpoints.size(), 4u);
    EXPECT_EQ(endpoints[0].host, "127.0.0.1");
    EXPECT_EQ(endpoints[1].port, 1081);
    EXPECT_EQ(endpoints[1].host, "127.0.0.1");
    EXPECT_EQ(endpoints[2].host, "::1");
    EXPECT_EQ(endpoints[3].host, "192.168.1.5");
    // firstOf returns the first endpoint with the protocol, or nullptr when none has it.
    EXPECT_EQ(CoreConfig::firstOf(endpoints, "http")->tag, "b");
    EXPECT_EQ(CoreConfig::firstOf(endpoints, "vmess"), nullptr);
}

TEST(CoreConfig, V2RayDropsOnlyTheQuicSnifferXrayKeepsIt)
{
    const char *text = R"({"inbounds": [
        {"tag": "in_proxy", "port": 1, "protocol": "socks",
         "sniffing": {"enabled": true, "destOverride": ["http", "tls", "quic"], "routeOnly": true}},
        {"tag": "in_http", "port": 2, "protocol": "http"}]})";
    Json v2ray = CoreConfig::parse(text);
    // For V2Ray only "quic" leaves destOverride; the other sniffing keys and the other inbound
    // stay unchanged.
    CoreConfig::adaptToCore(v2ray, CoreKind::V2Ray);
    EXPECT_EQ(v2ray["inbounds"][0]["sniffing"],
              Json::parse(R"({"enabled": true, "destOverride": ["http", "tls"], "routeOnly": true})"));
    EXPECT_EQ(v2ray["inbounds"][1], CoreConfig::parse(text)["inbounds"][1]);

    Json xray = CoreConfig::parse(text);
    CoreConfig::adaptToCore(xray, CoreKind::Xray);
    // For Xray the configuration comes back identical.
    EXPECT_EQ(xray, CoreConfig::parse(text));
}

TEST(CoreConfig, RejectsWhatIsNotAnObject)
{
    // Empty, truncated, array, number and string inputs all throw std::invalid_argument.
    for (const char *text : {"", "{", "[]", "42", "\"text\""})
        EXPECT_THROW(CoreConfig::parse(text), std::invalid_argument) << text;
}

}
}
