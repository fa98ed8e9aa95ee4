// A connection whose server dies, with real parts on 127.0.0.1: the panel
// simulator lists two local Xray servers, the controller connects to the
// first through the core library, the first server is stopped and started
// again. The health watch sees traffic stop and come back, and with the
// setting on, the connection moves to the second server by itself. A resume
// announced on a private bus standing in for logind's is followed at once.
#include "localnode.h"
#include "screenstandins.h"

#include "engine/connectioncontroller.h"
#include "engine/desktopservicehost.h"
#include "engine/libcoredesktopservice.h"
#include "engine/logindsleepwatch.h"
#include "frame/appmodel.h"
#include "frame/s.h"
#include "frame/statemodel.h"
#include "storage/cacheutil.h"
#include "storage/keys.h"
#include "storage/settings.h"
#include "storage/webhelper.h"
#include "support/privatebus.h"
#include "support/testsupport.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <iostream>

using namespace tovana;
using namespace controllertest;
using namespace std::chrono_literals;
using testsupport::waitUntil;
using State = ConnectionHealth::State;

namespace {

// Shared fixture for the three health tests: two local servers, a core service whose health
// retries are shortened, and a controller that SetUp builds but does not start, so each test can
// change settings or add network events before connectToFirst() runs initState().
class Health : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString core = LocalNodeAndPanel::useBuiltCore();
        ASSERT_FALSE(core.isEmpty()) << "the core library lib/libcore.so is not built";
        // Called before start(), so the panel lists two servers; connectToFirst() waits for
        // exactly two and the failover test expects to land on the second.
        peers.addSecondServer();
        const QString error = peers.start();
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        peers.installClient(core);
        testsupport::runTask(CacheUtil::setString(QString::fromLatin1(Keys::AUTH_DATA), QStringLiteral("tok-mai-e2e")));
        testsupport::runTask(WebHelper::setLogin(true));
        // The shortest interval the setting takes; retries a second apart.
        testsupport::runTask(Utils::setHealthIntervalSeconds(10));

        LibcoreDesktopService::Dependencies service;
        service.trafficInterval = 250ms;
        host = std::make_shared<DesktopServiceHost>(service);
        // The current timing is read, changed and set back, so every field other than the two
        // retry values keeps the value the service already had.
        ConnectionHealth::Timing timing = host->health().timing();
        timing.retry = 1s;
        timing.retryLimit = 2s;
        host->health().setTiming(timing);

        ControllerTimings timings;
        // A short guard after a disconnect, so a failover's reconnect does not wait long.
        timings.cooldown = 500ms;
        ConnectionController::Dependencies deps;
        deps.toaster = &toaster;
        deps.navigator = &navigator;
        deps.stateModel = &stateModel;
        deps.timings = timings;
        deps.serviceHost = host;
        controller = std::make_unique<ConnectionController>(&model, deps);
    }

    void TearDown() override
    {
        // The core is stopped before the controller and host are released, and the client setup is
        // removed before the peers stop.
        if (host)
            testsupport::runTask(host->shutdown(5s), 20s);
        controller.reset();
        host.reset();
        LocalNodeAndPanel::uninstallClient();
        peers.stop();
    }

    // Connected to the first server, with traffic passing.
    void connectToFirst()
    {
        ConnectionController &c = *controller;
        c.initState();
        ASSERT_TRUE(waitUntil([&] { return c.serverCount() == 2; }, 30s)) << c.serverCount();
        // Both the controller's selection and the stored index point at the first server, so
        // startOrStop() connects to it.
        c.setSelectedIndex(0);
        testsupport::runTask(Utils::setIndex(0));
        ASSERT_TRUE(testsupport::runTask(c.startOrStop(model)));
        ASSERT_TRUE(waitUntil([&] { return c.state() == ConnectionController::kConnected; }, 30s));
        // A positive delay shows traffic really passes before the health state is checked.
        ASSERT_GT(testsupport::runTask(host->service().getConnectedDelay(), 20s), 0);
        EXPECT_EQ(c.health(), State::healthy);
    }

    LocalNodeAndPanel peers;
    RecordingToaster toaster;
    NullNavigator navigator;
    StateModel stateModel;
    AppModel model{nullptr, [] { return false; }};
    std::shared_ptr<DesktopServiceHost> host;
    std::unique_ptr<ConnectionController> controller;
};

}

TEST_F(Health, AServerThatStopsIsSeenAndItsReturnToo)
{
    ASSERT_NO_FATAL_FAILURE(connectToFirst());
    ConnectionController &c = *controller;
    QList<int> told;
    // Records every state sent with healthTrouble, so the test can check that one stopped server
    // gives a single notice.
    QObject::connect(&c, &ConnectionController::healthTrouble, [&](int state) { told << state; });

    QElapsedTimer clock;
    peers.stopServer();
    // The clock starts only once the server is stopped, so the elapsed time measures detection
    // alone.
    clock.start();
    ASSERT_TRUE(waitUntil([&] { return c.health() == State::noTraffic; }, 30s)) << int(c.health());
    const qint64 toNoTraffic = clock.elapsed();
    EXPECT_EQ(c.state(), ConnectionController::kConnected) << "the core still runs: only traffic stopped";
    EXPECT_EQ(told, QList<int>{int(State::unstable)}) << "one notice for the episode";
    EXPECT_TRUE(toaster.texts.filter(S::of().failedOverTo().arg(QString())).isEmpty()) << "no failover: the setting is off";

    ASSERT_TRUE(peers.restartServer().isEmpty());
    clock.restart();
    ASSERT_TRUE(waitUntil([&] { return c.health() == State::healthy; }, 30s)) << int(c.health());
    const qint64 toHealthy = clock.elapsed();
    EXPECT_GT(testsupport::runTask(host->service().getConnectedDelay(), 20s), 0);
    std::cout << "health: server stopped -> no traffic in " << toNoTraffic << " ms; restarted -> healthy in "
              << toHealthy << " ms (interval 10 s, retries 1-2 s)\n";
    // The measured times also go into the test report as properties, beside the console line.
    RecordProperty("msToNoTraffic", int(toNoTraffic));
    RecordProperty("msToHealthy", int(toHealthy));
}

