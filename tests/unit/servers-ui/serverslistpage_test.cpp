// The server list's state: what it shows, the choice, the back button and the
// download, against a recording toast and a fake download.
#include "serverstestsupport.h"

#include "frame/s.h"
#include "frame/screenpresence.h"
#include "storage/keys.h"
#include "support/recordingui.h"
#include "ui/serversfiltermodel.h"
#include "ui/serverslistmodel.h"
#include "ui/serverslistpage.h"

#include <QPromise>
#include <QSignalSpy>

#include <stdexcept>

using tovana::ServerDownload;
using tovana::ServerListModel;
using tovana::ServerListState;
using tovana::ToastType;
using namespace serverstest;

namespace {

// Reads an integer straight from the store. The result is nullopt when the key was never written,
// which lets tests tell "not stored" apart from 0.
std::optional<qint64> storedInt(const char *key)
{
    return tovana::CacheUtil::getInt(QString::fromLatin1(key));
}

class ServerListStateTest : public ::testing::Test {
protected:
    // Each test, and each case that calls SetUp again, starts on a fresh in-memory store.
    void SetUp() override { tovana::CacheUtil::useInMemoryForTests(); }

    // A state inside `screen`, with a probe that answers 42 at once and the given download.
    std::unique_ptr<ServerListState> makeState(ServerListState::UpdateServerFunction update = {})
    {
        // The toaster records every toast. The probe answers 42 at once for any server, so probing
        // after a load finishes quickly. The download is empty unless a test passes one.
        ServerListState::Dependencies deps;
        deps.toaster = &toaster;
        deps.probe = [](QString) -> QCoro::Task<int> { co_return 42; };
        deps.updateServer = std::move(update);
        return std::make_unique<ServerListState>(deps, &screen);
    }

    // As a fixture member the screen outlives every state made in a test body. One test marks it
    // gone to act as a closed screen.
    QObject screen;
    testsupport::RecordingToaster toaster;
};

// A download that stores `list` and succeeds.
ServerListState::UpdateServerFunction downloadStoring(std::vector<tovana::Server> list)
{
    return [list](tovana::ScreenRef, const tovana::S &) -> QCoro::Task<ServerDownload> {
        // Writes the new list to storage before reporting success, because refresh reloads the
        // list from there.
        co_await tovana::Utils::setListData(list);
        co_return ServerDownload{std::string("vless://..."), QStringLiteral("Update Server Successfully !!")};
    };
}

}

TEST_F(ServerListStateTest, TitlesHintsAndEmptyTextsOfBothModes)
{
    // Seven stored servers. In balancing mode the list shows three profiles while
    // storedServerCount stays 7.
    storeServers(numberedServers(7));
    const struct {
        bool balancing;
        const char *title;
        const char *hint;
        const char *empty;
        int count;
    } cases[] = {
        {false, "Vị trí", "Tìm thành phố hoặc quốc gia...", "Không tìm thấy máy chủ", 7},
        {true, "Load Balancing · 7 máy chủ", "Tìm chế độ cân bằng...", "Không tìm thấy chế độ cân bằng", 3},
    };
    for (const auto &c : cases) {
        auto state = makeState();
        // The mode is set before load, so load builds either the seven servers or the three
        // profiles.
        state->setLoadBalancing(c.balancing);
        state->load();
        EXPECT_EQ(state->title(), QString::fromUtf8(c.title));
        EXPECT_EQ(state->searchHint(), QString::fromUtf8(c.hint));
        EXPECT_EQ(state->emptyText(), QString::fromUtf8(c.empty));
        EXPECT_EQ(state->model()->count(), c.count);
        EXPECT_EQ(state->storedServerCount(), 7);
    }
}

TEST_F(ServerListStateTest, OpensWithTheGivenServerOrTheStoredProfileSelected)
{
    const struct {
        bool balancing;
        int currentIndex;
        std::optional<qint64> storedProfile;
        int selected;
    } cases[] = {
        {false, 2, std::nullopt, 2},
        {false, -1, std::nullopt, -1},  // automatic choice: nothing marked
        {true, 2, 1, 1},                // balancing ignores currentIndex
        {true, 0, 5, 0},                // an unknown stored profile reads as 0
        {true, 1, std::nullopt, 0},
    };
    for (const auto &c : cases) {
        // Resets the store so a profile stored by one case does not leak into the next.
        SetUp();
        storeServers(numberedServers(4));
        if (c.storedProfile)
            testsupport::runTask(tovana::Utils::setLoadBalancingProfileIndex(*c.storedProfile));
        auto state = makeState();
        state->setLoadBalancing(c.balancing);
        state->setCurrentIndex(c.currentIndex);
        state->load();
        EXPECT_EQ(state->selectedIndex(), c.selected) << c.balancing << " " << c.currentIndex;
    }
}

