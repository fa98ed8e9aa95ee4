#include "linktestutil.h"

#include "links/socksurl.h"

#include <gtest/gtest.h>

using nlohmann::ordered_json;
using linktest::cleanOutbound;

namespace {

TEST(SocksHttp, CredentialForms)
{
    struct Case {
        std::string link;
        ordered_json server;
    };
    const Case cases[] = {
        {"socks://" + linktest::base64("user:p@ss:word") + "@s:1080",
         {{"address", "s"}, {"level", 8}, {"port", 1080},
          {"users", {{{"level", 8}, {"user", "user"}, {"pass", "p@ss:word"}}}}}},
        // Already holds ":" after percent-decoding: no Base64 step.
        {"socks://dXNlcg%3AcGFzcw@s:1080",
         {{"address", "s"}, {"level", 8}, {"port", 1080},
          {"users", {{{"level", 8}, {"user", "dXNlcg"}, {"pass", "cGFzcw"}}}}}},
        {"socks://user:@s:1080", {{"address", "s"}, {"level", 8}, {"port", 1080}}},
        {"socks://s", {{"address", "s"}, {"level", 8}, {"port", 443}}},
        {"http://u%20x:p%2Fw@[::1]:3128",
         {{"address", "::1"}, {"level", 8}, {"port", 3128},
          {"users", {{{"level", 8}, {"user", "u x"}, {"pass", "p/w"}}}}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cleanOutbound(c.link)["settings"]["servers"][0], c.server) << c.link;
}

TEST(SocksHttp, OutboundShape)
{
    EXPECT_EQ(cleanOutbound("http://h:8080#web"),
              ordered_json({{"protocol", "http"},
                            {"settings", {{"servers", {{{"address", "h"}, {"level", 8}, {"port", 8080}}}}}},
                            {"streamSettings", {{"network", "tcp"}}},
                            {"tag", "proxy"}}));
    EXPECT_EQ(cleanOutbound("socks://h:1")["protocol"], "socks");
}

TEST(WireGuard, DefaultsWhenParametersMissing)
{
    EXPECT_EQ(cleanOutbound("wireguard://cHJpdg%3D%3D@w.example:51820?publickey=cHVi%2Bkey%3D"),
              ordered_json({{"protocol", "wireguard"},
                            {"settings",
                             {{"address", {"172.16.0.2/32"}},
                              {"mtu", 1420},
                              {"peers",
                               {{{"endpoint", "w.example:51820"},
                                 {"publicKey", "cHVi+key="},
                                 {"allowedIPs", {"0.0.0.0/0", "::/0"}}}}},
                              {"reserved", {0, 0, 0}},
                              {"secretKey", "cHJpdg=="}}},
                            {"tag", "proxy"}}));
}

TEST(WireGuard, ParametersRead)
{
    const auto settings = cleanOutbound(
        "wireguard://priv@[2001:db8::9]:2408?publickey=pub&presharedkey=psk&reserved=1,%202,x&mtu=1280"
        "&allowedips=10.0.0.0%2F8,192.168.0.0%2F16&keepalive=25&address=10.1.0.2%2F32")["settings"];
    EXPECT_EQ(settings,
              ordered_json({{"address", {"10.1.0.2/32"}},
                            {"mtu", 1280},
                            {"peers",
                             {{{"endpoint", "[2001:db8::9]:2408"},
                               {"publicKey", "pub"},
                               {"preSharedKey", "psk"},
                               {"allowedIPs", {"10.0.0.0/8", "192.168.0.0/16"}},
                               {"keepAlive", 25}}}},
                            {"reserved", {1, 2, 0}},
                            {"secretKey", "priv"}}));
}

TEST(WireGuard, OddValues)
{
    const auto settings =
        cleanOutbound("wireguard://priv@w?publickey=pub&reserved=7&mtu=big&keepalive=-5&presharedkey=")["settings"];
    EXPECT_EQ(settings["reserved"], ordered_json({0, 0, 0}));
    EXPECT_FALSE(settings.contains("mtu"));
    EXPECT_FALSE(settings["peers"][0].contains("keepAlive"));
    EXPECT_FALSE(settings["peers"][0].contains("preSharedKey"));
    // A raw "+" in a key is a space after form decoding.
    EXPECT_EQ(cleanOutbound("wireguard://priv@w?publickey=a+b")["settings"]["peers"][0]["publicKey"], "a b");
}

ordered_json hysteriaStream(const std::string &link)
{
    return cleanOutbound(link)["streamSettings"];
}

TEST(Hysteria, Version2Outbound)
{
    EXPECT_EQ(cleanOutbound("hysteria2://user:secret@h2.example:8443?obfs=salamander&obfs-password=op&sni=s.example"
                            "&down=100+mbps#H2"),
              ordered_json({{"protocol", "hysteria"},
                            {"settings", {{"address", "h2.example"}, {"port", 8443}, {"version", 2}}},
                            {"streamSettings",
                             {{"hysteriaSettings",
                               {{"auth", "user"}, {"down", "100 mbps"}, {"up", ""},
                                {"obfs", {{"type", "salamander"}, {"password", "op"}}}, {"version", 2}}},
                              {"network", "hysteria"},
                              {"security", "tls"},
                              {"sockopt",
                               {{"domainStrategy", "UseIP"},
                                {"happyEyeballs",
                                 {{"interleave", 2}, {"maxConcurrentTry", 4}, {"prioritizeIPv6", false},
                                  {"tryDelayMs", 250}}}}},
                              {"tlsSettings",
                               {{"allowInsecure", false}, {"fingerprint", "chrome"}, {"alpn", {"h3"}},
                                {"serverName", "s.example"}, {"show", false}}}}},
                            {"tag", "proxy"}}));
}

TEST(Hysteria, Version1Obfuscation)
{
    struct Case {
        std::string query;
        ordered_json settings;
    };
    const Case cases[] = {
        {"obfs=xplus", {{"auth", "a"}, {"down", ""}, {"up", ""}, {"obfs", "xplus"}, {"version", 1}}},
        {"obfs=xplus&obfsParam=p1", {{"auth", "a"}, {"down", ""}, {"up", ""}, {"obfs", "xplus"}, {"obfsParam", "p1"}, {"version", 1}}},
        {"obfs=xplus&obfsParam=p1&obfs-password=p2",
         {{"auth", "a"}, {"down", ""}, {"up", ""}, {"obfs", "xplus"}, {"obfsParam", "p2"}, {"version", 1}}},
        {"up=10&down=50", {{"auth", "a"}, {"down", "50"}, {"up", "10"}, {"version", 1}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hysteriaStream("hysteria://a@h:1?" + c.query)["hysteriaSettings"], c.settings) << c.query;
}

TEST(Hysteria, InsecureAlpnAndPinning)
{
    struct Case {
        std::string query;
        ordered_json tls;
    };
    const auto tls = [](ordered_json first, ordered_json alpn) {
        ordered_json t = std::move(first);
        t["fingerprint"] = "chrome";
        t["alpn"] = std::move(alpn);
        t["serverName"] = "h";
        t["show"] = false;
        return t;
    };
    const Case cases[] = {
        {"insecure=1", tls({{"allowInsecure", true}}, {"h3"})},
        {"insecure=TrUe", tls({{"allowInsecure", true}}, {"h3"})},
        {"insecure=0", tls({{"allowInsecure", false}}, {"h3"})},
        {"insecure=yes", tls({{"allowInsecure", false}}, {"h3"})},
        {"insecure=1&pcs=AB", tls({{"pinnedPeerCertSha256", "AB"}}, {"h3"})},
        {"alpn=h3,%20h2", tls({{"allowInsecure", false}}, {"h3", "h2"})},
        {"alpn=+", tls({{"allowInsecure", false}}, {"h3"})},
        {"alpn=h3,,", tls({{"allowInsecure", false}}, {"h3"})},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hysteriaStream("hysteria2://a@h?" + c.query)["tlsSettings"], c.tls) << c.query;
    EXPECT_TRUE(tovana::V2ray::parseFromURL("hysteria://a@h?insecure=true")->allowInsecure());
    EXPECT_FALSE(tovana::V2ray::parseFromURL("hysteria://a@h")->allowInsecure());
}

TEST(Hysteria, AuthIsUserInfoAsWrittenBeforeColon)
{
    EXPECT_EQ(hysteriaStream("hysteria2://us%40er:pass@h")["hysteriaSettings"]["auth"], "us%40er");
    EXPECT_EQ(hysteriaStream("hysteria2://h")["hysteriaSettings"]["auth"], "");
}

}
