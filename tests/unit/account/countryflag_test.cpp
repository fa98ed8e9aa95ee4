/*
 * Tests that a country code is read from a server name. A neighbouring pair of regional-indicator
 * flag emoji wins wherever it stands; otherwise the name is lower-cased and compared against name
 * fragments in a fixed order, so the first listed fragment decides.
 */
#include "account/countryflag.h"

#include <gtest/gtest.h>

using namespace tovana;

TEST(ParseFlagFromName, FollowsEmojiThenTheFragmentOrder)
{
    struct Case {
        const char *name;
        std::optional<std::string> code;
    };
    const Case cases[] = {
        {"🇯🇵 Tokyo 01", "JP"},
        {"Fast Lane 🇸🇬", "SG"},          // flag after other text
        {"🇺🇸 Hanoi", "US"},              // the emoji wins over fragments
        {"Hanoi VNPT 02", "VN"},
        {"HA NOI 1", "VN"},
        {"Phnom Penh", "VN"},             // contains "hn"
        {"Seoul Fiber", std::nullopt},
        {"Singapore Premium", "SG"},
        {"Hong Kong 03", "HK"},
        {"HongKong", "HK"},
        {"Taiwan", "TW"},
        {"Đài Bắc", "TW"},                // lower-cased beyond ASCII
        {"Viet Nam", "VN"},
        {"sg-hk relay", "SG"},            // "sg" is listed before "hk"
        {"", std::nullopt},
        {"🇿", std::nullopt},              // a lone indicator
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseFlagFromName(c.name), c.code) << c.name;
}

TEST(EmojiToCountryCode, TakesTheFirstNeighbouringPair)
{
    // Only the first neighbouring pair counts, even when text comes before it and a second flag
    // follows.
    EXPECT_EQ(emojiToCountryCode("x🇩🇪🇫🇷"), "DE");
    EXPECT_EQ(emojiToCountryCode("🇦🇿"), "AZ");
    // A space between the two indicators breaks the pair, so no code is found.
    EXPECT_EQ(emojiToCountryCode("🇦 🇿"), std::nullopt);
    EXPECT_EQ(emojiToCountryCode("plain"), std::nullopt);
}
