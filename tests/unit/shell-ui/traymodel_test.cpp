// The tray follows the shown home screen: icon, status and server lines, and
// its Connect/Disconnect, Open and Quit actions.
#include "ui/qml/home_fixture.h"

#include "engine/desktopservicehost.h"
#include "frame/appmodel.h"
#include "frame/s.h"
#include "frame/statemodel.h"
#include "support/recordingui.h"
#include "ui/homecontroller.h"
#include "ui/homeviewmodel.h"
#include "ui/traymodel.h"

#include <QDeadlineTimer>
#include <QSignalSpy>

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tovana;

namespace {

using testsupport::waitUntil;
using namespace std::chrono_literals;

class TrayModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture.install();
        fixture.setCooldownMs(0);
        ASSERT_TRUE(fixture.storeServers({QStringLiteral("Hà Nội 01"), QStringLiteral("Tokyo 02")}, {QStringLiteral("VN"), QStringLiteral("JP")}));
        ASSERT_TRUE(fixture.storePlan(1.0 * 1073741824, 100.0 * 1073741824, 30));
        appModel = std::make_unique<AppModel>(nullptr, [] { return false; });
        page = std::make_unique<QObject>();
        ConnectionController::Dependencies deps = fixture.dependencies();
        host = deps.serviceHost;
        deps.toaster = &toaster;
        deps.navigator = &navigator;
        controller = new HomeController(appModel.get(), deps, page.get());
        controller->setStateModel(new StateModel(page.get()));
        vm = new HomeViewModel(page.get());
        vm->setAppModel(appModel.get());
        vm->setToaster(&toaster);
        vm->setController(controller);
        controller->start();
        ASSERT_TRUE(waitUntil([&] { return !controller->isUpdating(); }));
    }

    void TearDown() override
    {
        page.reset();
        appModel.reset();
    }

    HomeFixture fixture;
    testsupport::RecordingToaster toaster;
    testsupport::RecordingNavigator navigator;
    std::unique_ptr<AppModel> appModel;
    std::unique_ptr<QObject> page;
    HomeController *controller = nullptr;
    HomeViewModel *vm = nullptr;
    std::shared_ptr<DesktopServiceHost> host;
    TrayModel tray;
};

struct RecordingSink : NotificationSink {
    QStringList bodies;
    void notify(const QString &, const QString &body) override { bodies << body; }
};

TEST_F(TrayModelTest, WithoutAHomeScreenItShowsDisconnectedAndConnectOpensTheWindow)
{
    TrayModel alone;
    QSignalSpy open(&alone, &TrayModel::openRequested);
    EXPECT_EQ(alone.iconState(), TrayModel::IconState::Disconnected);
    EXPECT_EQ(alone.statusLine(), QStringLiteral("Đã Ngắt Kết Nối"));
    EXPECT_EQ(alone.toggleText(), QStringLiteral("Kết nối"));
    EXPECT_TRUE(alone.toggleEnabled());
    alone.toggle();
    EXPECT_EQ(open.count(), 1);
}

TEST_F(TrayModelTest, ConnectAndDisconnectFollowTheController)
{
    QSignalSpy changed(&tray, &TrayModel::changed);
    tray.setHome(vm);
    EXPECT_EQ(tray.locationLine(), vm->locationName());
    EXPECT_FALSE(tray.locationLine().isEmpty());

    fixture.holdConnect();
    tray.toggle();
    ASSERT_TRUE(waitUntil([&] { return tray.iconState() == TrayModel::IconState::Connecting; }));
    EXPECT_EQ(tray.statusLine(), QStringLiteral("Đang Kết Nối..."));
    EXPECT_FALSE(tray.toggleEnabled());
    tray.toggle();   // ignored while connecting
    fixture.releaseConnect();

    ASSERT_TRUE(waitUntil([&] { return tray.iconState() == TrayModel::IconState::Connected; }));
    EXPECT_EQ(fixture.coreStarts(), 1);
    EXPECT_EQ(tray.statusLine(), vm->statusTitle());
    EXPECT_EQ(tray.toggleText(), QStringLiteral("Ngắt kết nối"));
    EXPECT_TRUE(tray.toolTip().contains(vm->statusTitle()));

    tray.toggle();
    ASSERT_TRUE(waitUntil([&] { return tray.iconState() == TrayModel::IconState::Disconnected && !vm->busy(); }));
    EXPECT_EQ(controller->state(), QStringLiteral("DISCONNECTED"));
    EXPECT_GT(changed.count(), 3);
}

