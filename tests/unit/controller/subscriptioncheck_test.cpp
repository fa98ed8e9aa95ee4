// The checks before a connect: subscription, traffic and, for TUN mode, the platform.
#include "controllerfixture.h"

#include "engine/commandrunner.h"
#include "engine/linuxtunhelper.h"
#include "engine/macostunhelper.h"
#include "engine/platformtimings.h"
#include "engine/recordingcommandrunner.h"
#include "storage/cacheutil.h"
#include "storage/keys.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <functional>

using namespace tovana;
using namespace controllertest;

namespace {

// The current time in milliseconds; expired_at values are in seconds, so this is 1,700,000,000 s.
// Around it, 1700000001 gives 0 and 1700000000 (equal) also gives 0, while 1699999999 gives 2. The
// end counts as passed only when strictly before now.
constexpr qint64 kNowMs = 1'700'000'000'000;

// One stored subscription text and the code expected from canConnectXrayFromSub.
struct SubCase {
    const char *name;
    std::optional<const char *> stored;  // SUBSCRIBE_INFO text; none = absent
    int answer;
};

void PrintTo(const SubCase &c, std::ostream *os)
{
    *os << c.name;
}

class SubscriptionCheck : public ControllerTest, public ::testing::WithParamInterface<SubCase> {};

TEST_P(SubscriptionCheck, Answers)
{
    const SubCase &c = GetParam();
    if (c.stored)
        testsupport::runTask(Utils::setSubscribeInfo(QString::fromUtf8(*c.stored)));
    // The Refusal cases link the codes to toasts. Code 1 (no plan, or an end given as text) gets
    // the no-subscription toast, 2 gets the expired toast, and 0 connects.
    EXPECT_EQ(ConnectionController::canConnectXrayFromSub(kNowMs), c.answer);
}

// A null plan gives 1 even with a future end. A plan with no end, or a null end, gives 0. An end
// as text or as a fraction gives 1, and one beyond the millisecond range gives 0. A huge negative
// end gives 2, and non-JSON or non-object text gives 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, SubscriptionCheck,
    ::testing::Values(
        SubCase{"NothingStored", std::nullopt, 1},
        SubCase{"OnlyTheTimeStamp", R"({"time":1})", 1},
        SubCase{"PlanNull", R"({"plan":null,"expired_at":4102444800})", 1},
        SubCase{"PlanWithoutEnd", R"({"plan":{"name":"A"}})", 0},
        SubCase{"PlanEndNull", R"({"plan":{"name":"A"},"expired_at":null})", 0},
        SubCase{"EndInTheFuture", R"({"plan":{},"expired_at":1700000001})", 0},
        SubCase{"EndExactlyNow", R"({"plan":{},"expired_at":1700000000})", 0},
        SubCase{"EndOneSecondAgo", R"({"plan":{},"expired_at":1699999999})", 2},
        SubCase{"EndAsDecimalText", R"({"plan":{},"expired_at":"4102444800"})", 1},
        SubCase{"EndAsFraction", R"({"plan":{},"expired_at":4102444800.5})", 1},
        SubCase{"EndFarBeyondMilliseconds", R"({"plan":{},"expired_at":18446744073709551615})", 0},
        SubCase{"EndFarInThePast", R"({"plan":{},"expired_at":-9223372036854775807})", 2},
        SubCase{"NotJson", "{plan", 1},
        SubCase{"NotAnObject", "[1,2]", 1}),
    [](const ::testing::TestParamInfo<SubCase> &info) { return std::string(info.param.name); });

class ConnectChecks : public ControllerTest {};

struct RefusalCase {
    const char *name;
    // The subscription to store; none means nothing is stored.
    std::optional<json> subscription;
    const char *toast;
};

void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.name;
}

class Refusal : public ControllerTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusal, ShowsItsToastAndStartsNothing)
{
    const RefusalCase &c = GetParam();
    storeServers(sampleServers());
    storeIndex(0);
    if (c.subscription)
        storeSubscription(*c.subscription);
    ConnectionController &controller = make();
    testsupport::runTask(controller.initData());

