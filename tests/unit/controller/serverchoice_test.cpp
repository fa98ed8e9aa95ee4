// Which server the home card shows and which one a connect uses.
#include "controllerfixture.h"

#include <QLoggingCategory>

#include "config/loadbalancingprofile.h"

using namespace tovana;
using namespace controllertest;

namespace {

class ServerChoice : public ControllerTest {};

struct ShownCase {
    const char *name;
    int servers;
    std::optional<qint64> index;
    const char *flag;
    const char *shownName;
};

void PrintTo(const ShownCase &c, std::ostream *os)
{
    *os << c.name;
}

class ShownServer : public ControllerTest, public ::testing::WithParamInterface<ShownCase> {};

TEST_P(ShownServer, FollowsTheListAndTheIndex)
{
    // Loads the "en" texts before the controller is built; the expected shownName values are in
    // that language.
    testsupport::runTask(S::load(QStringLiteral("en")));
    const ShownCase &c = GetParam();
    auto servers = sampleServers();
    // Truncates the three sample servers to the case's count; 0 leaves an empty list.
    servers.resize(static_cast<std::size_t>(c.servers));
    storeServers(servers);
    if (c.index)
        storeIndex(*c.index);
    ConnectionController &controller = make();
    testsupport::runTask(controller.initData());

    const Server shown = controller.getServer();
    EXPECT_EQ(shown.flag.value_or(""), c.flag);
    EXPECT_EQ(shown.name.value_or(""), c.shownName);
}

// An empty list shows NO_SERVER whatever the index. An index of -1, or none stored, shows the
// automatic entry. Index 7 with 3 servers falls back to the first ("Hanoi 01"), and index 1 shows
// the second.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShownServer,
    ::testing::Values(ShownCase{"EmptyList", 0, -1, "NO_SERVER", "No Server Available, Login Account First !!"},
                      ShownCase{"AutomaticChoice", 3, -1, "AUTO", "Auto Server"},
                      ShownCase{"IndexBeyondTheList", 3, 7, "VN", "Hanoi 01"},
                      ShownCase{"SecondServer", 3, 1, "VN", "Singapore 02"},
                      ShownCase{"NothingStoredMeansAutomatic", 3, std::nullopt, "AUTO", "Auto Server"}),
    [](const ::testing::TestParamInfo<ShownCase> &info) { return std::string(info.param.name); });

TEST_F(ServerChoice, AutomaticEntryCarriesItsTexts)
{
    // buildForAuto is static and needs no controller. The automatic entry carries texts but no
    // server data.
    const Server entry = ConnectionController::buildForAuto();
    EXPECT_EQ(entry.flag, std::optional<std::string>("AUTO"));
    EXPECT_EQ(entry.name, std::optional<std::string>("Auto Server"));
    EXPECT_EQ(entry.info, std::optional<std::string>("Tự chọn máy chủ tốt hoặc ngẫu nhiên"));
    EXPECT_FALSE(entry.data.has_value());
}

TEST_F(ServerChoice, IndexMinusOnePicksAFreshRandomServerOnEveryConnect)
{
    // Index -1 selects the automatic choice.
    storeReady(-1);
    ConnectionController &controller = make();
    testsupport::runTask(controller.initData());
    // Queued random answers are taken one per draw. Answers 2, 0 and 1 pick the third, first and
    // second sample servers, which gives the address order checked after the loop.
    randomAnswers = {2, 0, 1};

    QStringList used;
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(connectAndWait());
        used << startedAddress(core->startedConfigs.back());
        // Meanwhile the card keeps showing the automatic entry.
        EXPECT_EQ(controller.getServer().name, std::optional<std::string>("Auto Server"));
        ASSERT_TRUE(disconnectAndWait());
        // Each next connect is pressed only after the cooling-down period that follows a
        // disconnect has ended.
        ASSERT_TRUE(waitUntil([&] { return !controller.isCoolingDown(); }));
    }
    EXPECT_EQ(used, (QStringList{"203.0.113.13", "203.0.113.11", "203.0.113.12"}));
    // One draw per connect, over the whole list; the probe reuses the connected server.
    EXPECT_EQ(randomBounds, (std::vector<int>{3, 3, 3}));
}

TEST_F(ServerChoice, IndexBeyondTheListConnectsTheFirstServer)
{
    storeReady(7);
    ConnectionController &controller = make();
    testsupport::runTask(controller.initData());

    ASSERT_TRUE(connectAndWait());
    // Index 7 with 3 servers connects the first server, the same one the card falls back to.
    EXPECT_EQ(startedAddress(core->startedConfigs.back()), QStringLiteral("203.0.113.11"));
    // A single-server connect records balanced as false and has no load-balancing profile index.
    EXPECT_EQ(controller.connectedBalanced(), std::optional<bool>(false));
    EXPECT_EQ(controller.connectedProfileIndex(), std::nullopt);
}

// Only a subscription is stored, so the server list is empty. Press returns false without a toast,
// and no mode is recorded.
TEST_F(ServerChoice, BalancedModeWithAnEmptyListDoesNothingAndSaysNothing)
{
    storeSubscription(validSubscription());
    ASSERT_TRUE(testsupport::runTask(model().updateLoadBalanced(true)));
    ConnectionController &controller = make();
    testsupport::runTask(controller.initData());

    EXPECT_FALSE(press(true));
    EXPECT_TRUE(toaster.toasts.empty());
    EXPECT_TRUE(core->startedConfigs.isEmpty());
    EXPECT_FALSE(controller.isConnecting());
    EXPECT_EQ(controller.connectedBalanced(), std::nullopt);
}

