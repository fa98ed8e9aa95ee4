/*
 * Checks LibcoreDesktopService::_injectPortAndIp, which takes core configuration text and sets the
 * SOCKS and HTTP inbound ports, appends an HTTP inbound when none exists, replaces server host
 * names with resolved addresses, rewrites WireGuard endpoints, binds freedom outbounds to a given
 * interface and hands back unreadable input unchanged. Every test builds ordered JSON, runs it
 * through inject, then compares single fields or whole dumped text, so expected strings depend on
 * key order.
 */
#include "engine/libcoredesktopservice.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace tovana;
using Json = nlohmann::ordered_json;

namespace {

// Serialises the configuration, calls the function with SOCKS 20001 and HTTP 20002 unless told
// otherwise, and parses the answer back; an answer that is not JSON makes the parse throw and
// fails the test.
Json inject(const Json &config, const QHash<QString, QString> &hosts = {},
            std::optional<QString> interfaceName = std::nullopt, int socks = 20001, int http = 20002)
{
    const QString out = LibcoreDesktopService::_injectPortAndIp(QString::fromStdString(config.dump()), socks, http,
                                                                 hosts, interfaceName);
    return Json::parse(out.toStdString());
}

TEST(InjectPortAndIp, SetsPortsOnEverySocksAndHttpInbound)
{
    // Inbound b has a string where settings should be an object, and d is neither SOCKS nor HTTP;
    // the asserts expect b's settings replaced and d's port left at 4.
    const Json config = Json::parse(R"({
      "inbounds": [
        {"tag": "a", "port": 1, "listen": "0.0.0.0", "protocol": "socks", "settings": {"auth": "noauth", "udp": false}},
        {"tag": "b", "port": 2, "protocol": "socks", "settings": "odd"},
        {"tag": "c", "port": 3, "listen": "0.0.0.0", "protocol": "http"},
        {"tag": "d", "port": 4, "protocol": "dokodemo-door"}
      ]})");
    const Json out = inject(config);
    const Json &in = out["inbounds"];
    ASSERT_EQ(in.size(), 4u);  // an http inbound exists: nothing appended
    EXPECT_EQ(in[0]["port"], 20001);
    EXPECT_EQ(in[0]["listen"], "0.0.0.0");  // a SOCKS inbound keeps its listen address
    // udp is forced to true even where it was false, and existing keys keep their place before it.
    EXPECT_EQ(in[0]["settings"].dump(), R"({"auth":"noauth","udp":true})");
    EXPECT_EQ(in[1]["port"], 20001);
    EXPECT_EQ(in[1]["settings"].dump(), R"({"udp":true})");
    EXPECT_EQ(in[2]["listen"], "127.0.0.1");
    EXPECT_EQ(in[2]["port"], 20002);
    EXPECT_EQ(in[3]["port"], 4);
}

TEST(InjectPortAndIp, AppendsHttpInboundWhenThereIsNone)
{
    struct Case {
        const char *config;
        std::size_t count;
    };
    // No inbounds key and a non-array inbounds both end with the appended inbound alone; a list
    // holding only a SOCKS inbound gets it as a second entry.
    const Case cases[] = {
        {R"({"outbounds": []})", 1},
        {R"({"inbounds": "not a list"})", 1},
        {R"({"inbounds": [{"protocol": "socks"}]})", 2},
    };
    for (const Case &c : cases) {
        const Json out = inject(Json::parse(c.config));
        ASSERT_EQ(out["inbounds"].size(), c.count) << c.config;
        // The appended inbound has a fixed key order and takes its port from the HTTP argument.
        EXPECT_EQ(out["inbounds"].back().dump(),
                  R"({"tag":"http_proxy","listen":"127.0.0.1","port":20002,"protocol":"http","settings":{"allowTransparent":false}})")
            << c.config;
    }
}

