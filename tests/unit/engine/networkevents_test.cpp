// Where sleep and network changes come from (logind over D-Bus, the routing
// table, the clocks), and what the keeper does with them.
#include "enginetestsupport.h"

#include "engine/clockgapsleepwatch.h"
#include "engine/connectionhealth.h"
#include "engine/connectionkeeper.h"
#include "engine/defaultroutewatch.h"
#include "engine/logindsleepwatch.h"

#include "support/privatebus.h"
#include "support/testsupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSignalSpy>

#include <QCoroTimer>

#include <gtest/gtest.h>

#include <deque>

using namespace tovana;
using namespace std::chrono_literals;
using Route = DefaultRouteWatch::Route;

namespace {

// Column heading of the kernel's routing table. Every case is appended to it, so the parser must
// skip this line and still return nothing when no rows follow.
const QByteArray kHeading = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

}

TEST(DefaultRouteWatch, TheDefaultRouteIsReadFromTheKernelsTable)
{
    const struct {
        const char *name;
        QByteArray table;
        std::optional<Route> expected;
    } cases[] = {
        {"one default route",
         "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
         "wlan0\t0001A8C0\t00000000\t0001\t0\t0\t600\t00FFFFFF\t0\t0\t0\n",
         Route{"192.168.1.1", "wlan0", 600}},
        {"the lowest metric wins",
         "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
         "eth0\t00000000\t010A0A0A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n",
         Route{"10.10.10.1", "eth0", 100}},
        {"the tunnel's halves are no default route",
         "tovana0\t00000000\t00000000\t0001\t0\t0\t0\t00000080\t0\t0\t0\n"
         "eth0\t00000000\t010A0A0A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n",
         Route{"10.10.10.1", "eth0", 100}},
        {"a default route without a gateway (point to point)", "ppp0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n",
         std::nullopt},
        {"a route that is down", "eth0\t00000000\t010A0A0A\t0002\t0\t0\t100\t00000000\t0\t0\t0\n", std::nullopt},
        {"no routes at all", QByteArray(), std::nullopt},
        {"garbage", "eth0 zz 010A0A0A 0003\nnot a table\n", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DefaultRouteWatch::parseProcRoute(kHeading + c.table), c.expected);
    }
}

// The reader lambda stands in for the routing table. It counts its calls in reads and returns
// whatever now holds, so the test changes the network by assigning to now.
TEST(DefaultRouteWatch, OnlyAChangeOfTheDefaultRouteOrItsAddressesIsReportedOnceSettled)
{
    DefaultRouteWatch::Snapshot now{Route{"192.168.1.1", "wlan0", 600}, {"192.168.1.20"}};
    int reads = 0;
    DefaultRouteWatch watch([&] { ++reads; return now; }, false, 20ms);
    QSignalSpy changes(&watch, &NetworkEvents::networkChanged);

    // The tunnel's own routes come and go: the default route stays.
    watch.changed();
    watch.changed();
    // Waiting for reads to reach 2 means the watch has looked at the unchanged snapshot before
    // changes is checked. Without it, the zero below could just be a read still pending.
    ASSERT_TRUE(testsupport::waitUntil([&] { return reads == 2; }));
    EXPECT_EQ(changes.count(), 0);

    // Another network, announced by a burst of notifications: looked at and told once.
    now = {Route{"10.0.0.1", "eth0", 100}, {"10.0.0.5"}};
    for (int i = 0; i < 5; ++i)
        watch.changed();
    ASSERT_TRUE(changes.wait(2000));
    // Reads go from 2 to 3: five notifications lead to one look at the table and one signal.
    EXPECT_EQ(reads, 3);
    EXPECT_EQ(changes.count(), 1);
    // The signal's first argument is a text describing the new route, and that text includes the
    // gateway.
    EXPECT_TRUE(changes.at(0).at(0).toString().contains(QStringLiteral("10.0.0.1")));

    // The same router again, but a new address (another Wi-Fi network).
    now.addresses = {"10.0.0.77"};
    watch.changed();
    // A change is reported although the route is identical, so the addresses are part of what is
    // compared.
    ASSERT_TRUE(changes.wait(2000));
    // Offline.
    now = {};
    watch.changed();
    ASSERT_TRUE(changes.wait(2000));
    EXPECT_TRUE(changes.last().at(0).toString().endsWith(QStringLiteral("no default route")));
}

