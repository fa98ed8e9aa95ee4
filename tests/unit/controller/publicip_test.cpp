// The public IP address on the home screen: when it is looked up, which way,
// and which answers count.
#include "controllerfixture.h"

#include <QDateTime>

using namespace tovana;
using namespace controllertest;

namespace {

// The state name that `controller.state()` must still report after the tunnelled lookup has been
// answered.
const QString kConnected = QStringLiteral("CONNECTED");

// Builds a JSON answer body with ip, city and a fixed country. City defaults to "Hanoi", so a test
// that only passes an address still expects that place on the screen.
QString ipBody(const char *ip, const char *city = "Hanoi")
{
    return QString::fromStdString(json{{"ip", ip}, {"city", city}, {"country", "VN"}}.dump());
}

class PublicIp : public ControllerTest {
protected:
    // Stores a ready setup, builds the controller and runs initState, then waits until exactly one
    // lookup has been recorded. Each test therefore starts with the start-up lookup available as
    // `publicIp->last()`. EXPECT rather than ASSERT is used here because a fatal assertion cannot
    // leave a function that returns a reference.
    ConnectionController &started()
    {
        storeReady();
        ConnectionController &c = make();
        c.initState();
        EXPECT_TRUE(waitUntil([&] { return publicIp->calls.size() == 1; }));
        return c;
    }
};

TEST_F(PublicIp, StartUpLooksUpDirectlyWithACacheBreaker)
{
    // The cache breaker is read as microseconds since the epoch. Current milliseconds times 1000,
    // taken before start-up, is the lower bound. The check below allows 60,000,000 µs (one minute)
    // for start-up to reach the lookup.
    const qint64 beforeUs = QDateTime::currentMSecsSinceEpoch() * 1000;
    ConnectionController &controller = started();
    const auto call = publicIp->last();
    // No SOCKS port means the start-up lookup goes out directly, not through a tunnel.
    EXPECT_EQ(call->socksPort, std::nullopt);
    // RemoveQuery compares only the base address; the "_" query item is checked on its own below.
    EXPECT_EQ(call->url.toString(QUrl::RemoveQuery), QString::fromLatin1(kPublicIpUrl));
    const QString stamp = QUrlQuery(call->url).queryItemValue(QStringLiteral("_"));
    bool ok = false;
    const qint64 micros = stamp.toLongLong(&ok);
    EXPECT_TRUE(ok) << stamp.toStdString();
    EXPECT_GE(micros, beforeUs);
    EXPECT_LT(micros, beforeUs + 60'000'000);

    // Until an answer is read, nothing is shown.
    EXPECT_EQ(controller.publicIp(), std::nullopt);
    call->answer(200, ipBody("198.51.100.7"));
    // The answer is handled asynchronously, so the test waits for it before reading the address
    // and place.
    ASSERT_TRUE(waitUntil([&] { return controller.publicIp().has_value(); }));
    EXPECT_EQ(controller.publicIp(), std::optional<QString>("198.51.100.7"));
    EXPECT_EQ(controller.publicIpLocation(), std::optional<QString>("Hanoi"));
}

// One response and what the screen should show for it. An empty ip or place means that value must
// stay unset.
struct AnswerCase {
    const char *name;
    int status;
    const char *body;
    std::optional<const char *> ip;
    std::optional<const char *> place;
};

// Makes gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const AnswerCase &c, std::ostream *os)
{
    *os << c.name;
}

class PublicIpAnswer : public PublicIp, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(PublicIpAnswer, IsReadAsTheScreenShowsIt)
{
    const AnswerCase &c = GetParam();
    ConnectionController &controller = started();
    // Records whether publicIpChanged fired at all, so cases without a usable answer can prove the
    // screen was not told anything.
    bool changed = false;
    QObject::connect(&controller, &ConnectionController::publicIpChanged, [&] { changed = true; });
    publicIp->last()->answer(c.status, QString::fromUtf8(c.body));
    // A fixed short spin instead of waitUntil, because most cases expect nothing to change and
    // there is no condition to wait for.
    spin(30ms);

    EXPECT_EQ(controller.publicIp(), c.ip ? std::optional<QString>(QString::fromUtf8(*c.ip)) : std::nullopt);
    EXPECT_EQ(controller.publicIpLocation(),
              c.place ? std::optional<QString>(QString::fromUtf8(*c.place)) : std::nullopt);
    // Only a usable answer is news for the screen.
    EXPECT_EQ(changed, c.status == 200 && (c.ip || c.place));
}

// Case names become the test names. The cases show the rules: city wins over country, and country
// is used when city is missing or null. An empty city gives no place at all, not the country. A
// numeric ip is shown as its decimal text, and a city without an ip is still kept. A non-200
// status ignores the body, and non-object or non-JSON bodies give nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, PublicIpAnswer,
    ::testing::Values(
        AnswerCase{"CityFirst", 200, R"({"ip":"192.0.2.1","city":"Huế","country":"VN"})", "192.0.2.1", "Huế"},
        AnswerCase{"CountryWithoutCity", 200, R"({"ip":"192.0.2.1","country":"VN"})", "192.0.2.1", "VN"},
        AnswerCase{"CountryWhenCityNull", 200, R"({"ip":"192.0.2.1","city":null,"country":"VN"})", "192.0.2.1", "VN"},
        AnswerCase{"EmptyCityIsNoPlace", 200, R"({"ip":"192.0.2.1","city":"","country":"VN"})", "192.0.2.1",
                   std::nullopt},
        AnswerCase{"NumberAsText", 200, R"({"ip":3221225985})", "3221225985", std::nullopt},
        AnswerCase{"PlaceWithoutAddress", 200, R"({"city":"Đà Nẵng"})", std::nullopt, "Đà Nẵng"},
        AnswerCase{"ServerErrorLeavesLooking", 503, R"({"ip":"192.0.2.1"})", std::nullopt, std::nullopt},
        AnswerCase{"NotAnObject", 200, R"(["192.0.2.1"])", std::nullopt, std::nullopt},
        AnswerCase{"NotJson", 200, "<html>busy</html>", std::nullopt, std::nullopt}),
    [](const ::testing::TestParamInfo<AnswerCase> &info) { return std::string(info.param.name); });

