// The subscription switch sheet against the panel simulator.
#include "account/subscriptionswitcher.h"
#include "apisim.h"

#include <QDateTime>
#include <QSignalSpy>

using namespace tovana;
using namespace accountapitest;

namespace {

class SwitcherSim : public ApiSimTest {
protected:
    void SetUp() override
    {
        ApiSimTest::SetUp();
        // Every test here starts signed in with the same token.
        signIn("tok-lan-5e1");
    }

    // Pairs each card's id, or -1 when it has none, with its isCurrent flag in card order, so one
    // comparison checks the whole sheet.
    static std::vector<std::pair<qint64, bool>> currentFlags(const SubscriptionSwitcher &sheet)
    {
        std::vector<std::pair<qint64, bool>> out;
        for (const auto &card : sheet.cards())
            out.emplace_back(card.id.value_or(-1), card.isCurrent);
        return out;
    }
};

TEST_F(SwitcherSim, LoadsTheCardsWithTheirValues)
{
    // Stored subscription 7 on plan 3, which is what marks the current card.
    store(Keys::SUBSCRIBE_INFO, QStringLiteral(R"({"subscription_id":7,"plan_id":3})"));
    SubscriptionSwitcher sheet;
    // A new sheet is loading and not yet empty before any fetch has run.
    EXPECT_TRUE(sheet.loading());
    EXPECT_FALSE(sheet.empty());
    // _fetchPackages is awaited directly so that the cards are filled before the checks.
    testsupport::runTask(sheet._fetchPackages());
    EXPECT_FALSE(sheet.loading());
    ASSERT_EQ(sheet.cards().size(), 3u);

    // Only the stored subscription id is current, though 8 shares its plan.
    EXPECT_EQ(currentFlags(sheet), (std::vector<std::pair<qint64, bool>>{{7, true}, {8, false}, {9, false}}));

    const auto &gold = sheet.cards()[0];
    EXPECT_EQ(gold.name, QStringLiteral("Gói Vàng"));
    EXPECT_EQ(gold.trafficLine(), QStringLiteral("Lưu lượng 100 GB · Thiết bị 5"));
    // The current card cannot be switched to; the other cards can.
    EXPECT_FALSE(gold.canSwitch());
    const auto &second = sheet.cards()[1];
    // 1.5 GiB rounds to 2; the plan's device limit stands in.
    EXPECT_EQ(second.trafficLine(), QStringLiteral("Lưu lượng 2 GB · Thiết bị 3"));
    EXPECT_EQ(second.expiryLine(), QStringLiteral("HSD ") + QDateTime::fromSecsSinceEpoch(1767225600).toString("dd/MM/yyyy"));
    EXPECT_TRUE(second.canSwitch());
    const auto &silver = sheet.cards()[2];
    // A card with no traffic and no device limit shows 0 and "Unlimited", and a missing expiry
    // gets a fixed text instead of a date.
    EXPECT_EQ(silver.trafficLine(), QStringLiteral("Lưu lượng 0 GB · Thiết bị Unlimited"));
    EXPECT_EQ(silver.expiryLine(), QStringLiteral("HSD Trọn đời"));

    // The same cards as QVariantMaps keyed by field name.
    const QVariantList cards = sheet.cardsVariant();
    ASSERT_EQ(cards.size(), 3);
    EXPECT_EQ(cards[0].toMap()[QStringLiteral("isCurrent")].toBool(), true);
    EXPECT_EQ(cards[1].toMap()[QStringLiteral("id")].toLongLong(), 8);
}

TEST_F(SwitcherSim, WithoutAStoredIdEveryEntryOfTheStoredPlanIsCurrent)
{
    // With only plan_id stored, every card on plan 3 counts as current, so both 7 and 8 do.
    store(Keys::SUBSCRIBE_INFO, QStringLiteral(R"({"plan_id":3})"));
    SubscriptionSwitcher sheet;
    testsupport::runTask(sheet._fetchPackages());
    EXPECT_EQ(currentFlags(sheet), (std::vector<std::pair<qint64, bool>>{{7, true}, {8, true}, {9, false}}));
}

TEST_F(SwitcherSim, AFailedListShowsThePanelsMessageThenAnEmptySheet)
{
    // A refused list toasts the panel's message, then ends loading with an empty sheet.
    fault("api/v3/user/subscription/fetch", "403", {{"body", R"({"message":"Thiết bị bị chặn"})"}});
    SubscriptionSwitcher sheet;
    testsupport::runTask(sheet._fetchPackages());
    EXPECT_FALSE(sheet.loading());
    EXPECT_TRUE(sheet.empty());
    EXPECT_EQ(toaster.texts(), QStringList{QStringLiteral(" - Thiết bị bị chặn")});
}

TEST_F(SwitcherSim, AnswersWithoutAListGiveAnEmptySheet)
{
    // Null data, an object instead of a list, and no data key each end loading with an empty
    // sheet.
    for (const char *body : {R"({"data":null})", R"({"data":{"id":7}})", R"({"message":"x"})"}) {
        sim->reset();
        fault("api/v3/user/subscription/fetch", "body", {{"contentType", "application/json"}, {"body", body}});
        SubscriptionSwitcher sheet;
        testsupport::runTask(sheet._fetchPackages());
        EXPECT_FALSE(sheet.loading()) << body;
        EXPECT_TRUE(sheet.empty()) << body;
    }
}

TEST_F(SwitcherSim, ASwitchStoresTheSubscriptionAndTheIdThenCloses)
{
    store(Keys::SUBSCRIBE_INFO, QStringLiteral(R"({"subscription_id":7})"));
    int callbacks = 0;
    SubscriptionSwitcher sheet([&] { ++callbacks; });
    QSignalSpy closed(&sheet, &SubscriptionSwitcher::closeRequested);
    testsupport::runTask(sheet._fetchPackages());
    // Taken before the switch so that the stored time can be required to be newer.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    // Switching to 9 sends it as subscription_id, stores it as the active id and stores the
    // returned subscription with a fresh time. It then toasts an info success, calls the callback
    // once and emits closeRequested(true).
    testsupport::runTask(sheet._handleSwitch(9));

    EXPECT_EQ(requestsTo("api/v3/user/getSubscribe").at(0)["query"]["subscription_id"], "9");
    EXPECT_EQ(stored(Keys::ACTIVE_SUB_ID), QStringLiteral("9"));
    const json info = storedSubscription();
    EXPECT_EQ(info["subscription_id"], 9);
    EXPECT_GE(info["time"].get<qint64>(), before);
    EXPECT_EQ(toaster.texts(), QStringList{QStringLiteral("Đổi gói thành công!")});
    EXPECT_EQ(toaster.toasts[0].type, ToastType::info);
    EXPECT_EQ(callbacks, 1);
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed[0][0].toBool(), true);
    EXPECT_FALSE(sheet.switching());
    // The switch downloads no node list itself.
    EXPECT_TRUE(requestsTo("api/v1/client/subscribe").empty());
}

