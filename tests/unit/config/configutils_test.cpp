// One server's configuration: JSON configurations keep everything but their
// DNS; share links give the link's configuration set up for the local core.
#include "config/configutils.h"
#include "links/errors.h"

#include "fixtures.h"
#include "support/testsupport.h"
#include "testlinks.h"

#include <gtest/gtest.h>

using namespace tovana;
using Json = nlohmann::ordered_json;

namespace {

// Runs the task from parseConfigV2Ray to completion and returns its text; dns picks the preset, so
// 0 gives the Google servers and 1 the Cloudflare ones.
std::string parse(const std::string &data, std::int64_t dns = 0)
{
    return testsupport::runTask(Utils::parseConfigV2Ray(data, dns));
}

// Keys come back in stored order because ordered_json keeps insertion order, so comparing these
// vectors checks where each key sits, not only that it exists.
std::vector<std::string> keysOf(const Json &object)
{
    std::vector<std::string> keys;
    for (const auto &[k, v] : object.items())
        keys.push_back(k);
    return keys;
}

// True if a null appears anywhere inside, at any depth; iterating an object yields its values, so
// nested objects and arrays are both searched.
bool holdsNull(const Json &value)
{
    if (value.is_null())
        return true;
    if (value.is_structured()) {
        for (const auto &item : value)
            if (holdsNull(item))
                return true;
    }
    return false;
}

}