TEST_F(TrayModelTest, AHomeScreenThatGoesAwayLeavesTheDisconnectedState)
{
    tray.setHome(vm);
    QSignalSpy changed(&tray, &TrayModel::changed);
    page.reset();
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(tray.home(), nullptr);
    EXPECT_EQ(tray.iconState(), TrayModel::IconState::Disconnected);
    QSignalSpy open(&tray, &TrayModel::openRequested);
    tray.toggle();
    EXPECT_EQ(open.count(), 1);
}

TEST_F(TrayModelTest, AHomeScreenReportsItselfToTheProgramsTray)
{
    TrayModel::setCurrent(&tray);
    auto *other = new HomeViewModel(page.get());
    other->setAppModel(appModel.get());
    EXPECT_EQ(tray.home(), nullptr);   // no controller yet
    other->setController(controller);
    EXPECT_EQ(tray.home(), other);
    TrayModel::setCurrent(nullptr);
}

TEST_F(TrayModelTest, NotificationsFollowTheShownHomeScreensController)
{
    EXPECT_EQ(tray.notifier().watched(), nullptr);
    tray.setHome(vm);
    EXPECT_EQ(tray.notifier().watched(), controller);
    tray.setHome(nullptr);
    EXPECT_EQ(tray.notifier().watched(), nullptr);
}

TEST_F(TrayModelTest, TrafficThatStopsTurnsTheDotAmberAndIsToldOncePerEpisode)
{
    RecordingSink sink;
    tray.setNotificationSink(&sink);
    tray.notifier().setAttended([] { return false; });
    tray.setHome(vm);
    tray.toggle();
    ASSERT_TRUE(waitUntil([&] { return tray.iconState() == TrayModel::IconState::Connected; }));

    fixture.setConnectedDelay(-1);
    host->health().checkNow(QStringLiteral("test"));
    EXPECT_EQ(tray.iconState(), TrayModel::IconState::Degraded);
    EXPECT_EQ(vm->healthLine(), S::of().healthUnstable());
    EXPECT_EQ(tray.statusLine(), vm->statusTitle() + QStringLiteral(" — ") + S::of().healthUnstable());
    EXPECT_EQ(tray.toggleText(), QStringLiteral("Ngắt kết nối"));
    host->health().checkNow(QStringLiteral("test"));
    host->health().checkNow(QStringLiteral("test"));
    EXPECT_EQ(vm->healthLine(), S::of().healthNoTraffic());
    EXPECT_TRUE(vm->failoverOffered()) << "one server of two, no traffic";
    EXPECT_EQ(sink.bodies, QStringList{S::of().healthUnstable()}) << "one notification for the episode";

    // A probe passes: connected again, and a later episode is told anew.
    fixture.setConnectedDelay(42);
    host->health().checkNow(QStringLiteral("test"));
    EXPECT_EQ(tray.iconState(), TrayModel::IconState::Connected);
    EXPECT_TRUE(vm->healthLine().isEmpty());
    EXPECT_FALSE(vm->failoverOffered());
    fixture.setConnectedDelay(-1);
    host->health().checkNow(QStringLiteral("test"));
    EXPECT_EQ(sink.bodies.size(), 2);
}

TEST_F(TrayModelTest, OpenAndQuitAreAskedOfTheProgram)
{
    QSignalSpy open(&tray, &TrayModel::openRequested);
    QSignalSpy quit(&tray, &TrayModel::quitRequested);
    tray.open();
    tray.quit();
    EXPECT_EQ(open.count(), 1);
    EXPECT_EQ(quit.count(), 1);
}

}
