// Start-up, the automatic connect, and the refresh of subscription and servers.
#include "controllerfixture.h"

#include <QDateTime>
#include <QSignalSpy>

using namespace tovana;
using namespace controllertest;

namespace {

const QString kConnected = QStringLiteral("CONNECTED");
const QString kDisconnected = QStringLiteral("DISCONNECTED");

class Startup : public ControllerTest {
protected:
    // initState, then wait until the start-up sequence got past its refresh.
    void startAndSettle(ConnectionController &controller)
    {
        // Waits for at least one subscribe call with no refresh running. The 60 ms spin then lets
        // the steps that follow the refresh, such as the automatic-connect decision, run before
        // the test checks them.
        controller.initState();
        ASSERT_TRUE(waitUntil([&] { return account.subscribeCalls >= 1 && !controller.isUpdating(); }));
        spin(60ms);
    }
    // Both values live in stored settings, not in the fixture, so the helper can be static.
    static void askForAutoConnect(bool signedIn = true)
    {
        testsupport::runTask(Utils::setIsAutoConnect(true));
        testsupport::runTask(WebHelper::setLogin(signedIn));
    }
};

TEST_F(Startup, ReadsTheStoredServersAtOnce)
{
    storeReady(2);
    ConnectionController &controller = make();
    // The servers are unset before initState and set right after it with no wait, which shows they
    // are read synchronously. The 3 stored servers and index 2 come from storeReady(2).
    EXPECT_FALSE(controller.servers().has_value());
    controller.initState();
    ASSERT_TRUE(controller.servers().has_value());
    EXPECT_EQ(controller.servers()->size(), 3u);
    EXPECT_EQ(controller.selectedIndex(), std::optional<qint64>(2));
    EXPECT_TRUE(controller.vpnReady());
}

TEST_F(Startup, AutomaticConnectHappensOnceWhenAskedAndSignedIn)
{
    storeReady();
    askForAutoConnect();
    ConnectionController &controller = make();
    controller.initState();
    ASSERT_TRUE(waitUntil([&] { return controller.state() == kConnected; }));
    EXPECT_TRUE(controller.autoConnectHandled());
    EXPECT_FALSE(controller.userStopped());
    EXPECT_TRUE(toaster.toasts.empty());

    // After the user's own disconnect it never comes back.
    ASSERT_TRUE(disconnectAndWait());
    ASSERT_TRUE(waitUntil([&] { return !controller.isCoolingDown(); }));
    spin(timings.refreshInterval * 2);
    EXPECT_EQ(core->startedConfigs.size(), 1);
    EXPECT_EQ(controller.state(), kDisconnected);
}

struct NoAutoCase {
    const char *name;
    bool setting;
    bool signedIn;
    bool servers;
    bool coreFails;
    bool decided;  // whether the automatic connect counts as handled
};

void PrintTo(const NoAutoCase &c, std::ostream *os)
{
    *os << c.name;
}

class NoAutoConnect : public Startup, public ::testing::WithParamInterface<NoAutoCase> {};

TEST_P(NoAutoConnect, StaysDisconnected)
{
    const NoAutoCase &c = GetParam();
    // Without servers, only a subscription is stored, so auto connect has nothing to use.
    if (c.servers)
        storeReady();
    else
        storeSubscription(validSubscription());
    testsupport::runTask(Utils::setIsAutoConnect(c.setting));
    testsupport::runTask(WebHelper::setLogin(c.signedIn));
    // Makes the core initialisation fail, which is expected to leave vpnReady false.
    coreInitFails = c.coreFails;
    ConnectionController &controller = make();
    startAndSettle(controller);

    EXPECT_TRUE(core->startedConfigs.isEmpty());
    EXPECT_EQ(controller.state(), kDisconnected);
    EXPECT_EQ(controller.autoConnectHandled(), c.decided);
    EXPECT_EQ(controller.vpnReady(), !c.coreFails);
    EXPECT_TRUE(toaster.toasts.empty());
}

// "Handled" is true where the automatic connect was considered and dismissed (signed out, no
// servers). It is false where the setting is off or the core library is missing.
INSTANTIATE_TEST_SUITE_P(Cases, NoAutoConnect,
                         ::testing::Values(NoAutoCase{"SettingOff", false, true, true, false, false},
                                           NoAutoCase{"SignedOut", true, false, true, false, true},
                                           NoAutoCase{"NoServers", true, true, false, false, true},
                                           NoAutoCase{"CoreLibraryMissing", true, true, true, true, false}),
                         [](const ::testing::TestParamInfo<NoAutoCase> &info) { return std::string(info.param.name); });

TEST_F(Startup, AManualStopBeforeTheAutomaticConnectCancelsIt)
{
    storeReady();
    askForAutoConnect();
    // Keeps the subscribe call pending, so start-up stays in its refresh while the user connects
    // and stops.
    account.hold = true;
    ConnectionController &controller = make();
    controller.initState();
    // Start-up waits for the refresh; meanwhile the user connects and stops.
    ASSERT_TRUE(waitUntil([&] { return account.subscribeCalls == 1; }));
    ASSERT_TRUE(connectAndWait());
    ASSERT_TRUE(disconnectAndWait());

    // When the refresh ends, the automatic connect counts as handled. The single recorded core
    // start is the user's own.
    account.release();
    ASSERT_TRUE(waitUntil([&] { return !controller.isUpdating(); }));
    ASSERT_TRUE(waitUntil([&] { return !controller.isCoolingDown(); }));
    spin(100ms);
    EXPECT_EQ(core->startedConfigs.size(), 1);
    EXPECT_EQ(controller.state(), kDisconnected);
    EXPECT_TRUE(controller.autoConnectHandled());
}

TEST_F(Startup, AFailingRefreshStillLeadsToTheAutomaticConnectAndThePeriodicRefresh)
{
    storeReady();
    askForAutoConnect();
    // Every subscribe call fails, yet start-up still connects. A second subscribe call after
    // disconnecting shows the periodic refresh still runs.
    account.subscribeThrows = true;
    ConnectionController &controller = make();
    controller.initState();
    ASSERT_TRUE(waitUntil([&] { return controller.state() == kConnected; }));
    ASSERT_TRUE(disconnectAndWait());
    ASSERT_TRUE(waitUntil([&] { return account.subscribeCalls >= 2; }));
}

TEST_F(Startup, ThePeriodicRefreshRunsOnlyWhileDisconnected)
{
    storeReady();
    ConnectionController &controller = make();
    controller.initState();
    // Two subscribe calls before connecting show the periodic refresh running while disconnected.
    ASSERT_TRUE(waitUntil([&] { return account.subscribeCalls >= 2; }));

    ASSERT_TRUE(connectAndWait());
    // Lets any refresh already under way finish before the count is taken.
    spin(50ms);
    const int whileConnected = account.subscribeCalls;
    spin(timings.refreshInterval * 3);
    EXPECT_EQ(account.subscribeCalls, whileConnected);

    ASSERT_TRUE(disconnectAndWait());
    ASSERT_TRUE(waitUntil([&] { return account.subscribeCalls > whileConnected; }));
}

class Refresh : public ControllerTest {};

TEST_F(Refresh, ARefreshDuringAnotherDoesNothing)
{
    account.hold = true;
    ConnectionController &controller = make();
    QSignalSpy refreshed(&controller, &ConnectionController::subscriptionRefreshed);

    // The first refresh is held. A second one started meanwhile returns without calling subscribe.
    auto first = controller.initUpdateSync(S::of());
    EXPECT_TRUE(controller.isUpdating());
    testsupport::runTask(controller.initUpdateSync(S::of()));
    EXPECT_EQ(account.subscribeCalls, 1);

    account.release();
    // Once released, the first refresh finishes with one subscriptionRefreshed signal and one app
    // and one server update.
    testsupport::runTask(std::move(first));
    EXPECT_FALSE(controller.isUpdating());
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_EQ(account.updateAppCalls, 1);
    EXPECT_EQ(account.updateServerCalls, 1);

    // Once it has ended, the next one runs.
    testsupport::runTask(controller.initUpdateSync(S::of()));
    EXPECT_EQ(account.subscribeCalls, 2);
}

struct DueCase {
    const char *name;
    bool autoUpdate;
    bool recentlyUpdated;
    int updates;
};

void PrintTo(const DueCase &c, std::ostream *os)
{
    *os << c.name;
}

class ServerUpdateDue : public ControllerTest, public ::testing::WithParamInterface<DueCase> {};

TEST_P(ServerUpdateDue, UpdatesTheListOnlyWhenDue)
{
    const DueCase &c = GetParam();
    testsupport::runTask(Utils::setIsAutoUpdateServer(c.autoUpdate));
    // Storing the current time as the last server update makes the list update not due yet.
    if (c.recentlyUpdated)
        testsupport::runTask(Utils::setTimeUpdateServer(QDateTime::currentMSecsSinceEpoch()));
    ConnectionController &controller = make();
    testsupport::runTask(controller.initUpdateSync(S::of()));
    EXPECT_EQ(account.updateServerCalls, c.updates);
    EXPECT_FALSE(controller.isUpdating());
}

INSTANTIATE_TEST_SUITE_P(Cases, ServerUpdateDue,
                         ::testing::Values(DueCase{"Due", true, false, 1}, DueCase{"SettingOff", false, false, 0},
                                           DueCase{"UpdatedRecently", true, true, 0}),
                         [](const ::testing::TestParamInfo<DueCase> &info) { return std::string(info.param.name); });

TEST_F(Refresh, FailuresEndTheRefresh)
{
    ConnectionController &controller = make();
    account.updateServerThrows = true;
    // A failing server-list update is swallowed, since runTask does not throw, but the updating
    // flag is still reset. A failing subscribe call propagates as `std::runtime_error` and also
    // resets the flag.
    testsupport::runTask(controller.initUpdateSync(S::of()));
    EXPECT_FALSE(controller.isUpdating());

    account.subscribeThrows = true;
    EXPECT_THROW(testsupport::runTask(controller.initUpdateSync(S::of())), std::runtime_error);
    EXPECT_FALSE(controller.isUpdating());
}

TEST_F(Refresh, TheSessionEndingSignsOutAndOpensTheSignInScreen)
{
    testsupport::runTask(WebHelper::setLogin(true));
    // A 403 answer ends the session: one toast, login cleared, and the stack replaced by /login
    // with nothing pushed.
    account.answer403 = true;
    ConnectionController &controller = make();
    testsupport::runTask(controller.initUpdateSync(S::of()));

    EXPECT_EQ(toaster.texts(), QStringList{"Đã Hết Đăng Nhập, Vui Lòng Đăng Nhập Lại !!"});
    EXPECT_FALSE(WebHelper::getLogin());
    EXPECT_EQ(navigator.replacedAll, QStringList{"/login"});
    EXPECT_TRUE(navigator.pushed.isEmpty());
}

TEST_F(Refresh, TheSessionEndingAfterTheScreenWentOnlySignsOut)
{
    testsupport::runTask(WebHelper::setLogin(true));
    account.answer403 = true;
    account.hold = true;
    ConnectionController &controller = make();
    auto refresh = controller.initUpdateSync(S::of());
    // Disposing while the 403 refresh is held means only the sign-out happens: no toast and no
    // navigation.
    controller.dispose();
    account.release();
    testsupport::runTask(std::move(refresh));

    EXPECT_FALSE(WebHelper::getLogin());
    EXPECT_TRUE(toaster.toasts.empty());
    EXPECT_TRUE(navigator.replaced.isEmpty());
}

TEST_F(Refresh, NothingHappensAfterDispose)
{
    ConnectionController &controller = make();
    controller.dispose();
    // After dispose, a refresh makes no subscribe call at all.
    testsupport::runTask(controller.initUpdateSync(S::of()));
    EXPECT_EQ(account.subscribeCalls, 0);
}

}