TEST(ClockGapSleepWatch, ASleepIsTheTimeTheTotalClockGainedOverTheAwakeOne)
{
    // The clocks start 4000 ms apart before the first tick, and that gap is never reported.
    std::chrono::milliseconds awake{1000}, total{5000};
    ClockGapSleepWatch watch({[&] { return awake; }, [&] { return total; }}, 0ms, 5s);
    QSignalSpy resumed(&watch, &NetworkEvents::resumed);
    const struct {
        const char *what;
        std::chrono::milliseconds awakeStep, totalStep;
        int resumes;
    } steps[] = {
        {"awake all along", 30s, 30s, 0},
        {"a late tick is no sleep", 95s, 95s, 0},
        {"a few seconds of drift", 30s, 34s, 0},
        {"an hour with the lid closed", 2s, 3602s, 1},
        {"awake again", 30s, 30s, 1},
    };
    // Worked through the steps: drift widens the gap by 4 s (34 - 30) and raises nothing. The lid
    // step widens it by 3600 s (3602 - 2) and raises one resume. The last step widens it by
    // nothing, and the count stays at 1 although the gap since the start is now 3608 s. So only
    // the gain between ticks counts.
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        awake += step.awakeStep;
        total += step.totalStep;
        watch.tick();
        EXPECT_EQ(resumed.count(), step.resumes);
    }
}

// Each test gets its own bus. Where the bus cannot be started, the test is skipped with the reason
// instead of failing.
class LogindOnAPrivateBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString why = bus.start(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
    }
    testsupport::PrivateBus bus;
};

