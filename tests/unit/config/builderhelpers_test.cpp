// The builder's building blocks: routing, the proxy outbound and its checks,
// server hosts, and the texts shown for servers that cannot be used.
#include "links/errors.h"

#include "xrayconfigbuilderprobe.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tovana;
using Json = nlohmann::ordered_json;
using B = XrayConfigBuilderProbe;

namespace {

// Three zones, whose order must be kept in the direct rule.
const std::vector<std::string> kZones{"domain:ru", "domain:a.example", "domain:su"};

// A socks inbound that already has sniffing, an http one, a tun one and a plain string, so the
// tests can check which inbounds gain sniffing, that existing sniffing is replaced, and that
// non-objects are skipped. The routing and dns keys let the tests check key order.
Json configWithInbounds()
{
    return Json::parse(R"({
        "inbounds": [
            {"tag": "in_proxy", "protocol": "socks", "sniffing": {"destOverride": [], "enabled": false}, "port": 10809},
            {"tag": "in_http", "protocol": "http"},
            {"tag": "tun", "protocol": "tun"},
            "stray"
        ],
        "routing": {"domainStrategy": "UseIp"},
        "dns": {}
    })");
}

std::vector<std::string> keysOf(const Json &object)
{
    std::vector<std::string> keys;
    for (const auto &[k, v] : object.items())
        keys.push_back(k);
    return keys;
}

}

TEST(ApplyRoutingTest, ExactlyOneTargetIsRequired)
{
    // Empty, both tags, and a fallback alone are all rejected: exactly one of balancerTag and
    // outboundTag must be set.
    const B::RoutingTarget bad[] = {
        {},
        {.balancerTag = "b", .outboundTag = "o"},
        {.fallbackTag = "f"},
    };
    for (const auto &target : bad) {
        auto config = configWithInbounds();
        const auto before = config;
        try {
            B::_applyRouting(config, true, kZones, target);
            // Reached only if _applyRouting returned without throwing.
            ADD_FAILURE() << "accepted";
        } catch (const InvalidArgument &e) {
            EXPECT_STREQ(e.what(), "Exactly one routing target is required");
        }
        // A rejected target leaves the configuration untouched, so the check runs before anything
        // is written.
        EXPECT_EQ(config, before);
    }
}

TEST(ApplyRoutingTest, OptimizedSingleServerSendsZonesDirectAndSniffsSocksAndTun)
{
    auto config = configWithInbounds();
    // Optimised with a plain outbound target: zones first to direct, then every port to the
    // target.
    B::_applyRouting(config, true, kZones, {.outboundTag = "proxy"});

    const auto expected = Json::parse(R"({
        "domainStrategy": "AsIs",
        "rules": [
            {"type": "field", "domain": ["domain:ru", "domain:a.example", "domain:su"], "outboundTag": "direct"},
            {"type": "field", "port": "0-65535", "outboundTag": "proxy"}
        ],
        "balancers": []
    })");
    EXPECT_EQ(config["routing"].dump(), expected.dump());
    // routing is replaced where it stood, between inbounds and dns, rather than moved to the end.
    EXPECT_EQ(keysOf(config), (std::vector<std::string>{"inbounds", "routing", "dns"}));

    const Json sniffing = Json::parse(R"({"enabled": true, "destOverride": ["http", "tls", "quic"], "routeOnly": true})");
    const auto &inbounds = config["inbounds"];
    // socks and tun get the full sniffing object; http does not, and the string entry is kept as
    // it was.
    EXPECT_EQ(inbounds[0]["sniffing"].dump(), sniffing.dump());
    // Replaced where it stood.
    EXPECT_EQ(keysOf(inbounds[0]), (std::vector<std::string>{"tag", "protocol", "sniffing", "port"}));
    EXPECT_FALSE(inbounds[1].contains("sniffing"));
    EXPECT_EQ(inbounds[2]["sniffing"].dump(), sniffing.dump());
    EXPECT_EQ(inbounds[3], "stray");
}

