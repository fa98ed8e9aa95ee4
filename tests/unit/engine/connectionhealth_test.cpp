#include "enginetestsupport.h"

#include "engine/connectionhealth.h"

#include "support/testsupport.h"

#include <QCoroTimer>

#include <gtest/gtest.h>

#include <deque>

using namespace tovana;
using namespace std::chrono_literals;
using State = ConnectionHealth::State;

namespace {

// Probes that answer at once with the queued delays (-1: failed).
struct ScriptedProbe {
    std::deque<qint64> answers;
    int calls = 0;
    ConnectionHealth::Probe probe()
    {
        return [this]() -> QCoro::Task<qint64> {
            ++calls;
            if (answers.empty())
                co_return 100;
            const qint64 next = answers.front();
            answers.pop_front();
            co_return next;
        };
    }
};

// Timings that never fire by themselves during a test.
ConnectionHealth::Timing quiet()
{
    ConnectionHealth::Timing timing;
    timing.interval = 100s;
    timing.retry = 10s;
    timing.retryLimit = 60s;
    timing.backoffLimit = 8;
    timing.stall = 0ms;
    return timing;
}

// Roughly `expected` away: a coarse timer may fire up to 5 % late, and the
// remaining time shrinks as the test runs.
bool near(std::chrono::milliseconds actual, std::chrono::milliseconds expected)
{
    return actual <= expected * 106 / 100 && actual >= expected - 2s;
}

}

TEST(ConnectionHealth, ProbesDecideTheState)
{
    const struct {
        const char *name;
        std::vector<qint64> delays;
        std::vector<State> states;  // after each probe
    } cases[] = {
        {"passing", {80, 90}, {State::healthy, State::healthy}},
        {"one failure", {80, -1}, {State::healthy, State::unstable}},
        {"three failures in a row", {-1, -1, -1}, {State::unstable, State::unstable, State::noTraffic}},
        {"recovery at the first pass", {-1, -1, -1, -1, 70}, {State::unstable, State::unstable, State::noTraffic, State::noTraffic, State::healthy}},
        {"far slower than usual", {80, 90, 85, 3000, 90}, {State::healthy, State::healthy, State::healthy, State::unstable, State::healthy}},
        {"slow from the start is the usual", {3000, 3200}, {State::healthy, State::healthy}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedProbe probe;
        probe.answers.assign(c.delays.begin(), c.delays.end());
        ConnectionHealth health(probe.probe(), quiet());
        health.begin();
        for (std::size_t i = 0; i < c.delays.size(); ++i) {
            health.checkNow(QStringLiteral("test"));
            EXPECT_EQ(health.state(), c.states[i]) << "after probe " << i;
        }
        EXPECT_EQ(probe.calls, int(c.delays.size()));
    }
}

TEST(ConnectionHealth, ProbesSpreadOutWhileAllIsWellAndComeSoonAfterTrouble)
{
    ScriptedProbe probe;
    probe.answers = {80, 80, 80, 80, 80, -1, -1, -1, -1, -1, 80};
    ConnectionHealth health(probe.probe(), quiet());
    health.begin();
    EXPECT_TRUE(near(health.nextProbeIn(), 100s));
    // Healthy and quiet: twice, four, eight times the interval, and no further.
    for (const auto expected : {200s, 400s, 800s, 800s, 800s}) {
        health.checkNow(QStringLiteral("test"));
        EXPECT_TRUE(near(health.nextProbeIn(), expected)) << health.nextProbeIn().count();
    }
    // Failing: retry, then backing off to the limit.
    for (const auto expected : {10s, 20s, 40s, 60s, 60s}) {
        health.checkNow(QStringLiteral("test"));
        EXPECT_TRUE(near(health.nextProbeIn(), expected)) << health.nextProbeIn().count();
    }
    // Recovered: the interval again.
    health.checkNow(QStringLiteral("test"));
    EXPECT_EQ(health.state(), State::healthy);
    EXPECT_TRUE(near(health.nextProbeIn(), 100s)) << health.nextProbeIn().count();
}

TEST(ConnectionHealth, TrafficComingInPostponesProbesAndBytesGoingOutAloneTriggerOne)
{
    ScriptedProbe probe;
    probe.answers = {80, 80, -1};
    ConnectionHealth health(probe.probe(), quiet());
    health.begin();
    health.checkNow(QStringLiteral("test"));
    ASSERT_TRUE(near(health.nextProbeIn(), 200s));

    // The probe's own bytes, in the sample after it, change nothing.
    health.noteTraffic(1000, 100);
    EXPECT_TRUE(near(health.nextProbeIn(), 200s)) << health.nextProbeIn().count();
    // Real traffic coming in: no probe needed for a while, from now on, and
    // the spacing reached so far holds (traffic that comes and goes draws no
    // more probes than a quiet connection).
    health.noteTraffic(90000, 200);
    EXPECT_TRUE(near(health.nextProbeIn(), 200s)) << health.nextProbeIn().count();
    EXPECT_EQ(probe.calls, 1);

    // Bytes go out, none come back (the stall time here is zero): a probe at once.
    health.noteTraffic(90000, 300);
    health.noteTraffic(90000, 400);
    EXPECT_EQ(probe.calls, 2);
    // The probe passed (80): still healthy. Once more, and it fails.
    health.noteTraffic(90000, 500); // resync after the probe
    health.noteTraffic(90000, 600);
    health.noteTraffic(90000, 700);
    EXPECT_EQ(probe.calls, 3);
    EXPECT_EQ(health.state(), State::unstable);
    // While unstable, bytes coming in ask at once whether it is over.
    health.noteTraffic(90000, 800); // resync
    health.noteTraffic(95000, 800);
    EXPECT_EQ(probe.calls, 4);
    EXPECT_EQ(health.state(), State::healthy);
}

TEST(ConnectionHealth, EndingStopsProbesAndDropsAProbeUnderWay)
{
    // A probe that answers only when released.
    std::shared_ptr<bool> release = std::make_shared<bool>(false);
    int calls = 0;
    ConnectionHealth health(
        [&]() -> QCoro::Task<qint64> {
            ++calls;
            const auto wait = release;
            co_await QCoro::sleepFor(20ms);
            while (!*wait)
                co_await QCoro::sleepFor(5ms);
            co_return -1;
        },
        quiet());
    QList<State> seen;
    QObject::connect(&health, &ConnectionHealth::stateChanged, [&](State s) { seen << s; });
    health.begin();
    health.checkNow(QStringLiteral("test"));
    health.end();
    EXPECT_LT(health.nextProbeIn().count(), 0);
    *release = true;
    testsupport::runTask(QCoro::sleepFor(100ms));
    EXPECT_EQ(health.state(), State::healthy);
    EXPECT_TRUE(seen.isEmpty()) << "the dropped probe's failure is not counted";
    health.checkNow(QStringLiteral("after the end"));
    EXPECT_EQ(calls, 1);
}

TEST(ConnectionHealth, ScheduledProbesRunByThemselves)
{
    ScriptedProbe probe;
    probe.answers = {-1, -1, -1};
    ConnectionHealth::Timing timing = quiet();
    timing.interval = 10ms;
    timing.retry = 10ms;
    timing.retryLimit = 20ms;
    ConnectionHealth health(probe.probe(), timing);
    health.begin();
    EXPECT_TRUE(enginetest::waitUntil([&] { return health.state() == State::noTraffic; }));
    EXPECT_TRUE(enginetest::waitUntil([&] { return health.state() == State::healthy; }));
}
