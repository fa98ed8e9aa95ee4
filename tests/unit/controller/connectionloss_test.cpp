// A connection that ends by itself, and an automatic connect that fails:
// what the screen shows and the two signals for desktop notifications.
#include "controllerfixture.h"

#include <QSignalSpy>

using namespace tovana;
using namespace controllertest;

namespace {

// State names as the controller reports them, and the message expected when the core stops on its
// own.
const QString kConnected = QStringLiteral("CONNECTED");
const QString kDisconnected = QStringLiteral("DISCONNECTED");
const QString kCoreStopped = QStringLiteral("Mất kết nối: lõi Xray đã dừng.");

class ConnectionLoss : public ControllerTest {
protected:
    // After the base setup, watchCore is set and the core is made to listen, so a connected
    // controller keeps getting samples until core->die().
    void SetUp() override
    {
        ControllerTest::SetUp();
        watchCore = true;
        core->listens = true;
    }

    // The controller with the stored servers read.
    ConnectionController &makeReady()
    {
        ConnectionController &c = make();
        testsupport::runTask(c.initData());
        return c;
    }

    int toastsWith(const QString &text) const
    {
        // Counts toasts whose text matches exactly, so a repeated loss message would show up as
        // more than one.
        int n = 0;
        for (const ToastRecord &toast : toaster.toasts)
            n += toast.text == text ? 1 : 0;
        return n;
    }
};

class AutoConnect : public ControllerTest {
protected:
    void askForAutoConnect()
    {
        // Both the auto-connect flag and the login are stored, so initState attempts a connect
        // without any press.
        testsupport::runTask(Utils::setIsAutoConnect(true));
        testsupport::runTask(WebHelper::setLogin(true));
    }
};

}

TEST_F(ConnectionLoss, ACoreThatStopsEndsInDisconnectedWithOneToastAndOneSignal)
{
    storeReady();
    ConnectionController &controller = makeReady();
    QSignalSpy lost(&controller, &ConnectionController::connectionLost);
    QSignalSpy autoFailed(&controller, &ConnectionController::autoConnectFailed);
    ASSERT_TRUE(connectAndWait());
    ASSERT_EQ(controller.state(), kConnected);
    // Samples keep coming while the core listens; nothing is lost.
    spin(150ms);
    EXPECT_EQ(controller.state(), kConnected);
    EXPECT_EQ(lost.count(), 0);

    // After the core dies the controller must reach DISCONNECTED, emit connectionLost once with
    // the stopped-core message, show one error toast and stop the core exactly once.
    core->die();
    ASSERT_TRUE(waitUntil([&] { return controller.state() == kDisconnected; }));
    ASSERT_TRUE(waitUntil([&] { return lost.count() == 1; }));
    EXPECT_EQ(lost.at(0).at(0).toString(), kCoreStopped);
    EXPECT_EQ(toastsWith(kCoreStopped), 1);
    EXPECT_EQ(toaster.toasts.back().type, ToastType::err);
    // No other toast: the service's own line about it is not an error.
    EXPECT_EQ(toaster.toasts.size(), 1u);
    EXPECT_EQ(core->stopCalls, 1);
    EXPECT_FALSE(controller.isConnecting());
    // No balanced connection may stay recorded after the loss.
    EXPECT_FALSE(controller.connectedBalanced().has_value());
    // As after any disconnect: the guard, then the switch works again.
    EXPECT_TRUE(controller.isCoolingDown());
    // A loss is not an automatic-connect failure, so that signal stays silent.
    EXPECT_EQ(autoFailed.count(), 0);

    // Waiting longer shows the loss is not reported twice; after the cooldown a normal connect and
    // disconnect add nothing.
    spin(100ms);
    EXPECT_EQ(lost.count(), 1);
    ASSERT_TRUE(waitUntil([&] { return !controller.isCoolingDown(); }));
    ASSERT_TRUE(connectAndWait());
    ASSERT_TRUE(disconnectAndWait());
    EXPECT_EQ(lost.count(), 1) << "the user's own disconnect is no loss";
    EXPECT_EQ(toastsWith(kCoreStopped), 1);
}

