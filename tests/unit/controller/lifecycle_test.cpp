// A connect and a disconnect from the switch to the status: the connecting
// flag, the status records, the clock, the probe, the guard and dispose.
#include "controllerfixture.h"

#include <QSignalSpy>

using namespace tovana;
using namespace controllertest;

namespace {

// The state strings the controller reports and the text of the toast that refuses a press during
// the guard.
const QString kConnected = QStringLiteral("CONNECTED");
const QString kDisconnected = QStringLiteral("DISCONNECTED");
const QString kWait = QStringLiteral("Vui Lòng Chờ 2 Giây...");

class Lifecycle : public ControllerTest {
protected:
    // initData runs before the test starts, so the stored servers and selection are already
    // loaded.
    ConnectionController &ready(qint64 index = 0)
    {
        storeReady(index);
        ConnectionController &c = make();
        testsupport::runTask(c.initData());
        return c;
    }
};

TEST_F(Lifecycle, ConnectShowsConnectingThenConnectedAndProbesTheServer)
{
    // Index 1 selects the second server, whose address is 203.0.113.12.
    ConnectionController &controller = ready(1);
    std::vector<bool> connecting;
    QObject::connect(&controller, &ConnectionController::isConnectingChanged, [&] {
        connecting.push_back(controller.isConnecting());
    });
    core->traffic = QStringLiteral("2048,512");

    // Taken before the press, so the stored connect time must be this value or later.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    ASSERT_TRUE(press(true));
    ASSERT_TRUE(waitUntil([&] { return controller.state() == kConnected && controller.download() == 2048; }));
    // The connecting flag changes exactly twice: on when the start begins, off when it ends.
    EXPECT_EQ(connecting, (std::vector<bool>{true, false}));
    EXPECT_EQ(controller.upload(), 512);
    EXPECT_EQ(startedAddress(core->startedConfigs.back()), QStringLiteral("203.0.113.12"));
    EXPECT_EQ(controller.connectedBalanced(), std::optional<bool>(false));
    EXPECT_GE(CacheUtil::getInt(QString::fromLatin1(Keys::TIME_CONNECTED)).value_or(0), before);

    // One probe, through the running core, of the connected server.
    ASSERT_TRUE(waitUntil([&] { return controller.pingState() == std::optional<int>(20); }));
    ASSERT_EQ(pings.size(), 1u);
    EXPECT_EQ(pings.front().first, QString::fromStdString(sampleLinks()[1]));
    EXPECT_TRUE(pings.front().second);
    // probeDelay is 30 ms, so 100 ms is enough time for a repeat probe to have appeared.
    spin(100ms);
    EXPECT_EQ(pings.size(), 1u);
}

TEST_F(Lifecycle, ProbeStatesWhileMeasuringAndWhenItRaises)
{
    ConnectionController &controller = ready();
    std::vector<QVariant> states;
    QObject::connect(&controller, &ConnectionController::pingStateChanged,
                     [&] { states.push_back(controller.pingStateValue()); });
    pingThrows = true;

    ASSERT_TRUE(connectAndWait());
    ASSERT_TRUE(waitUntil([&] { return controller.pingState() == std::optional<int>(-998); }));
    // Only two changes are seen: -2 while the probe runs, then -998 once it throws.
    EXPECT_EQ(states, (std::vector<QVariant>{QVariant(-2), QVariant(-998)}));
}

TEST_F(Lifecycle, TheClockShowsTheConnectionTimeOnlyWhileConnected)
{
    ConnectionController &controller = ready();
    // initState sets the clock to its zero text before any connection exists.
    controller.initState();
    EXPECT_EQ(controller.clockText(), QStringLiteral("00:00:00"));

    ASSERT_TRUE(connectAndWait());
    // The samples carry the time since the start; the clock follows them.
    ASSERT_TRUE(waitUntil([&] { return controller.clockText() == controller.duration(); }));
    // A prefix of 00:00:0 means the clock reads under ten seconds, as a fresh connection should.
    EXPECT_TRUE(controller.clockText().startsWith(QStringLiteral("00:00:0")));

    ASSERT_TRUE(disconnectAndWait());
    ASSERT_TRUE(waitUntil([&] { return controller.clockText() == QStringLiteral("00:00:00"); }));
}

TEST_F(Lifecycle, AFailedStartReturnsToIdleWithoutAGuardAndCanConnectAgain)
{
    ConnectionController &controller = ready();
    // A non-empty startResult makes the fake core refuse every start until it is cleared.
    core->startResult = QStringLiteral("invalid config: unknown transport");

    // The start was handed over; its failure arrives as a status.
    EXPECT_TRUE(press(true));
    ASSERT_TRUE(waitUntil([&] { return !controller.isConnecting(); }));
    EXPECT_EQ(controller.state(), kDisconnected);
    EXPECT_FALSE(controller.isCoolingDown());
    // A refused start leaves no balanced flag and no profile index behind.
    EXPECT_EQ(controller.connectedBalanced(), std::nullopt);
    EXPECT_EQ(controller.connectedProfileIndex(), std::nullopt);
    // The service's log line is the error toast.
    ASSERT_FALSE(toaster.toasts.empty());
    EXPECT_EQ(toaster.toasts.back().text, S::of().coreRefused() + QStringLiteral(" (invalid config: unknown transport)"));
    EXPECT_EQ(toaster.toasts.back().type, ToastType::err);

    core->startResult.clear();
    ASSERT_TRUE(connectAndWait());
    // Both the refused start and the successful one reached the core.
    EXPECT_EQ(core->startedConfigs.size(), 2);
}

TEST_F(Lifecycle, DisconnectStartsTheGuardThatRefusesPressesWithAToast)
{
    ConnectionController &controller = ready();
    ASSERT_TRUE(connectAndWait());
    toaster.toasts.clear();

    ASSERT_TRUE(disconnectAndWait());
    EXPECT_EQ(core->stopCalls, 1);
    // Only a disconnect from the switch starts the cooldown, unlike the failed start above.
    EXPECT_TRUE(controller.isCoolingDown());
    EXPECT_TRUE(controller.userStopped());
    EXPECT_EQ(controller.connectedBalanced(), std::nullopt);

    // A press within the guard: the toast and nothing else.
    EXPECT_FALSE(press(true));
    // The refused press shows only the wait toast, and the core sees no new start.
    EXPECT_EQ(toaster.texts(), QStringList{kWait});
    EXPECT_EQ(core->startedConfigs.size(), 1);
    EXPECT_FALSE(controller.isConnecting());

    // An automatic connect within the guard says nothing.
    EXPECT_FALSE(testsupport::runTask(controller.startOrStop(model(), true)));
    EXPECT_EQ(toaster.toasts.size(), 1u);

    // With the 300 ms cooldown the guard ends inside the wait.
    ASSERT_TRUE(waitUntil([&] { return !controller.isCoolingDown(); }));
    ASSERT_TRUE(connectAndWait());
    EXPECT_EQ(core->startedConfigs.size(), 2);
}

TEST_F(Lifecycle, APressWhileConnectingIsIgnored)
{
    ConnectionController &controller = ready();
    // The start is under way: the service still resolves the server.
    resolver->held = true;
    // The task is kept, not awaited; the test can check isConnecting right away because the first
    // press is already in progress.
    auto first = controller._handleManualConnectToggle(true, model());
    EXPECT_TRUE(controller.isConnecting());
    EXPECT_FALSE(testsupport::runTask(controller._handleManualConnectToggle(true, model())));
    EXPECT_FALSE(testsupport::runTask(controller._handleManualConnectToggle(false, model())));
    resolver->release();
    // Awaiting the kept task after release gives the first press's own result.
    EXPECT_TRUE(testsupport::runTask(std::move(first)));
    ASSERT_TRUE(waitUntil([&] { return controller.state() == kConnected; }));
    EXPECT_EQ(core->startedConfigs.size(), 1);
    EXPECT_TRUE(toaster.toasts.empty());
}

TEST_F(Lifecycle, ConnectOnlyNeverDisconnects)
{
    ConnectionController &controller = ready();
    ASSERT_TRUE(connectAndWait());
    // startOrStop with true only connects; on an existing connection it returns false and leaves
    // the core alone.
    EXPECT_FALSE(testsupport::runTask(controller.startOrStop(model(), true)));
    EXPECT_EQ(controller.state(), kConnected);
    EXPECT_EQ(core->stopCalls, 0);
}

TEST_F(Lifecycle, DisposeLeavesTheConnectionUpAndTheHostEndsItOnQuit)
{
    ConnectionController &controller = ready();
    controller.initState();
    ASSERT_TRUE(connectAndWait());
    QSignalSpy statusSpy(&controller, &ConnectionController::v2rayStatusChanged);

    // After dispose the controller no longer counts as shown, and the connection it started keeps
    // running.
    controller.dispose();
    EXPECT_FALSE(controller.isShown());
    spin(100ms);
    EXPECT_EQ(core->stopCalls, 0);
    EXPECT_TRUE(host->service().isRunning());
    // The disposed screen hears nothing more.
    EXPECT_EQ(statusSpy.count(), 0);

    // Only the host's shutdown stops the core, and even then the disposed controller emits
    // nothing.
    testsupport::runTask(host->shutdown(1s));
    EXPECT_EQ(core->stopCalls, 1);
    EXPECT_FALSE(host->service().isRunning());
    EXPECT_EQ(statusSpy.count(), 0);
}

TEST_F(Lifecycle, ANewScreenPicksUpTheConnectionTheLastOneLeft)
{
    ConnectionController &first = ready();
    ASSERT_TRUE(connectAndWait());
    first.dispose();

    // Built without a navigator, with trivial account callbacks, but sharing the host that still
    // runs the first screen's connection.
    tovana::ConnectionController::Dependencies deps;
    deps.toaster = &toaster;
    deps.timings = timings;
    deps.serviceHost = host;
    deps.initializeCore = [] {};
    deps.publicIp = publicIp;
    deps.getSubscribe = [](ScreenRef, S, std::function<void()>) -> QCoro::Task<std::optional<bool>> { co_return true; };
    deps.tryUpdateServer = [](ScreenRef, S) -> QCoro::Task<ServerDownload> { co_return ServerDownload{}; };
    deps.tryUpdateApp = [](ScreenRef) -> QCoro::Task<void> { co_return; };
    ConnectionController second(&model(), deps);
    testsupport::runTask(second.initData());
    EXPECT_EQ(second.state(), kDisconnected);

    // A press before the first sample arrives starts nothing a second time.
    EXPECT_FALSE(testsupport::runTask(second._handleManualConnectToggle(true, model())));
    EXPECT_FALSE(second.isConnecting());
    EXPECT_EQ(core->startedConfigs.size(), 1);

    // The running service's samples show the connection; the switch ends it.
    ASSERT_TRUE(waitUntil([&] { return second.state() == kConnected; }));
    // Turning the switch off stops the connection the first controller started and starts the
    // guard.
    EXPECT_TRUE(testsupport::runTask(second._handleManualConnectToggle(false, model())));
    ASSERT_TRUE(waitUntil([&] { return second.state() == kDisconnected; }));
    EXPECT_EQ(core->stopCalls, 1);
    EXPECT_TRUE(second.isCoolingDown());
}

TEST_F(Lifecycle, PropertiesExposeTheStateToTheScreen)
{
    ConnectionController &controller = ready(2);
    EXPECT_EQ(controller.property("state").toString(), kDisconnected);
    // Index 2 is the third sample server, Tokyo 03.
    EXPECT_EQ(controller.property("selectedIndex").toLongLong(), 2);
    EXPECT_EQ(controller.property("serverCount").toInt(), 3);
    EXPECT_EQ(controller.property("server").toMap().value(QStringLiteral("name")).toString(),
              QStringLiteral("Tokyo 03"));
    // Both read as null because no public IP has been looked up and no connection has been made.
    EXPECT_TRUE(controller.property("publicIp").isNull());
    EXPECT_TRUE(controller.property("connectedBalanced").isNull());

    // The screen writes the selection after a choice in the server list.
    QSignalSpy spy(&controller, &ConnectionController::serversChanged);
    // The write goes through the Qt property system and fires serversChanged once.
    EXPECT_TRUE(controller.setProperty("selectedIndex", 0));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(controller.getServer().name, std::optional<std::string>("Hanoi 01"));
}

TEST_F(Lifecycle, FailoverTakesTheNearestReachableServerAndNeverTheDeadOne)
{
    const struct {
        const char *name;
        int answer;   // what every probe of the other servers answers
        bool moved;
    } cases[] = {
        // A server a few milliseconds away is shown as 0: reachable all the same.
        {"reachable, shown as 0 ms", 0, true},
        {"reachable", 30, true},
        {"unreachable", -1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        toaster.toasts.clear();
        // Each round builds a new controller on the second server and waits for its first probe,
        // then clears the record so that only the failover's probes remain.
        ConnectionController &controller = ready(1);
        ASSERT_TRUE(connectAndWait());
        ASSERT_TRUE(waitUntil([&] { return pings.size() == 1; }));
        pings.clear();
        pingAnswer = c.answer;
        // failover(false) probes each other server with connected false, never through the running
        // core.
        EXPECT_EQ(testsupport::runTask(controller.failover(false), 10s), c.moved);
        // The connected server (the second) is never probed.
        ASSERT_EQ(pings.size(), 2u);
        for (const auto &[data, connected] : pings) {
            EXPECT_NE(data, QString::fromStdString(sampleLinks()[1]));
            EXPECT_FALSE(connected);
        }
        if (c.moved)
            EXPECT_EQ(startedAddress(core->startedConfigs.back()), QStringLiteral("203.0.113.11"));
        else
            EXPECT_TRUE(toaster.texts().contains(S::of().failoverNone()));
        // Each round disconnects and resets the fixture's controller so the next round's make()
        // starts fresh.
        ASSERT_TRUE(disconnectAndWait());
        pingAnswer = 20;
        pings.clear();
        controller.dispose();
        this->controller.reset();
    }
}

TEST_F(Lifecycle, ACoreRefusingAConfigurationShowsNoneOfItsSecrets)
{
    const struct {
        const char *kind;
        std::string link;
        QString secret;
    } cases[] = {
        {"a password", "trojan://Pw-7fQ2-zL9x@203.0.113.11:443?security=tls&sni=one.example.org#One", "Pw-7fQ2-zL9x"},
        {"a UUID", "vless://6f1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d@203.0.113.12:443?encryption=none#Two",
         "6f1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"},
        {"a private key", "wireguard://yAnz5TF%2BlXXJte14tji3zlMNq%2BhdRZWDo1rJ2b4GX3U%3D@203.0.113.13:51820"
                          "?publickey=HIgo9xNzJMWLKASShiTqIybxZ0U3wGLiUeJ1PKf8ykw%3D&address=10.0.0.2%2F32#Three",
         "yAnz5TF+lXXJte14tji3zlMNq+hdRZWDo1rJ2b4GX3U="},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        // A single stored server per case, so the started configuration must carry that case's
        // secret.
        storeServers({serverOf(c.link, "Server")});
        storeIndex(0);
        storeSubscription(validSubscription());
        ConnectionController &controller = make();
        testsupport::runTask(controller.initData());
        toaster.toasts.clear();
        // The core quotes the configuration back, as Xray does.
        core->startResult = QStringLiteral("infra/conf: failed to build outbound config with tag proxy > \"%1\" is not valid")
                                .arg(c.secret);
        EXPECT_TRUE(press(true));
        ASSERT_TRUE(waitUntil([&] { return !controller.isConnecting(); }));
        ASSERT_FALSE(toaster.toasts.empty());
        const QString shown = toaster.texts().join(QStringLiteral(" | "));
        EXPECT_TRUE(shown.contains(S::of().coreRefused())) << shown.toStdString();
        EXPECT_FALSE(shown.contains(c.secret)) << shown.toStdString();
        // Confirms the secret really was in the configuration, so the missing secret in the toast
        // cannot come from a configuration that never held it.
        ASSERT_TRUE(core->startedConfigs.back().contains(c.secret)) << "the configuration held the secret";
        core->startResult.clear();
        // Controller and host are dropped so the next case builds new ones on its own stored
        // server.
        controller.dispose();
        this->controller.reset();
        host.reset();
    }
}

}