TEST_F(ServerListStateTest, AChoiceInTheSearchStoresItsFullListIndexThenReportsAndCloses)
{
    storeServers({server("Hà Nội 01", "vless://a@h:1"), server("Singapore 02", "vless://b@h:1"),
                  server("Tokyo 03", "vless://c@h:1")});
    auto state = makeState();
    state->load();
    QStringList order;
    QVariant result;
    QObject::connect(state.get(), &ServerListState::changeReported, [&] {
        order << QStringLiteral("changed");
        // changeReported must fire only after DATA_INDEX holds 2, and before closeRequested.
        EXPECT_EQ(storedInt(tovana::Keys::DATA_INDEX), std::optional<qint64>(2)) << "reported before it was stored";
    });
    QObject::connect(state.get(), &ServerListState::closeRequested, [&](const QVariant &value) {
        order << QStringLiteral("closed");
        result = value;
    });

    state->filter()->setFilterText(QStringLiteral("tokyo"));
    ASSERT_EQ(state->filter()->count(), 1);
    // The choice goes through the filter: filter row 0 maps to full index 2, which is what choose
    // receives, stores and returns.
    testsupport::runTask(state->choose(state->filter()->sourceIndex(0)));

    EXPECT_EQ(order, (QStringList{"changed", "closed"}));
    EXPECT_EQ(result, QVariant(2));
    EXPECT_EQ(state->selectedIndex(), 2);
    EXPECT_EQ(storedInt(tovana::Keys::DATA_INDEX), std::optional<qint64>(2));
    // A plain server choice leaves the balancing profile key unwritten.
    EXPECT_FALSE(storedInt(tovana::Keys::LOAD_BALANCING_PROFILE_INDEX).has_value());
}

TEST_F(ServerListStateTest, ABalancingChoiceStoresTheProfileIndex)
{
    storeServers(numberedServers(5));
    auto state = makeState();
    state->setLoadBalancing(true);
    state->load();
    QSignalSpy closed(state.get(), &ServerListState::closeRequested);

    // In balancing mode the choice stores the profile index, leaves DATA_INDEX untouched and
    // closes with 1.
    testsupport::runTask(state->choose(1));

    EXPECT_EQ(tovana::Utils::getLoadBalancingProfileIndex(), 1);
    EXPECT_FALSE(storedInt(tovana::Keys::DATA_INDEX).has_value());
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed.first().first(), QVariant(1));
}