// isJSON accepts any complete JSON value, scalars included, and refuses empty text, unfinished
// text, two values in a row, single-quoted keys and share links.
TEST(IsJsonTest, AnyJsonValueCountsButLinksAndBrokenTextDoNot)
{
    const struct {
        const char *text;
        bool json;
    } cases[] = {
        {"{}", true},         {"[1, 2]", true},          {"42", true},
        {"\"text\"", true},   {" null ", true},          {"{\"a\": {\"b\": [true]}}", true},
        {"", false},          {"{", false},              {"vmess://eyJhZGQiOiJ4In0=", false},
        {"{} {}", false},     {"{'a': 1}", false},       {"trojan://p@h:443", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Utils::isJSON(c.text), c.json) << c.text;
}

TEST(ParseConfigV2RayTest, JsonConfigurationKeepsEverythingButItsDns)
{
    const auto original = Json::parse(fixtures::read("full_config.json"));
    const auto text = parse(original.dump(), 1);
    const auto result = Json::parse(text);

    // "dns" is replaced where it stood; nothing else moves or changes.
    EXPECT_EQ(keysOf(result), keysOf(original));
    auto expected = original;
    expected["dns"] = Json({{"servers", {"1.1.1.1", "1.0.0.1"}}});
    EXPECT_EQ(result, expected);
    // The text itself must equal a two-space-indented dump of the expected object, so the
    // formatting is fixed as well as the content.
    EXPECT_EQ(text, expected.dump(2));
}

TEST(ParseConfigV2RayTest, JsonConfigurationWithoutDnsGetsItAtTheEnd)
{
    // With no dns key present, preset 3 (Quad9) is appended after the keys already there.
    const auto result = Json::parse(parse(R"({"outbounds": [], "routing": {}})", 3));
    EXPECT_EQ(keysOf(result), (std::vector<std::string>{"outbounds", "routing", "dns"}));
    EXPECT_EQ(result["dns"], Json({{"servers", {"9.9.9.9", "149.112.112.112"}}}));
}

TEST(ParseConfigV2RayTest, JsonThatIsNotAnObjectIsRefused)
{
    // Five hundred nested arrays is still not an object and must end in the same FormatError,
    // since any other exception escapes the catch and fails the test.
    const std::string tooDeep = std::string(500, '[') + std::string(500, ']');
    for (const std::string &data : std::vector<std::string>{"42", "[1, 2]", "\"vmess://x\"", "null", "true", tooDeep}) {
        SCOPED_TRACE(data.substr(0, 20));
        try {
            parse(data);
            ADD_FAILURE() << "accepted";
        } catch (const FormatError &e) {
            EXPECT_STREQ(e.what(), "JSON cấu hình Xray không hợp lệ");
        }
    }
}

TEST(ParseConfigV2RayTest, LinkGivesItsConfigurationSetUpForTheLocalCore)
{
    for (const auto &link : {testlinks::vless("vl.example.com"), testlinks::vmess("vm.example.com"),
                             testlinks::trojan("tr.example.com"), testlinks::shadowsocks("ss.example.com"),
                             testlinks::wireguard("wg.example.com")}) {
        SCOPED_TRACE(link);
        const auto text = parse(link, 2);
        const auto config = Json::parse(text);
        EXPECT_EQ(text, config.dump(2));
        // Fields the link does not set must be left out rather than written as null, at any depth.
        EXPECT_FALSE(holdsNull(config));
        EXPECT_EQ(keysOf(config), (std::vector<std::string>{"stats", "policy", "log", "inbounds", "outbounds",
                                                            "dns", "routing"}));
        const auto &socks = config["inbounds"][0];
        EXPECT_EQ(socks["tag"], "in_proxy");
        EXPECT_EQ(socks["port"], 10809);
        EXPECT_EQ(socks["listen"], "127.0.0.1");
        EXPECT_EQ(config["inbounds"][1]["tag"], "in_http");
        EXPECT_EQ(config["log"], Json({{"access", ""}, {"error", ""}, {"loglevel", "none"}, {"dnsLog", false}}));
        EXPECT_EQ(config["dns"], Json({{"servers", {"94.140.14.14", "94.140.15.15"}}}));
        EXPECT_EQ(config["routing"], Json({{"domainStrategy", "UseIp"}}));
        // ASSERT ends the test before indexing if the outbound count differs from three.
        ASSERT_EQ(config["outbounds"].size(), 3u);
        EXPECT_EQ(config["outbounds"][0]["tag"], "proxy");
    }
}

// Link errors pass through as InvalidArgument; the message carries the https scheme in the first
// case and the whole text in the second.
TEST(ParseConfigV2RayTest, LinkErrorsReachTheCaller)
{
    const struct {
        const char *data;
        const char *message;
    } cases[] = {
        {"https://example.com/sub", "url is invalid - https"},
        {"not a link", "url is invalid - not a link"},
    };
    for (const auto &c : cases) {
        try {
            parse(c.data);
            ADD_FAILURE() << c.data;
        } catch (const InvalidArgument &e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(ParseConfigV2RayTest, OutboundsOnlyReadingGivesTheSameProxyOutbound)
{
    // The vmess case uses tcp with an empty tls setting, and the WireGuard host is a bracketed
    // IPv6 literal, so these less common forms are checked too.
    for (const auto &link : {testlinks::vless("vl.example.com"), testlinks::vmess("vm.example.com", "n", "tcp", ""),
                             testlinks::trojan("tr.example.com"), testlinks::shadowsocks("ss.example.com"),
                             testlinks::wireguard("[2001:db8::2]")}) {
        SCOPED_TRACE(link);
        const auto partial = Utils::parseConfigV2RayOutbounds(link);
        EXPECT_EQ(keysOf(partial), std::vector<std::string>{"outbounds"});
        ASSERT_EQ(partial["outbounds"].size(), 1u);
        // The lone outbound must serialize exactly like the first outbound of a full build with
        // preset 0, so both paths give the same proxy entry.
        EXPECT_EQ(partial["outbounds"][0].dump(), Utils::parseConfigV2RayObject(link, 0)["outbounds"][0].dump());
    }
    // JSON data is read whole.
    const auto fixture = fixtures::read("full_config.json");
    // JSON input comes back parsed but otherwise unchanged, every key included, not only
    // outbounds.
    EXPECT_EQ(Utils::parseConfigV2RayOutbounds(fixture), Json::parse(fixture));
    EXPECT_THROW(Utils::parseConfigV2RayOutbounds("[]"), FormatError);
    EXPECT_THROW(Utils::parseConfigV2RayOutbounds("bogus://x"), InvalidArgument);
}
