// The subscription and traffic checks before a connect.
#include "controllerfixture.h"

using namespace tovana;
using namespace controllertest;

namespace {

constexpr qint64 kNowMs = 1'700'000'000'000;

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
    EXPECT_EQ(ConnectionController::canConnectXrayFromSub(kNowMs), c.answer);
}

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
    storeSubscription(json{{"plan", {{"name", "Trọn đời"}}}});
    make();
    testsupport::runTask(controller->initData());

    ASSERT_TRUE(connectAndWait());
    EXPECT_TRUE(toaster.toasts.empty());
}

}