TEST_F(ConnectionLoss, TheUsersOwnDisconnectIsNoLoss)
{
    storeReady();
    ConnectionController &controller = makeReady();
    QSignalSpy lost(&controller, &ConnectionController::connectionLost);
    ASSERT_TRUE(connectAndWait());
    ASSERT_TRUE(disconnectAndWait());
    spin(100ms);
    EXPECT_EQ(lost.count(), 0);
    EXPECT_EQ(toastsWith(kCoreStopped), 0);
}

TEST_F(ConnectionLoss, ALossAfterTheScreenWentIsShownNowhere)
{
    storeReady();
    ConnectionController &controller = makeReady();
    QSignalSpy lost(&controller, &ConnectionController::connectionLost);
    ASSERT_TRUE(connectAndWait());
    // dispose comes before die, so the loss happens with no screen attached.
    controller.dispose();
    core->die();
    // The service still ends the connection; nobody is told.
    ASSERT_TRUE(waitUntil([&] { return !host->service().isRunning(); }));
    spin(60ms);
    EXPECT_EQ(lost.count(), 0);
    EXPECT_TRUE(toaster.toasts.empty());
}

TEST_F(AutoConnect, ARefusedAutomaticConnectIsAnnouncedOnce)
{
    storeServers(sampleServers());
    storeIndex(0);
    json expired = validSubscription();
    // 1000 lies long before the present, so the stored subscription counts as expired and the
    // automatic connect is refused.
    expired["expired_at"] = 1000;
    storeSubscription(expired);
    askForAutoConnect();
    ConnectionController &controller = make();
    QSignalSpy failed(&controller, &ConnectionController::autoConnectFailed);
    QSignalSpy lost(&controller, &ConnectionController::connectionLost);
    controller.initState();
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }));
    EXPECT_EQ(failed.at(0).at(0).toString(),
              QStringLiteral("Không thể tự động kết nối: Gói đăng ký đã hết hạn, vui lòng gia hạn và tải lại thông tin !!"));
    EXPECT_EQ(controller.state(), kDisconnected);

    // The user's own press: the toast again, no signal.
    EXPECT_FALSE(press(true));
    spin(60ms);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(lost.count(), 0);
}

TEST_F(AutoConnect, AnAutomaticConnectTheCoreRefusesIsAnnounced)
{
    storeReady();
    askForAutoConnect();
    // Setting startResult makes the core refuse to start; that text ends up in parentheses after
    // the refusal message.
    core->startResult = QStringLiteral("invalid configuration");
    ConnectionController &controller = make();
    QSignalSpy failed(&controller, &ConnectionController::autoConnectFailed);
    controller.initState();
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }));
    EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("Không thể tự động kết nối: ") + S::of().coreRefused() + QStringLiteral(" (invalid configuration)"));
    EXPECT_FALSE(controller.isConnecting());
    EXPECT_EQ(controller.state(), kDisconnected);

    // A manual connect that fails the same way is the user's: no signal.
    press(true);
    ASSERT_TRUE(waitUntil([&] { return !controller.isConnecting(); }));
    spin(60ms);
    EXPECT_EQ(failed.count(), 1);
}

TEST_F(AutoConnect, AnAutomaticConnectThatWorksAnnouncesNothing)
{
    storeReady();
    askForAutoConnect();
    ConnectionController &controller = make();
    QSignalSpy failed(&controller, &ConnectionController::autoConnectFailed);
    controller.initState();
    ASSERT_TRUE(waitUntil([&] { return controller.state() == kConnected; }));
    // The extra 60 ms gives any late failure signal time to arrive before the count is checked.
    spin(60ms);
    EXPECT_EQ(failed.count(), 0);
}