TEST_F(LogindOnAPrivateBus, PrepareForSleepIsHeardFromLogindOnly)
{
    // All three connections share one bus: the watch listens on client, logind sends the real
    // signals and impostor sends identical ones.
    QDBusConnection client = bus.connect(QStringLiteral("client"));
    QDBusConnection logind = bus.connect(QStringLiteral("logind"));
    QDBusConnection impostor = bus.connect(QStringLiteral("impostor"));
    ASSERT_TRUE(client.isConnected() && logind.isConnected() && impostor.isConnected());
    // Only the logind connection owns this service name. That is all that sets its signals apart
    // from the impostor's identical message.
    ASSERT_TRUE(logind.registerService(QString::fromLatin1(LogindSleepWatch::kService)));

    LogindSleepWatch watch(client);
    ASSERT_TRUE(watch.listening());
    QSignalSpy sleeping(&watch, &NetworkEvents::sleeping);
    QSignalSpy resumed(&watch, &NetworkEvents::resumed);

    // Another program on the bus sends the same signal: not logind, not heard.
    // A round trip of the impostor through the bus puts its signal on the
    // way to the client before logind's below, so by the time logind's
    // arrives the impostor's has been read.
    impostor.send(testsupport::PrivateBus::prepareForSleep(false));
    ASSERT_TRUE(impostor.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus")).value());

    // True means going to sleep and false means waking. The impostor sent false, so any resume
    // heard before logind's false would be the impostor's.
    logind.send(testsupport::PrivateBus::prepareForSleep(true));
    ASSERT_TRUE(sleeping.wait(3000));
    EXPECT_EQ(resumed.count(), 0) << "the impostor's signal was heard";
    logind.send(testsupport::PrivateBus::prepareForSleep(false));
    ASSERT_TRUE(resumed.wait(3000));
    EXPECT_EQ(sleeping.count(), 1);
    EXPECT_EQ(resumed.count(), 1);
}

TEST(LogindSleepWatch, WithoutABusNothingIsHeard)
{
    // Nothing listens at that path, so the connection fails and the watch cannot subscribe.
    LogindSleepWatch watch(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none")));
    EXPECT_FALSE(watch.listening());
    // Qt keeps a failed connection registered under its name until it is removed, so it is
    // released here.
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}

namespace {

// The connection the keeper looks after, answering from fields.
struct FakeConnection {
    bool connected = true;
    QStringList followed;
    int restarts = 0;
    bool restartWorks = true;
    // In the cases below, -1 is queued where a probe must fail.
    std::deque<qint64> probes;   // the probes' answers; empty: 50 ms
    int probeCalls = 0;

    ConnectionKeeper::Actions actions()
    {
        ConnectionKeeper::Actions a;
        a.connected = [this] { return connected; };
        // The follow sleeps 10 ms before recording its reason, so events emitted right after the
        // first one arrive while it is still running.
        a.followNetwork = [this](QString why) -> QCoro::Task<void> {
            // A command or two runs meanwhile.
            co_await QCoro::sleepFor(10ms);
            followed << why;
        };
        a.restartCore = [this]() -> QCoro::Task<bool> {
            ++restarts;
            co_return restartWorks;
        };
        return a;
    }
    ConnectionHealth::Probe probe()
    {
        return [this]() -> QCoro::Task<qint64> {
            ++probeCalls;
            co_await QCoro::sleepFor(5ms);
            if (probes.empty())
                co_return 50;
            const qint64 next = probes.front();
            probes.pop_front();
            co_return next;
        };
    }
};

// Timings that never fire by themselves during a test.
ConnectionHealth::Timing quiet()
{
    // All four timings are set to 100 s, far past any wait in these tests, so every probe seen is
    // one that a test asked for.
    ConnectionHealth::Timing timing;
    timing.interval = 100s;
    timing.retry = 100s;
    timing.retryLimit = 100s;
    timing.stall = 100s;
    return timing;
}

// Members are destroyed in reverse order, so the keeper and health, whose lambdas capture
// connection, go before connection does.
struct Kept {
    FakeConnection connection;
    std::shared_ptr<ConnectionHealth> health;
    std::unique_ptr<ConnectionKeeper> keeper;
    NetworkEvents events;

    Kept()
    {
        health = std::make_shared<ConnectionHealth>(connection.probe(), quiet());
        keeper = std::make_unique<ConnectionKeeper>(connection.actions(), health);
        keeper->watch(&events);
        health->begin();
    }
};

}

TEST(ConnectionKeeper, AResumeOrANetworkChangePutsTheNetworkPartBackAndProbesAtOnce)
{
    for (const bool resume : {true, false}) {
        SCOPED_TRACE(resume ? "resume" : "network change");
        Kept kept;
        if (resume)
            emit kept.events.resumed();
        else
            emit kept.events.networkChanged(QStringLiteral("default via 10.0.0.1 dev eth0"));
        // The spy is created after the emit. This works because the probe comes only after the 10
        // ms follow.
        QSignalSpy probed(kept.health.get(), &ConnectionHealth::probed);
        ASSERT_TRUE(probed.wait(3000));
        EXPECT_EQ(kept.connection.probeCalls, 1);
        ASSERT_EQ(kept.connection.followed.size(), 1);
        // The follow's reason carries the event: "Resumed" for a resume, or the new route's text
        // for a network change.
        EXPECT_TRUE(kept.connection.followed[0].contains(resume ? QStringLiteral("Resumed") : QStringLiteral("10.0.0.1")));
        EXPECT_EQ(kept.connection.restarts, 0);
        EXPECT_EQ(kept.health->state(), ConnectionHealth::State::healthy);
    }
}

TEST(ConnectionKeeper, ACoreThatDoesNotRecoverIsRestartedOnceThenLeftToTheHealthWatch)
{
    // The probes_ field is the number of probes run in all. Traced: {-1, 60} fails, restarts, then
    // gets 60, giving 2 probes. {-1, -1} fails, restarts and fails again with no second restart.
    // {-1} with a failed restart gets no further probe, giving 1.
    const struct {
        const char *name;
        std::deque<qint64> probes;
        bool restartWorks;
        int restarts;
        int probes_;
    } cases[] = {
        {"the restart helps", {-1, 60}, true, 1, 2},
        {"the restart does not help", {-1, -1}, true, 1, 2},
        {"the core does not start again", {-1}, false, 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Kept kept;
        kept.connection.probes = c.probes;
        kept.connection.restartWorks = c.restartWorks;
        QSignalSpy probed(kept.health.get(), &ConnectionHealth::probed);
        emit kept.events.resumed();
        // The test waits on the probe count rather than on time, since with quiet timings no probe
        // can come from the schedule.
        ASSERT_TRUE(testsupport::waitUntil([&] { return probed.count() == c.probes_; }, 3s));
        EXPECT_EQ(kept.connection.restarts, c.restarts);
        EXPECT_EQ(kept.connection.probeCalls, c.probes_);
        EXPECT_EQ(kept.keeper->coreRestarts(), c.restarts);
    }
}

TEST(ConnectionKeeper, EventsWhileDisconnectedOrDuringAFollowAreHandledOnceEach)
{
    Kept kept;
    kept.connection.connected = false;
    emit kept.events.resumed();
    // Told at once that there is nothing to do: nothing was even started.
    EXPECT_TRUE(kept.connection.followed.isEmpty());
    EXPECT_EQ(kept.connection.probeCalls, 0);

    // A burst: the first is followed, the rest come down to one more.
    kept.connection.connected = true;
    // These are emitted back to back, so "second" and the resume arrive while the follow of
    // "first" is sleeping.
    emit kept.events.networkChanged(QStringLiteral("first"));
    emit kept.events.networkChanged(QStringLiteral("second"));
    emit kept.events.resumed();
    QSignalSpy followed(kept.keeper.get(), &ConnectionKeeper::followed);
    QSignalSpy probed(kept.health.get(), &ConnectionHealth::probed);
    ASSERT_TRUE(probed.wait(3000));
    // The keeper's followed signal fires once for the burst, although the connection ran two
    // follows.
    EXPECT_EQ(followed.count(), 1);
    // One follow runs for the rest of the burst, and its reason is the latest event, the resume.
    // "second" gets no follow of its own, and one probe covers the whole burst.
    ASSERT_EQ(kept.connection.followed.size(), 2);
    EXPECT_TRUE(kept.connection.followed[0].contains(QStringLiteral("first")));
    EXPECT_TRUE(kept.connection.followed[1].contains(QStringLiteral("Resumed")));
    EXPECT_EQ(kept.connection.probeCalls, 1);
}

TEST(ConnectionHealth, ACheckAskedDuringAProbeGetsAProbeOfItsOwn)
{
    FakeConnection connection;
    ConnectionHealth health(connection.probe(), quiet());
    health.begin();
    health.checkNow(QStringLiteral("first"));
    health.checkNow(QStringLiteral("the network changed meanwhile"));
    health.checkNow(QStringLiteral("and again"));
    QSignalSpy probed(&health, &ConnectionHealth::probed);
    // The two checks asked while the first probe ran share a single probe after it, so there are
    // two probes and not three.
    ASSERT_TRUE(testsupport::waitUntil([&] { return probed.count() == 2; }, 3s));
    // The second probe asked for nothing more: the next is the scheduled one.
    EXPECT_EQ(connection.probeCalls, 2);
    EXPECT_GT(health.nextProbeIn(), 50s);
}
