#include "linktestutil.h"

#include <gtest/gtest.h>

#include <fstream>

using nlohmann::ordered_json;

namespace {

// One link per kind in tests/data/links/golden/<name>.link, and the configuration
// it must produce, byte for byte, in <name>.json. Each .json was checked by hand.
const char *const kGolden[] = {
    "vmess-ws-tls", "vless-reality", "trojan-grpc", "shadowsocks", "socks",
    "http",         "wireguard",     "hysteria",    "hysteria2",
};

class Golden : public ::testing::TestWithParam<const char *> {};

std::string stripNewline(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

TEST_P(Golden, ConfigurationMatchesByteForByte)
{
    const std::string base = linktest::dataDir() + "/golden/" + GetParam();
    const std::string link = stripNewline(linktest::readFile(base + ".link"));
    const std::string expected = stripNewline(linktest::readFile(base + ".json"));
    ASSERT_FALSE(link.empty()) << base;
    const std::string actual = tovana::V2ray::parseFromURL(link)->getFullConfiguration();
    // For reviewing a change: the new output next to the fixture, to compare by hand.
    if (actual != expected && std::getenv("TOVANA_WRITE_ACTUAL"))
        std::ofstream(base + ".actual.json") << actual << '\n';
    ASSERT_FALSE(expected.empty()) << base;
    EXPECT_EQ(actual, expected);
}

// Holds for every link: two inbounds, three outbounds, no null anywhere.
TEST_P(Golden, ConfigurationShape)
{
    const std::string link =
        stripNewline(linktest::readFile(linktest::dataDir() + "/golden/" + GetParam() + ".link"));
    const auto config = ordered_json::parse(tovana::V2ray::parseFromURL(link)->getFullConfiguration());
    std::vector<std::string> keys;
    for (auto it = config.begin(); it != config.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"stats", "policy", "log", "inbounds", "outbounds", "dns", "routing"}));
    ASSERT_EQ(config["inbounds"].size(), 2u);
    EXPECT_EQ(config["inbounds"][0]["tag"], "in_proxy");
    EXPECT_EQ(config["inbounds"][1]["tag"], "in_http");
    ASSERT_EQ(config["outbounds"].size(), 3u);
    EXPECT_EQ(config["outbounds"][0]["tag"], "proxy");
    EXPECT_EQ(config["outbounds"][1]["tag"], "direct");
    EXPECT_EQ(config["outbounds"][2]["tag"], "blackhole");
    EXPECT_EQ(config["outbounds"][2]["settings"], ordered_json::object());
    const std::function<bool(const ordered_json &)> hasNull = [&](const ordered_json &v) {
        if (v.is_null())
            return true;
        if (v.is_structured())
            for (const auto &item : v)
                if (hasNull(item))
                    return true;
        return false;
    };
    EXPECT_FALSE(hasNull(config));
}

INSTANTIATE_TEST_SUITE_P(Kinds, Golden, ::testing::ValuesIn(kGolden),
                         [](const auto &info) {
                             std::string name = info.param;
                             for (char &c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

}
