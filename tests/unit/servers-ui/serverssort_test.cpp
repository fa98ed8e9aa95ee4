// The server list in order of latency: the order itself, the batched and
// held reordering as results arrive, the search over a sorted list, and the
// remembered choice.
#include "serverstestsupport.h"

#include "storage/keys.h"
#include "ui/serversfiltermodel.h"
#include "ui/serverslistmodel.h"
#include "ui/serverslistpage.h"

#include <QSignalSpy>

using tovana::ServerFilterModel;
using tovana::ServerListModel;
using tovana::ServerListState;
using namespace serverstest;

namespace {

// The shown rows as full-list indices.
std::vector<int> shownOrder(const ServerFilterModel &filter)
{
    // Maps each shown row, top to bottom, through `sourceIndex`. The result is the shown order as
    // indices into the model's full list.
    std::vector<int> order;
    for (int row = 0; row < filter.rowCount(); ++row)
        order.push_back(filter.sourceIndex(row));
    return order;
}

// Each test starts from six numbered servers and a filter bound to the model. The 30 ms reorder
// interval is short enough for `waitUntil` and `spin` to pass it.
class ServerSortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tovana::CacheUtil::useInMemoryForTests();
        model.setServers(numberedServers(6));
        filter.setServerModel(&model);
        filter.setReorderInterval(30ms);
    }

    // Results by full-list index; nullopt leaves a row without one.
    void setLatencies(const std::vector<std::optional<int>> &values)
    {
        for (size_t row = 0; row < values.size(); ++row) {
            if (values[row])
                model.setLatency(int(row), *values[row]);
            else
                model.forgetLatency(int(row));
        }
        // One flush after every row is set, so the whole vector reaches the filter as a single
        // batch of latency changes.
        model.flushLatencyChanges();
    }

    // The filter receives the model's address in `SetUp`. Declaring the model first means it is
    // destroyed after the filter.
    ServerListModel model;
    ServerFilterModel filter;
};

}

