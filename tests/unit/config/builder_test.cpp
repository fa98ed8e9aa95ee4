// Whole builds: one server, balanced groups, and the failures the user sees.
#include "config/configutils.h"
#include "config/xrayconfigbuilder.h"

#include "fixtures.h"
#include "support/testsupport.h"
#include "testlinks.h"

#include <gtest/gtest.h>

using namespace tovana;
using Json = nlohmann::ordered_json;
using V = std::vector<std::string>;

namespace {

// Runs the builder's task to completion. By default it uses no optimisation, the leastPing
// strategy and default settings, so most tests name only the arguments they care about.
XrayBuiltConfig build(V configs, V names, bool balanced, bool optimize = false,
                      LoadBalancingStrategy strategy = LoadBalancingStrategy::leastPing,
                      XrayBuildSettings settings = {})
{
    return testsupport::runTask(XrayConfigBuilder::build(std::move(configs), std::move(names), balanced,
                                                         optimize, strategy, std::move(settings)));
}

// Returns the message of XrayConfigBuildException, or "<built>" when nothing was thrown, so a case
// that builds when it should fail shows up as a readable mismatch. Other exception types are not
// caught and fail the test.
std::string buildError(V configs, V names, bool balanced)
{
    try {
        build(std::move(configs), std::move(names), balanced);
    } catch (const XrayConfigBuildException &e) {
        return e.message();
    }
    return "<built>";
}

// ordered_json keeps insertion order, so the list shows the order in which the builder wrote the
// keys.
std::vector<std::string> keysOf(const Json &object)
{
    std::vector<std::string> keys;
    for (const auto &[k, v] : object.items())
        keys.push_back(k);
    return keys;
}

std::vector<std::string> tagsOf(const Json &outbounds)
{
    std::vector<std::string> tags;
    for (const auto &o : outbounds)
        tags.push_back(o.value("tag", ""));
    return tags;
}

// Only dns and freedom outbounds, so the builder finds no proxy outbound in it.
const std::string kDnsOnly = R"({"outbounds": [{"tag": "dns-out", "protocol": "dns"}, {"tag": "direct", "protocol": "freedom"}]})";
// A shadowsocks link with host and port but no method or password.
const std::string kBareSs = "ss://ss.example.com:8388#bare";

}

// A missing or empty name falls back to a default name with the 1-based position, and names are
// trimmed. A blank link is "missing", an unknown or upper-case scheme is "not valid", and JSON
// that is not an object is "not valid JSON".
TEST(BuildFailureTest, OneServerFailsWithNameAndReason)
{
    const struct {
        V configs;
        V names;
        std::string message;
    } cases[] = {
        {V{}, V{}, "Không có máy chủ để tạo cấu hình Xray"},
        {V{""}, V{}, "Máy chủ 1: thiếu link cấu hình"},
        {V{" \n\t "}, V{"Alpha"}, "Alpha: thiếu link cấu hình"},
        {V{"bogus://whatever"}, V{""}, "Máy chủ 1: link cấu hình không hợp lệ"},
        {V{"VMESS://abc"}, V{}, "Máy chủ 1: link cấu hình không hợp lệ"},
        {V{"42"}, V{"Alpha"}, "Alpha: JSON cấu hình Xray không hợp lệ"},
        {V{"[1, 2]"}, V{}, "Máy chủ 1: JSON cấu hình Xray không hợp lệ"},
        {V{kDnsOnly}, V{}, "Máy chủ 1: không tìm thấy outbound proxy"},
        {V{kBareSs}, V{" Bare "}, "Bare: shadowsocks thiếu method hoặc password"},
        // Every server is read even when only the first is used.
        {V{testlinks::trojan("ok.example.com"), "bogus"}, V{"A", "B"}, "B: link cấu hình không hợp lệ"},
    };
    // Labels any failure with the expected message, since the cases have no names of their own.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(buildError(c.configs, c.names, false), c.message);
    }
}

TEST(BuildFailureTest, BalancedGroupWithoutAnyReadableServerSummarisesWarnings)
{
    // With no server left to balance, the build fails with a fixed lead followed by the warnings
    // summary. Five servers with two names give A and B, then a count of 3 for the rest, which
    // have no names.
    EXPECT_EQ(buildError(V{"bogus"}, V{"Solo"}, true),
              "Không có máy chủ hợp lệ. Solo: link cấu hình không hợp lệ");
    EXPECT_EQ(buildError(V{"", "x://", kDnsOnly, kBareSs, "7"}, V{"A", "B"}, true),
              "Không có máy chủ hợp lệ. A: thiếu link cấu hình; B: link cấu hình không hợp lệ; và 3 máy chủ khác");
}

