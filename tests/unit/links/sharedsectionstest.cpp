// The fixed sections are shared between links until one changes them, and the
// non-copying paths (takeOutbound1, fullConfigurationWithoutNulls,
// removeNullsInPlace) give exactly what the copying ones give.
#include "linktestutil.h"

#include "links/jsonsection.h"
#include "links/v2ray.h"
#include "links/vlessurl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using nlohmann::ordered_json;
using tovana::V2RayURL;

namespace {

// One link of every kind, over several transports and both security kinds.
const std::vector<std::string> &kindLinks()
{
    static const std::vector<std::string> links = {
        linktest::vmess({{"v", "2"}, {"ps", "VN"}, {"add", "v.example"}, {"port", "443"}, {"id", "b831381d-6324-4d53-ad4f-8cda48b30811"},
                         {"aid", "0"}, {"net", "ws"}, {"host", "cdn.example"}, {"path", "/ray"}, {"tls", "tls"}, {"alpn", "h2,http/1.1"}}),
        linktest::vmess({{"add", "v.example"}, {"id", "x"}, {"net", "tcp"}, {"type", "http"}, {"host", "a,b"}}),
        "vless://id@h.example:443?security=reality&sni=s.example&pbk=K&sid=1&type=grpc&serviceName=svc&mode=multi#R",
        "vless://id@h.example:443?type=kcp&seed=abc&headerType=wechat-video",
        "trojan://p%40ss@t.example:443?type=h2&host=a.example,b.example&path=%2Fh#T",
        "trojan://pw@t.example:8443?type=xhttp&mode=packet-up&security=none&flow=xtls-rprx-vision",
        "ss://YWVzLTI1Ni1nY206c2VjcmV0@s.example:8388#SS",
        "ss://aes-128-gcm:pw@s.example:443?type=httpupgrade&host=u.example&path=%2Fup&security=tls",
        "socks://" + linktest::base64("user:pass") + "@p.example:1080#P",
        "http://p.example:8080",
        "wireguard://cHJpdmF0ZWtleQ%3D%3D@[2001:db8::1]:2408?publickey=cHVi%2Bkey%3D&address=172.16.0.2%2F32,fd00::2%2F128"
        "&reserved=1,2,3&mtu=1280&keepalive=25#WG",
        "hysteria2://auth@h2.example:443?obfs=salamander&obfs-password=x&sni=s.example&insecure=1#H2",
        "hysteria://auth@h1.example:36712?up=50&down=100&obfs=xplus&obfsParam=m&alpn=h3,h2#H1",
    };
    return links;
}

class EveryKind : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryKind, TakenOutboundEqualsTheCopiedOne)
{
    const auto link = tovana::V2ray::parseFromURL(GetParam());
    const ordered_json copied = link->outbound1();
    EXPECT_EQ(link->takeOutbound1().dump(), copied.dump());
}

TEST_P(EveryKind, ConfigurationWithoutNullsEqualsTheCleanedFullOne)
{
    const auto link = tovana::V2ray::parseFromURL(GetParam());
    EXPECT_EQ(link->fullConfigurationWithoutNulls().dump(2), V2RayURL::removeNulls(link->fullConfiguration()).dump(2));
    EXPECT_EQ(link->getFullConfiguration(), V2RayURL::removeNulls(link->fullConfiguration()).dump(2));
}

TEST_P(EveryKind, ChangedSectionsReachTheConfigurationWithoutNulls)
{
    const auto link = tovana::V2ray::parseFromURL(GetParam());
    link->socksInbound["port"] = 20000;
    link->log = nullptr;  // a section set to null is left out, as removeNulls leaves it out
    link->dns = {{"servers", {"1.1.1.1", nullptr}}};
    link->blackholeOutbound = nullptr;
    link->routing["rules"] = ordered_json::array({nullptr, {{"type", "field"}, {"x", nullptr}}});
    const ordered_json expected = V2RayURL::removeNulls(link->fullConfiguration());
    EXPECT_FALSE(expected.contains("log"));
    EXPECT_EQ(expected["outbounds"].size(), 2u);
    EXPECT_EQ(link->fullConfigurationWithoutNulls().dump(2), expected.dump(2));
}