TEST_F(Health, WithTheSettingOnTheConnectionMovesToALiveServer)
{
    testsupport::runTask(Utils::setAutoFailover(true));
    ASSERT_NO_FATAL_FAILURE(connectToFirst());
    ConnectionController &c = *controller;
    QStringList movedTo;
    QObject::connect(&c, &ConnectionController::failedOver, [&](const QString &name) { movedTo << name; });

    QElapsedTimer clock;
    peers.stopServer();
    clock.start();
    // Longer than the other waits, because a failover first needs the loss of traffic to be
    // detected and then a new connection.
    ASSERT_TRUE(waitUntil([&] { return !movedTo.isEmpty(); }, 60s)) << toaster.texts.join(" | ").toStdString();
    ASSERT_TRUE(waitUntil([&] { return c.state() == ConnectionController::kConnected && !c.isConnecting(); }, 30s));
    EXPECT_GT(testsupport::runTask(host->service().getConnectedDelay(), 20s), 0) << "traffic passes again";
    const qint64 toFlowing = clock.elapsed();
    EXPECT_EQ(movedTo, QStringList{QStringLiteral("Local vmess 2")});
    EXPECT_TRUE(toaster.texts.contains(S::of().failedOverTo().arg(QStringLiteral("Local vmess 2"))))
        << toaster.texts.join(" | ").toStdString();
    // Index 1 is the second server, the only one still running.
    EXPECT_EQ(c.selectedIndex(), std::optional<qint64>(1));
    EXPECT_EQ(c.health(), State::healthy);
    std::cout << "failover: server stopped -> traffic through the other server in " << toFlowing << " ms\n";
    RecordProperty("msToFailover", int(toFlowing));
}

TEST_F(Health, AResumeIsCheckedAtOnceAndACoreThatDoesNotRecoverStartsAgain)
{
    testsupport::PrivateBus bus;
    // Without a private bus the test is skipped rather than failed.
    if (const QString why = bus.start(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    QDBusConnection logind = bus.connect(QStringLiteral("logind"));
    ASSERT_TRUE(logind.registerService(QString::fromLatin1(LogindSleepWatch::kService)));
    auto watch = std::make_unique<LogindSleepWatch>(bus.connect(QStringLiteral("client")));
    ASSERT_TRUE(watch->listening());
    // Added before connecting, so the keeper follows resumes for the whole connection.
    host->addNetworkEvents(std::move(watch));
    ASSERT_NO_FATAL_FAILURE(connectToFirst());
    ConnectionController &c = *controller;
    ConnectionKeeper &keeper = host->keeper();
    QSignalSpy followed(&keeper, &ConnectionKeeper::followed);
    QSignalSpy probed(&host->health(), &ConnectionHealth::probed);

    // Woke up with all well: a probe at once, not at the next scheduled time.
    const int sent = host->health().probesSent();
    // With the next scheduled probe more than five seconds away, a probe within the following
    // five-second wait can only come from the resume.
    ASSERT_GT(host->health().nextProbeIn(), 5s);
    logind.send(testsupport::PrivateBus::prepareForSleep(true));
    // A sleep and then a resume; only the resume (false) should lead to a probe.
    logind.send(testsupport::PrivateBus::prepareForSleep(false));
    ASSERT_TRUE(followed.wait(5000));
    // Exactly one more probe was sent for the resume.
    EXPECT_EQ(host->health().probesSent(), sent + 1);
    ASSERT_TRUE(waitUntil([&] { return probed.count() == 1; }, 20s));
    EXPECT_GT(probed.at(0).at(0).toLongLong(), 0);
    // A resume whose probe succeeds does not restart the core.
    EXPECT_EQ(keeper.coreRestarts(), 0);

    // Woke up where the server cannot be reached: the probe fails, the core
    // starts again once, and the connection stays up meanwhile.
    peers.stopServer();
    probed.clear();
    // A resume with no sleep before it is still followed.
    logind.send(testsupport::PrivateBus::prepareForSleep(false));
    // The wait ends only once the core has been restarted and at least two probes have reported.
    ASSERT_TRUE(waitUntil([&] { return keeper.coreRestarts() == 1 && probed.count() >= 2; }, 30s));
    EXPECT_EQ(c.state(), ConnectionController::kConnected);
    EXPECT_TRUE(host->service().isRunning());

    // The server back: the next resume finds traffic passing through the restarted core.
    ASSERT_TRUE(peers.restartServer().isEmpty());
    logind.send(testsupport::PrivateBus::prepareForSleep(false));
    ASSERT_TRUE(waitUntil([&] { return c.health() == State::healthy; }, 30s)) << int(c.health());
    EXPECT_GT(testsupport::runTask(host->service().getConnectedDelay(), 20s), 0);
    // The count stays at one: the healthy probe after this resume led to no further restart.
    EXPECT_EQ(keeper.coreRestarts(), 1);
}
