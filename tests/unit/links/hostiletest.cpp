#include "linktestutil.h"

#include "links/errors.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

// What a parse may do with any input: succeed, or fail with one of our two error types.
void expectContained(const std::string &link)
{
    try {
        const auto parsed = tovana::V2ray::parseFromURL(link);
        try {
            parsed->remark();
        } catch (const tovana::FormatError &) {
        }
        (void)parsed->getFullConfiguration();
    } catch (const tovana::InvalidArgument &) {
    } catch (const tovana::FormatError &) {
    } catch (const std::exception &e) {
        ADD_FAILURE() << "unexpected " << typeid(e).name() << ": " << e.what();
    }
}

TEST(HostileLinks, NeverEscapeOurErrorTypes)
{
    const std::string deepArray = std::string(200000, '[') + std::string(200000, ']');
    const std::string deepInObject = "{\"add\":\"h\",\"id\":\"u\",\"x\":" + deepArray + "}";
    std::string manyParams = "vless://id@h?";
    for (int i = 0; i < 50000; ++i)
        manyParams += "k" + std::to_string(i) + "=v&";
    std::string manyKeys = "{";
    for (int i = 0; i < 50000; ++i)
        manyKeys += "\"k" + std::to_string(i) + "\":1,";
    manyKeys += "\"add\":\"h\",\"id\":\"u\"}";

    const std::string inputs[] = {
        "vmess://" + linktest::base64(deepArray),
        "vmess://" + linktest::base64(deepInObject),
        "vmess://" + linktest::base64(manyKeys),
        "vmess://" + linktest::base64("{\"add\":\"h\",\"id\":\"u\",\"port\":1e999}"),
        "vmess://" + linktest::base64("{\"add\":[[[\"h\"]]],\"id\":{\"a\":null},\"net\":1.5}"),
        "vmess://" + linktest::base64("{\"add\":\"h\0\",\"id\":\"\\u0000\"}"s),
        "vmess://" + linktest::base64("{\"add\":\"\\ud800\",\"id\":\"u\"}"),
        manyParams,
        "vless://" + std::string(1 << 20, 'a') + "@h",
        "trojan://pw@h#" + std::string(1 << 20, '%'),
        "ss://\0\0\0@h"s,
        "socks://%00%00@h",
        "wireguard://p@h?publickey=k&reserved=" + std::string(100000, ','),
        "hysteria2://@[v1.x]:1",
        "http://[::ffff:1.2.3.4]",
        "vless://id@h:0",
        std::string(100000, ':'),
        "ss://" + std::string(100000, '='),
    };
    for (const auto &input : inputs)
        expectContained(input);
}

}