// Each case asks whether a goes before b, with `rowA` and `rowB` as full-list indices that break
// ties. Zero and negative values count as failed. For example, -1 at row 2 against 0 at row 1 is
// false because row 1 comes first.
TEST(ServerLatencyOrder, MeasuredFastestFirstThenFailedThenUnmeasuredStoredOrderAmongEquals)
{
    struct Case {
        const char *what;
        std::optional<int> a;
        int rowA;
        std::optional<int> b;
        int rowB;
        bool less;
    };
    const Case cases[] = {
        {"faster first", 40, 5, 90, 1, true},
        {"slower after", 300, 0, 299, 4, false},
        {"equal: stored order", 42, 1, 42, 3, true},
        {"equal: stored order (reversed)", 42, 3, 42, 1, false},
        {"measured before failed", 2000, 5, -1, 0, true},
        {"0 counts as failed", 0, 0, 7, 4, false},
        {"failed before unmeasured", -1, 5, std::nullopt, 0, true},
        {"measured before unmeasured", 1500, 5, std::nullopt, 0, true},
        {"two failed: stored order", -1, 2, 0, 1, false},
        {"two unmeasured: stored order", std::nullopt, 1, std::nullopt, 2, true},
        {"never less than itself", 42, 2, 42, 2, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ServerFilterModel::latencyLess(c.a, c.rowA, c.b, c.rowB), c.less) << c.what;
}

TEST_F(ServerSortTest, SortsByLatencyAndBackToStoredOrderKeepingFullListIndices)
{
    // These latencies sort as 5 (7), then 2 and 4 (both 42, by row), then 0 (300), then the failed
    // 1, then the unmeasured 3.
    setLatencies({300, -1, 42, std::nullopt, 42, 7});
    EXPECT_EQ(shownOrder(filter), (std::vector<int>{0, 1, 2, 3, 4, 5}));

    QSignalSpy changed(&filter, &ServerFilterModel::orderChanged);
    filter.setByLatency(true);
    EXPECT_EQ(shownOrder(filter), (std::vector<int>{5, 2, 4, 0, 1, 3}));
    EXPECT_EQ(changed.count(), 1);
    // Every shown row still names its entry by its full-list index.
    EXPECT_EQ(filter.proxyRow(5), 0);
    EXPECT_EQ(filter.proxyRow(3), 5);
    // Data read through the filter still carries the entry's own full-list index and name, so the
    // first shown row is Server 5.
    EXPECT_EQ(filter.data(filter.index(0, 0), ServerListModel::SourceIndexRole).toInt(), 5);
    EXPECT_EQ(filter.data(filter.index(0, 0), ServerListModel::NameRole).toString(), QStringLiteral("Server 5"));

    filter.setByLatency(false);
    EXPECT_EQ(shownOrder(filter), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

// Six results set one by one leave the order unchanged with a reorder pending. A seventh change
// (row 0 from 10 to 500) joins the same batch. One `orderChanged` then moves row 0 from fastest to
// last.
TEST_F(ServerSortTest, ResultsMoveRowsInOneBatchAfterTheInterval)
{
    filter.setByLatency(true);
    QSignalSpy changed(&filter, &ServerFilterModel::orderChanged);
    // Results arriving one by one, as probes finish.
    for (int row = 5; row >= 0; --row) {
        model.setLatency(row, 10 * (row + 1));
        model.flushLatencyChanges();
    }
    EXPECT_EQ(shownOrder(filter), (std::vector<int>{0, 1, 2, 3, 4, 5})) << "nothing moves at once";
    EXPECT_TRUE(filter.reorderPending());

    model.setLatency(0, 500);
    model.flushLatencyChanges();
    ASSERT_TRUE(waitUntil([&] { return !filter.reorderPending(); }));
    EXPECT_EQ(changed.count(), 1) << "one reorder for the whole batch";
    EXPECT_EQ(shownOrder(filter), (std::vector<int>{1, 2, 3, 4, 5, 0}));
}

TEST_F(ServerSortTest, AProbeRunningAgainKeepsItsPlaceByItsLastResult)
{
    // Rows 0 to 2 measured 90, 30 and 60 are marked Loading, then 80 ms pass, longer than the
    // interval. Their places hold, because a row being probed again sorts by its last result.
    setLatencies({90, 30, 60, std::nullopt, std::nullopt, std::nullopt});
    filter.setByLatency(true);
    EXPECT_EQ(shownOrder(filter), (std::vector<int>{1, 2, 0, 3, 4, 5}));
    for (int row = 0; row < 3; ++row)
        model.markLoading(row);
    model.flushLatencyChanges();
    spin(80ms);
    EXPECT_EQ(shownOrder(filter), (std::vector<int>{1, 2, 0, 3, 4, 5}));
}

// Results arriving during a hold leave the order unchanged, with a reorder pending, even after 100
// ms. Ending the hold does not reorder synchronously. The reorder comes on the next interval: 10
// to 50 ascending, with unmeasured row 5 last.
TEST_F(ServerSortTest, AHoldKeepsTheOrderUntilAfterItEnds)
{
    filter.setByLatency(true);
    filter.setOrderHeld(true);
    setLatencies({50, 40, 30, 20, 10, std::nullopt});
    spin(100ms);
    EXPECT_EQ(shownOrder(filter), (std::vector<int>{0, 1, 2, 3, 4, 5})) << "held while pressed";
    EXPECT_TRUE(filter.reorderPending());

    // The release is followed by the click, which must find the row it pressed.
    filter.setOrderHeld(false);
    EXPECT_EQ(shownOrder(filter), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    ASSERT_TRUE(waitUntil([&] { return !filter.reorderPending(); }));
    EXPECT_EQ(shownOrder(filter), (std::vector<int>{4, 3, 2, 1, 0, 5}));
}

// Turning latency order off cancels the pending reorder at once. After 80 ms, past the interval,
// the stored order still stands.
TEST_F(ServerSortTest, TurningTheOrderOffDropsAPendingReorder)
{
    filter.setByLatency(true);
    setLatencies({50, 40, 30, 20, 10, 5});
    EXPECT_TRUE(filter.reorderPending());
    filter.setByLatency(false);
    EXPECT_FALSE(filter.reorderPending());
    spin(80ms);
    EXPECT_EQ(shownOrder(filter), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

// Latencies 200, 10, -1 and 80 sort to Seoul (1), Tokyo C (3), Tokyo A (0), then the failed Tokyo
// B (2). The lowercase "tokyo" drops only Seoul and keeps the others in latency order. Clearing
// the text restores all four.
TEST_F(ServerSortTest, TheSearchKeepsTheLatencyOrderAmongMatches)
{
    model.setServers({server("Tokyo A", "vless://a"), server("Seoul", "vless://b"), server("Tokyo B", "vless://c"),
                      server("Tokyo C", "vless://d")});
    setLatencies({200, 10, -1, 80});
    filter.setByLatency(true);
    EXPECT_EQ(shownOrder(filter), (std::vector<int>{1, 3, 0, 2}));

    filter.setFilterText(QStringLiteral("tokyo"));
    EXPECT_EQ(shownOrder(filter), (std::vector<int>{3, 0, 2}));
    filter.setFilterText(QString());
    EXPECT_EQ(shownOrder(filter), (std::vector<int>{1, 3, 0, 2}));
}

// The first six results are fully applied before `setServers` swaps in three servers, which show
// in stored order. Their own results, 90, -1 and 15, then sort them to 2, 0, 1.
TEST_F(ServerSortTest, ANewListIsShownInOrderOfItsOwnResults)
{
    filter.setByLatency(true);
    setLatencies({10, 20, 30, 40, 50, 60});
    ASSERT_TRUE(waitUntil([&] { return !filter.reorderPending(); }));
    model.setServers(numberedServers(3));
    EXPECT_EQ(shownOrder(filter), (std::vector<int>{0, 1, 2}));
    setLatencies({90, -1, 15});
    ASSERT_TRUE(waitUntil([&] { return !filter.reorderPending(); }));
    EXPECT_EQ(shownOrder(filter), (std::vector<int>{2, 0, 1}));
}

// Three states share the same stored list and cache. The first turns latency order on; its write
// is awaited through `getSortByLatency`, then the key is read straight from the cache. A reopened
// state loads the order as on. A load-balancing state reports off and ignores `setSortByLatency`.
TEST(ServerListStateSort, TheOrderIsRememberedAndOnlyServerModeSorts)
{
    tovana::CacheUtil::useInMemoryForTests();
    storeServers(numberedServers(4));
    QObject screen;
    ServerListState::Dependencies deps;
    deps.probe = [](QString) -> QCoro::Task<int> { co_return 42; };
    {
        ServerListState state(deps, &screen);
        state.load();
        EXPECT_FALSE(state.sortByLatency()) << "stored order by default";
        QSignalSpy changed(&state, &ServerListState::sortByLatencyChanged);
        state.setSortByLatency(true);
        EXPECT_TRUE(state.filter()->byLatency());
        EXPECT_EQ(changed.count(), 1);
        ASSERT_TRUE(waitUntil([] { return tovana::Utils::getSortByLatency(); }));
        EXPECT_TRUE(tovana::CacheUtil::getBool(QString::fromLatin1(tovana::Keys::SORT_BY_LATENCY), false));
    }
    {
        ServerListState reopened(deps, &screen);
        reopened.load();
        EXPECT_TRUE(reopened.sortByLatency());
        EXPECT_TRUE(reopened.filter()->byLatency());
    }
    {
        ServerListState balancing(deps, &screen);
        balancing.setLoadBalancing(true);
        balancing.load();
        EXPECT_FALSE(balancing.sortByLatency()) << "the profiles keep their order";
        balancing.setSortByLatency(true);
        EXPECT_FALSE(balancing.filter()->byLatency());
    }
}
