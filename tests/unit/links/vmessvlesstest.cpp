/*
 * Checks vmess and vless share links against the outbound JSON they produce. Vmess links carry a
 * Base64 JSON payload built by linktest::vmess, and the tests probe how loosely typed payload
 * fields (ports, levels, alterId, arrays) are coerced, with fallbacks to defaults. Vless links are
 * URIs whose query is form-decoded. streamOf and vmessUser cut one subtree out of the cleaned
 * outbound, so each test compares only the part it checks.
 */
#include "linktestutil.h"

#include "links/vmessurl.h"

#include <gtest/gtest.h>

using nlohmann::json;
using nlohmann::ordered_json;
using linktest::cleanOutbound;
using linktest::vmess;

namespace {

ordered_json streamOf(const std::string &link)
{
    return cleanOutbound(link)["streamSettings"];
}

// Returns the first user of the first vnext entry, where the id, alterId, security and level end
// up.
ordered_json vmessUser(const std::string &link)
{
    return cleanOutbound(link)["settings"]["vnext"][0]["users"][0];
}

TEST(Vmess, UrlSafeUnpaddedPayloadDecodesLikeStandard)
{
    // A payload whose Base64 holds "-", "_" and needs padding.
    const ordered_json payload{{"add", "h.example"}, {"id", "u"}, {"ps", "\xE2\x82\xAC?>>"}, {"x", "??"}};
    // Both encodings come from the same JSON; the ASSERT_NE ensures they really differ, so the
    // equality below is not trivially true.
    const std::string standard = linktest::base64(payload.dump());
    const std::string urlSafe = linktest::base64(payload.dump(), true, false);
    ASSERT_NE(standard, urlSafe);
    EXPECT_EQ(cleanOutbound("vmess://" + standard), cleanOutbound("vmess://" + urlSafe));
    // Trailing whitespace after the payload is tolerated, and the remark is taken from ps.
    EXPECT_EQ(tovana::V2ray::parseFromURL("vmess://" + urlSafe + " \n")->remark(), "\xE2\x82\xAC?>>");
}

TEST(Vmess, PortForms)
{
    // Numbers and numeric strings are accepted, surrounding spaces are trimmed, and a one-element
    // array yields its element; a missing, non-numeric or out-of-range value falls back to 443.
    const std::pair<json, int> cases[] = {
        {443, 443}, {"443", 443}, {nullptr, 443}, {"abc", 443}, {"8080", 8080}, {" 2053 ", 2053},
        {json::array({80}), 80}, {"99999999999", 443},
    };
    for (const auto &[port, expected] : cases) {
        ordered_json payload{{"add", "h"}, {"id", "u"}};
        // A null case means the port key is omitted entirely; the dump/parse round trip converts
        // json into ordered_json.
        if (!port.is_null())
            payload["port"] = ordered_json::parse(port.dump());
        EXPECT_EQ(tovana::V2ray::parseFromURL(vmess(payload))->port(), expected) << port.dump();
    }
}

TEST(Vmess, UserFieldsAndDefaults)
{
    // Defaults are alterId 0, security auto and level 8; a numeric string in aid is parsed, while
    // a non-numeric aid, an empty scy or a non-numeric level each fall back to the default.
    EXPECT_EQ(vmessUser(vmess({{"add", "h"}, {"id", "u"}})),
              ordered_json({{"id", "u"}, {"alterId", 0}, {"security", "auto"}, {"level", 8}}));
    EXPECT_EQ(vmessUser(vmess({{"add", "h"}, {"id", "u"}, {"aid", "2"}, {"scy", "aes-128-gcm"}, {"level", 1}})),
              ordered_json({{"id", "u"}, {"alterId", 2}, {"security", "aes-128-gcm"}, {"level", 1}}));
    EXPECT_EQ(vmessUser(vmess({{"add", "h"}, {"id", "u"}, {"aid", "x"}, {"scy", ""}, {"level", "lvl"}})),
              ordered_json({{"id", "u"}, {"alterId", 0}, {"security", "auto"}, {"level", 8}}));
}

TEST(Vmess, TlsInCapitalsIsNotHonoured)
{
    // The tls value is compared case-sensitively, so "TLS" leaves security at none.
    const auto s = streamOf(vmess({{"add", "h"}, {"id", "u"}, {"tls", "TLS"}}));
    EXPECT_EQ(s["security"], "none");
    EXPECT_FALSE(s.contains("tlsSettings"));
}

TEST(Vmess, KcpWithoutTypeHasNoHeader)
{
    // kcp without a header type leaves the header key out of kcpSettings.
    const auto s = streamOf(vmess({{"add", "h"}, {"id", "u"}, {"net", "kcp"}}));
    EXPECT_FALSE(s["kcpSettings"].contains("header"));
}

TEST(Vmess, GrpcTakesPathAsServiceName)
{
    // For grpc the path becomes serviceName, and multiMode defaults to false.
    const auto s = streamOf(vmess({{"add", "h"}, {"id", "u"}, {"net", "grpc"}, {"path", "svc"}}));
    EXPECT_EQ(s["grpcSettings"], ordered_json({{"serviceName", "svc"}, {"multiMode", false}}));
}

TEST(Vmess, AlpnArrayAndSniFallback)
{
    // Without sni, the ws host fills serverName; an alpn array passes through unchanged as an
    // array.
    const auto s = streamOf(vmess({{"add", "h"}, {"id", "u"}, {"net", "ws"}, {"host", "cdn.example"},
                                   {"tls", "tls"}, {"alpn", {"h2", "http/1.1"}}}));
    EXPECT_EQ(s["tlsSettings"],
              ordered_json({{"serverName", "cdn.example"}, {"allowInsecure", false}, {"fingerprint", "chrome"},
                            {"alpn", {"h2", "http/1.1"}}, {"show", false}}));
}

TEST(Vmess, RealityFromPayload)
{
    // sni, fp, pbk and sid map to serverName, fingerprint (replacing the chrome default),
    // publicKey and shortId; spiderX defaults to an empty string.
    const auto s = streamOf(vmess({{"add", "h"}, {"id", "u"}, {"tls", "reality"}, {"sni", "r.example"},
                                   {"pbk", "KEY"}, {"sid", "0a"}, {"fp", "safari"}}));
    EXPECT_EQ(s["realitySettings"],
              ordered_json({{"serverName", "r.example"}, {"fingerprint", "safari"}, {"publicKey", "KEY"},
                            {"shortId", "0a"}, {"spiderX", ""}, {"show", false}}));
}

TEST(Vmess, StringValueForms)
{
    using tovana::VmessURL;
    // Null, an empty array and an empty string give the default; an array is joined with commas
    // after stringifying each element; a number becomes its decimal text.
    EXPECT_EQ(VmessURL::_stringValue(nullptr, "d"), "d");
    EXPECT_EQ(VmessURL::_stringValue(json::array({"a", 1, true}), "d"), "a,1,true");
    EXPECT_EQ(VmessURL::_stringValue(json::array(), "d"), "d");
    EXPECT_EQ(VmessURL::_stringValue(443), "443");
    EXPECT_EQ(VmessURL::_stringValue("", "d"), "d");
}

TEST(Vless, PlainLinkDefaults)
{
    // A bare vless link gives a user with level 8, security auto, encryption none and an empty
    // flow, on plain tcp without security.
    const auto out = cleanOutbound("vless://uuid-1@v.example:443");
    EXPECT_EQ(out["settings"]["vnext"][0]["users"][0],
              ordered_json({{"id", "uuid-1"}, {"level", 8}, {"security", "auto"}, {"encryption", "none"},
                            {"flow", ""}}));
    EXPECT_EQ(out["streamSettings"],
              ordered_json({{"network", "tcp"}, {"security", "none"},
                            {"tcpSettings", {{"header", {{"type", "none"}}}}}}));
}

TEST(Vless, RealityWithoutSniUsesTransportHost)
{
    // With reality and no sni, serverName is an empty string on tcp, but a ws host fills it when
    // present.
    const auto s = streamOf("vless://id@v.example?security=reality&pbk=PK&sid=01&type=tcp&flow=xtls-rprx-vision");
    EXPECT_EQ(s["realitySettings"]["serverName"], "");
    const auto ws = streamOf("vless://id@v.example?security=reality&pbk=PK&type=ws&host=front.example");
    EXPECT_EQ(ws["realitySettings"]["serverName"], "front.example");
}

TEST(Vless, EmptySniIsPassedOn)
{
    // An explicit empty sni blocks the host fallback: tls omits serverName, and reality keeps an
    // empty string, even though host=h is given.
    EXPECT_FALSE(streamOf("vless://id@v?security=tls&sni=&type=ws&host=h")["tlsSettings"].contains("serverName"));
    EXPECT_EQ(streamOf("vless://id@v?security=reality&sni=&type=ws&host=h")["realitySettings"]["serverName"], "");
}

TEST(Vless, UserCarriesLinkSecurityAndParameters)
{
    // The user's security copies the link's security value, the id stays percent-encoded, and
    // level is parsed from the query.
    const auto out = cleanOutbound(
        "vless://id%2B1@v:8443?security=reality&encryption=none&flow=xtls-rprx-vision&level=3&sni=s&pbk=P");
    EXPECT_EQ(out["settings"]["vnext"][0]["users"][0],
              ordered_json({{"id", "id%2B1"}, {"level", 3}, {"security", "reality"}, {"encryption", "none"},
                            {"flow", "xtls-rprx-vision"}}));
    EXPECT_EQ(out["streamSettings"]["security"], "reality");
}

TEST(Vless, QueryIsFormDecodedLastValueWins)
{
    // path appears twice and the last value wins after form decoding, giving "/ws?ed=2048"; the
    // decoded comma-separated alpn becomes an array.
    const auto s = streamOf("vless://id@v?type=ws&path=%2Fa+b&path=%2Fws%3Fed%3D2048&host=h&security=tls&alpn=h2%2Chttp%2F1.1");
    EXPECT_EQ(s["wsSettings"]["path"], "/ws?ed=2048");
    EXPECT_EQ(s["tlsSettings"]["alpn"], ordered_json({"h2", "http/1.1"}));
}

TEST(VmessVless, NeverAllowInsecure)
{
    // Both links ask for insecure mode in every spelling they can; neither the parsed link nor the
    // JSON may enable it.
    const std::string links[] = {
        vmess({{"add", "h"}, {"id", "u"}, {"tls", "tls"}, {"insecure", "1"}, {"allowInsecure", true}}),
        "vless://id@h?security=tls&insecure=1&allowInsecure=1",
    };
    for (const auto &link : links) {
        const auto parsed = tovana::V2ray::parseFromURL(link);
        EXPECT_FALSE(parsed->allowInsecure());
        EXPECT_EQ(cleanOutbound(link)["streamSettings"]["tlsSettings"]["allowInsecure"], false);
    }
}

}
