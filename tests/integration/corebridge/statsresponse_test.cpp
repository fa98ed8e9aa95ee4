// Decoding of the core's QueryStats answer and the sum of the local inbounds.
#include "bridgetestenv.h"
#include "statsresponse.h"

#include <gtest/gtest.h>

namespace tovana {
namespace {

TEST(StatsResponse, DecodesACapturedAnswerAndLeavesTheApiOut)
{
    // Captured from v2ray 4.34 after one request through each of in_proxy and in_http.
    const std::string body = BridgeTestEnv::fixture("querystats_response.bin");
    // parse yields the (name, value) pairs in wire order, or nothing when the body is malformed.
    const auto stats = StatsResponse::parse(body);
    ASSERT_TRUE(stats.has_value());
    ASSERT_EQ(stats->size(), 6u);
    EXPECT_EQ(stats->front(), (StatsResponse::Stat {"inbound>>>api>>>traffic>>>uplink", 183}));

    // Leaving out the "api" inbound, the downlink counters of the other two inbounds (103 and 190)
    // make the download and their uplink counters (191 and 210) make the upload.
    const TrafficTotals totals = StatsResponse::inboundTotals(*stats, "api");
    EXPECT_EQ(totals.download, 103 + 190);
    EXPECT_EQ(totals.upload, 191 + 210);
}

TEST(StatsResponse, RejectsMalformedBodies)
{
    const std::string good = BridgeTestEnv::fixture("querystats_response.bin");
    std::string compressed = good;
    // Byte 0 is the frame's compressed flag, and parse refuses a frame marked compressed.
    compressed[0] = 1;
    std::string truncated = good.substr(0, good.size() - 3);
    std::string lyingLength = good;
    // Byte 4 is the low byte of the big-endian frame length, so the frame now claims one byte more
    // than it holds.
    lyingLength[4] = static_cast<char>(lyingLength[4] + 1);
    std::string badInner = std::string("\0\0\0\0\x04", 5) + "\x0a\x02\x0a\x09"; // name longer than its message
    // Both the empty body and the three bytes are shorter than the five-byte frame header.
    for (const std::string &body : {std::string(), std::string("\0\0\0", 3), compressed, truncated, lyingLength, badInner})
        EXPECT_FALSE(StatsResponse::parse(body).has_value());
}

TEST(StatsResponse, EmptyAnswerAndAbsentValuesCountAsZero)
{
    const auto empty = StatsResponse::parse(StatsResponse::emptyRequestFrame());
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());

    // A counter that is still zero has no value field on the wire.
    const std::string name = "inbound>>>in_proxy>>>traffic>>>uplink";
    // Every length here is below 128, so a single byte serves as each varint length and as the
    // frame length.
    std::string stat = "\x0a" + std::string(1, static_cast<char>(name.size())) + name;
    std::string message = "\x0a" + std::string(1, static_cast<char>(stat.size())) + stat;
    std::string body = std::string("\0\0\0\0", 4) + std::string(1, static_cast<char>(message.size())) + message;
    const auto stats = StatsResponse::parse(body);
    ASSERT_TRUE(stats.has_value());
    ASSERT_EQ(stats->size(), 1u);
    EXPECT_EQ(stats->front().second, 0);
}

TEST(StatsResponse, SumsOnlyInboundTrafficCounters)
{
    const std::vector<StatsResponse::Stat> stats = {
        {"inbound>>>in_proxy>>>traffic>>>downlink", 10},
        {"inbound>>>in_http>>>traffic>>>downlink", 5},
        {"inbound>>>in_http>>>traffic>>>uplink", 7},
        {"inbound>>>api-2>>>traffic>>>uplink", 1000}, // excluded below
        {"outbound>>>proxy>>>traffic>>>downlink", 999},
        {"user>>>a@b>>>traffic>>>downlink", 999},
        {"inbound>>>in_proxy>>>traffic>>>sideways", 999},
        {"inbound>>>in_proxy>>>traffic>>>downlink", -4}, // nonsense from the wire
    };
    // The total is 15 = 10 + 5: the -4 adds nothing, and the 1000 belongs to the excluded inbound.
    const TrafficTotals totals = StatsResponse::inboundTotals(stats, "api-2");
    EXPECT_EQ(totals.download, 15);
    EXPECT_EQ(totals.upload, 7);
}

}
}