TEST_F(SwitcherSim, ASecondTapWhileSwitchingDoesNothing)
{
    // The first getSubscribe times out, which keeps the first switch pending while a second one is
    // tried.
    fault("api/v3/user/getSubscribe", "timeout", {{"times", 1}});
    SubscriptionSwitcher sheet;
    // switchTo starts the switch without waiting for it, so switching is already true.
    sheet.switchTo(8);
    ASSERT_TRUE(sheet.switching());
    // A switch started while another is pending does nothing, so only the request for 8 is ever
    // sent.
    testsupport::runTask(sheet._handleSwitch(9));
    ASSERT_TRUE(waitUntil([&] { return !sheet.switching(); }));
    const auto asked = requestsTo("api/v3/user/getSubscribe");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["query"]["subscription_id"], "8");
}

TEST_F(SwitcherSim, FailedSwitchesStoreNothing)
{
    struct Case {
        const char *name;
        json fault;
        QStringList toasts;
    };
    // A refusal toasts the panel's text and then the failure text. Answers with no usable data
    // object, or that are not JSON, toast only the failure text.
    const std::vector<Case> cases = {
        {"refused", {{"mode", "500"}}, {" - The email is not valid.", "Đổi gói thất bại"}},
        {"no data", {{"mode", "body"}, {"contentType", "application/json"}, {"body", R"({"message":"ok"})"}},
         {"Đổi gói thất bại"}},
        {"data not an object", {{"mode", "body"}, {"contentType", "application/json"}, {"body", R"({"data":[1]})"}},
         {"Đổi gói thất bại"}},
        {"html page", {{"mode", "html"}}, {"Đổi gói thất bại"}},
    };
    for (const auto &c : cases) {
        sim->reset();
        toaster.toasts.clear();
        // These values are stored before the switch because every failed switch has to leave them
        // unchanged.
        store(Keys::SUBSCRIBE_INFO, QStringLiteral(R"({"subscription_id":7})"));
        store(Keys::ACTIVE_SUB_ID, QStringLiteral("7"));
        json f = c.fault;
        f["path"] = "api/v3/user/getSubscribe";
        sim->addFault(f);
        int callbacks = 0;
        SubscriptionSwitcher sheet([&] { ++callbacks; });
        QSignalSpy closed(&sheet, &SubscriptionSwitcher::closeRequested);
        testsupport::runTask(sheet._handleSwitch(8));
        EXPECT_EQ(toaster.texts(), c.toasts) << c.name;
        EXPECT_EQ(stored(Keys::ACTIVE_SUB_ID), QStringLiteral("7")) << c.name;
        EXPECT_EQ(storedSubscription(), json({{"subscription_id", 7}})) << c.name;
        EXPECT_EQ(callbacks, 0) << c.name;
        EXPECT_EQ(closed.count(), 0) << c.name;
        EXPECT_FALSE(sheet.switching()) << c.name;
    }
}

TEST_F(SwitcherSim, ASheetClosedDuringTheSwitchStillStoresButShowsNothing)
{
    int callbacks = 0;
    auto sheet = std::make_unique<SubscriptionSwitcher>([&] { ++callbacks; });
    // The task is made while the sheet exists and run after it is destroyed. The id is still
    // stored, but nothing is toasted and the callback is never called.
    auto task = sheet->_handleSwitch(8);
    sheet.reset();
    testsupport::runTask(std::move(task));
    EXPECT_EQ(stored(Keys::ACTIVE_SUB_ID), QStringLiteral("8"));
    EXPECT_TRUE(toaster.toasts.empty());
    EXPECT_EQ(callbacks, 0);
}

}
