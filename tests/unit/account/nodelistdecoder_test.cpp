/*
 * Checks NodeListDecoder, which turns a node-list payload into Server entries. The payload can be
 * plain lines, Base64, AES-encrypted or hidden text. The decoder is built from a table and a
 * password, and the same seven servers must come out of every layer. Bad payloads must give an
 * empty list without a crash, and each stored line keeps its received bytes.
 */
#include "account/nodelistdecoder.h"
#include "fixtures.h"
#include "payloadlayers.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

using namespace tovana;

namespace {

NodeListDecoder fixtureDecoder()
{
    // A fresh decoder per call, from the fixture table and password, so no state carries over
    // between cases.
    return NodeListDecoder({accounttest::fixtureTable(), accounttest::kFixturePassword});
}

std::vector<std::string> names(const std::vector<Server> &servers)
{
    std::vector<std::string> out;
    for (const auto &s : servers)
        out.push_back(s.name.value_or("<none>") + "|" + s.flag.value_or("-"));
    return out;
}

const std::vector<std::string> kFixtureServers = {
    "🇯🇵 Tokyo 01|JP", "Hanoi VNPT 02|VN", "Singapore Premium|SG", "Hong Kong 03|HK",
    "Seoul Fiber|-",   "Phnom Penh|VN",    "Fast Lane 🇸🇬|SG",
};

}

TEST(NodeListDecoder, EveryLayerGivesTheSameServers)
{
    const std::string plain = accounttest::fixture("nodes.txt");
    const panelsim::PayloadLayers panel(accounttest::kFixturePassword, accounttest::fixtureTable());
    struct Case {
        const char *label;
        std::string payload;
    };
    const Case cases[] = {
        {"plain", plain},
        {"base64", panel.wrap(plain, panelsim::NodeFormat::Base64)},
        {"encrypted", panel.wrap(plain, panelsim::NodeFormat::Encrypted)},
        {"hidden", panel.wrap(plain, panelsim::NodeFormat::Hidden)},
        {"hidden fixture", accounttest::fixture("nodes.hidden.txt")},
        {"encrypted fixture", accounttest::fixture("nodes.encrypted.txt")},
    };
    for (const auto &c : cases) {
        // Each case goes through the decoder, whichever layer wraps the text, and must give the
        // same list.
        const auto servers = fixtureDecoder().buildServers(c.payload);
        EXPECT_EQ(names(servers), kFixtureServers) << c.label;
        // Spending the payload instead of copying it changes nothing.
        EXPECT_EQ(fixtureDecoder().buildServers(std::string(c.payload)), servers) << c.label;
        // unwrap is compared in its rvalue and lvalue forms as well, so a moved payload strips the
        // layers the same way.
        EXPECT_EQ(fixtureDecoder().unwrap(std::string(c.payload)), fixtureDecoder().unwrap(c.payload)) << c.label;
    }
}

TEST(NodeListDecoder, KeepsEachLineExactlyAsReceived)
{
    const auto servers = fixtureDecoder().buildServers(accounttest::fixture("nodes.txt"));
    ASSERT_EQ(servers.size(), 7u);
    // The stored data still has its percent-encoding and query string, and the second server has
    // no info or ping.
    EXPECT_EQ(servers[1].data, "trojan://s3cret-pass@203.0.113.11:443?security=tls&sni=vn.example.org#Hanoi%20VNPT%2002");
    EXPECT_FALSE(servers[1].info.has_value());
    EXPECT_FALSE(servers[1].ping.has_value());
}

TEST(NodeListDecoder, UnpaddedBase64IsNotDecodedAndGivesNothing)
{
    std::string b64 = panelsim::PayloadLayers::base64(accounttest::fixture("nodes.txt") + "\n");
    // Stripping the '=' padding leaves a length that is not a multiple of four, and the assertion
    // below makes sure of that.
    while (!b64.empty() && b64.back() == '=')
        b64.pop_back();
    ASSERT_NE(b64.size() % 4, 0u) << "the fixture must need padding";
    // Unpadded Base64 is not decoded, and read as plain text it holds no link, so nothing is
    // built.
    EXPECT_TRUE(fixtureDecoder().buildServers(b64).empty());
}

TEST(NodeListDecoder, SingleLinkWithoutLineFeed)
{
    // Text without a line feed is still read as one line, and the single server gets flag TW.
    const auto servers = fixtureDecoder().buildServers("trojan://pw@203.0.113.20:443#Taiwan%201");
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0].flag, "TW");
}

TEST(NodeListDecoder, BadPayloadsGiveNoServersAndNoCrash)
{
    const std::string plain = accounttest::fixture("nodes.txt");
    const panelsim::PayloadLayers panel(accounttest::kFixturePassword, accounttest::fixtureTable());
    const std::string hidden = panel.wrap(plain, panelsim::NodeFormat::Hidden);
    const std::string encrypted = panel.wrap(plain, panelsim::NodeFormat::Encrypted);
    struct Case {
        const char *label;
        std::string payload;
    };
    // HTML, JSON, invalid UTF-8, truncated layers, the wrong password and blank lines all yield an
    // empty list.
    const Case cases[] = {
        {"empty", ""},
        {"html", "<!DOCTYPE html><html><body><h1>502 Bad Gateway</h1></body></html>"},
        {"json", R"({"message":"Forbidden"})"},
        {"not utf-8", "\xff\xfe\x00garbage\n\x80\x81"},
        {"truncated hidden text", hidden.substr(0, hidden.size() / 2)},
        {"truncated ciphertext", encrypted.substr(0, encrypted.size() - 8)},
        {"wrong password", panelsim::PayloadLayers("other", accounttest::fixtureTable()).wrap(plain, panelsim::NodeFormat::Hidden)},
        {"blank lines", "\n\n\r\n \n"},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(fixtureDecoder().buildServers(c.payload).empty()) << c.label;
}

TEST(NodeListDecoder, SkippedLinesThatOccurInTheirMaskEndTheImport)
{
    // The parse error of a skipped line is logged with the line masked as
    // "<link>"; lines that occur in that mask once made the masking endless.
    QLoggingCategory::setFilterRules(QStringLiteral("tovana.account.debug=true"));
    // Every line is a piece of the mask "<link>", so this ends only if masking always terminates.
    const auto servers = NodeListDecoder::serversFromText("i\n<\nlink\n>\nnk\n<link>");
    // Resetting the rules keeps debug logging from leaking into later tests.
    QLoggingCategory::setFilterRules(QString());
    EXPECT_TRUE(servers.empty());
}

TEST(NodeListDecoder, CarriageReturnsStayInTheLine)
{
    // Lines are not trimmed: a "\r" reaches the link parser and the stored data with its line.
    const std::string first = "trojan://pw@203.0.113.20:443#Taiwan%201\r";
    const std::string second = "trojan://pw@203.0.113.21:443#Taiwan%202";
    const auto servers = NodeListDecoder::serversFromText(first + "\n" + second);
    ASSERT_FALSE(servers.empty());
    EXPECT_EQ(servers.back().data, second);
    // Only the last server is required, because the parser may reject the line with the carriage
    // return. If it is kept, its data must still end with "\r".
    if (servers.size() == 2)
        EXPECT_EQ(servers.front().data, first);
}