TEST_F(PublicIp, AfterConnectingTheLookupGoesThroughTheSocksInboundAndOldAnswersAreDropped)
{
    ConnectionController &controller = started();
    // The direct lookup is kept so it can be answered after the state has changed under it.
    const auto direct = publicIp->last();
    ASSERT_TRUE(connectAndWait());

    // Looking again, after the delay, through the tunnel.
    ASSERT_TRUE(waitUntil([&] { return publicIp->calls.size() == 2; }));
    const auto tunnelled = publicIp->last();
    // Once connected, the second lookup goes through the SOCKS port of the host service, so it
    // reports the tunnel's exit address.
    EXPECT_EQ(tunnelled->socksPort, std::optional<int>(host->service().socksPort()));
    EXPECT_EQ(controller.publicIp(), std::nullopt);

    // The direct answer arrives late: the state it was asked in is gone.
    direct->answer(200, ipBody("198.51.100.7"));
    // The late direct answer must be discarded, because it belongs to the state before connecting.
    spin(30ms);
    EXPECT_EQ(controller.publicIp(), std::nullopt);

    tunnelled->answer(200, ipBody("203.0.113.99", "Singapore"));
    ASSERT_TRUE(waitUntil([&] { return controller.publicIp().has_value(); }));
    EXPECT_EQ(controller.publicIp(), std::optional<QString>("203.0.113.99"));
    EXPECT_EQ(controller.publicIpLocation(), std::optional<QString>("Singapore"));
    // Answering the lookup must not disturb the connection itself.
    EXPECT_EQ(controller.state(), kConnected);
}

TEST_F(PublicIp, AnAnswerOfAnOlderLookupInTheSameStateIsDropped)
{
    ConnectionController &controller = started();
    const auto older = publicIp->last();
    // A failed start reports DISCONNECTED for the first time: a new lookup.
    core->startResult = QStringLiteral("bad");
    press(true);
    ASSERT_TRUE(waitUntil([&] { return publicIp->calls.size() == 2; }));
    const auto newer = publicIp->last();
    EXPECT_EQ(newer->socksPort, std::nullopt);

    newer->answer(200, ipBody("192.0.2.20"));
    ASSERT_TRUE(waitUntil([&] { return controller.publicIp().has_value(); }));
    older->answer(200, ipBody("192.0.2.10"));
    spin(30ms);
    EXPECT_EQ(controller.publicIp(), std::optional<QString>("192.0.2.20"));
}

TEST_F(PublicIp, AFailedLookupLeavesTheScreenLooking)
{
    ConnectionController &controller = started();
    ASSERT_TRUE(connectAndWait());
    ASSERT_TRUE(waitUntil([&] { return publicIp->calls.size() == 2; }));
    // A lookup failure leaves the address unset and raises no toast.
    publicIp->last()->fail("connection refused");
    spin(30ms);
    EXPECT_EQ(controller.publicIp(), std::nullopt);
    EXPECT_TRUE(toaster.toasts.empty());
}

TEST_F(PublicIp, EachChangeRestartsTheDelay)
{
    // With a 250 ms delay, the connect and the disconnect both happen inside one delay, and each
    // change restarts it. Only one lookup follows (calls go from 1 to 2), and it is direct because
    // the final state is disconnected. The 300 ms spin afterwards shows no third lookup is
    // pending.
    timings.publicIpDelay = 250ms;
    ConnectionController &controller = started();
    ASSERT_TRUE(connectAndWait());
    ASSERT_TRUE(disconnectAndWait());
    // Only the lookup for the state that held when the delay ran out.
    ASSERT_TRUE(waitUntil([&] { return publicIp->calls.size() == 2; }, 2s));
    spin(300ms);
    ASSERT_EQ(publicIp->calls.size(), 2u);
    EXPECT_EQ(publicIp->last()->socksPort, std::nullopt);
    (void)controller;
}

TEST_F(PublicIp, DisposeDropsALookupInFlight)
{
    ConnectionController &controller = started();
    // Disposing while the start-up lookup is in flight must make its later answer have no effect.
    controller.dispose();
    publicIp->last()->answer(200, ipBody("198.51.100.7"));
    spin(30ms);
    EXPECT_EQ(controller.publicIp(), std::nullopt);
}

}
