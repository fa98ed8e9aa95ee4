/*
 * Tests of V2ray::parseFromURL. A table of links checks that each scheme yields its own link class
 * and that the url, remark, address, port and outbound tag read back as expected. A second table
 * pins the exact message of every InvalidArgument rejection. Failures inside the Base64 and
 * percent/UTF-8 decoders reach the caller as FormatError. A remark that does not decode only fails
 * when it is read, not when the link is parsed.
 */
#include "linktestutil.h"

#include "links/errors.h"
#include "links/h1xrayurl.h"
#include "links/h2xrayurl.h"
#include "links/httpurl.h"
#include "links/shadowsocksurl.h"
#include "links/socksurl.h"
#include "links/trojanurl.h"
#include "links/vlessurl.h"
#include "links/vmessurl.h"
#include "links/wireguardurl.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tovana;

namespace {

// Built once by the helper from JSON fields; the remark "vm" comes from "ps".
const std::string kVmess = linktest::vmess({{"add", "v.example"}, {"port", 443}, {"id", "u-1"}, {"ps", "vm"}});

// isKind checks the parsed link's dynamic type; the other fields are the expected values read
// back.
struct KindCase {
    const char *name;
    std::string link;
    std::function<bool(const V2RayURL &)> isKind;
    std::string remark;
    std::string address;
    int port;
};

void PrintTo(const KindCase &c, std::ostream *os)
{
    *os << c.name;
}

template <typename T>
std::function<bool(const V2RayURL &)> kind()
{
    // dynamic_cast on a pointer yields null for any other class instead of throwing, so the
    // predicate is simply false.
    return [](const V2RayURL &l) { return dynamic_cast<const T *>(&l) != nullptr; };
}

class Dispatch : public ::testing::TestWithParam<KindCase> {};

TEST_P(Dispatch, PicksKindBySchemeAndReadsBasics)
{
    const auto &c = GetParam();
    const auto link = V2ray::parseFromURL(c.link);
    ASSERT_TRUE(c.isKind(*link));
    // The parsed link keeps the exact input text as its url.
    EXPECT_EQ(link->url(), c.link);
    EXPECT_EQ(link->remark(), c.remark);
    EXPECT_EQ(link->address(), c.address);
    EXPECT_EQ(link->port(), c.port);
    // Every kind's first outbound is tagged "proxy".
    EXPECT_EQ(link->outbound1()["tag"], "proxy");
}

// The vless host loses its IPv6 brackets, and its remark decodes '+' to a space and %21 to '!'.
// Trojan and http links without a port both report 443.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Dispatch,
    ::testing::Values(
        KindCase{"vmess", kVmess, kind<VmessURL>(), "vm", "v.example", 443},
        KindCase{"vless", "vless://id@[2001:db8::2]:8443#a+b%21", kind<VlessURL>(), "a b!", "2001:db8::2", 8443},
        KindCase{"trojan", "trojan://pw@t.example", kind<TrojanURL>(), "", "t.example", 443},
        KindCase{"ss", "ss://aes-128-gcm:pw@1.2.3.4:8388#s", kind<ShadowSocksURL>(), "s", "1.2.3.4", 8388},
        KindCase{"socks", "socks://s.example:1080", kind<SocksURL>(), "", "s.example", 1080},
        KindCase{"http", "http://h.example", kind<HttpURL>(), "", "h.example", 443},
        KindCase{"wireguard", "wireguard://priv@w.example:51820?publickey=pub", kind<WireGuardURL>(), "",
                 "w.example", 51820},
        KindCase{"hysteria2", "hysteria2://auth@h2.example:443", kind<H2XrayURL>(), "", "h2.example", 443},
        KindCase{"hysteria", "hysteria://auth@h1.example:4433", kind<H1XrayURL>(), "", "h1.example", 4433}),
    [](const auto &info) { return info.param.name; });

struct RejectCase {
    std::string link;
    std::string message;
};