TEST(BuildSingleTest, LinkWithoutOptimizeIsTheServersOwnConfiguration)
{
    const auto link = testlinks::vless("vl.example.com");
    // Blanks around the link are trimmed before it is parsed.
    const auto result = build(V{"  " + link + "\n"}, V{"Máy chủ đã chọn"}, false);

    // Without optimisation, a single link gives exactly what parseConfigV2Ray makes of it at index
    // 0.
    EXPECT_EQ(result.configJson, testsupport::runTask(Utils::parseConfigV2Ray(link, 0)));
    EXPECT_EQ(Json::parse(result.configJson)["routing"], Json({{"domainStrategy", "UseIp"}}));
    EXPECT_EQ(result.serverAddresses, V{"vl.example.com"});
    EXPECT_FALSE(result.isLoadBalanced);
    EXPECT_EQ(result.skippedCount, 0);
    EXPECT_TRUE(result.warnings.empty());
}

TEST(BuildSingleTest, OptimizeRoutesZonesDirectAndTheRestToTheProxy)
{
    XrayBuildSettings settings;
    settings.zoneList = {"domain:ru", "domain:zz.example"};
    settings.dnsPreset = 1;
    const auto result = build(V{testlinks::vmess("vm.example.com")}, V{}, false, true,
                              LoadBalancingStrategy::leastPing, settings);
    const auto config = Json::parse(result.configJson);

    const auto routing = Json::parse(R"({
        "domainStrategy": "AsIs",
        "rules": [
            {"type": "field", "domain": ["domain:ru", "domain:zz.example"], "outboundTag": "direct"},
            {"type": "field", "port": "0-65535", "outboundTag": "proxy"}
        ],
        "balancers": []
    })");
    EXPECT_EQ(config["routing"].dump(), routing.dump());
    // Only the first inbound gains sniffing; the second is left without it.
    EXPECT_EQ(config["inbounds"][0]["sniffing"].dump(),
              R"({"enabled":true,"destOverride":["http","tls","quic"],"routeOnly":true})");
    EXPECT_FALSE(config["inbounds"][1].contains("sniffing"));
    EXPECT_EQ(config["dns"], Json({{"servers", {"1.1.1.1", "1.0.0.1"}}}));
    // The link's outbound is tagged proxy and is followed by direct and blackhole, which the
    // routing rules above refer to.
    EXPECT_EQ(tagsOf(config["outbounds"]), (V{"proxy", "direct", "blackhole"}));
    EXPECT_EQ(result.serverAddresses, V{"vm.example.com"});
}

TEST(BuildSingleTest, JsonConfigurationKeepsItsProxyTagOrGetsProxy)
{
    const auto fixture = fixtures::read("full_config.json");
    auto result = build(V{fixture}, V{}, false, true);
    auto config = Json::parse(result.configJson);
    // A JSON configuration keeps its proxy tag ("edge") and the catch-all rule points at it rather
    // than at "proxy".
    EXPECT_EQ(config["routing"]["rules"][1]["outboundTag"], "edge");
    EXPECT_EQ(tagsOf(config["outbounds"]), (V{"dns-out", "edge", "out-direct", "out-block"}));
    EXPECT_EQ(result.serverAddresses, V{"edge.example.net"});

    auto untagged = Json::parse(fixture);
    // A blank tag counts as none: the outbound is tagged proxy and the rule follows it.
    untagged["outbounds"][1]["tag"] = "   ";
    config = Json::parse(build(V{untagged.dump()}, V{}, false, true).configJson);
    EXPECT_EQ(config["outbounds"][1]["tag"], "proxy");
    EXPECT_EQ(config["routing"]["rules"][1]["outboundTag"], "proxy");

    // Without optimisation the configuration is left as it was, but for its DNS.
    auto expected = Json::parse(fixture);
    expected["dns"] = Json({{"servers", {"8.8.8.8", "8.8.4.4"}}});
    EXPECT_EQ(Json::parse(build(V{fixture}, V{}, false).configJson), expected);
}

