// The home view-model over a real controller (stand-in core, network and
// device identity): server-list imports reaching an open screen, the server
// list's result, the device footer, the plan after a refresh.
#include "ui/qml/home_fixture.h"

#include "account/iddevice.h"
#include "frame/appmodel.h"
#include "frame/screenpresence.h"
#include "frame/statemodel.h"
#include "support/recordingui.h"
#include "support/testsupport.h"
#include "ui/homecontroller.h"
#include "ui/homeviewmodel.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace tovana;

// Defined at global scope, where QString lives, so gtest finds this overload and prints a failing
// QString comparison as quoted text.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

using testsupport::waitUntil;
using namespace std::chrono_literals;

// Each test builds a HomeController, a StateModel and a HomeViewModel as Qt children of one page
// object, so deleting the page deletes all three.
class HomeViewModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installs the fixture before the AppModel is built. The lambda passed to AppModel returns
        // false on every call.
        fixture.install();
        appModel = std::make_unique<AppModel>(nullptr, [] { return false; });
        page = std::make_unique<QObject>();
    }

    void TearDown() override
    {
        // Resets the page first. Its children were given raw pointers to appModel, so they must be
        // destroyed before the model they point to.
        page.reset();
        appModel.reset();
    }

    // Tests store servers, index, profile index or plan in the fixture before calling this. The
    // controller and view-model are then built over that stored data; for example, planShown is
    // already true right after make.
    void make()
    {
        ConnectionController::Dependencies deps = fixture.dependencies();
        // Replaces the fixture's toaster and navigator with recorders, so tests can read every
        // toast the controller or view-model raises.
        deps.toaster = &toaster;
        deps.navigator = &navigator;
        // Plain new with page as the Qt parent: the page owns and deletes these, not the test.
        controller = new HomeController(appModel.get(), deps, page.get());
        stateModel = new StateModel(page.get());
        controller->setStateModel(stateModel);
        vm = new HomeViewModel(page.get());
        vm->setAppModel(appModel.get());
        vm->setToaster(&toaster);
        vm->setController(controller);
    }

    void startAndSettle()
    {
        controller->start();
        // Blocks until the controller's first update has finished and a public IP is known. After
        // that, the card shows the stored server.
        ASSERT_TRUE(waitUntil([&] { return !controller->isUpdating() && controller->publicIp().has_value(); }));
    }

    HomeFixture fixture;
    testsupport::RecordingToaster toaster;
    testsupport::RecordingNavigator navigator;
    std::unique_ptr<AppModel> appModel;
    // Stands for the screen: everything below is its child.
    std::unique_ptr<QObject> page;
    // Owned by page; null until make runs.
    HomeController *controller = nullptr;
    StateModel *stateModel = nullptr;
    HomeViewModel *vm = nullptr;
};

// ---- Server lists imported while the screen is open ------------------------------------

TEST_F(HomeViewModelTest, AListImportedWhileOpenShowsAtOnce)
{
    // A single server at index 0, stored before make, so the first load shows "Hanoi 01".
    fixture.storeServers({QStringLiteral("Hanoi 01")}, {QStringLiteral("VN")});
    fixture.storeIndex(0);
    make();
    startAndSettle();
    EXPECT_EQ(vm->locationName(), QStringLiteral("Hanoi 01"));

    fixture.storeServers({QStringLiteral("Tokyo 03"), QStringLiteral("Osaka 04")},
                         {QStringLiteral("JP"), QStringLiteral("JP")});
    // Notifies through the StateModel the controller was given. The checks below run without
    // waiting, so the card and the server count change as soon as the notice is handled. The card
    // shows index 0 of the new list, and one reload is counted.
    stateModel->doTimeServerChange();

    EXPECT_EQ(vm->locationName(), QStringLiteral("Tokyo 03"));
    EXPECT_EQ(vm->locationFlag(), QStringLiteral("JP"));
    EXPECT_EQ(controller->serverCount(), 2);
    EXPECT_EQ(controller->serverChangeReloads(), 1);
}

// A notice raised on a StateModel before it is handed over is not acted on by setStateModel. The
// first start performs the reload, and a second start does not repeat it.
TEST_F(HomeViewModelTest, AnImportBeforeTheScreenWasBuiltIsPickedUpOnce)
{
    fixture.storeServers({QStringLiteral("Hanoi 01")}, {QStringLiteral("VN")});
    make();
    auto *route = new StateModel(page.get());
    route->doTimeServerChange();
    controller->setStateModel(route);
    EXPECT_EQ(controller->serverChangeReloads(), 0);

    controller->start();
    EXPECT_EQ(controller->serverChangeReloads(), 1);
    controller->start();
    EXPECT_EQ(controller->serverChangeReloads(), 1);
}

