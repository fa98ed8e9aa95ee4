// ApiHelper's subscription calls against the panel simulator.
#include "account/apihelper.h"
#include "account/sessionexpiry.h"
#include "account/subscriptioninfo.h"
#include "apisim.h"
#include "frame/s.h"
#include "storage/memorysecurestore.h"
#include "storage/settings.h"
#include "storage/webhelper.h"

#include <QDateTime>

using namespace tovana;
using namespace accountapitest;

namespace {

// The expected status and toast texts are compared verbatim against what ApiHelper reports, so
// they must match its strings character for character.
const QString kGettingServer = QStringLiteral("Getting Server...");
const QString kNoPlan = QStringLiteral("Không Có Gói Đăng Ký, Vui Lòng Kiểm Tra Lại !!");
const QString kExpiredToast = QStringLiteral("Tài Khoản Hết Hạn, Vui Lòng Gia Hạn Trước !!");

// Every report of one getSubscribe run, and its callbacks.
struct SubscribeRun {
    // Every SubscribeStatus, in the order the progress callback received it.
    std::vector<SubscribeStatus> statuses;
    // The number of calls to the 403 callback; the tests expect it to be 0 or 1.
    int on403 = 0;
    // The number of calls to the completion callback; a failed run leaves it at 0.
    int onDone = 0;
    // Holds true when getSubscribe succeeds and stays empty on a failure.
    std::optional<bool> result;

    // Gives the state text of each status, with "<absent>" for a status whose state is unset, so
    // that a cleared state can still be compared in a QStringList.
    QStringList states() const
    {
        QStringList out;
        for (const auto &s : statuses)
            out << s.state.value_or(QStringLiteral("<absent>"));
        return out;
    }
};

class SubscribeSim : public ApiSimTest {
protected:
    // Runs ApiHelper::getSubscribe to the end against the simulator, using the fixture's live
    // screen, and gathers every callback into one SubscribeRun.
    SubscribeRun getSubscribe()
    {
        // The run sits behind a shared_ptr so that the callbacks, which each capture a copy of it,
        // stay valid however long they are held. The copy that is returned holds what they had
        // recorded when the task finished.
        auto run = std::make_shared<SubscribeRun>();
        run->result = testsupport::runTask(ApiHelper::getSubscribe(
            web(), ScreenRef(&screen), S::of(), [run](const SubscribeStatus &s) { run->statuses.push_back(s); },
            [run] { ++run->on403; }, [run] { ++run->onDone; }));
        return *run;
    }

    // Milliseconds since the epoch, compared with the stored "time" field to show that it was
    // written during the run.
    static qint64 now() { return QDateTime::currentMSecsSinceEpoch(); }

    // The panel configuration with subscription `id` changed by `change`.
    static void changeSubscription(long long id, const std::function<void(json &)> &change)
    {
        // Each call starts from the full panel configuration, so only this one change differs from
        // it. Every subscription whose id matches is edited before the copy is handed to the
        // simulator.
        json config = panelConfig();
        for (auto &sub : config["subscriptions"])
            if (sub["id"] == id)
                change(sub);
        sim->setConfig(config);
    }

