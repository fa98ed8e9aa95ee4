/*
 * Tests the settings layer: the Utils and WebHelper getters and setters that sit over CacheUtil.
 * Before each test, CacheUtil switches to an in-memory MemoryPreferenceBackend, so tests can read
 * stored raw values and plant their own. Setters return a QCoro task, which runTask drives to
 * completion, and they clamp or reset input that is out of range. Getters fall back to defaults
 * when a value is absent, out of range or of the wrong kind. The server list is parsed from a JSON
 * array held in the store and kept in memory until setListData or clearListDataCache, and raw
 * access encodes both key and value with CacheUtil::encode.
 */
#include "storage/appconfig.h"
#include "storage/cacheutil.h"
#include "storage/memorypreferencebackend.h"
#include "storage/settings.h"

#include "printers.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tovana;
using testsupport::runTask;

namespace {

// The Keys constants are const char pointers; this turns them into the QString keys that CacheUtil
// takes.
QString k(const char *name) { return QString::fromLatin1(name); }

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Resetting the config to its defaults and giving CacheUtil a fresh in-memory store keeps
        // values from leaking from one test into the next, which the defaults test relies on.
        AppConfig::setInstanceForTests(AppConfig::defaults());
        CacheUtil::useInMemoryForTests();
    }
    // dynamic_cast yields null if the store is not the memory backend, so this is valid only after
    // useInMemoryForTests has run in SetUp.
    MemoryPreferenceBackend *prefs() { return dynamic_cast<MemoryPreferenceBackend *>(CacheUtil::prefs()); }
};

// Only name and data are set; the other fields stay nullopt, so lists built this way compare equal
// after a round trip through storage.
Server server(const char *name, const char *data)
{
    Server s;
    s.name = name;
    s.data = data;
    return s;
}

}

TEST_F(SettingsTest, FreshInstallationReadsTheDefaults)
{
    EXPECT_TRUE(Utils::getListData().empty());
    EXPECT_EQ(Utils::getIndex(), -1);
    EXPECT_EQ(Utils::getLoadBalancingProfileIndex(), 0);
    EXPECT_EQ(Utils::selectedDnsCustom(), 0);
    // With no download time stored, getTimeUpdateServer is nullopt and isShouldNotUpdateServer is
    // false, matching the "never downloaded" case of the refresh-period test.
    EXPECT_EQ(Utils::getTimeUpdateServerInt(), 660);
    EXPECT_EQ(Utils::getTimeUpdateServer(), std::nullopt);
    EXPECT_FALSE(Utils::isShouldNotUpdateServer());
    EXPECT_EQ(Utils::getPingUsed(), 1);
    EXPECT_FALSE(Utils::getIsAutoConnect());
    EXPECT_TRUE(Utils::getIsAutoUpdateServer());
    EXPECT_FALSE(Utils::getIsLoadBalanced());
    EXPECT_TRUE(Utils::getIsOptimizeRouting());
    EXPECT_EQ(Utils::getSubscribeInfo(), std::nullopt);
    EXPECT_FALSE(WebHelper::getLogin());
    EXPECT_EQ(WebHelper::getEmail(), QString());
    EXPECT_EQ(WebHelper::getPassword(), QString());
    EXPECT_FALSE(CacheUtil::getBool(k(Keys::ONBOARDED)));
    EXPECT_EQ(Utils::storedThemeName(), QStringLiteral("system"));
    EXPECT_EQ(Utils::storedLocaleCode(), std::nullopt);
    EXPECT_EQ(Utils::storedConnectionTypeName(), QStringLiteral("systemProxy"));
}

TEST_F(SettingsTest, BooleanSwitchesRoundTrip)
{
    // std::function lets the setters and getters of each switch share one table, keyed by the
    // preference name they write.
    const struct {
        const char *key;
        std::function<QCoro::Task<bool>(bool)> set;
        std::function<bool()> get;
    } switches[] = {
        {Keys::IS_AUTO_CONNECT, Utils::setIsAutoConnect, Utils::getIsAutoConnect},
        {Keys::IS_AUTO_UPDATE_SERVER, Utils::setIsAutoUpdateServer, Utils::getIsAutoUpdateServer},
        {Keys::IS_LOAD_BALANCED, Utils::setIsLoadBalanced, Utils::getIsLoadBalanced},
        {Keys::IS_OPTIMIZE_ROUTING, Utils::setIsOptimizeRouting, Utils::getIsOptimizeRouting},
    };
    for (const auto &s : switches) {
        // The sequence true, false, true makes each value differ from the one before it, so a
        // setter that ignored its argument would fail.
        for (bool v : {true, false, true}) {
            EXPECT_TRUE(runTask(s.set(v))) << s.key;
            EXPECT_EQ(s.get(), v) << s.key;
            // The default passed is the opposite of v, so a missing entry would read wrong; this
            // shows the setter writes under exactly that key.
            EXPECT_EQ(CacheUtil::getBool(k(s.key), !v), v) << s.key;
        }
    }
    runTask(WebHelper::setLogin(true));
    EXPECT_TRUE(WebHelper::getLogin());
    EXPECT_TRUE(CacheUtil::getBool(k(Keys::IS_LOGIN_WEB)));
}

