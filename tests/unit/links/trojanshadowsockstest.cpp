/*
 * Checks how trojan and shadowsocks share links turn into outbound JSON and into parsed link
 * objects. Most tests pass a link through linktest::cleanOutbound and compare whole JSON subtrees,
 * so every default field the builder adds has to appear in the expected value. The parameterised
 * suite instead casts the parsed link to ShadowSocksURL and reads its method and password
 * directly, one SsCase per encoding of the credentials.
 */
#include "linktestutil.h"

#include "links/errors.h"
#include "links/shadowsocksurl.h"

#include <gtest/gtest.h>

using nlohmann::ordered_json;
using linktest::cleanOutbound;

namespace {

// Returns the first server entry, where trojan keeps its address, port, password, level and
// optional flow.
ordered_json trojanServer(const std::string &link)
{
    return cleanOutbound(link)["settings"]["servers"][0];
}

TEST(Trojan, DefaultsToTlsWithTransportHostAsServerName)
{
    // With no security parameter trojan turns TLS on; when neither sni nor a transport host is
    // given, no serverName key appears at all.
    const auto s = cleanOutbound("trojan://pw@t.example:443")["streamSettings"];
    EXPECT_EQ(s, ordered_json({{"network", "tcp"},
                               {"security", "tls"},
                               {"tlsSettings", {{"allowInsecure", false}, {"fingerprint", "chrome"}, {"show", false}}},
                               {"tcpSettings", {{"header", {{"type", "none"}}}}}}));
    // An explicit sni fills serverName; without one, the ws host takes its place.
    EXPECT_EQ(cleanOutbound("trojan://pw@t.example?sni=s.example")["streamSettings"]["tlsSettings"]["serverName"],
              "s.example");
    EXPECT_EQ(cleanOutbound("trojan://pw@t.example?type=ws&host=w.example")["streamSettings"]["tlsSettings"]["serverName"],
              "w.example");
}

TEST(Trojan, EmptySecurityMeansNone)
{
    // An empty security value is read as none rather than falling back to the TLS default, so
    // tlsSettings is left out.
    const auto s = cleanOutbound("trojan://pw@t.example?security=")["streamSettings"];
    EXPECT_EQ(s["security"], "none");
    EXPECT_FALSE(s.contains("tlsSettings"));
}

TEST(Trojan, ServerObject)
{
    // The password stays percent-encoded as written, the port defaults to 443 and the level to 8;
    // flow is added only when given, and a non-numeric level falls back to 8.
    EXPECT_EQ(trojanServer("trojan://p%40ss%2Bw@t:8443"),
              ordered_json({{"address", "t"}, {"port", 8443}, {"password", "p%40ss%2Bw"}, {"level", 8}}));
    EXPECT_EQ(trojanServer("trojan://pw@t?flow=xtls-rprx-direct&level=2"),
              ordered_json({{"address", "t"}, {"port", 443}, {"password", "pw"}, {"level", 2},
                            {"flow", "xtls-rprx-direct"}}));
    EXPECT_EQ(trojanServer("trojan://pw@t?level=high")["level"], 8);
}

TEST(Trojan, PinnedCertificate)
{
    // pcs is percent-decoded into pinnedPeerCertSha256; with a pin present, allowInsecure is
    // absent from tlsSettings, unlike the default case.
    const auto tls = cleanOutbound("trojan://pw@t?pcs=AA%3ABB&sni=s")["streamSettings"]["tlsSettings"];
    EXPECT_EQ(tls, ordered_json({{"serverName", "s"}, {"pinnedPeerCertSha256", "AA:BB"}, {"fingerprint", "chrome"},
                                 {"show", false}}));
}

// One credential case: name labels the test through PrintTo and the name generator, link is the
// input, and method and password are the expected results.
struct SsCase {
    const char *name;
    std::string link;
    std::string method;
    std::string password;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const SsCase &c, std::ostream *os)
{
    *os << c.name;
}

class ShadowsocksCredentials : public ::testing::TestWithParam<SsCase> {};

TEST_P(ShadowsocksCredentials, MethodAndPassword)
{
    // parseFromURL returns a base pointer; the dynamic_cast yields nullptr, and ASSERT_NE stops
    // the test, if the ss link became any other type.
    const auto link = tovana::V2ray::parseFromURL(GetParam().link);
    const auto *ss = dynamic_cast<const tovana::ShadowSocksURL *>(link.get());
    ASSERT_NE(ss, nullptr);
    EXPECT_EQ(ss->method(), GetParam().method);
    EXPECT_EQ(ss->password(), GetParam().password);
}

// Covers unpadded URL-safe Base64, standard Base64, a percent-encoded plain form whose "=="
// padding must survive, colons after the first belonging to the password, a link with no user info
// giving method none, and plain with an empty password.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShadowsocksCredentials,
    ::testing::Values(
        SsCase{"base64UrlSafeUnpadded", "ss://" + linktest::base64("chacha20-ietf-poly1305:p?ss>", true, false) + "@h:1",
               "chacha20-ietf-poly1305", "p?ss>"},
        SsCase{"base64Standard", "ss://" + linktest::base64("aes-256-gcm:secret") + "@h:1", "aes-256-gcm", "secret"},
        SsCase{"percentEncoded2022KeyKeepsPadding",
               "ss://2022-blake3-aes-128-gcm%3AYWJjZGVmZ2hpamtsbW5vcA%3D%3D@h:1", "2022-blake3-aes-128-gcm",
               "YWJjZGVmZ2hpamtsbW5vcA=="},
        SsCase{"passwordWithColon", "ss://aes-128-gcm:a:b:c@h:1", "aes-128-gcm", "a:b:c"},
        SsCase{"base64PasswordWithColon", "ss://" + linktest::base64("aes-128-gcm:a:b") + "@h:1", "aes-128-gcm", "a:b"},
        SsCase{"noUserInfo", "ss://h:1", "none", ""},
        SsCase{"plainWithoutPassword", "ss://plain:@h:1", "plain", ""}),
    [](const auto &info) { return info.param.name; });

