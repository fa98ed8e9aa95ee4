// Latency probes of the server list: rounds of at most eight, results by
// full-list index, nothing reported to a screen that is gone.
#include "serverstestsupport.h"

#include "frame/screenpresence.h"
#include "ui/serverslistmodel.h"
#include "ui/serverslistpage.h"
#include "ui/serversprobes.h"

#include <QPointer>
#include <QSignalSpy>

using tovana::ServerListModel;
using tovana::ServerListState;
using tovana::ServerProbes;
using namespace serverstest;

namespace {

// Each test switches the cache to its in-memory form before it runs, so the servers stored by
// storeServers and any preference the state writes stay in memory for that test.
class ServerProbesTest : public ::testing::Test {
protected:
    void SetUp() override { tovana::CacheUtil::useInMemoryForTests(); }
};

}

// Twenty entries behind a latched probe. The first eight start and block. Releasing seven leaves
// the ninth unstarted. Releasing the eighth starts exactly indices 8 to 15. Twelve more permits
// then finish that round and the last round of four.
TEST_F(ServerProbesTest, AtMostEightRunAndTheNinthWaitsForAllOfTheFirstEight)
{
    LatchedProbe probe;
    QObject screen;
    ServerProbes probes(&screen, probe.function());
    QList<int> startedIndices;
    QMap<int, int> results;
    // Both callbacks receive full-list indices. The test records them to check the start order and
    // the result for each index.
    probes.onStarted = [&](int index) { startedIndices << index; };
    probes.onFinished = [&](int index, int latency) { results.insert(index, latency); };
    QStringList data;
    for (int i = 0; i < 20; ++i)
        data << QStringLiteral("vless://id@10.0.0.%1:443").arg(i);

    probes.pingAll(data);

    // `running` counts probes blocked on the gate in worker threads. `waitUntil` keeps the event
    // loop turning for up to three seconds while it waits for eight.
    ASSERT_TRUE(waitUntil([&] { return probe.running == 8; }));
    EXPECT_EQ(startedIndices, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(probes.isRunning());

    // Seven of the first eight finish: the ninth still waits.
    probe.release(7);
    ASSERT_TRUE(waitUntil([&] { return results.size() == 7; }));
    // A scheduler that refilled a free slot would have started a ninth probe within these 100 ms.
    // Both counts staying at eight shows that a round waits for its whole batch.
    spin(100ms);
    EXPECT_EQ(probe.started().size(), 8);
    EXPECT_EQ(startedIndices.size(), 8);

    // The eighth finishes: the next round starts, in order.
    probe.release(1);
    // Both conditions are needed. `running` shows the new round's workers have reached the gate,
    // and 16 started indices shows its `onStarted` calls have arrived on the event loop.
    ASSERT_TRUE(waitUntil([&] { return probe.running == 8 && startedIndices.size() == 16; }));
    EXPECT_EQ(startedIndices.mid(8), (QList<int>{8, 9, 10, 11, 12, 13, 14, 15}));

    // The gate is a semaphore that keeps unused permits. Of these twelve, eight let indices 8 to
    // 15 finish, and the other four are taken at once by indices 16 to 19 when the third round
    // starts.
    probe.release(12);
    ASSERT_TRUE(waitUntil([&] { return results.size() == 20 && !probes.isRunning(); }));
    // A peak of 8 across all three rounds confirms the cap. Both lists are sorted because worker
    // threads can start in any order, so only the set of probed links is compared.
    EXPECT_EQ(probe.peak, 8);
    QStringList probed = probe.started();
    probed.sort();
    QStringList expected = data;
    expected.sort();
    EXPECT_EQ(probed, expected);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(results.value(i), 42) << i;
}

TEST_F(ServerProbesTest, FailuresEmptyDataAndThrowingProbesAreTimeouts)
{
    QObject screen;
    // This probe never blocks. It answers 77, answers -1 for data containing "fail", and throws
    // for data containing "throw".
    ServerProbes probes(&screen, [](QString data) -> QCoro::Task<int> {
        if (data.contains(QLatin1String("throw")))
            throw std::runtime_error("core refused the configuration");
        co_return data.contains(QLatin1String("fail")) ? -1 : 77;
    });
    QList<int> started;
    QMap<int, int> results;
    probes.onStarted = [&](int index) { started << index; };
    probes.onFinished = [&](int index, int latency) { results.insert(index, latency); };

    probes.pingAll({QStringLiteral("vless://ok"), QString(), QStringLiteral("vless://throw"), QStringLiteral("vless://fail")});

    ASSERT_TRUE(waitUntil([&] { return !probes.isRunning(); }));
    // Index 0 gets 77. The empty entry, the throwing probe and the failing probe all report -1, so
    // an exception from the probe ends as the same value as a failure.
    EXPECT_EQ(results, (QMap<int, int>{{0, 77}, {1, -1}, {2, -1}, {3, -1}}));
    // Index 1 still receives `onFinished` with -1 but never `onStarted`, because its empty data is
    // not handed to the probe.
    EXPECT_EQ(started, (QList<int>{0, 2, 3})) << "an entry without data is not probed";
}

TEST_F(ServerProbesTest, AProbeFinishingAfterTheScreenClosedIsDropped)
{
    enum class Close { NavigationTookTheScreen, ScreenDeleted };
    // Each pass builds its state as a child of a heap screen. Deleting the screen therefore
    // deletes the state too, which the `QPointer` `alive` observes.
    for (Close close : {Close::NavigationTookTheScreen, Close::ScreenDeleted}) {
        SCOPED_TRACE(int(close));
        storeServers(numberedServers(3));
        LatchedProbe probe;
        auto *screen = new QObject;
        auto *state = new ServerListState(ServerListState::Dependencies{nullptr, probe.function(), {}}, screen);
        QPointer<ServerListState> alive(state);
        state->load();
        // A 1 ms batch interval makes the model publish latency changes almost at once. Row 2 can
        // then be seen as Loading without waiting for the default interval.
        state->model()->setBatchInterval(1ms);
        state->pingAll();
        ASSERT_TRUE(waitUntil([&] { return probe.running == 3; }));
        // Row 2 showing Loading confirms all three rows were marked before the close. The later
        // check that no row has a latency therefore tests that results are dropped, not a race
        // with the start.
        ASSERT_TRUE(waitUntil([&] { return state->model()->latencyState(2) == ServerListModel::Loading; }));

        if (close == Close::NavigationTookTheScreen)
            tovana::ScreenPresence::markGone(screen);
        else
            delete screen;
        probe.release(3);
        ASSERT_TRUE(waitUntil([&] { return probe.finished == 3; }));
        // `finished` counts probes past the gate. The 50 ms spin gives any queued continuation the
        // chance to reach the state before the checks.
        spin(50ms);

        // When the screen is only marked gone, the state is still alive, yet no row may hold a
        // result and probing must be off. Deleting the screen afterwards takes the state with it,
        // so both passes end with `alive` null.
        if (close == Close::NavigationTookTheScreen) {
            ASSERT_TRUE(alive);
            for (int row = 0; row < 3; ++row)
                EXPECT_FALSE(state->model()->latency(row).has_value()) << row;
            EXPECT_FALSE(state->probing());
            delete screen;
        }
        EXPECT_FALSE(alive);
    }
}

TEST_F(ServerProbesTest, ResultsOfAReplacedListDoNotReachTheNewOne)
{
    storeServers(numberedServers(20));
    LatchedProbe probe;
    QObject screen;
    ServerListState::Dependencies deps;
    deps.probe = probe.function();
    // The update writes twenty servers renamed with a "New " prefix through `setListData`, then
    // reports a payload and a success text. Entry 8's name then shows the list was replaced.
    deps.updateServer = [](tovana::ScreenRef, const tovana::S &) -> QCoro::Task<tovana::ServerDownload> {
        std::vector<tovana::Server> fresh = numberedServers(20);
        for (auto &server : fresh)
            server.name = "New " + *server.name;
        co_await tovana::Utils::setListData(fresh);
        co_return tovana::ServerDownload{std::string("payload"), QStringLiteral("Update Server Successfully !!")};
    };
    ServerListState state(deps, &screen);
    state.load();
    state.model()->setBatchInterval(1ms);
    state.pingAll();
    ASSERT_TRUE(waitUntil([&] { return probe.running == 8; }));
    probe.release(8);
    // The old list's second round (indices 8 to 15) is running.
    ASSERT_TRUE(waitUntil([&] { return probe.finished == 8 && probe.running == 8; }));

    // The refresh runs to completion while indices 8 to 15 of the old list are still blocked on
    // the gate.
    testsupport::runTask(state.refresh());
    ASSERT_EQ(state.model()->entry(8).name, QStringLiteral("New Server 8"));
    // The 999 answers belong to the old list's late results. Releasing eight ends that old round,
    // and the new list's first round of eight then starts and blocks.
    probe.answer = [](const QString &) { return 999; };
    probe.release(8);
    // The new list's first round starts once the old probes are done.
    ASSERT_TRUE(waitUntil([&] { return probe.finished == 16 && probe.running == 8; }));
    // Rows 0 to 7 show Loading for the new round. Rows 8 to 19 stay Unknown, so the 999 results
    // for old indices 8 to 15 never landed on the new rows with those indices.
    spin(20ms);
    state.model()->flushLatencyChanges();
    for (int row = 0; row < 8; ++row)
        EXPECT_EQ(state.model()->latencyState(row), ServerListModel::Loading) << row;
    for (int row = 8; row < 20; ++row)
        EXPECT_EQ(state.model()->latencyState(row), ServerListModel::Unknown) << row;

    probe.answer = [](const QString &) { return 35; };
    // Twenty permits cover the new list's rounds of 8, 8 and 4, each answering 35. A peak still of
    // 8 shows the old and new probes never ran together beyond the cap.
    probe.release(20);
    ASSERT_TRUE(waitUntil([&] { return !state.probing(); }));
    state.model()->flushLatencyChanges();
    for (int row = 0; row < 20; ++row)
        EXPECT_EQ(state.model()->latency(row), std::optional<int>(35)) << row;
    EXPECT_EQ(probe.peak, 8);
}

// Eleven stored servers, tried with load balancing off and on. With it off, two opens must still
// probe each server once (11 calls, not 22). With it on, nothing is probed.
TEST_F(ServerProbesTest, OpeningProbesEveryServerOnceAndBalancingModeNone)
{
    storeServers(numberedServers(11));
    for (bool balancing : {false, true}) {
        SCOPED_TRACE(balancing);
        QObject screen;
        int calls = 0;
        ServerListState state(ServerListState::Dependencies{nullptr,
                                                            [&](QString) -> QCoro::Task<int> {
                                                                ++calls;
                                                                co_return 50;
                                                            },
                                                            {}},
                              &screen);
        state.setLoadBalancing(balancing);
        state.load();
        state.open();
        state.open();
        ASSERT_TRUE(waitUntil([&] { return !state.probing(); }));
        EXPECT_EQ(calls, balancing ? 0 : 11);
    }
}