TEST(ApplyRoutingTest, BalancerCarriesTheStrategyObject)
{
    const struct {
        LoadBalancingStrategy strategy;
        const char *strategyJson;
    } cases[] = {
        {LoadBalancingStrategy::leastPing, R"({"type": "leastPing"})"},
        {LoadBalancingStrategy::roundRobin, R"({"type": "roundRobin"})"},
        {LoadBalancingStrategy::leastLoad,
         R"({"type": "leastLoad", "settings": {"baselines": ["100ms", "300ms"], "expected": 2, "maxRTT": "2s", "tolerance": 0.4}})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(toString(c.strategy));
        auto config = configWithInbounds();
        const auto inboundsBefore = config["inbounds"];
        // Without optimisation the config's own domainStrategy, UseIp, is kept and no zone rule is
        // added.
        B::_applyRouting(config, false, kZones,
                         {.balancerTag = "tovana-load-balanced", .balancingStrategy = c.strategy,
                          .fallbackTag = "tovana-node-0000"});
        Json expected = Json::parse(R"({
            "domainStrategy": "UseIp",
            "rules": [{"type": "field", "port": "0-65535", "balancerTag": "tovana-load-balanced"}],
            "balancers": [{"tag": "tovana-load-balanced", "selector": ["tovana-node-"], "fallbackTag": "tovana-node-0000"}]
        })");
        // strategy is added after fallbackTag, because the dump comparison also checks key order.
        expected["balancers"][0]["strategy"] = Json::parse(c.strategyJson);
        EXPECT_EQ(config["routing"].dump(), expected.dump());
        // Without optimisation nothing sniffs.
        EXPECT_EQ(config["inbounds"], inboundsBefore);
    }
}

TEST(ApplyRoutingTest, BalancerWithoutFallbackHasNoFallbackKey)
{
    Json config = Json::object();
    // An empty config gains a routing object, and a target with no strategy set gets leastPing.
    B::_applyRouting(config, false, kZones, {.balancerTag = "lb"});
    EXPECT_FALSE(config["routing"]["balancers"][0].contains("fallbackTag"));
    EXPECT_EQ(config["routing"]["balancers"][0]["strategy"]["type"], "leastPing");
}

// Protocols are compared without regard to case. Entries that are not objects, or whose protocol
// is blank or not a string, are skipped. If outbounds is missing, is not an array or has no proxy,
// the result is null.
TEST(FindProxyOutboundTest, FirstOutboundThatIsNotFreedomBlackholeOrDns)
{
    const struct {
        const char *config;
        std::optional<std::string> tag;
    } cases[] = {
        {R"({"outbounds": [{"tag": "d", "protocol": "freedom"}, {"tag": "p", "protocol": "vless"}, {"tag": "q", "protocol": "vmess"}]})", "p"},
        {R"({"outbounds": [{"tag": "b", "protocol": "Blackhole"}, {"tag": "n", "protocol": "DNS"}, {"tag": "f", "protocol": "FREEDOM"}]})", std::nullopt},
        {R"({"outbounds": ["x", 3, {"tag": "blank", "protocol": "  "}, {"tag": "num", "protocol": 5}, {"tag": "t", "protocol": "Trojan"}]})", "t"},
        {R"({"outbounds": [{"tag": "none"}]})", std::nullopt},
        {R"({"outbounds": {"protocol": "vless"}})", std::nullopt},
        {R"({"inbounds": []})", std::nullopt},
        {R"({"outbounds": []})", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.config);
        auto config = Json::parse(c.config);
        // The result points into config, so config must outlive it.
        const auto *found = B::_findProxyOutbound(config);
        if (!c.tag) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ((*found)["tag"], *c.tag);
    }
}

