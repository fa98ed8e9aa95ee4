// Card values and the current-entry rule of the subscription switch sheet.
#include "account/subscriptioncard.h"
#include "storage/cacheutil.h"
#include "storage/keys.h"
#include "support/testsupport.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace tovana;
using json = nlohmann::ordered_json;

namespace {

// Builds a card from one JSON entry. By default the CurrentSubscription is empty, so it matches
// nothing.
SubscriptionCard card(const char *entry, CurrentSubscription current = {})
{
    return SubscriptionCard::from(json::parse(entry), current);
}

QString localDate(qint64 seconds)
{
    // Expected dates use the same local-time dd/MM/yyyy format as the card.
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("dd/MM/yyyy"));
}

TEST(SubscriptionCard, Gigabytes)
{
    // Bytes are divided by 1073741824 and rounded to nearest: 1610612736 is 1.5 and gives "2",
    // 1342177280 is 1.25 and gives "1", and 536870912.0 is 0.5 and gives "1". Missing, null or
    // text values give "0".
    const std::vector<std::pair<const char *, QString>> cases = {
        {R"({"id":1,"transfer_enable":1610612736})", "2"},   // 1.5 GiB
        {R"({"id":1,"transfer_enable":1342177280})", "1"},   // 1.25 GiB
        {R"({"id":1,"transfer_enable":107374182400})", "100"},
        {R"({"id":1,"transfer_enable":0})", "0"},
        {R"({"id":1})", "0"},
        {R"({"id":1,"transfer_enable":null})", "0"},
        {R"({"id":1,"transfer_enable":"1073741824"})", "0"},
        {R"({"id":1,"transfer_enable":536870912.0})", "1"},  // half rounds up
    };
    for (const auto &[entry, gb] : cases)
        EXPECT_EQ(card(entry).gigabytes, gb) << entry;
}

TEST(SubscriptionCard, DeviceLimit)
{
    // The entry's own device_limit wins over the plan's, and a null one falls back to the plan.
    // With neither it is "Unlimited". A numeric text is accepted, unlike transfer_enable.
    const std::vector<std::pair<const char *, QString>> cases = {
        {R"({"device_limit":5,"plan":{"device_limit":3}})", "5"},
        {R"({"plan":{"device_limit":3}})", "3"},
        {R"({"device_limit":null,"plan":{"device_limit":3}})", "3"},
        {R"({"plan":{"name":"x"}})", "Unlimited"},
        {R"({})", "Unlimited"},
        {R"({"device_limit":"2"})", "2"},
    };
    for (const auto &[entry, limit] : cases)
        EXPECT_EQ(card(entry).deviceLimit, limit) << entry;
}

TEST(SubscriptionCard, Expiry)
{
    const qint64 when = 1767225600;
    // A missing or null expiry shows the fixed lifetime text.
    EXPECT_EQ(card(R"({})").expiry, QStringLiteral("Trọn đời"));
    EXPECT_EQ(card(R"({"expired_at":null})").expiry, QStringLiteral("Trọn đời"));
    EXPECT_EQ(card(R"({"expired_at":1767225600})").expiry, localDate(when));
    // A digit string is read like the number. Unreadable text counts as epoch 0 and shows that
    // date instead of the lifetime text.
    EXPECT_EQ(card(R"({"expired_at":"1767225600"})").expiry, localDate(when));
    EXPECT_EQ(card(R"({"expired_at":"never"})").expiry, localDate(0));
    EXPECT_EQ(card(R"({"expired_at":1767225600})").expiryLine(), QStringLiteral("HSD ") + localDate(when));
}

TEST(SubscriptionCard, NameAndLines)
{
    const auto named = card(R"({"id":4,"plan":{"name":"Gói Vàng"},"transfer_enable":2147483648,"device_limit":2})");
    EXPECT_EQ(named.name, QStringLiteral("Gói Vàng"));
    // 2147483648 bytes is exactly 2 GB, and trafficLine joins that with the device limit.
    EXPECT_EQ(named.trafficLine(), QStringLiteral("Lưu lượng 2 GB · Thiết bị 2"));
    // A missing plan, a null plan or a plan without a name all fall back to "Unknown Plan".
    EXPECT_EQ(card(R"({"id":4})").name, QStringLiteral("Unknown Plan"));
    EXPECT_EQ(card(R"({"id":4,"plan":null})").name, QStringLiteral("Unknown Plan"));
    EXPECT_EQ(card(R"({"id":4,"plan":{"id":1}})").name, QStringLiteral("Unknown Plan"));
}

TEST(CurrentSubscription, TheStoredIdWinsOverThePlan)
{
    const CurrentSubscription byId{7, 3};
    // When a subscription id is known, only an id match counts: id 8 fails although its plan_id is
    // 3.
    EXPECT_TRUE(byId.matches(json::parse(R"({"id":7,"plan_id":3})")));
    EXPECT_FALSE(byId.matches(json::parse(R"({"id":8,"plan_id":3})")));
    EXPECT_FALSE(card(R"({"id":7})", byId).canSwitch());
    // canSwitch is false exactly for the entry that matches the current one, so id 8 can be
    // chosen.
    EXPECT_TRUE(card(R"({"id":8,"plan_id":3})", byId).canSwitch());

    const CurrentSubscription byPlan{std::nullopt, 3};
    // Without an id, any entry with the same plan_id matches, so both 7 and 8 count as current.
    EXPECT_TRUE(byPlan.matches(json::parse(R"({"id":7,"plan_id":3})")));
    EXPECT_TRUE(byPlan.matches(json::parse(R"({"id":8,"plan_id":3})")));
    EXPECT_FALSE(byPlan.matches(json::parse(R"({"id":9,"plan_id":5})")));

    const CurrentSubscription none;
    // An empty CurrentSubscription matches no entry.
    EXPECT_FALSE(none.matches(json::parse(R"({"id":7,"plan_id":3})")));
    // An entry without a usable id cannot be switched to.
    EXPECT_FALSE(card(R"({"id":"7"})").canSwitch());
}

TEST(CurrentSubscription, ReadFromTheStore)
{
    // This test uses the in-memory store directly because it has no fixture class with a SetUp.
    CacheUtil::useInMemoryForTests();
    auto storeInfo = [](const char *text) {
        testsupport::runTask(CacheUtil::setString(QString::fromLatin1(Keys::SUBSCRIBE_INFO), QString::fromLatin1(text)));
    };
    struct Case {
        const char *info;
        std::optional<qint64> subscriptionId;
        std::optional<qint64> planId;
    };
    // subscription_id counts only as an integer JSON number, so "7" and 7.0 give nullopt, and a
    // null plan_id gives nullopt. Unreadable text clears both.
    const std::vector<Case> cases = {
        {R"({"subscription_id":7,"plan_id":3})", 7, 3},
        {R"({"subscription_id":"7","plan_id":3})", std::nullopt, 3},
        {R"({"subscription_id":7.0,"plan_id":null})", std::nullopt, std::nullopt},
        {R"({"time":1})", std::nullopt, std::nullopt},
        {"garbage", std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        storeInfo(c.info);
        const auto current = CurrentSubscription::fromStored();
        EXPECT_EQ(current.subscriptionId, c.subscriptionId) << c.info;
        EXPECT_EQ(current.planId, c.planId) << c.info;
    }
}

}