TEST_F(SettingsTest, SettersApplyTheirLimits)
{
    // Minutes are clamped to the range 1 to 99999. A DNS choice outside 0 to 3 (7 and -1 are
    // tried) is stored as 0. The profile index, data index and timestamps are stored as given,
    // including a profile of 3, which the getter later folds to 0.
    const struct {
        const char *what;
        std::function<QCoro::Task<bool>(qint64)> set;
        const char *key;
        qint64 given;
        qint64 stored;
    } cases[] = {
        {"minutes 0", Utils::setTimeUpdateServerInt, Keys::AUTO_UPDATE_MINUTES, 0, 1},
        {"minutes -30", Utils::setTimeUpdateServerInt, Keys::AUTO_UPDATE_MINUTES, -30, 1},
        {"minutes 1", Utils::setTimeUpdateServerInt, Keys::AUTO_UPDATE_MINUTES, 1, 1},
        {"minutes 99999", Utils::setTimeUpdateServerInt, Keys::AUTO_UPDATE_MINUTES, 99999, 99999},
        {"minutes 100000", Utils::setTimeUpdateServerInt, Keys::AUTO_UPDATE_MINUTES, 100000, 99999},
        {"dns 3", Utils::setSelectedDnsCustom, Keys::DNS_CUSTOM, 3, 3},
        {"dns 7", Utils::setSelectedDnsCustom, Keys::DNS_CUSTOM, 7, 0},
        {"dns -1", Utils::setSelectedDnsCustom, Keys::DNS_CUSTOM, -1, 0},
        {"profile 3 unchanged", Utils::setLoadBalancingProfileIndex, Keys::LOAD_BALANCING_PROFILE_INDEX, 3, 3},
        {"index unchanged", Utils::setIndex, Keys::DATA_INDEX, 42, 42},
        {"index -1", Utils::setIndex, Keys::DATA_INDEX, -1, -1},
        {"time server", Utils::setTimeUpdateServer, Keys::TIME_SERVER, 1735689600000, 1735689600000},
        {"time login", Utils::setTimeLogin, Keys::TIME_LOGIN, 1735689600001, 1735689600001},
        {"time connected", Utils::setTimeConnection, Keys::TIME_CONNECTED, 1735689600002, 1735689600002},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(runTask(c.set(c.given))) << c.what;
        EXPECT_EQ(CacheUtil::getInt(k(c.key)), c.stored) << c.what;
    }
    // Planting 0 directly shows that getPingUsed reads the stored value rather than a constant;
    // after setPingUsed, the store holds 1.
    runTask(CacheUtil::setInt(k(Keys::PING_USED_CONNECT), 0));
    EXPECT_EQ(Utils::getPingUsed(), 0);
    runTask(Utils::setPingUsed());
    EXPECT_EQ(CacheUtil::getInt(k(Keys::PING_USED_CONNECT)), 1);
}

TEST_F(SettingsTest, GettersFoldStoredValuesOutsideTheirRange)
{
    // The stored values bypass the setters. The profile index reads back only in the range 0 to 2,
    // so 3 and -1 read as 0. A DNS choice above 3 reads as 0, and in-range values pass through
    // unchanged.
    const struct {
        const char *key;
        qint64 stored;
        std::function<qint64()> get;
        qint64 read;
    } cases[] = {
        {Keys::LOAD_BALANCING_PROFILE_INDEX, 3, [] { return Utils::getLoadBalancingProfileIndex(); }, 0},
        {Keys::LOAD_BALANCING_PROFILE_INDEX, -1, [] { return Utils::getLoadBalancingProfileIndex(); }, 0},
        {Keys::LOAD_BALANCING_PROFILE_INDEX, 2, [] { return Utils::getLoadBalancingProfileIndex(); }, 2},
        {Keys::DNS_CUSTOM, 5, [] { return Utils::selectedDnsCustom(); }, 0},
        {Keys::DNS_CUSTOM, 3, [] { return Utils::selectedDnsCustom(); }, 3},
        {Keys::DATA_INDEX, 7, [] { return Utils::getIndex(); }, 7},
        {Keys::AUTO_UPDATE_MINUTES, 30, [] { return Utils::getTimeUpdateServerInt(); }, 30},
    };
    for (const auto &c : cases) {
        runTask(CacheUtil::setInt(k(c.key), c.stored));
        EXPECT_EQ(c.get(), c.read) << c.key << " " << c.stored;
    }
    // A value of the wrong kind reads as the default.
    prefs()->putRaw(CacheUtil::encode(k(Keys::DNS_CUSTOM)), QStringLiteral("Cloudflare"));
    EXPECT_EQ(Utils::selectedDnsCustom(), 0);
}