TEST_F(ServerChoice, SingleModeWithAnEmptyListDoesNothingAndSaysNothing)
{
    storeSubscription(validSubscription());
    ConnectionController &controller = make();
    testsupport::runTask(controller.initData());

    EXPECT_FALSE(press(true));
    EXPECT_TRUE(toaster.toasts.empty());
    EXPECT_TRUE(core->startedConfigs.isEmpty());
}

TEST_F(ServerChoice, BalancedModeUsesEveryStoredServerAndSkipsTheUnreadable)
{
    auto servers = sampleServers();
    // A fourth server whose link cannot be decoded is added. It must be skipped, not fail the
    // whole group.
    servers.push_back(serverOf("vmess://not-base64-at-all", ""));
    storeServers(servers);
    storeIndex(1);
    storeSubscription(validSubscription());
    // Profile 2 is stored. The connected profile index is compared through
    // `LoadBalancingProfile::fromIndex(2)` rather than the literal 2.
    testsupport::runTask(Utils::setLoadBalancingProfileIndex(2));
    ASSERT_TRUE(testsupport::runTask(model().updateLoadBalanced(true)));
    ConnectionController &controller = make();
    testsupport::runTask(controller.initData());
    // A probe state is set beforehand, so the nullopt checked later shows that the balanced
    // connect cleared it.
    controller.setPingState(20);

    ASSERT_TRUE(connectAndWait());
    const QString config = core->startedConfigs.back();
    // All three readable servers end up in the one started configuration.
    for (const char *ip : {"203.0.113.11", "203.0.113.12", "203.0.113.13"})
        EXPECT_TRUE(config.contains(QString::fromLatin1(ip))) << ip;
    EXPECT_EQ(controller.connectedBalanced(), std::optional<bool>(true));
    EXPECT_EQ(controller.connectedProfileIndex(), std::optional<int>(LoadBalancingProfile::fromIndex(2).index));
    // The probe state is cleared and no probe runs for a group.
    spin(timings.probeDelay * 3);
    EXPECT_EQ(controller.pingState(), std::nullopt);
    EXPECT_TRUE(pings.empty());

    // The unreadable fourth server is reported, by its position.
    ASSERT_EQ(toaster.toasts.size(), 1u);
    const ToastRecord &toast = toaster.toasts.front();
    // The toast starts with a fixed prefix carrying the count 1 and continues with more text. It
    // lasts 5 s and is limited to 2 lines.
    EXPECT_TRUE(toast.text.startsWith(QStringLiteral("Đã bỏ qua 1 máy chủ lỗi. "))) << toast.text.toStdString();
    EXPECT_GT(toast.text.size(), QStringLiteral("Đã bỏ qua 1 máy chủ lỗi. ").size());
    EXPECT_EQ(toast.duration, 5s);
    EXPECT_EQ(toast.maxLines, std::optional<int>(2));
}

TEST_F(ServerChoice, AServerThatCannotBeBuiltShowsTheReasonAndStaysIdle)
{
    storeServers({serverOf("vmess://not-base64-at-all", "Broken")});
    storeIndex(0);
    storeSubscription(validSubscription());
    ConnectionController &controller = make();
    testsupport::runTask(controller.initData());

    // Static because qInstallMessageHandler takes a plain function pointer, so the lambda cannot
    // capture and can only reach static storage. It is cleared first because it outlives the test.
    static QStringList logged;
    logged.clear();
    // Enables the debug category so the build-failure message is emitted and reaches the handler.
    QLoggingCategory::setFilterRules(QStringLiteral("tovana.engine.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &line) { logged.append(line); });
    const bool pressed = press(true);
    // The previous handler and the default filter rules are restored right after the press, so
    // logging in later tests is unaffected.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    EXPECT_FALSE(pressed);
    // The reason, a line break and where the failure came from.
    const QStringList failed = logged.filter(QStringLiteral("Xray config build failed: "));
    ASSERT_EQ(failed.size(), 1);
    const QStringList parts = failed.front().split(QLatin1Char('\n'));
    ASSERT_EQ(parts.size(), 2);
    EXPECT_TRUE(parts[0].startsWith(QStringLiteral("Xray config build failed: Broken: "))) << parts[0].toStdString();
    EXPECT_TRUE(parts[1].startsWith(QStringLiteral("  at XrayConfigBuilder.build: tovana::XrayConfigBuildException <- ")))
        << parts[1].toStdString();
    EXPECT_TRUE(core->startedConfigs.isEmpty());
    EXPECT_FALSE(controller.isConnecting());
    EXPECT_EQ(controller.connectedBalanced(), std::nullopt);
    ASSERT_EQ(toaster.toasts.size(), 1u);
    EXPECT_TRUE(toaster.toasts.front().text.startsWith(QStringLiteral("Không thể tạo cấu hình: ")));
    EXPECT_EQ(toaster.toasts.front().type, ToastType::err);
    // A config build failure gives one error toast lasting 6 s, and the controller stays idle.
    EXPECT_EQ(toaster.toasts.front().duration, 6s);
}

}