    // A live QObject for ScreenRef to point at, so the calls see a screen that is still shown.
    // Tests that pass an empty ScreenRef check the opposite case.
    QObject screen;
};

TEST_F(SubscribeSim, StoresTheSubscriptionReportsProgressAndImportsItsNodes)
{
    signIn("tok-lan-5e1");
    // This is taken before the run so that the stored time can be required to be at or after it.
    const qint64 before = now();
    const SubscribeRun run = getSubscribe();

    EXPECT_EQ(run.result, std::optional<bool>(true));
    EXPECT_EQ(run.onDone, 1);
    EXPECT_EQ(run.on403, 0);
    // Progress, the import's own clear, then the final clear.
    EXPECT_EQ(run.states(), (QStringList{kGettingServer, "<absent>", "<absent>"}));
    // The first status, the progress report, is marked OK.
    EXPECT_TRUE(run.statuses.front().isOK);

    const json info = storedSubscription();
    ASSERT_TRUE(info.is_object());
    EXPECT_EQ(info["subscription_id"], 7);
    EXPECT_EQ(info["plan"]["name"], "Gói Vàng");
    EXPECT_TRUE(info["subscribe_url"].is_string());
    ASSERT_TRUE(info["time"].is_number_integer());
    EXPECT_GE(info["time"].get<qint64>(), before);

    // Clears the cached node list so that getListData reads what the import just stored rather
    // than an earlier copy.
    Utils::clearListDataCache();
    EXPECT_EQ(Utils::getListData().size(), 2u);
    // The subscription is not expired, so no toast is shown.
    EXPECT_TRUE(toaster.toasts.empty());

    // Derived values read what was just stored.
    EXPECT_EQ(Utils::getPlanName(), QStringLiteral("Gói Vàng"));
    EXPECT_EQ(Utils::getTrafficUsed(), 3221225472);
    EXPECT_EQ(Utils::getTrafficTotal(), 107374182400);
    EXPECT_FALSE(Utils::isTrafficExhausted());
}

TEST_F(SubscribeSim, AStoredActiveIdIsSentWithoutAskingForTheAccount)
{
    signIn("tok-lan-5e1");
    // With 8 stored as the active id, it is sent as it stands and the account lookup is skipped.
    // The stored subscription therefore becomes 8 instead of the account's 7.
    store(Keys::ACTIVE_SUB_ID, QStringLiteral("8"));
    getSubscribe();

    const auto asked = requestsTo("api/v3/user/getSubscribe");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["query"]["subscription_id"], "8");
    EXPECT_TRUE(requestsTo("api/v3/user/info").empty());
    EXPECT_EQ(storedSubscription()["subscription_id"], 8);
}

TEST_F(SubscribeSim, AnUnusableActiveIdAsksTheAccountFirst)
{
    signIn("tok-lan-5e1");
    // An empty value, letters, and digits followed by a letter each count as unusable.
    // clearRequests runs on every pass so that paths[0] refers to this pass only.
    for (const QString stored : {QString(), QStringLiteral("abc"), QStringLiteral("7x")}) {
        sim->clearRequests();
        store(Keys::ACTIVE_SUB_ID, stored);
        getSubscribe();
        const auto paths = requestedPaths();
        ASSERT_GE(paths.size(), 2u) << stored.toStdString();
        EXPECT_EQ(paths[0], "api/v3/user/info") << stored.toStdString();
        EXPECT_EQ(paths[1], "api/v3/user/getSubscribe") << stored.toStdString();
        // The id 7 comes from the account lookup, which is why info has to be requested before
        // getSubscribe.
        EXPECT_EQ(requestsTo("api/v3/user/getSubscribe")[0]["query"]["subscription_id"], "7") << stored.toStdString();
    }
}

TEST_F(SubscribeSim, AFailingAccountLookupStillFetchesTheSubscription)
{
    signIn("tok-lan-5e1");
    // When the account lookup fails, getSubscribe is sent without any subscription_id, and the run
    // still succeeds.
    fault("api/v3/user/info", "500");
    const SubscribeRun run = getSubscribe();
    EXPECT_EQ(run.result, std::optional<bool>(true));
    const auto asked = requestsTo("api/v3/user/getSubscribe");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0]["query"].contains("subscription_id"));
}

TEST_F(SubscribeSim, AnAccountWithoutPlanKeepsTheNullPlanAndFetchesNoNodes)
{
    signIn("tok-noplan-2b");
    const SubscribeRun run = getSubscribe();
    EXPECT_EQ(run.result, std::optional<bool>(true));
    EXPECT_EQ(run.onDone, 1);
    // Only the no-plan status is reported. It is not followed by progress or clears, because no
    // nodes are fetched.
    ASSERT_EQ(run.statuses.size(), 1u);
    EXPECT_EQ(run.statuses[0].state, kNoPlan);
    EXPECT_FALSE(run.statuses[0].isOK);
    // The plan key is kept with a null value rather than dropped, and getPlanName then gives
    // nullopt.
    EXPECT_TRUE(storedSubscription().contains("plan"));
    EXPECT_TRUE(storedSubscription()["plan"].is_null());
    EXPECT_TRUE(requestsTo("api/v1/client/subscribe").empty());
    EXPECT_EQ(Utils::getPlanName(), std::nullopt);
}