TEST_F(SettingsTest, ServerListRefreshPeriod)
{
    // now is passed in explicitly, so the cases do not depend on the clock; minute is 60 000, the
    // unit in which the stored times differ.
    const qint64 now = 1'750'000'000'000;
    const qint64 minute = 60'000;
    // Elapsed time strictly below period × minute means no update. For example, a download at now
    // - 660 × 60 000 + 1 leaves 39 599 999 elapsed, which is below 39 600 000, so the result is
    // true. A download exactly 660 minutes back gives false.
    const struct {
        const char *what;
        std::optional<qint64> downloaded;
        qint64 period;
        bool shouldNotUpdate;
    } cases[] = {
        {"never downloaded", std::nullopt, 660, false},
        {"a minute ago", now - minute, 660, true},
        {"just under the period", now - 660 * minute + 1, 660, true},
        {"exactly the period", now - 660 * minute, 660, false},
        {"long ago", now - 661 * minute, 660, false},
        {"short period run out", now - 2 * minute, 1, false},
    };
    for (const auto &c : cases) {
        // A fresh store for each case makes sure no download time from an earlier case is still
        // present.
        CacheUtil::useInMemoryForTests();
        if (c.downloaded)
            runTask(Utils::setTimeUpdateServer(*c.downloaded));
        // The period is set even for the default 660, so each case states its own period.
        runTask(Utils::setTimeUpdateServerInt(c.period));
        EXPECT_EQ(Utils::isShouldNotUpdateServer(now), c.shouldNotUpdate) << c.what;
    }
}

TEST_F(SettingsTest, ServerListIsCachedUntilSetListData)
{
    const std::vector<Server> first = {server("A", "vless://a"), server("B", "trojan://b")};
    const std::vector<Server> second = {server("C", "ss://c")};

    EXPECT_TRUE(runTask(Utils::setListData(first)));
    EXPECT_EQ(Utils::getListData(), first);

    // Written behind the cache's back: still the list kept in memory.
    runTask(CacheUtil::setList(second));
    EXPECT_EQ(Utils::getListData(), first);

    // setListData writes the store and replaces the cached list together, so the new list is seen
    // at once.
    EXPECT_TRUE(runTask(Utils::setListData(second)));
    EXPECT_EQ(Utils::getListData(), second);
}

TEST_F(SettingsTest, UnreadableServerListGivesEmptyListAndKeepsTheEntry)
{
    // Both the key and the value are encoded in the raw store, so planted entries must go through
    // encode the same way.
    const QString storedKey = CacheUtil::encode(k(Keys::DATA_LIST));
    // Three unreadable forms: an object instead of an array, an array cut off mid-string, and text
    // that is not JSON.
    for (const QString &text : {QStringLiteral("{\"name\":\"x\"}"), QStringLiteral("[\"{\\\"name\\\""),
                                QStringLiteral("garbage")}) {
        const QString stored = CacheUtil::encode(text);
        prefs()->putRaw(storedKey, stored);
        // Without clearing, the cache would return the list parsed earlier and the planted text
        // would never be read.
        Utils::clearListDataCache();
        EXPECT_TRUE(Utils::getListData().empty()) << text.toStdString();
        // The unreadable entry stays in the store byte for byte; reading never deletes or rewrites
        // it.
        EXPECT_EQ(prefs()->persisted().value(storedKey).toString(), stored);
    }
}