INSTANTIATE_TEST_SUITE_P(Links, EveryKind, ::testing::ValuesIn(kindLinks()));

TEST(SharedSections, AChangeStaysWithItsLink)
{
    const auto first = tovana::V2ray::parseFromURL("trojan://pw@a.example:443");
    const auto second = tovana::V2ray::parseFromURL("trojan://pw@b.example:443");
    const ordered_json before = second->socksInbound;
    EXPECT_TRUE(first->socksInbound.isDefault());

    first->socksInbound["port"] = 1;
    first->dns = ordered_json::object();
    EXPECT_FALSE(first->socksInbound.isDefault());
    EXPECT_EQ(first->socksInbound.value()["port"], 1);
    EXPECT_EQ(second->socksInbound.value(), before);
    EXPECT_EQ(second->dns.value()["servers"], ordered_json::array({"8.8.8.8", "8.8.4.4"}));
    // A fresh link still starts from the fixed values.
    EXPECT_EQ(tovana::V2ray::parseFromURL("trojan://pw@c.example:443")->socksInbound.value()["port"], 10809);
}

TEST(SharedSections, CopiedLinksChangeApart)
{
    tovana::VlessURL link("vless://id@h.example:443?type=ws&path=%2Fa");
    link.routing["domainStrategy"] = "AsIs";
    tovana::VlessURL copy = link;
    copy.routing["domainStrategy"] = "IPOnDemand";
    copy.streamSetting["network"] = "grpc";
    copy.log["loglevel"] = "debug";
    EXPECT_EQ(link.routing.value()["domainStrategy"], "AsIs");
    EXPECT_EQ(link.streamSetting.value()["network"], "ws");
    EXPECT_EQ(link.log.value()["loglevel"], "error");
    EXPECT_TRUE(link.log.isDefault());
}

TEST(SharedSections, TakingTheOutboundSpendsTheStreamSettings)
{
    const auto link = tovana::V2ray::parseFromURL("vless://id@h.example:443?type=ws&path=%2Fa&security=tls");
    const ordered_json taken = link->takeOutbound1();
    EXPECT_EQ(taken["streamSettings"]["wsSettings"]["path"], "/a");
    EXPECT_TRUE(link->streamSetting.value().is_null());
    // The link still answers what does not come from the stream settings.
    EXPECT_EQ(link->address(), "h.example");
    EXPECT_EQ(link->port(), 443);
}

TEST(JsonSection, ReadsTheFallbackUntilChanged)
{
    const ordered_json fallback = {{"a", 1}};
    tovana::JsonSection section(&fallback);
    EXPECT_EQ(&section.value(), &fallback);
    EXPECT_EQ(section.take(), fallback);  // a copy while shared
    EXPECT_TRUE(section.isDefault());
    section["b"] = 2;
    EXPECT_EQ(fallback, ordered_json({{"a", 1}}));
    EXPECT_EQ(section.value(), ordered_json({{"a", 1}, {"b", 2}}));
    EXPECT_EQ(section.take(), ordered_json({{"a", 1}, {"b", 2}}));
    EXPECT_TRUE(section.value().is_null());
}

TEST(RemoveNullsInPlace, MatchesTheCopyingForm)
{
    const char *const cases[] = {
        R"({"z":null,"a":{"b":null,"c":[null,1,{"d":null},[]]},"e":{},"f":"x","g":[null]})",
        R"([null,null])",
        R"({"only":null})",
        R"({"k":[{"x":null,"y":[null,{"z":null}]}],"m":{"n":{"o":null,"p":0}}})",
        R"("text")",
        R"(null)",
        R"({"a":1,"b":"2","c":true})",
    };
    for (const char *text : cases) {
        ordered_json value = ordered_json::parse(text);
        const ordered_json expected = V2RayURL::removeNulls(value);
        V2RayURL::removeNullsInPlace(value);
        EXPECT_EQ(value.dump(), expected.dump()) << text;
    }
}

}