TEST_F(HomeViewModelTest, NoticesAfterTheScreenLeftChangeNothing)
{
    fixture.storeServers({QStringLiteral("Hanoi 01")}, {QStringLiteral("VN")});
    fixture.storeIndex(0);
    make();
    startAndSettle();

    // Once the page is marked gone, a later notice neither reloads nor changes the card.
    ScreenPresence::markGone(page.get());
    fixture.storeServers({QStringLiteral("Tokyo 03")}, {QStringLiteral("JP")});
    stateModel->doTimeServerChange();

    EXPECT_EQ(vm->locationName(), QStringLiteral("Hanoi 01"));
    EXPECT_EQ(controller->serverChangeReloads(), 0);
}

TEST_F(HomeViewModelTest, TheNotifierMayGoFirst)
{
    make();
    startAndSettle();
    // Deletes the notifier while the controller lives on. The controller and its screen reference
    // both report null afterwards.
    delete stateModel;
    EXPECT_EQ(controller->stateModel(), nullptr);
    EXPECT_EQ(controller->screenRef().stateModel(), nullptr);
}

// ---- "Đổi" and the server list's result -------------------------------------------------------------

TEST_F(HomeViewModelTest, TheListOpensAtTheSelectedServerOrTheProfile)
{
    // Index 1 is selected and the profile index is 2. With load balancing off, the list opens at
    // index 1. After turning it on, the list opens at index 2, and the card's status counts all 3
    // servers. No toast is raised by either request.
    fixture.storeServers({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    fixture.storeIndex(1);
    fixture.storeProfileIndex(2);
    make();
    startAndSettle();

    QVariantMap request = vm->serverListRequest();
    EXPECT_EQ(request.value(QStringLiteral("currentIndex")).toLongLong(), 1);
    EXPECT_FALSE(request.value(QStringLiteral("isLoadBalancing")).toBool());
    EXPECT_FALSE(request.value(QStringLiteral("connectedAtPress")).toBool());

    ASSERT_TRUE(testsupport::runTask(appModel->updateLoadBalanced(true)));
    request = vm->serverListRequest();
    EXPECT_EQ(request.value(QStringLiteral("currentIndex")).toLongLong(), 2);
    EXPECT_TRUE(request.value(QStringLiteral("isLoadBalancing")).toBool());
    EXPECT_EQ(vm->locationName(), QStringLiteral("Load Balancing · Luân phiên"));
    EXPECT_EQ(vm->locationStatus(), QStringLiteral("3 máy chủ · Phân phối kết nối lần lượt qua máy chủ khả dụng"));
    EXPECT_TRUE(toaster.toasts.empty());
}

// One row per closing of the list. balanced and connectedAtPress go into the request. result is
// what the list hands back; a null QVariant means closed without a pick. leftBefore marks the
// screen gone first. selected is the controller's expected index, and toast is the expected text,
// with an empty string meaning no toast.
struct ClosedCase {
    const char *name;
    bool balanced;
    bool connectedAtPress;
    QVariant result;
    bool leftBefore;
    qint64 selected;
    const char *toast;
};

void PrintTo(const ClosedCase &c, std::ostream *os)
{
    *os << c.name;
}

class ServerListClosed : public HomeViewModelTest, public ::testing::WithParamInterface<ClosedCase> {};

TEST_P(ServerListClosed, SelectsOrAnnouncesOnlyWhileShown)
{
    const ClosedCase &c = GetParam();
    fixture.storeServers({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    fixture.storeIndex(0);
    make();
    startAndSettle();
    if (c.leftBefore)
        ScreenPresence::markGone(page.get());

    const QVariantMap request{{QStringLiteral("currentIndex"), 0},
                              {QStringLiteral("isLoadBalancing"), c.balanced},
                              {QStringLiteral("connectedAtPress"), c.connectedAtPress}};
    vm->serverListClosed(request, c.result);

    EXPECT_EQ(controller->selectedIndex(), std::optional<qint64>(c.selected));
    // A toast whose first character is zero means the case expects no toast at all.
    EXPECT_EQ(toaster.texts(), c.toast[0] ? QStringList{QString::fromUtf8(c.toast)} : QStringList{});
}

// Traced: a result of 2 selects 2, and -1 selects -1. No result keeps index 0. A profile pick
// (balanced) keeps index 0 and toasts only if connected at press. A screen gone before any result
// changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerListClosed,
    ::testing::Values(
        ClosedCase{"OneServerChosen", false, false, QVariant(2), false, 2, ""},
        ClosedCase{"AutomaticChosen", false, false, QVariant(-1), false, -1, ""},
        ClosedCase{"ClosedWithoutResult", false, false, QVariant(), false, 0, ""},
        ClosedCase{"ProfileChosenWhileConnected", true, true, QVariant(1), false, 0,
                   "Chế độ mới áp dụng ở lần kết nối tiếp theo"},
        ClosedCase{"ProfileChosenWhileDisconnected", true, false, QVariant(1), false, 0, ""},
        ClosedCase{"ScreenGoneBeforeTheResult", false, false, QVariant(2), true, 0, ""},
        ClosedCase{"ScreenGoneBeforeAProfileResult", true, true, QVariant(1), true, 0, ""}),
    [](const ::testing::TestParamInfo<ClosedCase> &info) { return std::string(info.param.name); });

TEST_F(HomeViewModelTest, AChosenServerShowsOnTheCard)
{
    fixture.storeServers({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
                         {QStringLiteral("VN"), QStringLiteral("SG"), QStringLiteral("JP")});
    fixture.storeIndex(0);
    make();
    startAndSettle();
    // The request carries only isLoadBalancing. A result of 2 selects the third server, so the
    // card shows "C" with its flag "JP".
    vm->serverListClosed({{QStringLiteral("isLoadBalancing"), false}}, QVariant(2));
    EXPECT_EQ(vm->locationName(), QStringLiteral("C"));
    EXPECT_EQ(vm->locationFlag(), QStringLiteral("JP"));
}

// ---- Device footer ---------------------------------------------------------------------------------

TEST_F(HomeViewModelTest, TheHashIsMaskedCopiedWholeAndOnlyOnceKnown)
{
    fixture.storePlan(0, 0, QVariant());
    make();
    // Seeds the clipboard so the test can tell that a copy attempted before the hash is known
    // writes nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    EXPECT_FALSE(vm->hashKnown());
    EXPECT_EQ(vm->deviceLine(), QStringLiteral("ID 4821  ·  HWID ..."));
    // While the hash is unknown, copying returns false, leaves the clipboard as it was and raises
    // no toast.
    EXPECT_FALSE(vm->copyDeviceHash());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_TRUE(toaster.toasts.empty());

    testsupport::runTask(vm->loadDeviceHashTask());
    // The loaded hash must equal the MD5 of the fixture's device id text, 32 characters long.
    const QString hash = Utils::generateMd5(fixture.deviceIdText());
    ASSERT_EQ(hash.size(), 32);
    EXPECT_EQ(vm->deviceHash(), std::optional<QString>(hash));
    // The mask keeps 8 leading and 6 trailing characters around one U+2026 ellipsis, so 32
    // characters show as 15.
    EXPECT_EQ(vm->deviceLine(), QStringLiteral("ID 4821  ·  HWID ") + hash.left(8) + QChar(0x2026) + hash.right(6));

    EXPECT_TRUE(vm->copyDeviceHash());
    // The copy puts the whole hash on the clipboard, not the masked form.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), hash);
    EXPECT_EQ(toaster.texts(), QStringList{QStringLiteral("Đã sao chép Device ID")});
}

TEST_F(HomeViewModelTest, AHashThatCannotBeFoundStaysUnknown)
{
    make();
    // The co_return makes the lambda a coroutine, so the throw lands inside the returned task
    // rather than at the call.
    vm->setHashSource([]() -> QCoro::Task<QString> {
        throw std::runtime_error("no platform UUID");
        co_return QString();
    });
    vm->loadDeviceHash();
    // loadDeviceHash does not return a task here; processing events lets the failing load run
    // before the checks.
    QCoreApplication::processEvents();
    EXPECT_FALSE(vm->hashKnown());
    EXPECT_EQ(vm->maskedHash(), QStringLiteral("..."));
    EXPECT_FALSE(vm->copyDeviceHash());
}

// ---- Plan -------------------------------------------------------------------------------------------

TEST_F(HomeViewModelTest, ThePlanIsReadAgainAfterARefresh)
{
    // 5 GiB used of 100 GiB gives 5.0%. With an expiry of -1, the plan is shown with the expired
    // texts and the Success tone.
    fixture.storePlan(5.0 * 1024 * 1024 * 1024, 100.0 * 1024 * 1024 * 1024, -1);
    make();
    EXPECT_TRUE(vm->planShown());
    EXPECT_EQ(vm->expiryText(), QStringLiteral("HSD Hết Hạn"));
    EXPECT_EQ(vm->usageText(), QStringLiteral("5.00 GB / 100.00 GB  5.0%"));
    EXPECT_EQ(vm->planTone(), HomeViewModel::Success);
    EXPECT_EQ(vm->planWarning(), QStringLiteral("Gói đã hết hạn."));

    // The panel renewed the plan; the refresh at start reads it.
    fixture.storePlan(5.0 * 1024 * 1024 * 1024, 100.0 * 1024 * 1024 * 1024, 30);
    controller->start();
    // The refresh started by start reads the plan stored with 30. The panel hides, and the expiry
    // text follows the new value.
    EXPECT_TRUE(waitUntil([&] { return !vm->planShown(); }));
    EXPECT_EQ(vm->expiryText(), QStringLiteral("HSD 30 Ngày"));
}

}