TEST_F(SubscribeSim, AnExpiredAccountIsToldButItsNodesAreStillRefreshed)
{
    // expired_at is given in seconds, so now() is divided by 1000. An hour before now makes
    // _daysLeft give -1 further down.
    const qint64 hourAgo = now() / 1000 - 3600;
    changeSubscription(7, [&](json &sub) { sub["expired_at"] = hourAgo; });
    signIn("tok-lan-5e1");
    const SubscribeRun run = getSubscribe();

    EXPECT_EQ(toaster.texts(), QStringList{kExpiredToast});
    // The expired status comes first and is not OK. It is followed by the usual progress and two
    // clears, because expiry does not stop the node refresh.
    EXPECT_EQ(run.states(), (QStringList{"Account is expired", kGettingServer, "<absent>", "<absent>"}));
    EXPECT_FALSE(run.statuses[0].isOK);
    EXPECT_EQ(requestsTo("api/v1/client/subscribe").size(), 1u);
    EXPECT_EQ(run.onDone, 1);
    EXPECT_EQ(Utils::_daysLeft(storedSubscription()["expired_at"]), -1);
}

TEST_F(SubscribeSim, NoEndMeansNoExpiryToastAndNoDaysLeft)
{
    signIn("tok-lan-5e1");
    // Subscription 9 is stored with a null expired_at. That means no toast and no days left, and
    // the progress state is the first report.
    store(Keys::ACTIVE_SUB_ID, QStringLiteral("9"));
    const SubscribeRun run = getSubscribe();
    EXPECT_TRUE(toaster.toasts.empty());
    EXPECT_EQ(run.states().first(), kGettingServer);
    EXPECT_TRUE(storedSubscription()["expired_at"].is_null());
    EXPECT_EQ(Utils::_daysLeft(storedSubscription()["expired_at"]), std::nullopt);
    EXPECT_FALSE(Utils::isTrafficExhausted());
}

TEST_F(SubscribeSim, NoExpiryToastOnceTheScreenIsGone)
{
    changeSubscription(7, [&](json &sub) { sub["expired_at"] = 946684800; });
    signIn("tok-lan-5e1");
    // Calls getSubscribe with an empty ScreenRef and no callbacks. The expired account still
    // succeeds, but no toast appears because there is no screen to show it on.
    const SubscribeRun run = testsupport::runTask([]() -> QCoro::Task<SubscribeRun> {
        SubscribeRun result;
        result.result = co_await ApiHelper::getSubscribe(WebModel::getWeb(), ScreenRef(), S::of());
        co_return result;
    }());
    EXPECT_EQ(run.result, std::optional<bool>(true));
    EXPECT_TRUE(toaster.toasts.empty());
}

TEST_F(SubscribeSim, A403CallsOn403OnceAndReportsThePanelsMessage)
{
    signIn("tok-lan-5e1");
    // A stored value that the refused run has to leave untouched.
    const std::string before = R"({"kept":true})";
    store(Keys::SUBSCRIBE_INFO, QString::fromStdString(before));
    // Both the account lookup and the subscription are refused.
    fault("*", "403", {{"body", R"({"message":"Phiên đăng nhập đã hết hạn"})"}});
    const SubscribeRun run = getSubscribe();

    // The 403 gives no result, calls on403 exactly once, and never reaches onDone.
    EXPECT_EQ(run.result, std::nullopt);
    EXPECT_EQ(run.on403, 1);
    EXPECT_EQ(run.onDone, 0);
    // The status is the panel's message with " - " in front of it.
    EXPECT_EQ(run.states(), QStringList{QStringLiteral(" - Phiên đăng nhập đã hết hạn")});
    EXPECT_EQ(stored(Keys::SUBSCRIBE_INFO), QString::fromStdString(before));
}