TEST(InjectPortAndIp, ReplacesServerHostsCaseInsensitively)
{
    // The table key is lower case; the three mixed-case addresses must match it, other.example has
    // no entry and the number 5 is not a string, so those two stay.
    const Json config = Json::parse(R"({
      "outbounds": [
        {"protocol": "vmess", "settings": {"vnext": [{"address": "Node.Example.COM", "port": 443}, {"address": "other.example"}]}},
        {"protocol": "trojan", "settings": {"servers": [{"address": "node.example.com"}, {"address": 5}]}},
        {"protocol": "socks", "settings": {"address": "NODE.example.com", "port": 1080}},
        {"protocol": "freedom", "settings": {}}
      ]})");
    const Json out = inject(config, {{QStringLiteral("node.example.com"), QStringLiteral("203.0.113.7")}});
    EXPECT_EQ(out["outbounds"][0]["settings"]["vnext"][0]["address"], "203.0.113.7");
    EXPECT_EQ(out["outbounds"][0]["settings"]["vnext"][1]["address"], "other.example");
    EXPECT_EQ(out["outbounds"][1]["settings"]["servers"][0]["address"], "203.0.113.7");
    EXPECT_EQ(out["outbounds"][1]["settings"]["servers"][1]["address"], 5);
    EXPECT_EQ(out["outbounds"][2]["settings"]["address"], "203.0.113.7");
    // Without an interface name, freedom outbounds get no streamSettings.
    EXPECT_FALSE(out["outbounds"][3].contains("streamSettings"));
}

TEST(InjectPortAndIp, RewritesWireGuardEndpoints)
{
    struct Case {
        const char *endpoint;
        const char *expected;
    };
    // A host with a port keeps the port, a bare host matches regardless of case, a bracketed IPv6
    // literal and an unknown host stay as given, and an empty endpoint stays empty.
    const Case cases[] = {
        {"wg.example.com:51820", "198.51.100.4:51820"},
        {"WG.example.com", "198.51.100.4"},
        {"[2001:db8::1]:51820", "[2001:db8::1]:51820"},
        {"unknown.example:51820", "unknown.example:51820"},
        {"", ""},
    };
    for (const Case &c : cases) {
        Json config = Json::parse(R"({"outbounds": [{"protocol": "wireguard", "settings": {"peers": [{}]}}]})");
        // The endpoint is set after parsing so every case has the same peer shape.
        config["outbounds"][0]["settings"]["peers"][0]["endpoint"] = c.endpoint;
        const Json out = inject(config, {{QStringLiteral("wg.example.com"), QStringLiteral("198.51.100.4")}});
        EXPECT_EQ(out["outbounds"][0]["settings"]["peers"][0]["endpoint"], c.expected) << c.endpoint;
    }
}

TEST(InjectPortAndIp, BindsFreedomOutboundsToTheInterfaceWhenGiven)
{
    // direct keeps its sockopt mark with interface added after it; direct2's streamSettings is a
    // string and is replaced by an object; the vless outbound gets nothing.
    const Json config = Json::parse(R"({"outbounds": [
        {"tag": "direct", "protocol": "freedom", "streamSettings": {"sockopt": {"mark": 1}}},
        {"tag": "direct2", "protocol": "freedom", "streamSettings": "odd"},
        {"tag": "proxy", "protocol": "vless", "settings": {"vnext": []}}]})");
    const Json out = inject(config, {}, QStringLiteral("en0"));
    EXPECT_EQ(out["outbounds"][0]["streamSettings"].dump(), R"({"sockopt":{"mark":1,"interface":"en0"}})");
    EXPECT_EQ(out["outbounds"][1]["streamSettings"].dump(), R"({"sockopt":{"interface":"en0"}})");
    EXPECT_FALSE(out["outbounds"][2].contains("streamSettings"));
}

TEST(InjectPortAndIp, KeepsKeyOrder)
{
    // The top-level keys are not in alphabetical order, so a sorted object would fail the
    // comparison below.
    const Json config = Json::parse(R"({"stats": {}, "log": {}, "inbounds": [{"tag": "s", "protocol": "socks"}], "outbounds": [], "routing": {}})");
    const Json out = inject(config);
    std::vector<std::string> keys;
    for (auto it = out.begin(); it != out.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"stats", "log", "inbounds", "outbounds", "routing"}));
    // Port and settings are appended after the inbound's own keys, not put first.
    EXPECT_EQ(out["inbounds"][0].dump(), R"({"tag":"s","protocol":"socks","port":20001,"settings":{"udp":true}})");
}

TEST(InjectPortAndIp, ReturnsInputUnchangedWhenItCannotBeRead)
{
    // Text that is not JSON, a JSON array instead of an object, a truncated object and empty text
    // must each come back identical; the ports passed are irrelevant.
    for (const char *text : {"not json", "[1,2]", "{\"inbounds\": [", ""}) {
        const QString in = QString::fromLatin1(text);
        EXPECT_EQ(LibcoreDesktopService::_injectPortAndIp(in, 1, 2, {}, std::nullopt), in) << text;
    }
}

}