    // The press is refused with exactly one info toast carrying the case's text, and no connecting
    // state is entered.
    EXPECT_FALSE(press(true));
    EXPECT_EQ(toaster.texts(), QStringList{QString::fromUtf8(c.toast)});
    EXPECT_EQ(toaster.toasts.front().type, ToastType::info);
    EXPECT_TRUE(core->startedConfigs.isEmpty());
    EXPECT_FALSE(controller.isConnecting());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refusal,
    ::testing::Values(
        RefusalCase{"NoSubscription", std::nullopt, "Chưa có gói đăng ký, vui lòng mua gói và thử lại !!"},
        RefusalCase{"NoPlan", json{{"plan", nullptr}}, "Chưa có gói đăng ký, vui lòng mua gói và thử lại !!"},
        RefusalCase{"EndAsText", json{{"plan", json::object()}, {"expired_at", "4102444800"}},
                    "Chưa có gói đăng ký, vui lòng mua gói và thử lại !!"},
        RefusalCase{"Expired", json{{"plan", json::object()}, {"expired_at", 946684800}},
                    "Gói đăng ký đã hết hạn, vui lòng gia hạn và tải lại thông tin !!"}),
    [](const ::testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

TEST_F(ConnectChecks, ExhaustedTrafficWarnsAndStillConnects)
{
    storeServers(sampleServers());
    storeIndex(0);
    // transfer_enable 100 against u 60 + d 40 = 100 means the traffic is fully used. This gives a
    // warning toast, yet the connect still goes ahead.
    storeSubscription(json{{"plan", json::object()}, {"transfer_enable", 100}, {"u", 60}, {"d", 40}});
    ConnectionController &controller = make();
    testsupport::runTask(controller.initData());

    ASSERT_TRUE(connectAndWait());
    EXPECT_EQ(toaster.texts(),
              QStringList{"Bạn đã hết dung lượng, kết nối có thể bị gián đoạn. Vui lòng mua thêm dung lượng."});
    EXPECT_EQ(core->startedConfigs.size(), 1);
    EXPECT_EQ(controller.state(), QStringLiteral("CONNECTED"));
}

TEST_F(ConnectChecks, SubscriptionWithoutEndMayConnect)
{
    storeServers(sampleServers());
    storeIndex(0);
    // A plan without expired_at counts as code 0, so it connects without any toast.
    storeSubscription(json{{"plan", {{"name", "Trọn đời"}}}});
    make();
    // Reaches the controller through the fixture member `controller` instead of the reference
    // returned by make().
    testsupport::runTask(controller->initData());

    ASSERT_TRUE(connectAndWait());
    EXPECT_TRUE(toaster.toasts.empty());
}

// TUN mode ("XrayTun", connection type vpn) through the process-wide TUN
// helper of a given platform, whose commands are only recorded.
class TunPlatform : public ControllerTest {
protected:
    // Base SetUp runs first. Then platform timings become immediate, the recording runner becomes
    // the shared one, and the connection type is set to vpn before a ready setup is stored.
    void SetUp() override
    {
        ControllerTest::SetUp();
        PlatformTimings::set(PlatformTimings::immediate());
        CommandRunner::setShared(commands);
        testsupport::runTask(setConnectionType(ConnectionType::vpn));
        storeReady();
    }
    void TearDown() override
    {
        // Clears the process-wide helper, runner and timings, so later tests do not inherit them.
        ControllerTest::TearDown();
        MacosTunHelper::setInstance(nullptr);
        CommandRunner::setShared(nullptr);
        PlatformTimings::set(PlatformTimings{});
    }

    // Installs a MacosTunHelper for the given platform, with fixed directories and a config writer
    // that reports success without writing.
    void useHelperOf(HostPlatform platform)
    {
        MacosTunHelper::Environment environment;
        environment.platform = platform;
        environment.contentsDirectory = QStringLiteral("/Applications/Tovana.app/Contents");
        environment.tempDirectory = QStringLiteral("/tmp");
        environment.writeConfig = [](const QString &, const QByteArray &) { return true; };
        MacosTunHelper::setInstance(std::make_unique<MacosTunHelper>(commands, environment));
    }

    // Shared by the process-wide runner and every helper installed here, so all their commands
    // land in one record.
    std::shared_ptr<RecordingCommandRunner> commands = std::make_shared<RecordingCommandRunner>();
};

TEST_F(TunPlatform, WhereTunModeCannotWorkTheConnectIsRefusedBeforeAnythingStarts)
{
    // Installs a privileged LinuxTunHelper through the same process-wide setter, so only the
    // device and helper paths decide the outcome.
    const auto linuxWith = [&](const QString &tunDevice, const QString &helper) {
        LinuxTunHelper::LinuxEnvironment environment;
        environment.tunDevice = tunDevice;
        environment.helperProgram = helper;
        environment.privileged = true;
        environment.writeConfig = [](const QString &, const QByteArray &) { return true; };
        MacosTunHelper::setInstance(std::make_unique<LinuxTunHelper>(commands, environment));
    };
    // The running test binary, a path that exists, used wherever the device or the helper should
    // be found.
    const QString existing = QCoreApplication::applicationFilePath();
    const struct {
        const char *name;
        std::function<void()> install;
        QString toast;
    } cases[] = {
        {"another system", [&] { useHelperOf(HostPlatform::Other); },
         QStringLiteral("Chế độ XrayTun không hỗ trợ trên hệ điều hành này. Hãy chọn Proxy trong Cài đặt.")},
        {"Linux without a TUN device", [&] { linuxWith(QStringLiteral("/nonexistent/net/tun"), existing); },
         QStringLiteral("Máy này không có /nonexistent/net/tun nên chế độ XrayTun không dùng được. Hãy chọn Proxy trong Cài đặt.")},
        {"Linux without the helper", [&] { linuxWith(existing, QStringLiteral("/nonexistent/burrow")); },
         QStringLiteral("Không tìm thấy trình trợ giúp TUN (/nonexistent/burrow). Hãy cài lại ứng dụng hoặc chọn Proxy trong Cài đặt.")},
    };
    // Each case starts from empty records, installs its helper and builds a new controller.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        toaster.toasts.clear();
        core->startedConfigs.clear();
        commands->clear();
        c.install();
        ConnectionController &controller = make();
        testsupport::runTask(controller.initData());
        // The spies prove that neither the connecting flag nor the connected mode changed even
        // once.
        QSignalSpy connecting(&controller, &ConnectionController::isConnectingChanged);
        QSignalSpy mode(&controller, &ConnectionController::connectedModeChanged);

        EXPECT_FALSE(press(true));
        ASSERT_EQ(toaster.toasts.size(), 1u);
        EXPECT_EQ(toaster.toasts[0].text, c.toast);
        EXPECT_EQ(toaster.toasts[0].type, ToastType::err);
        // No core, no command, no connecting state, no mode noted.
        EXPECT_TRUE(core->startedConfigs.isEmpty());
        EXPECT_TRUE(commands->commands().empty());
        EXPECT_EQ(connecting.count(), 0);
        EXPECT_EQ(mode.count(), 0);
        EXPECT_FALSE(controller.isConnecting());
        EXPECT_FALSE(controller.connectedBalanced().has_value());
        EXPECT_FALSE(controller.v2rayDesktop().isRunning());
        EXPECT_EQ(controller.state(), QStringLiteral("DISCONNECTED"));

        // The automatic connect is refused the same way.
        toaster.toasts.clear();
        // The automatic-connect path through startOrStop is refused the same way, with one toast.
        EXPECT_FALSE(testsupport::runTask(controller.startOrStop(model(), true)));
        EXPECT_EQ(toaster.texts().size(), 1);
        EXPECT_TRUE(core->startedConfigs.isEmpty());
    }
}

TEST_F(TunPlatform, OnMacOsTheConnectGoesToTheService)
{
    useHelperOf(HostPlatform::MacOS);
    // The physical interface, for a configuration with direct routing.
    commands->answer(QStringLiteral("/sbin/route"), {QStringLiteral("-n"), QStringLiteral("get"), QStringLiteral("default")},
                     CommandResult::exited(0, "interface: en7\n"));
    ConnectionController &controller = make();
    testsupport::runTask(controller.initData());

    // No password can be asked for here (no dialog): the service starts the
    // core, TUN mode does not start, and the core is stopped again.
    press(true);
    // Expects the core to be started once and stopped once, with no toast steering the user to
    // Proxy and no sudo command run.
    ASSERT_TRUE(waitUntil([&] { return !controller.isConnecting(); }));
    EXPECT_EQ(core->startedConfigs.size(), 1);
    EXPECT_EQ(core->stopCalls, 1);
    for (const QString &text : toaster.texts())
        EXPECT_FALSE(text.contains(QStringLiteral("Chọn Proxy"), Qt::CaseInsensitive)) << text.toStdString();
    for (const QStringList &line : commands->commandLines())
        EXPECT_NE(line.value(0), QStringLiteral("/usr/bin/sudo")) << line.join(' ').toStdString();
    EXPECT_EQ(controller.state(), QStringLiteral("DISCONNECTED"));
}

TEST_F(TunPlatform, AHelperThatEndsByItselfEndsTheConnectionWithItsOwnToast)
{
    useHelperOf(HostPlatform::MacOS);
    // A kept administrator password that sudo accepts: no dialog is needed.
    testsupport::runTask(CacheUtil::setString(QString::fromLatin1(Keys::MAC_SUDO_PWD), QStringLiteral("c0rrect horse")));
    commands->answer(QStringLiteral("/sbin/route"), {QStringLiteral("-n"), QStringLiteral("get"), QStringLiteral("default")},
                     CommandResult::exited(0, "interface: en7\n"));
    ConnectionController &controller = make();
    testsupport::runTask(controller.initData());
    QSignalSpy lost(&controller, &ConnectionController::connectionLost);
    ASSERT_TRUE(connectAndWait());
    ASSERT_EQ(controller.state(), QStringLiteral("CONNECTED"));

    // Ending the last started command stops the helper. The connection then drops to DISCONNECTED,
    // connectionLost fires once with the text, the same text appears as an error toast, and the
    // core is stopped once.
    commands->endLastStarted();
    ASSERT_TRUE(waitUntil([&] { return controller.state() == QStringLiteral("DISCONNECTED"); }));
    ASSERT_TRUE(waitUntil([&] { return lost.count() == 1; }));
    const QString text = QStringLiteral("Mất kết nối: trình trợ giúp TUN đã dừng.");
    EXPECT_EQ(lost.at(0).at(0).toString(), text);
    ASSERT_EQ(toaster.toasts.size(), 1u);
    EXPECT_EQ(toaster.toasts[0].text, text);
    EXPECT_EQ(toaster.toasts[0].type, ToastType::err);
    EXPECT_EQ(core->stopCalls, 1);
}

}