TEST_F(SubscribeSim, WithoutATokenThePanelRefusesAndTheSessionEnds)
{
    // Marks the session as logged in without storing any token.
    testsupport::runTask(WebHelper::setLogin(true));
    auto screen = std::make_unique<QObject>();
    // sessionExpiredHandler is passed as the 403 callback, so the refusal signs out, toasts, and
    // replaces the navigation with the login route.
    const auto result = testsupport::runTask(
        ApiHelper::getSubscribe(web(), ScreenRef(screen.get()), S::of(), {}, sessionExpiredHandler(ScreenRef(screen.get()))));

    EXPECT_EQ(result, std::nullopt);
    // The request carried neither form of the token.
    const auto asked = requestsTo("api/v3/user/getSubscribe");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0]["headers"].contains("authorization"));
    EXPECT_FALSE(asked[0]["query"].contains("auth_data"));
    EXPECT_FALSE(WebHelper::getLogin());
    EXPECT_EQ(toaster.texts(), QStringList{QStringLiteral("Đã Hết Đăng Nhập, Vui Lòng Đăng Nhập Lại !!")});
    EXPECT_EQ(navigator.replacedAll, QStringList{QStringLiteral("/login")});
}

TEST_F(SubscribeSim, SessionEndAfterTheScreenWentOnlySignsOut)
{
    testsupport::runTask(WebHelper::setLogin(true));
    auto screen = std::make_unique<QObject>();
    // The handler is built while the screen exists and called after it is destroyed. It still
    // signs out, but it neither toasts nor navigates.
    auto handler = sessionExpiredHandler(ScreenRef(screen.get()));
    screen.reset();
    handler();
    EXPECT_FALSE(WebHelper::getLogin());
    EXPECT_TRUE(toaster.toasts.empty());
    EXPECT_TRUE(navigator.replaced.isEmpty());
}

TEST_F(SubscribeSim, FailuresReportThePanelsTextOrTheError)
{
    struct Case {
        const char *name;
        json fault;
        QString status;
    };
    // Each case pairs a fault on getSubscribe with the single status expected: the panel's text
    // after " - " when the body has one, otherwise an "Error: " line that names the failure.
    const std::vector<Case> cases = {
        {"errors before message", {{"mode", "500"}}, QStringLiteral(" - The email is not valid.")},
        {"message only", {{"mode", "403"}, {"status", 400}, {"body", R"({"message":"Gói không tồn tại"})"}},
         QStringLiteral(" - Gói không tồn tại")},
        {"html page", {{"mode", "html"}}, QStringLiteral("Error: answer is not JSON")},
        {"json array", {{"mode", "body"}, {"contentType", "application/json"}, {"body", "[1,2]"}},
         QStringLiteral("Error: answer is not a JSON object")},
        {"no answer", {{"mode", "timeout"}}, QStringLiteral("Error: receive timeout")},
    };
    signIn("tok-lan-5e1");
    for (const auto &c : cases) {
        sim->reset();
        // Each case starts from a reset simulator and a known stored value, which every failure
        // must leave as it is.
        store(Keys::SUBSCRIBE_INFO, QStringLiteral(R"({"kept":true})"));
        json f = c.fault;
        f["path"] = "api/v3/user/getSubscribe";
        sim->addFault(f);
        const SubscribeRun run = getSubscribe();
        EXPECT_EQ(run.result, std::nullopt) << c.name;
        EXPECT_EQ(run.states(), QStringList{c.status}) << c.name;
        // The "message only" case uses the 403 mode with status 400, and on403 stays 0 there.
        EXPECT_EQ(run.on403, 0) << c.name;
        EXPECT_EQ(run.onDone, 0) << c.name;
        EXPECT_EQ(storedSubscription(), json({{"kept", true}})) << c.name;
    }
}

TEST_F(SubscribeSim, AnEmptyAnswerIsReportedAndNotDone)
{
    signIn("tok-lan-5e1");
    store(Keys::SUBSCRIBE_INFO, QStringLiteral(R"({"kept":true})"));
    // An empty body is reported as "Value result is null". Nothing is stored and onDone is not
    // called.
    fault("api/v3/user/getSubscribe", "body", {{"body", ""}});
    const SubscribeRun run = getSubscribe();
    EXPECT_EQ(run.result, std::nullopt);
    EXPECT_EQ(run.states(), QStringList{QStringLiteral("Value result is null")});
    EXPECT_EQ(run.onDone, 0);
    EXPECT_EQ(storedSubscription(), json({{"kept", true}}));
}