// Every rejection message of every kind, with the text that provokes it.
TEST(Rejections, MessagesAreExact)
{
    // Messages are compared whole. An empty link yields the generic prefix followed by nothing.
    // Out-of-range ports, spaces or stray characters in hosts, and undecodable vmess payloads give
    // the bare generic message. Missing fields give a per-kind suffix.
    const RejectCase cases[] = {
        {"https://example.com", "url is invalid - https"},
        {"no separator", "url is invalid - no separator"},
        {"Not A Link", "url is invalid - not a link"},
        {"", "url is invalid - "},
        {"VMESS://" + linktest::base64("{}"), "url is invalid"},  // dispatched by lower case, prefix is exact
        {"Vless://id@host", "url is invalid"},
        {"vmess://!!!", "url is invalid"},
        {"vmess://" + linktest::base64("[1,2]"), "url is invalid"},
        {"vmess://" + linktest::base64("{\"add\":"), "url is invalid"},
        {"vmess://" + linktest::base64("\xFF\xFE"), "url is invalid"},
        {linktest::vmess({{"add", "h"}, {"id", "u"}}) + "#remark", "url is invalid"},
        {linktest::vmess({{"add", "h"}}), "url is invalid: vmess missing address or id"},
        {linktest::vmess({{"id", "u"}, {"add", ""}}), "url is invalid: vmess missing address or id"},
        {"vless://id@host:99999", "url is invalid"},
        {"vless://host:443", "url is invalid: vless missing host or id"},
        {"vless://id@:443", "url is invalid: vless missing host or id"},
        {"trojan://pw@ho st", "url is invalid"},
        {"trojan://host", "url is invalid: trojan missing host or password"},
        {"ss://a b@host", "url is invalid"},
        {"ss://rot13:pw@host", "url is invalid: shadowsocks missing host/method/password"},
        {"ss://aes-128-gcm:@host", "url is invalid: shadowsocks missing host/method/password"},
        {"ss://aes-128-gcm:pw@:1", "url is invalid: shadowsocks missing host/method/password"},
        {"socks://a b", "url is invalid"},
        {"socks://:1080", "url is invalid: missing host"},
        {"socks://" + linktest::base64("useronly") + "@host", "url is invalid: socks credentials"},
        {"socks://%3Apass@host", "url is invalid: socks credentials"},
        {"http://" + linktest::base64("useronly") + "@host", "url is invalid: http credentials"},
        {"http://:80", "url is invalid: missing host"},
        {"wireguard://h^st", "url is invalid"},
        {"wireguard://host?publickey=pub", "url is invalid: wireguard missing host/private/public key"},
        {"wireguard://priv@host", "url is invalid: wireguard missing host/private/public key"},
        {"wireguard://priv@host?publickey=%2520%2520", "url is invalid: wireguard missing host/private/public key"},
        {"hysteria://a@:443", "url is invalid: hysteria missing host"},
        {"hysteria2://a@:443", "url is invalid: hysteria2 missing host"},
        {"hysteria2://a@h{}", "url is invalid"},
    };
    // A link that parses is recorded as a failure. An exception of any other type escapes the
    // catch and ends the test with an error.
    for (const auto &c : cases) {
        try {
            V2ray::parseFromURL(c.link);
            ADD_FAILURE() << "accepted: " << c.link;
        } catch (const InvalidArgument &e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.link;
        }
    }
}

TEST(Rejections, DecoderErrorsReachTheCallerAsFormatErrors)
{
    // Base64 of the SOCKS/HTTP credentials, and UTF-8 after percent-decoding.
    EXPECT_THROW(V2ray::parseFromURL("socks://abcde@host"), FormatError);
    // "abcde" is not valid Base64 and %FF%FE is not UTF-8; each surfaces as FormatError, not as
    // the InvalidArgument rejections above.
    EXPECT_THROW(V2ray::parseFromURL("http://%FF%FE@host"), FormatError);
    EXPECT_THROW(V2ray::parseFromURL("vless://id@host?sni=%FF"), FormatError);
}

TEST(Rejections, RemarkThatIsNotUtf8FailsOnlyWhenRead)
{
    // Parsing and reading the address succeed even though the remark's bytes are not UTF-8.
    const auto link = V2ray::parseFromURL("trojan://pw@host#%FF");
    EXPECT_EQ(link->address(), "host");
    EXPECT_THROW(link->remark(), FormatError);
}

}