// Missing protocol and missing address are checked before credentials, as the last cases show. An
// id of "null" (after trimming) or "unknown-id" counts as missing, a numeric trojan password is
// accepted, and "unknown-password" or a blank password is refused.
TEST(ValidateProxyOutboundTest, EachProtocolNeedsItsCredentials)
{
    const struct {
        const char *outbound;
        const char *error; // nullptr: accepted
    } cases[] = {
        {R"({"protocol": "vmess", "settings": {"vnext": [{"address": "h", "users": [{"id": "u-1"}]}]}})", nullptr},
        {R"({"protocol": "VLESS", "settings": {"vnext": [{"address": "h", "users": [{"id": "u-1"}]}]}})", nullptr},
        {R"({"protocol": "vless", "settings": {"vnext": [{"address": "h", "users": [{"id": " null "}]}]}})", "vless thiếu user ID"},
        {R"({"protocol": "vmess", "settings": {"vnext": [{"address": "h", "users": [{"id": "unknown-id"}]}]}})", "vmess thiếu user ID"},
        {R"({"protocol": "vmess", "settings": {"vnext": [{"address": "h", "users": ["u-1"]}]}})", "vmess thiếu user ID"},
        {R"({"protocol": "vmess", "settings": {"vnext": [{"address": "h"}]}})", "vmess thiếu user ID"},
        {R"({"protocol": "trojan", "settings": {"servers": [{"address": "h", "password": "p"}]}})", nullptr},
        {R"({"protocol": "trojan", "settings": {"servers": [{"address": "h", "password": 1234}]}})", nullptr},
        {R"({"protocol": "trojan", "settings": {"servers": [{"address": "h", "password": "unknown-password"}]}})", "trojan thiếu password"},
        {R"({"protocol": "trojan", "settings": {"servers": [{"address": "h", "password": "  "}]}})", "trojan thiếu password"},
        {R"({"protocol": "shadowsocks", "settings": {"servers": [{"address": "h", "method": "aes-128-gcm", "password": "p"}]}})", nullptr},
        {R"({"protocol": "shadowsocks", "settings": {"servers": [{"address": "h", "method": "none", "password": ""}]}})", "shadowsocks thiếu method hoặc password"},
        {R"({"protocol": "shadowsocks", "settings": {"servers": [{"address": "h", "password": "p"}]}})", "shadowsocks thiếu method hoặc password"},
        {R"({"protocol": "wireguard", "settings": {"secretKey": "s", "peers": [{"endpoint": "h:1", "publicKey": "p"}]}})", nullptr},
        {R"({"protocol": "wireguard", "settings": {"peers": [{"endpoint": "h:1", "publicKey": "p"}]}})", "wireguard thiếu private/public key"},
        {R"({"protocol": "wireguard", "settings": {"secretKey": "s", "peers": [{"endpoint": "h:1"}]}})", "wireguard thiếu private/public key"},
        {R"({"protocol": "socks", "settings": {"servers": [{"address": "h"}]}})", nullptr},
        {R"({"protocol": "", "settings": {"address": "h"}})", "outbound proxy thiếu protocol"},
        {R"({"settings": {"address": "h"}})", "outbound proxy thiếu protocol"},
        {R"({"protocol": "vless", "settings": {"vnext": [{"address": " "}]}})", "outbound proxy thiếu địa chỉ máy chủ"},
        {R"({"protocol": "vless"})", "outbound proxy thiếu địa chỉ máy chủ"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.outbound);
        try {
            B::_validateProxyOutbound(Json::parse(c.outbound));
            // Reached only when no exception was thrown, so a case that expects an error fails
            // here.
            EXPECT_EQ(c.error, nullptr) << "accepted";
        } catch (const FormatError &e) {
            // Only FormatError is caught; any other exception escapes and fails the test.
            ASSERT_NE(c.error, nullptr) << e.what();
            EXPECT_STREQ(e.what(), c.error);
        }
    }
}

