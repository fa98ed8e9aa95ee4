// DNS presets, balancing profiles, strategy names and the optimised-routing zone list.
#include "config/dnspreset.h"
#include "config/loadbalancingprofile.h"
#include "config/loadbalancingstrategy.h"
#include "config/xraybuildsettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace tovana;
using Json = nlohmann::ordered_json;

// fromValue maps 0 to 3 to their presets and every other value, negative or too large, to the
// Google entry; servers are compared as dumped text, so their order must match too.
TEST(DnsPresetTest, DnsSectionByPresetValueWithDefaultForUnknownValues)
{
    const struct {
        std::int64_t value;
        const char *label;
        const char *first;
        const char *second;
    } cases[] = {
        {0, "Google DNS", "8.8.8.8", "8.8.4.4"},
        {1, "Cloudflare DNS", "1.1.1.1", "1.0.0.1"},
        {2, "AdGuard DNS", "94.140.14.14", "94.140.15.15"},
        {3, "Quad9 DNS", "9.9.9.9", "149.112.112.112"},
        {-1, "Google DNS", "8.8.8.8", "8.8.4.4"},
        {4, "Google DNS", "8.8.8.8", "8.8.4.4"},
        {7, "Google DNS", "8.8.8.8", "8.8.4.4"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(DnsPreset::fromValue(c.value).label, c.label);
        EXPECT_EQ(Utils::dnsCustom(c.value).dump(), Json({{"servers", {c.first, c.second}}}).dump());
    }
    // The note travels with the preset; checked here for the default one.
    EXPECT_EQ(DnsPreset::fromValue(0).note, "Mặc định · Nhanh, ổn định và tương thích rộng");
}

// Indexes 0 to 2 select their own profile; anything outside, such as 5 or -1, falls back to
// profile 0 with leastPing.
TEST(LoadBalancingProfileTest, FromIndexFallsBackToTheFirstProfile)
{
    const struct {
        std::int64_t index;
        int expected;
        LoadBalancingStrategy strategy;
    } cases[] = {
        {0, 0, LoadBalancingStrategy::leastPing},
        {1, 1, LoadBalancingStrategy::leastLoad},
        {2, 2, LoadBalancingStrategy::roundRobin},
        {5, 0, LoadBalancingStrategy::leastPing},
        {-1, 0, LoadBalancingStrategy::leastPing},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.index);
        const auto &p = LoadBalancingProfile::fromIndex(c.index);
        EXPECT_EQ(p.index, c.expected);
        EXPECT_EQ(p.strategy, c.strategy);
    }
    EXPECT_EQ(LoadBalancingProfile::fromIndex(1).title, "Load Balancing · Ổn định");
}

TEST(LoadBalancingStrategyTest, NamesRoundTripAndUnknownNamesAreRefused)
{
    // Each strategy's name must convert back to the same strategy.
    for (auto s : {LoadBalancingStrategy::leastPing, LoadBalancingStrategy::leastLoad,
                   LoadBalancingStrategy::roundRobin})
        EXPECT_EQ(loadBalancingStrategyFromName(toString(s)), s);
    EXPECT_EQ(toString(LoadBalancingStrategy::leastLoad), "leastLoad");
    // Matching is exact: empty text, a different letter case, an unknown name and a trailing space
    // all give an empty optional.
    for (const char *bad : {"", "leastping", "random", "leastPing "})
        EXPECT_FALSE(loadBalancingStrategyFromName(bad).has_value()) << bad;
}

// Entry 0 is domain:ru and the other 34 follow in std::string order; the distinct count of 35
// equals ru plus the 29 service domains, four fixed zones and the city zone.
TEST(ZoneListTest, DefaultListIsRuFirstThenThirtyFourSortedDistinctEntries)
{
    const auto zones = XrayBuildSettings::defaultZoneList();
    ASSERT_EQ(zones.size(), 35u);
    EXPECT_EQ(zones.front(), "domain:ru");
    EXPECT_TRUE(std::is_sorted(zones.begin() + 1, zones.end()));
    EXPECT_EQ(std::set<std::string>(zones.begin(), zones.end()).size(), 35u);
    EXPECT_EQ(XrayBuildSettings::defaultServiceDomains().size(), 29u);
    for (const char *fixed : {"domain:su", "domain:tatar", "domain:xn--d1acj3b", "domain:xn--p1ai"})
        EXPECT_NE(std::find(zones.begin(), zones.end(), fixed), zones.end()) << fixed;
    EXPECT_NE(std::find(zones.begin(), zones.end(), XrayBuildSettings::defaultCityZone()), zones.end());
    for (const auto &z : zones)
        EXPECT_TRUE(z.starts_with("domain:")) << z;
}

TEST(ZoneListTest, ConfiguredCityAndServicesAreSortedInBehindRu)
{
    // Services given out of order are sorted with the city and the four fixed zones behind ru:
    // a.example before b.example, spb before su because p precedes u, and the xn-- names last.
    const auto zones = XrayBuildSettings::composeZoneList("domain:spb", {"domain:b.example", "domain:a.example"});
    const std::vector<std::string> expected{"domain:ru",       "domain:a.example", "domain:b.example",
                                            "domain:spb",      "domain:su",        "domain:tatar",
                                            "domain:xn--d1acj3b", "domain:xn--p1ai"};
    EXPECT_EQ(zones, expected);
}