TEST_F(ServerListStateTest, OnlyTheFirstOfSeveralClosingActionsCounts)
{
    storeServers(numberedServers(5));
    const struct {
        const char *name;
        std::function<void(ServerListState &)> first;
        QVariant result;
    } cases[] = {
        {"choice", [](ServerListState &s) { testsupport::runTask(s.choose(3)); }, QVariant(3)},
        {"back", [](ServerListState &s) { s.back(); }, QVariant()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto state = makeState();
        state->load();
        QSignalSpy closed(state.get(), &ServerListState::closeRequested);
        QSignalSpy changed(state.get(), &ServerListState::changeReported);

        c.first(*state);
        testsupport::runTask(state->choose(1));
        state->back();

        ASSERT_EQ(closed.count(), 1);
        EXPECT_EQ(closed.first().first(), c.result);
        EXPECT_EQ(changed.count(), c.result.isValid() ? 1 : 0);
        EXPECT_NE(storedInt(tovana::Keys::DATA_INDEX), std::optional<qint64>(1));
    }
}

TEST_F(ServerListStateTest, AChoiceStoredAfterTheScreenWentReportsButDoesNotClose)
{
    // This backend holds writes when asked, so a choice can be caught while it is being stored.
    auto prefs = std::make_shared<HeldPreferenceBackend>();
    testsupport::runTask(tovana::CacheUtil::initDataBase(prefs, std::make_shared<tovana::MemorySecureStore>()));
    storeServers(numberedServers(3));
    auto state = makeState();
    state->load();
    QSignalSpy closed(state.get(), &ServerListState::closeRequested);
    QSignalSpy changed(state.get(), &ServerListState::changeReported);

    // From here the write of the choice stays pending until letGo.
    prefs->hold();
    auto choice = state->choose(1);
    spin(20ms);
    EXPECT_EQ(changed.count(), 0) << "reported before the store took it";
    // The screen goes away while the write is pending. Once the write completes the change is
    // still reported, but no close is requested for a screen that is gone.
    tovana::ScreenPresence::markGone(&screen);
    prefs->letGo();
    testsupport::runTask(std::move(choice));

    EXPECT_EQ(storedInt(tovana::Keys::DATA_INDEX), std::optional<qint64>(1));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(closed.count(), 0);
}

TEST_F(ServerListStateTest, ADownloadReloadsTheListAndKeepsTheSelectionOnlyWhileItIsInside)
{
    const struct {
        int selected;
        int newCount;
        int expected;
    } cases[] = {
        {4, 2, 0},   // beyond the new list: the first server
        {2, 2, 0},   // equal to the new count is outside too
        {1, 2, 1},
        {-1, 2, -1}, // automatic choice stays
        {3, 8, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected << " -> " << c.newCount);
        SetUp();
        toaster.toasts.clear();
        storeServers(numberedServers(5));
        auto state = makeState(downloadStoring(numberedServers(c.newCount)));
        state->setCurrentIndex(c.selected);
        state->load();
        // A latency of 120 on row 0 before the refresh. After the reload it must be replaced by
        // the new probe's 42, not carried over.
        state->model()->setLatency(0, 120);
        state->model()->flushLatencyChanges();
        QSignalSpy changed(state.get(), &ServerListState::changeReported);

        // refresh waits for the download, reloads the list from storage, reports one change and
        // shows the download's message as an info toast.
        testsupport::runTask(state->refresh());

        EXPECT_EQ(state->model()->count(), c.newCount);
        EXPECT_EQ(state->selectedIndex(), c.expected);
        EXPECT_EQ(changed.count(), 1);
        EXPECT_FALSE(state->downloading());
        ASSERT_EQ(toaster.toasts.size(), 1u);
        EXPECT_EQ(toaster.toasts[0].text, QStringLiteral("Update Server Successfully !!"));
        EXPECT_EQ(toaster.toasts[0].type, ToastType::info);
        // The old results went with the old list; the new list is probed again.
        ASSERT_TRUE(waitUntil([&] { return !state->probing(); }));
        state->model()->flushLatencyChanges();
        EXPECT_EQ(state->model()->latency(0), std::optional<int>(42));
    }
}

TEST_F(ServerListStateTest, AFailedOrBrokenDownloadToastsAndKeepsTheList)
{
    const struct {
        const char *name;
        ServerListState::UpdateServerFunction update;
        const char *toast;
    } cases[] = {
        {"no payload",
         [](tovana::ScreenRef, const tovana::S &) -> QCoro::Task<ServerDownload> {
             co_return ServerDownload{std::nullopt, QStringLiteral("Update Server Failed: Không tìm thấy URL")};
         },
         "Update Server Failed: Không tìm thấy URL"},
        {"raises",
         [](tovana::ScreenRef, const tovana::S &) -> QCoro::Task<ServerDownload> {
             throw std::runtime_error("socket closed");
             // Never reached. It is only there so the lambda is a coroutine returning QCoro::Task.
             co_return ServerDownload{};
         },
         "Download lỗi: socket closed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        toaster.toasts.clear();
        storeServers(numberedServers(3));
        auto state = makeState(c.update);
        state->setCurrentIndex(2);
        state->load();
        QSignalSpy changed(state.get(), &ServerListState::changeReported);

        // After either failure the list and the selection stay as they were, and no change is
        // reported.
        testsupport::runTask(state->refresh());

        ASSERT_EQ(toaster.toasts.size(), 1u);
        EXPECT_EQ(toaster.toasts[0].text, QString::fromUtf8(c.toast));
        EXPECT_EQ(toaster.toasts[0].type, ToastType::err);
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(state->model()->count(), 3);
        EXPECT_EQ(state->selectedIndex(), 2);
        EXPECT_FALSE(state->downloading());
    }
}

TEST_F(ServerListStateTest, RefreshIsIgnoredWhileADownloadRuns)
{
    storeServers(numberedServers(3));
    // The promise acts as a gate: the download stays suspended on its future until finish is
    // called.
    QPromise<void> release;
    release.start();
    QFuture<void> gate = release.future();
    int downloads = 0;
    auto state = makeState([&](tovana::ScreenRef, const tovana::S &) -> QCoro::Task<ServerDownload> {
        ++downloads;
        co_await gate;
        co_await tovana::Utils::setListData(numberedServers(6));
        co_return ServerDownload{std::string("payload"), QStringLiteral("Update Server Successfully !!")};
    });
    state->load();
    QSignalSpy downloading(state.get(), &ServerListState::downloadingChanged);

    // refreshAll starts one download and sets downloading. The two calls made while it runs are
    // ignored, so downloads stays 1.
    state->refreshAll();
    ASSERT_TRUE(state->downloading());
    state->refreshAll();
    state->refreshAll();
    spin(20ms);
    EXPECT_EQ(downloads, 1);

    release.finish();
    ASSERT_TRUE(waitUntil([&] { return !state->downloading(); }));
    EXPECT_EQ(downloads, 1);
    // downloadingChanged fires exactly twice, true when the download starts and false when it
    // ends.
    EXPECT_EQ(downloading.count(), 2);
    EXPECT_EQ(state->model()->count(), 6);
    EXPECT_EQ(toaster.toasts.size(), 1u);
}

TEST_F(ServerListStateTest, PreviewLatenciesShowEveryState)
{
    storeServers(numberedServers(5));
    auto state = makeState();
    state->load();
    // The preview values map to states: an empty QVariant is Unknown, "loading" is Loading, 42 is
    // Good, 480 is Slow and -1 is Timeout. Showing them does not start a probe.
    state->showLatencies({QVariant(), QStringLiteral("loading"), 42, 480, -1});

    const ServerListModel::LatencyState expected[] = {ServerListModel::Unknown, ServerListModel::Loading,
                                                      ServerListModel::Good, ServerListModel::Slow,
                                                      ServerListModel::Timeout};
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(state->model()->latencyState(row), expected[row]) << row;
    EXPECT_FALSE(state->probing());
}