TEST(ExtractAddressesTest, HostsFromEveryPlaceInOrder)
{
    using V = std::vector<std::string>;
    const struct {
        const char *outbound;
        V hosts;
    } cases[] = {
        {R"({"settings": {"vnext": [{"address": " a.example "}, {"address": "b.example"}], "servers": [{"address": "c.example"}],
             "address": "d.example", "peers": [{"endpoint": "e.example:51820"}]}})",
         V{"a.example", "b.example", "c.example", "d.example", "e.example"}},
        {R"({"settings": {"peers": [{"endpoint": "[2001:db8::1]:51820"}, {"endpoint": "203.0.113.9"}, {"endpoint": ""}, {"endpoint": 5}]}})",
         V{"2001:db8::1", "203.0.113.9"}},
        // An IPv6 endpoint without brackets has no telling host from port.
        {R"({"settings": {"peers": [{"endpoint": "2001:db8::1:51820"}]}})", V{}},
        {R"({"settings": {"address": ["172.16.0.2/32"], "servers": [{"address": 7}, "x", {"address": "  "}]}})", V{}},
        {R"({"settings": {"vnext": {"address": "not-a-list"}}})", V{}},
        {R"({"settings": "text"})", V{}},
        {R"({"protocol": "vless"})", V{}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.outbound);
        EXPECT_EQ(B::_extractAddresses(Json::parse(c.outbound)), c.hosts);
    }
}

namespace {

// Wraps any value in an exception_ptr so that exception types and plain values can share one
// table.
template <typename E>
std::exception_ptr error(E e)
{
    return std::make_exception_ptr(std::move(e));
}

// Reading a JSON null as a string throws the library's type error, which is captured here for the
// table.
std::exception_ptr jsonNullError()
{
    try {
        (void)Json::parse(R"({"id": null})")["id"].get<std::string>();
    } catch (...) {
        return std::current_exception();
    }
    return {};
}

}