TEST(BuildBalancedTest, GroupOfLinksHasNodesBalancerAndObservatoryInOrder)
{
    XrayBuildSettings settings;
    settings.connectivityCheckUrl = "http://probe.example/generate_204";
    const auto result = build(V{testlinks::vmess("a.example.com"), testlinks::trojan("b.example.com"),
                                testlinks::shadowsocks("c.example.com")},
                              V{"A", "B", "C"}, true, false, LoadBalancingStrategy::roundRobin, settings);
    const auto config = Json::parse(result.configJson);

    // Comparing the key list checks the order of the top-level keys, not only that they are
    // present.
    EXPECT_EQ(keysOf(config), (V{"stats", "policy", "log", "inbounds", "outbounds", "dns", "routing", "observatory"}));
    // The text is the two-space-indented dump, so comparing it to a reparse and dump checks the
    // exact format.
    EXPECT_EQ(result.configJson, config.dump(2));
    EXPECT_TRUE(result.isLoadBalanced);
    EXPECT_EQ(result.skippedCount, 0);
    // Addresses follow the order of the servers.
    EXPECT_EQ(result.serverAddresses, (V{"a.example.com", "b.example.com", "c.example.com"}));

    const auto &outbounds = config["outbounds"];
    // Nodes are numbered from zero in server order, with direct and blackhole after them.
    EXPECT_EQ(tagsOf(outbounds),
              (V{"tovana-node-0000", "tovana-node-0001", "tovana-node-0002", "direct", "blackhole"}));
    EXPECT_EQ(outbounds[0]["protocol"], "vmess");
    EXPECT_EQ(outbounds[1]["protocol"], "trojan");
    EXPECT_EQ(outbounds[2]["protocol"], "shadowsocks");
    // The link's own direct outbound, "UseIp" as the link writes it.
    EXPECT_EQ(outbounds[3]["settings"], Json({{"domainStrategy", "UseIp"}}));
    EXPECT_EQ(outbounds[4]["settings"], Json::object());

    // The selector is a tag prefix that matches every node; the probe URL comes from the settings,
    // with a fixed 30s interval.
    EXPECT_EQ(config["observatory"].dump(),
              R"({"subjectSelector":["tovana-node-"],"probeURL":"http://probe.example/generate_204","probeInterval":"30s","enableConcurrency":true})");
    // A single catch-all rule sends every port to the balancer, which falls back to the first
    // node.
    EXPECT_EQ(config["routing"].dump(),
              R"({"domainStrategy":"UseIp","rules":[{"type":"field","port":"0-65535","balancerTag":"tovana-load-balanced"}],)"
              R"("balancers":[{"tag":"tovana-load-balanced","selector":["tovana-node-"],"fallbackTag":"tovana-node-0000","strategy":{"type":"roundRobin"}}]})");
}

// leastLoad uses burstObservatory and the other strategies use observatory; the balancer's
// strategy type is the strategy's name.
TEST(BuildBalancedTest, StrategyChoosesTheObservatoryKind)
{
    const struct {
        LoadBalancingStrategy strategy;
        const char *present;
        const char *absent;
    } cases[] = {
        {LoadBalancingStrategy::leastPing, "observatory", "burstObservatory"},
        {LoadBalancingStrategy::roundRobin, "observatory", "burstObservatory"},
        {LoadBalancingStrategy::leastLoad, "burstObservatory", "observatory"},
    };
    const auto fixture = fixtures::read("full_config.json");
    for (const auto &c : cases) {
        SCOPED_TRACE(toString(c.strategy));
        // The JSON configuration holds both kinds: one is dropped, the other rewritten in place.
        const auto config = Json::parse(
            build(V{fixture, testlinks::vless("v.example.com")}, V{}, true, false, c.strategy).configJson);
        EXPECT_TRUE(config.contains(c.present));
        EXPECT_FALSE(config.contains(c.absent));
        EXPECT_EQ(config[c.present]["subjectSelector"], Json::array({"tovana-node-"}));
        EXPECT_EQ(config["routing"]["balancers"][0]["strategy"]["type"], std::string(toString(c.strategy)));
    }
    // Without a JSON base, burstObservatory is built from its own defaults and does not use
    // connectivityCheckUrl.
    const auto burst = Json::parse(build(V{testlinks::vless("v.example.com")}, V{}, true, false,
                                         LoadBalancingStrategy::leastLoad).configJson)["burstObservatory"];
    EXPECT_EQ(burst.dump(),
              R"({"subjectSelector":["tovana-node-"],"pingConfig":{"destination":"https://www.gstatic.com/generate_204",)"
              R"("connectivity":"","interval":"30s","sampling":5,"timeout":"5s","httpMethod":"GET"}})");
}

TEST(BuildBalancedTest, UnreadableServersAreSkippedAndNumberingFollowsReadableOnes)
{
    // Three names for four servers: the vless link at index 3 has no name but is read without a
    // warning.
    const auto result = build(V{"bogus", testlinks::trojan("t.example.com"), kBareSs, testlinks::vless("v.example.com")},
                              V{"First", "Second", "Third"}, true);
    const auto config = Json::parse(result.configJson);
    // Skipped servers take no number, so trojan becomes node 0000 and vless node 0001.
    EXPECT_EQ(tagsOf(config["outbounds"]),
              (V{"tovana-node-0000", "tovana-node-0001", "direct", "blackhole"}));
    EXPECT_EQ(config["outbounds"][0]["protocol"], "trojan");
    EXPECT_EQ(result.skippedCount, 2);
    // Warnings keep the input order and each carries the server's name.
    EXPECT_EQ(result.warnings, (V{"First: link cấu hình không hợp lệ",
                                  "Third: shadowsocks thiếu method hoặc password"}));
    // The fallback is the first readable node, not the first server given.
    EXPECT_EQ(config["routing"]["balancers"][0]["fallbackTag"], "tovana-node-0000");
}

TEST(BuildBalancedTest, AddressesAreDistinctAndIncludeWireGuardPeers)
{
    const auto result = build(V{testlinks::vmess("same.example.com"), testlinks::wireguard("wg.example.com"),
                                testlinks::trojan("same.example.com"), testlinks::wireguard("[2001:db8::7]", 443)},
                              V{}, true);
    // Duplicates are dropped, keeping the first occurrence. WireGuard peers add their endpoint's
    // host, without the port and with the IPv6 brackets removed.
    EXPECT_EQ(result.serverAddresses, (V{"same.example.com", "wg.example.com", "2001:db8::7"}));
}

TEST(BuildBalancedTest, JsonBaseWithoutFixedOutboundsGetsDefaultOnes)
{
    // The freedom outbound has no tag and an upper-case protocol, and there is no blackhole.
    const std::string proxyOnly =
        R"({"outbounds": [{"tag": "x", "protocol": "trojan", "settings": {"servers": [{"address": "j.example.com", "port": 443, "password": "p"}]}},
                          {"protocol": "Freedom"}]})";
    const auto config = Json::parse(build(V{proxyOnly}, V{}, true, true).configJson);
    // Both fixed outbounds are the builder's own, with direct using domainStrategy UseIP.
    EXPECT_EQ(config["outbounds"][1].dump(), R"({"tag":"direct","protocol":"freedom","settings":{"domainStrategy":"UseIP"}})");
    EXPECT_EQ(config["outbounds"][2].dump(), R"({"tag":"blackhole","protocol":"blackhole","settings":{}})");
    // Optimised routing: zones first, then the balancer; "dns" was added, then routing and the observatory.
    EXPECT_EQ(keysOf(config), (V{"outbounds", "dns", "observatory", "routing"}));
    EXPECT_EQ(config["routing"]["rules"][0]["outboundTag"], "direct");
    // domain:ru comes from the default settings' zone list, since no settings are passed here.
    EXPECT_EQ(config["routing"]["rules"][0]["domain"][0], "domain:ru");
    EXPECT_EQ(config["routing"]["rules"][1]["balancerTag"], "tovana-load-balanced");
    EXPECT_EQ(config["routing"]["domainStrategy"], "AsIs");
}

