// The DNS preset and balancing profile as stored, and the builder settings
// taken from AppConfig.
#include "engine/presetsettings.h"
#include "storage/appconfig.h"
#include "storage/cacheutil.h"
#include "storage/settings.h"

#include "support/testsupport.h"
#include "testlinks.h"

#include <gtest/gtest.h>

using namespace tovana;
using Json = nlohmann::ordered_json;

// Every test starts by switching CacheUtil to in-memory storage; the first test relies on nothing
// being stored there yet.
class PresetSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { CacheUtil::useInMemoryForTests(); }
};

TEST_F(PresetSettingsTest, NothingStoredMeansGoogleDns)
{
    // Called without an argument, dnsCustom reads the stored preset; with none stored it gives
    // value 0, Google.
    EXPECT_EQ(Utils::dnsCustom(), Json({{"servers", {"8.8.8.8", "8.8.4.4"}}}));
    EXPECT_EQ(Utils::selectedDnsLabel() + QStringLiteral(" · ") + Utils::selectedDnsNote(),
              QStringLiteral("Google DNS · Mặc định · Nhanh, ổn định và tương thích rộng"));
    // parseConfigV2Ray without a preset argument also takes the stored one.
    const auto config = Json::parse(testsupport::runTask(Utils::parseConfigV2Ray(testlinks::trojan("t.example.com"))));
    EXPECT_EQ(config["dns"]["servers"][0], "8.8.8.8");
}

// Each case stores a value and then checks every reader at once, so none of them may hold on to an
// earlier choice; the final 1 shows the choice moves back from the fallback.
TEST_F(PresetSettingsTest, StoredDnsPresetIsReadAtEachUse)
{
    const struct {
        qint64 stored;
        const char *label;
        const char *firstServer;
    } cases[] = {
        {2, "AdGuard DNS", "94.140.14.14"},
        {3, "Quad9 DNS", "9.9.9.9"},
        {7, "Google DNS", "8.8.8.8"}, // never stored as such
        {1, "Cloudflare DNS", "1.1.1.1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_TRUE(testsupport::runTask(Utils::setSelectedDnsCustom(c.stored)));
        EXPECT_EQ(Utils::selectedDnsLabel(), QString::fromUtf8(c.label));
        EXPECT_EQ(Utils::dnsCustom()["servers"][0], c.firstServer);
        const auto config = Json::parse(testsupport::runTask(Utils::parseConfigV2Ray(R"({"outbounds": []})")));
        EXPECT_EQ(config["dns"]["servers"][0], c.firstServer);
        // The builder settings take their preset from the same stored value.
        EXPECT_EQ(Utils::xrayBuildSettings().dnsPreset, Utils::selectedDnsCustom());
    }
}

TEST_F(PresetSettingsTest, StoredProfileIndexChoosesTheStrategy)
{
    const struct {
        qint64 stored;
        int profile;
        LoadBalancingStrategy strategy;
    } cases[] = {
        {1, 1, LoadBalancingStrategy::leastLoad},
        {2, 2, LoadBalancingStrategy::roundRobin},
        {5, 0, LoadBalancingStrategy::leastPing},
        {-3, 0, LoadBalancingStrategy::leastPing},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        // Storing an out-of-range index still succeeds; only reading maps it back to profile 0
        // with leastPing.
        EXPECT_TRUE(testsupport::runTask(Utils::setLoadBalancingProfileIndex(c.stored)));
        EXPECT_EQ(Utils::selectedLoadBalancingProfile().index, c.profile);
        EXPECT_EQ(Utils::selectedLoadBalancingProfile().strategy, c.strategy);
    }
}

TEST_F(PresetSettingsTest, BuilderSettingsComeFromAppConfig)
{
    auto config = AppConfig::defaults();
    // With default AppConfig values the builder uses the default probe URL and zone list.
    const auto defaults = Utils::xrayBuildSettings(config, 0);
    EXPECT_EQ(defaults.connectivityCheckUrl, XrayBuildSettings::defaultConnectivityCheckUrl());
    EXPECT_EQ(defaults.zoneList, XrayBuildSettings::defaultZoneList());

    config.connectivityCheckUrl = QStringLiteral("https://probe.example/generate_204");
    config.cityZone = QStringLiteral("domain:spb");
    const auto custom = Utils::xrayBuildSettings(config, 3);
    EXPECT_EQ(custom.dnsPreset, 3);
    EXPECT_EQ(custom.connectivityCheckUrl, "https://probe.example/generate_204");
    // The zone list is whatever the config composes: ru first, with the configured city inside it.
    EXPECT_EQ(custom.zoneList, config.zoneListStd());
    EXPECT_EQ(custom.zoneList.front(), "domain:ru");
    EXPECT_NE(std::find(custom.zoneList.begin(), custom.zoneList.end(), "domain:spb"), custom.zoneList.end());
}