// Own messages (the build exception and a non-empty FormatError) are kept. Missing values, a JSON
// null and an empty optional all map to "missing required field". Invalid arguments and any text
// containing "url is invalid" map to "link not valid". A one-word prefix with a colon is stripped
// and the rest trimmed, but "two words: stay" is kept whole. A bare prefix, an empty text or a
// thrown non-exception gives the generic reason.
TEST(FriendlyErrorTest, ErrorsAreClassifiedIntoShortReasons)
{
    // r140 is exactly at the limit and is kept. r141 ends in "zzzz", so the expected result, 137
    // characters plus "...", shows the cut is made at 137 rather than at the end of the text.
    const std::string r140(140, 'x');
    const std::string r141 = std::string(137, 'y') + "zzzz";
    const struct {
        std::exception_ptr error;
        std::string reason;
    } cases[] = {
        {error(XrayConfigBuildException("lý do riêng")), "lý do riêng"},
        {error(FormatError("thiếu link cấu hình")), "thiếu link cấu hình"},
        {error(FormatError("")), "không thể đọc cấu hình"},
        {error(MissingValue("host")), "link cấu hình thiếu trường bắt buộc"},
        {jsonNullError(), "link cấu hình thiếu trường bắt buộc"},
        {error(std::bad_optional_access()), "link cấu hình thiếu trường bắt buộc"},
        {error(InvalidArgument("url is invalid - https")), "link cấu hình không hợp lệ"},
        {error(InvalidArgument("port out of range")), "link cấu hình không hợp lệ"},
        {error(std::invalid_argument("stoi")), "link cấu hình không hợp lệ"},
        {error(std::runtime_error("parser said: url is invalid here")), "link cấu hình không hợp lệ"},
        {error(std::runtime_error("StateError:   socket closed  ")), "socket closed"},
        {error(std::runtime_error("  plain text ")), "plain text"},
        {error(std::runtime_error("Error:")), "không thể đọc cấu hình"},
        {error(std::runtime_error("")), "không thể đọc cấu hình"},
        {error(std::runtime_error("two words: stay")), "two words: stay"},
        {error(std::runtime_error(r140)), r140},
        {error(std::runtime_error(r141)), std::string(137, 'y') + "..."},
        {error(std::runtime_error(std::string(150, 'a'))), std::string(137, 'a') + "..."},
        {error(42), "không thể đọc cấu hình"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(B::_friendlyError(c.error), c.reason);

    // A JSON library error loses its bracketed kind.
    std::exception_ptr outOfRange;
    try {
        (void)Json::array().at(3);
    } catch (...) {
        outOfRange = std::current_exception();
    }
    // Checked with rfind at position 0 as a prefix, so the rest of the library's text need not
    // match.
    EXPECT_EQ(B::_friendlyError(outOfRange).rfind("array index 3 is out of range", 0), 0u);
}

TEST(FriendlyErrorTest, LongReasonsAreCutByCharactersNotBytes)
{
    // 141 two-byte characters: cut to 137 of them, never inside one.
    std::string text;
    for (int i = 0; i < 141; ++i)
        text += "ệ";
    // Each "ệ" takes more than one byte, so a cut counted in bytes would split a character.
    const auto reason = B::_friendlyError(error(std::runtime_error(text)));
    std::string expected;
    for (int i = 0; i < 137; ++i)
        expected += "ệ";
    EXPECT_EQ(reason, expected + "...");
}

TEST(SourceNameTest, TrimmedNameCutAtSixtyCharactersOrPosition)
{
    std::string viet60;
    for (int i = 0; i < 60; ++i)
        viet60 += "ư";
    // Index 7 and 41 lie beyond the seven names and fall back to the default name, numbered from
    // one.
    const std::vector<std::string> names{
        "  Tokyo 01  ",        std::string(60, 'n'), std::string(61, 'm'), "   ", viet60,
        viet60 + "ư",          "🇷🇺 Moscow",
    };
    const struct {
        std::size_t i;
        std::string shown;
    } cases[] = {
        {0, "Tokyo 01"},
        {1, std::string(60, 'n')},
        {2, std::string(57, 'm') + "..."},
        {3, "Máy chủ 4"},
        {4, viet60},
        {5, viet60.substr(0, 57 * 2) + "..."},
        {6, "🇷🇺 Moscow"},
        {7, "Máy chủ 8"},
        {41, "Máy chủ 42"},
    };
    // Names are trimmed and kept when they have at most 60 characters. Longer ones become 57
    // characters plus "...". A blank or missing name gives the default name with i + 1, and a flag
    // emoji is kept whole.
    for (const auto &c : cases)
        EXPECT_EQ(B::_sourceName(names, c.i), c.shown) << c.i;
}

TEST(WarningSummaryTest, FirstTwoWarningsAndTheCountOfTheRest)
{
    using V = std::vector<std::string>;
    const struct {
        V warnings;
        std::string summary;
    } cases[] = {
        {V{}, "Không thể đọc cấu hình máy chủ."},
        {V{"A: x"}, "A: x"},
        {V{"A: x", "B: y"}, "A: x; B: y"},
        {V{"A: x", "B: y", "C: z"}, "A: x; B: y; và 1 máy chủ khác"},
        {V{"1", "2", "3", "4", "5"}, "1; 2; và 3 máy chủ khác"},
    };
    // No warnings gives a fixed sentence, up to two are joined by "; ", and beyond that the first
    // two are followed by the count of the rest, e.g. five warnings give "1; 2" and a count of 3.
    for (const auto &c : cases)
        EXPECT_EQ(B::_warningSummary(c.warnings), c.summary);
}

TEST(NodeTagTest, AtLeastFourDigits)
{
    EXPECT_EQ(XrayConfigBuilder::nodeTag(0), "tovana-node-0000");
    EXPECT_EQ(XrayConfigBuilder::nodeTag(42), "tovana-node-0042");
    EXPECT_EQ(XrayConfigBuilder::nodeTag(9999), "tovana-node-9999");
    // The number is zero-padded to four digits but never cut, so 12345 keeps all five.
    EXPECT_EQ(XrayConfigBuilder::nodeTag(12345), "tovana-node-12345");
}
