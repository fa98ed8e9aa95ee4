#include "linktestutil.h"

#include "links/v2rayurl.h"

#include <gtest/gtest.h>

#include <optional>

using nlohmann::ordered_json;
using tovana::V2RayURL;

namespace {

// The smallest concrete link: lets the shared stream operations be driven directly.
class BareLink : public V2RayURL {
public:
    BareLink() : V2RayURL("bare://") {}
    std::string remark() const override { return ""; }
    std::string address() const override { return "a"; }
    int port() const override { return 1; }
    ordered_json outbound1() const override { return {{"tag", "proxy"}}; }
};

using Opt = std::optional<std::string>;
constexpr auto none = std::nullopt;

struct TransportCase {
    const char *name;
    std::string type;
    Opt headerType, host, path, seed, quicSecurity, key, mode, serviceName;
    std::string returnedHost;
    ordered_json expected;  // the common stream settings, nulls removed
};

void PrintTo(const TransportCase &c, std::ostream *os)
{
    *os << c.name;
}

class Transport : public ::testing::TestWithParam<TransportCase> {};

TEST_P(Transport, FillsOneSettingsObject)
{
    const auto &c = GetParam();
    BareLink link;
    const auto host = link.populateTransportSettings(c.type, c.headerType, c.host, c.path, c.seed, c.quicSecurity,
                                                     c.key, c.mode, c.serviceName);
    link.populateTlsSettings(std::string());
    EXPECT_EQ(host, c.returnedHost);
    EXPECT_EQ(V2RayURL::removeNulls(link.commonStreamSettings()), c.expected)
        << V2RayURL::removeNulls(link.commonStreamSettings()).dump();
}

ordered_json stream(const char *network, const char *key, ordered_json settings)
{
    ordered_json s{{"network", network}, {"security", "none"}};
    if (key)
        s[key] = std::move(settings);
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Transport,
    ::testing::Values(
        TransportCase{"tcpPlain", "tcp", none, " h.example ", none, none, none, none, none, none, "h.example",
                      stream("tcp", "tcpSettings", {{"header", {{"type", "none"}}}})},
        TransportCase{"tcpHttpTwoHostsNoPath", "tcp", "http", "a.com,b.com", none, none, none, none, none, none,
                      "a.com",
                      stream("tcp", "tcpSettings",
                             {{"header",
                               {{"type", "http"},
                                {"request",
                                 {{"path", {"/"}},
                                  {"headers", {{"Host", {"a.com", "b.com"}}, {"User-Agent", {"Mozilla/5.0"}}}},
                                  {"version", "1.1"},
                                  {"method", "GET"}}}}}})},
        TransportCase{"tcpHttpNoHostPathsKeptRaw", "tcp", "http", none, "/a,,/b", none, none, none, none, none, "",
                      stream("tcp", "tcpSettings",
                             {{"header",
                               {{"type", "http"},
                                {"request",
                                 {{"path", {"/a", "", "/b"}},
                                  {"headers", {{"Host", ordered_json::array()}, {"User-Agent", {"Mozilla/5.0"}}}},
                                  {"version", "1.1"},
                                  {"method", "GET"}}}}}})},
        TransportCase{"kcpEmptySeed", "kcp", none, "ignored", none, "", none, none, none, none, "",
                      stream("kcp", "kcpSettings",
                             {{"mtu", 1350}, {"tti", 50}, {"uplinkCapacity", 12}, {"downlinkCapacity", 100},
                              {"congestion", false}})},
        TransportCase{"kcpSeedAndHeader", "kcp", "wechat-video", none, none, "s3cr", none, none, none, none, "",
                      stream("kcp", "kcpSettings",
                             {{"mtu", 1350}, {"tti", 50}, {"uplinkCapacity", 12}, {"downlinkCapacity", 100},
                              {"congestion", false}, {"header", {{"type", "wechat-video"}}}, {"seed", "s3cr"}})},
        TransportCase{"wsEmptyPath", "ws", none, none, "", none, none, none, none, none, "",
                      stream("ws", "wsSettings", {{"path", "/"}, {"headers", ordered_json::object()}})},
        TransportCase{"wsHost", "ws", none, "w.example", " /ray ", none, none, none, none, none, "w.example",
                      stream("ws", "wsSettings", {{"path", "/ray"}, {"headers", {{"Host", "w.example"}}}})},
        TransportCase{"h2IsHttp", "h2", none, "x.com,y.com", none, none, none, none, none, none, "x.com",
                      stream("http", "httpSettings", {{"host", {"x.com", "y.com"}}, {"path", "/"}})},
        TransportCase{"httpNoHost", "http", none, none, "/p", none, none, none, none, none, "",
                      stream("http", "httpSettings", {{"host", ordered_json::array()}, {"path", "/p"}})},
        TransportCase{"quicDefaults", "quic", none, "q", none, none, none, none, none, none, "",
                      stream("quic", "quicSettings",
                             {{"security", "none"}, {"key", ""}, {"header", {{"type", "none"}}}})},
        TransportCase{"quicGiven", "quic", "srtp", none, none, none, "aes-128-gcm", "k", none, none, "",
                      stream("quic", "quicSettings",
                             {{"security", "aes-128-gcm"}, {"key", "k"}, {"header", {{"type", "srtp"}}}})},
        TransportCase{"grpcMulti", "grpc", none, "g", none, none, none, none, "multi", "svc", "g",
                      stream("grpc", "grpcSettings", {{"serviceName", "svc"}, {"multiMode", true}})},
        TransportCase{"grpcDefaults", "grpc", none, none, none, none, none, none, "gun", none, "",
                      stream("grpc", "grpcSettings", {{"serviceName", ""}, {"multiMode", false}})},
        TransportCase{"httpupgrade", "httpupgrade", none, "u", none, none, none, none, none, none, "u",
                      stream("httpupgrade", "httpupgradeSettings",
                             {{"path", "/"}, {"host", "u"}, {"headers", ordered_json::object()}})},
        TransportCase{"splithttpNoHost", "splithttp", none, none, "/s", none, none, none, none, none, "",
                      stream("splithttp", "splithttpSettings",
                             {{"path", "/s"}, {"host", ""}, {"headers", ordered_json::object()}})},
        TransportCase{"xhttp", "xhttp", none, "x", "/x", none, none, none, none, none, "x",
                      stream("xhttp", "xhttpSettings", {{"path", "/x"}, {"host", "x"}, {"mode", "auto"}})},
        TransportCase{"unknownNetwork", "meek", none, "m", none, none, none, none, none, none, "",
                      stream("meek", nullptr, nullptr)}),
    [](const auto &info) { return info.param.name; });

TEST(Transport, SecondCallReplacesTheFirst)
{
    BareLink link;
    link.populateTransportSettings("ws", none, "h");
    link.populateTransportSettings("grpc", none, none, none, none, none, none, none, "svc");
    const auto s = V2RayURL::removeNulls(link.commonStreamSettings());
    EXPECT_FALSE(s.contains("wsSettings"));
    EXPECT_TRUE(s.contains("grpcSettings"));
}

struct SecurityCase {
    const char *name;
    Opt security, sni, fingerprint, alpn;
    bool allowInsecure;
    Opt pcs, publicKey, shortId, spiderX;
    ordered_json expected;  // everything but "network", nulls removed
};

void PrintTo(const SecurityCase &c, std::ostream *os)
{
    *os << c.name;
}

class Security : public ::testing::TestWithParam<SecurityCase> {};

TEST_P(Security, FillsTlsOrReality)
{
    const auto &c = GetParam();
    BareLink link;
    link.populateTlsSettings(c.security, c.sni, c.fingerprint, c.alpn, c.allowInsecure, c.pcs, c.publicKey,
                             c.shortId, c.spiderX);
    auto s = V2RayURL::removeNulls(link.commonStreamSettings());
    s.erase("network");
    EXPECT_EQ(s, c.expected) << s.dump();
}

INSTANTIATE_TEST_SUITE_P(
    Table, Security,
    ::testing::Values(
        SecurityCase{"absent", none, "s", none, none, true, none, none, none, none, {{"security", "none"}}},
        SecurityCase{"empty", "", "s", none, none, false, none, none, none, none, {{"security", "none"}}},
        SecurityCase{"tlsFull", "tls", "s.example", "firefox", "h2, http/1.1", false, none, none, none, none,
                     {{"security", "tls"},
                      {"tlsSettings",
                       {{"serverName", "s.example"}, {"allowInsecure", false}, {"fingerprint", "firefox"},
                        {"alpn", {"h2", " http/1.1"}}, {"show", false}}}}},
        SecurityCase{"tlsEmptySniDefaultFp", "tls", "", none, "", true, none, none, none, none,
                     {{"security", "tls"}, {"tlsSettings", {{"allowInsecure", true}, {"fingerprint", "chrome"}, {"show", false}}}}},
        SecurityCase{"tlsPinnedReplacesAllowInsecure", "tls", "s", "", none, true, "AB:CD", none, none, none,
                     {{"security", "tls"},
                      {"tlsSettings",
                       {{"serverName", "s"}, {"pinnedPeerCertSha256", "AB:CD"}, {"fingerprint", ""}, {"show", false}}}}},
        SecurityCase{"realityEmptySni", "reality", "", none, "h2", false, none, "PBK", "ab", "/", 
                     {{"security", "reality"},
                      {"realitySettings",
                       {{"serverName", ""}, {"fingerprint", "chrome"}, {"publicKey", "PBK"}, {"shortId", "ab"},
                        {"spiderX", "/"}, {"show", false}}}}},
        SecurityCase{"otherValue", "xtls", "s", none, none, false, none, none, none, none, {{"security", "xtls"}}},
        SecurityCase{"noneValue", "none", "s", none, none, false, none, none, none, none, {{"security", "none"}}}),
    [](const auto &info) { return info.param.name; });

TEST(RemoveNulls, CleansNestedValuesAndKeepsEmptyContainers)
{
    const ordered_json in = ordered_json::parse(
        R"({"z":null,"a":{"b":null,"c":[null,1,{"d":null},[]]},"e":{},"f":"x","g":[null]})");
    const ordered_json out = V2RayURL::removeNulls(in);
    EXPECT_EQ(out.dump(), R"({"a":{"c":[1,{},[]]},"e":{},"f":"x","g":[]})");
    EXPECT_EQ(V2RayURL::removeNulls(ordered_json(nullptr)), ordered_json(nullptr));
}

TEST(FullConfiguration, SectionsCanBeReplacedByTheCaller)
{
    BareLink link;
    link.log = {{"loglevel", "none"}};
    link.routing = {{"domainStrategy", "UseIp"}};
    link.socksInbound["port"] = 20000;
    const auto config = ordered_json::parse(link.getFullConfiguration());
    EXPECT_EQ(config["log"], ordered_json({{"loglevel", "none"}}));
    EXPECT_EQ(config["routing"], ordered_json({{"domainStrategy", "UseIp"}}));
    EXPECT_EQ(config["inbounds"][0]["port"], 20000);
}

}