TEST(Shadowsocks, WithoutQueryKeepsTemplate)
{
    // Without a query the stream settings keep a bare template with an empty security string,
    // whereas a link with a query gets "none".
    const auto out = cleanOutbound("ss://aes-128-gcm:pw@h:8388");
    EXPECT_EQ(out["streamSettings"], ordered_json({{"network", "tcp"}, {"security", ""}}));
    EXPECT_EQ(out["settings"]["servers"][0],
              ordered_json({{"address", "h"}, {"method", "aes-128-gcm"}, {"password", "pw"}, {"port", 8388},
                            {"level", 8}}));
}

TEST(Shadowsocks, QueryBringsTransportWithoutTlsByDefault)
{
    // Any query switches to the transport builder, yet TLS stays off unless security=tls is given;
    // the path is percent-decoded and the host goes into headers.Host.
    const auto s = cleanOutbound("ss://aes-128-gcm:pw@h:8388?type=ws&path=%2Fss&host=cdn")["streamSettings"];
    EXPECT_EQ(s, ordered_json({{"network", "ws"},
                               {"security", "none"},
                               {"wsSettings", {{"path", "/ss"}, {"headers", {{"Host", "cdn"}}}}}}));
    EXPECT_EQ(cleanOutbound("ss://aes-128-gcm:pw@h?security=tls")["streamSettings"]["tlsSettings"]["allowInsecure"],
              false);
}

TEST(Shadowsocks, UnknownCipherIsRejectedEvenFromBase64)
{
    // An unknown cipher fails with the same generic message whether it arrives Base64-encoded or
    // plain; matching is case-sensitive, so the upper-case name fails too.
    for (const std::string link : {"ss://" + linktest::base64("rc4:pw") + "@h", std::string("ss://AES-128-GCM:pw@h")}) {
        EXPECT_EQ(linktest::rejection(link), "url is invalid: shadowsocks missing host/method/password") << link;
    }
}

TEST(Shadowsocks, AcceptedCipherNames)
{
    const char *names[] = {"aes-128-gcm", "aes-256-gcm", "chacha20-ietf-poly1305", "xchacha20-ietf-poly1305",
                           "none", "plain", "2022-blake3-aes-128-gcm", "2022-blake3-aes-256-gcm",
                           "2022-blake3-chacha20-poly1305", "aes-128-cfb", "aes-192-cfb", "aes-256-cfb",
                           "aes-128-ctr", "aes-192-ctr", "aes-256-ctr", "rc4-md5", "chacha20-ietf", "chacha20"};
    for (const char *name : names)
        EXPECT_TRUE(tovana::ShadowSocksURL::_isValidMethod(name)) << name;
    // Only exact names pass: the empty string, upper case, a trailing space and an unlisted cipher
    // are all refused.
    for (const char *name : {"", "AES-128-GCM", "aes-128-gcm ", "salsa20"})
        EXPECT_FALSE(tovana::ShadowSocksURL::_isValidMethod(name)) << name;
}

}