TEST_F(SettingsTest, ElementsThatAreNotServerObjectsAreSkipped)
{
    // Elements stored as JSON text are parsed, and an element that is already an object is also
    // taken. A number, null, text that is not JSON, and text that parses to an array are skipped,
    // so three servers survive, in their original order.
    const auto list = nlohmann::ordered_json::array({
        R"({"name":"Hà Nội","info":null,"data":"vmess://x","flag":"VN","ping":12})",
        5,
        "not json",
        "[1,2]",
        nullptr,
        nlohmann::ordered_json{{"name", "object stored as such"}},
        R"({"name":"Tokyo"})",
    });
    // The array is dumped to text and encoded before planting, in the same form as the other raw
    // entries in these tests.
    const QString stored = CacheUtil::encode(QString::fromStdString(list.dump()));
    prefs()->putRaw(CacheUtil::encode(k(Keys::DATA_LIST)), stored);

    const auto servers = Utils::getListData();
    ASSERT_EQ(servers.size(), 3u);
    EXPECT_EQ(servers[0].name, "Hà Nội");
    EXPECT_EQ(servers[0].ping, 12);
    EXPECT_EQ(servers[1].name, "object stored as such");
    EXPECT_EQ(servers[2].name, "Tokyo");
    EXPECT_EQ(servers[2].data, std::nullopt);
    // Nothing is written back.
    EXPECT_EQ(prefs()->persisted().value(CacheUtil::encode(k(Keys::DATA_LIST))).toString(), stored);
}

TEST_F(SettingsTest, StoredNamesAreMatchedAgainstTheirAllowedValues)
{
    // Matching is exact and case sensitive. "Dark" and "sepia" fall back to system, "fr" and
    // "zh_CN" give no locale, and "tun" falls back to systemProxy.
    const struct {
        const char *key;
        std::optional<QString> stored;
        std::function<std::optional<QString>()> read;
        std::optional<QString> expected;
    } cases[] = {
        {Keys::KEY_THEME, QStringLiteral("dark"), [] { return std::optional(Utils::storedThemeName()); }, QStringLiteral("dark")},
        {Keys::KEY_THEME, QStringLiteral("light"), [] { return std::optional(Utils::storedThemeName()); }, QStringLiteral("light")},
        {Keys::KEY_THEME, QStringLiteral("Dark"), [] { return std::optional(Utils::storedThemeName()); }, QStringLiteral("system")},
        {Keys::KEY_THEME, QStringLiteral("sepia"), [] { return std::optional(Utils::storedThemeName()); }, QStringLiteral("system")},
        {Keys::KEY_LOCALE, QStringLiteral("zh"), [] { return Utils::storedLocaleCode(); }, QStringLiteral("zh")},
        {Keys::KEY_LOCALE, QStringLiteral("vi"), [] { return Utils::storedLocaleCode(); }, QStringLiteral("vi")},
        {Keys::KEY_LOCALE, QStringLiteral("fr"), [] { return Utils::storedLocaleCode(); }, std::nullopt},
        {Keys::KEY_LOCALE, QStringLiteral("zh_CN"), [] { return Utils::storedLocaleCode(); }, std::nullopt},
        {Keys::CONNECTION_TYPE, QStringLiteral("vpn"), [] { return std::optional(Utils::storedConnectionTypeName()); }, QStringLiteral("vpn")},
        {Keys::CONNECTION_TYPE, QStringLiteral("proxy"), [] { return std::optional(Utils::storedConnectionTypeName()); }, QStringLiteral("proxy")},
        {Keys::CONNECTION_TYPE, QStringLiteral("tun"), [] { return std::optional(Utils::storedConnectionTypeName()); }, QStringLiteral("systemProxy")},
    };
    for (const auto &c : cases) {
        // Every case has a stored value, so dereferencing the optional holds.
        runTask(CacheUtil::setString(k(c.key), *c.stored));
        EXPECT_EQ(c.read(), c.expected) << c.key << " " << c.stored->toStdString();
    }
}

TEST_F(SettingsTest, AccountFieldsRoundTrip)
{
    EXPECT_TRUE(runTask(WebHelper::setEmail(QStringLiteral("lan@example.vn"))));
    EXPECT_TRUE(runTask(WebHelper::setPassword(QStringLiteral("mật-khẩu"))));
    // The subscription info is stored and read back as the same string; it is not reparsed.
    EXPECT_TRUE(runTask(Utils::setSubscribeInfo(QStringLiteral(R"({"plan_id":3,"time":1})"))));
    EXPECT_EQ(WebHelper::getEmail(), QStringLiteral("lan@example.vn"));
    EXPECT_EQ(WebHelper::getPassword(), QStringLiteral("mật-khẩu"));
    EXPECT_EQ(Utils::getSubscribeInfo(), QStringLiteral(R"({"plan_id":3,"time":1})"));
    // The password is a secret: nothing of it in the preference store.
    EXPECT_FALSE(prefs()->keys().contains(CacheUtil::encode(k(Keys::PASSWORD))));
}
