/*
 * Checks tryAddServer, which decodes a payload, replaces the stored server list and, if the screen
 * still exists, records the change time in its StateModel. Each test starts from an in-memory
 * store that holds one server named "old". The list cache is cleared before reading back, so each
 * check reads the stored list.
 */
#include "account/serverimport.h"
#include "fixtures.h"
#include "storage/cacheutil.h"
#include "storage/settings.h"

#include <QObject>

#include <gtest/gtest.h>

using namespace tovana;

namespace {

class TryAddServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The in-memory store must be switched on before the first write, or the seed would go to
        // persistent storage.
        CacheUtil::useInMemoryForTests();
        Server old;
        old.name = "old";
        old.data = "trojan://old@203.0.113.1:443#old";
        testsupport::runTask(Utils::setListData({old}));
    }

    NodeListDecoder::Settings settings{accounttest::fixtureTable(), accounttest::kFixturePassword};
};

}

TEST_F(TryAddServer, ReplacesTheStoredListAndTellsTheHomeScreen)
{
    QObject screen;
    // The clock lambda fixes the time that serverChangedAt records, so it can be compared exactly.
    StateModel state(nullptr, [] { return qint64(1234); });
    const bool stored = testsupport::runTask(
        tryAddServer(ScreenRef(&screen, &state), accounttest::fixture("nodes.hidden.txt"), settings));
    EXPECT_TRUE(stored);
    // Clearing the cache makes getListData read what was stored, not what is still cached.
    Utils::clearListDataCache();
    const auto list = Utils::getListData();
    ASSERT_EQ(list.size(), 7u);
    EXPECT_EQ(list[0].flag, "JP");
    EXPECT_EQ(state.serverChangedAt(), 1234);
}

TEST_F(TryAddServer, NothingBuiltLeavesTheStoredListAlone)
{
    QObject screen;
    StateModel state(nullptr, [] { return qint64(1234); });
    // A payload that builds no servers returns false, keeps "old" and leaves serverChangedAt at 0.
    const bool stored = testsupport::runTask(tryAddServer(ScreenRef(&screen, &state), "<html>nope</html>", settings));
    EXPECT_FALSE(stored);
    Utils::clearListDataCache();
    const auto list = Utils::getListData();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "old");
    EXPECT_EQ(state.serverChangedAt(), 0);
}

TEST_F(TryAddServer, AGoneScreenIsNotTold)
{
    StateModel state(nullptr, [] { return qint64(99); });
    ScreenRef ref;
    {
        QObject screen;
        // The QObject is destroyed at the brace, so the ref outlives its screen.
        ref = ScreenRef(&screen, &state);
    }
    EXPECT_TRUE(testsupport::runTask(tryAddServer(ref, accounttest::fixture("nodes.txt"), settings)));
    // A gone screen and no screen at all both still store the list and return true, and neither
    // stamps the state.
    EXPECT_TRUE(testsupport::runTask(tryAddServer(std::nullopt, accounttest::fixture("nodes.txt"), settings)));
    EXPECT_EQ(state.serverChangedAt(), 0);
}

TEST_F(TryAddServer, DoesNotTouchTheSelectedIndex)
{
    // Index 5 is past the seven imported servers, yet the import leaves it unchanged.
    testsupport::runTask(Utils::setIndex(5));
    EXPECT_TRUE(testsupport::runTask(tryAddServer(std::nullopt, accounttest::fixture("nodes.txt"), settings)));
    EXPECT_EQ(Utils::getIndex(), 5);
}