TEST(BuildBalancedTest, FixedOutboundsOfTheFirstServerAreKeptButRetagged)
{
    const auto config = Json::parse(build(V{fixtures::read("full_config.json")}, V{}, true).configJson);
    // The fixture's freedom and blackhole outbounds keep their settings but take the names direct
    // and blackhole. The proxy's address keeps its blanks in the outbound, although the reported
    // server address is trimmed.
    EXPECT_EQ(config["outbounds"].dump(),
              Json::parse(R"([
                  {"tag": "tovana-node-0000", "protocol": "vless", "settings": {"vnext": [{"address": " edge.example.net ", "port": 443,
                      "users": [{"id": "3c1e2d4f-5a6b-4c7d-8e9f-0a1b2c3d4e5f", "encryption": "none", "flow": "xtls-rprx-vision"}]}]},
                   "streamSettings": {"network": "tcp", "security": "reality", "realitySettings": {"serverName": "www.example.org",
                      "fingerprint": "chrome", "publicKey": "Zm9vYmFyYmF6cXV4", "shortId": "6ba85179e30d4fc2"}}},
                  {"tag": "direct", "protocol": "freedom", "settings": {"domainStrategy": "UseIPv4"}},
                  {"tag": "blackhole", "protocol": "blackhole", "settings": {"response": {"type": "http"}}}
              ])").dump());
}