TEST_F(SubscribeSim, AnAnswerWithoutPlanDataLeavesOnlyTheTime)
{
    signIn("tok-lan-5e1");
    // Null data, no data key, and data without plan fields each count as an answer with no plan.
    for (const char *body : {R"({"data":null})", R"({"message":"ok"})", R"({"data":{"email":"lan@example.vn"}})"}) {
        sim->reset();
        // A plan is stored first so the test can show that the old one is dropped.
        store(Keys::SUBSCRIBE_INFO, QStringLiteral(R"({"plan":{"name":"old"}})"));
        fault("api/v3/user/getSubscribe", "body", {{"contentType", "application/json"}, {"body", body}});
        const SubscribeRun run = getSubscribe();
        EXPECT_EQ(run.result, std::optional<bool>(true)) << body;
        EXPECT_EQ(run.onDone, 1) << body;
        EXPECT_EQ(run.states(), QStringList{"<absent>"}) << body;
        const json info = storedSubscription();
        // The stored info is replaced by an object holding only time. The single "<absent>" state
        // is the final clear, and no nodes are fetched.
        ASSERT_EQ(info.size(), 1u) << body;
        EXPECT_TRUE(info["time"].is_number_integer()) << body;
        EXPECT_TRUE(requestsTo("api/v1/client/subscribe").empty()) << body;
    }
}

TEST_F(SubscribeSim, FetchAndSwitchReturnTheWholeAnswer)
{
    signIn("tok-lan-5e1");
    // fetchSubscriptions returns the panel's whole answer, here with three subscriptions under
    // data.
    const auto list = testsupport::runTask(ApiHelper::fetchSubscriptions(web(), ScreenRef(&screen)));
    ASSERT_TRUE(list);
    ASSERT_TRUE((*list)["data"].is_array());
    EXPECT_EQ((*list)["data"].size(), 3u);

    // switchSubscription sends the id as subscription_id on getSubscribe and returns the whole
    // answer.
    const auto one = testsupport::runTask(ApiHelper::switchSubscription(web(), 9, ScreenRef(&screen)));
    ASSERT_TRUE(one);
    EXPECT_EQ((*one)["data"]["subscription_id"], 9);
    EXPECT_EQ(requestsTo("api/v3/user/getSubscribe")[0]["query"]["subscription_id"], "9");
}

TEST_F(SubscribeSim, TheNextRequestCarriesATokenAnotherWriterStored)
{
    signIn("tok-ours");
    // The test store is the in-memory one. putRaw replaces the token behind signIn's back, as
    // another writer would.
    auto *secure = dynamic_cast<tovana::MemorySecureStore *>(tovana::CacheUtil::secure());
    ASSERT_TRUE(secure);
    secure->putRaw(QString::fromLatin1(Keys::AUTH_DATA), QStringLiteral("tok-theirs"));

    // The panel does not know that token; what matters is what was sent.
    testsupport::runTask(ApiHelper::fetchSubscriptions(web(), ScreenRef(&screen)));
    const auto asked = requestsTo("api/v3/user/subscription/fetch");
    ASSERT_EQ(asked.size(), 1u);
    // Both the header and the auth_data query carry the newer token, so the token is read from the
    // store for each request.
    EXPECT_EQ(asked[0]["headers"]["authorization"], "tok-theirs");
    EXPECT_EQ(asked[0]["query"]["auth_data"], "tok-theirs");
}

TEST_F(SubscribeSim, FetchAndSwitchFailuresToastThePanelsMessageWhileShown)
{
    signIn("tok-lan-5e1");
    fault("*", "403", {{"body", R"({"message":"Thiết bị bị chặn"})"}});
    EXPECT_EQ(testsupport::runTask(ApiHelper::fetchSubscriptions(web(), ScreenRef(&screen))), std::nullopt);
    EXPECT_EQ(testsupport::runTask(ApiHelper::switchSubscription(web(), 8, ScreenRef(&screen))), std::nullopt);
    // While the screen is live, each failed call toasts " - " followed by the panel's message.
    EXPECT_EQ(toaster.texts(), (QStringList{" - Thiết bị bị chặn", " - Thiết bị bị chặn"}));

    toaster.toasts.clear();
    // With an empty ScreenRef the same failure still gives nullopt but no toast.
    EXPECT_EQ(testsupport::runTask(ApiHelper::fetchSubscriptions(web(), ScreenRef())), std::nullopt);
    EXPECT_TRUE(toaster.toasts.empty());
}

}
