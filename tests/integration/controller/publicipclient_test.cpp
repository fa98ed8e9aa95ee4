// The public-IP lookup over real sockets on 127.0.0.1: directly, and through
// a SOCKS5 proxy (microsocks).
#include "localpeers.h"

#include "engine/publicipclient.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tovana;
using namespace controllertest;
using namespace std::chrono_literals;

namespace {

// Both limits are 400 ms so silent peers fail fast, well inside the 10 s that failureOf allows.
ControllerTimings shortTimeouts()
{
    ControllerTimings timings;
    timings.publicIpDirectTimeout = 400ms;
    timings.publicIpSocksStepTimeout = 400ms;
    return timings;
}

// Returns the runtime_error text so tests can compare exact messages; "no failure" when the task
// completes. Other exception types propagate.
std::string failureOf(QCoro::Task<PublicIpResponse> task)
{
    try {
        testsupport::runTask(std::move(task), 10s);
    } catch (const std::runtime_error &e) {
        return e.what();
    }
    return "no failure";
}

TEST(PublicIpClient, PlainGetAsksForFreshJson)
{
    LocalHttpPeer peer;
    PublicIpClient client(shortTimeouts());
    const PublicIpResponse response =
        testsupport::runTask(client.request(QUrl(peer.url(QStringLiteral("/json?_=1700000000000000"))), std::nullopt));

    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.body, QStringLiteral(R"({"ip":"192.0.2.44","city":"Hanoi","country":"VN"})"));
    // Exactly one head means the client sent the request once with no retry.
    ASSERT_EQ(peer.heads.size(), 1);
    // The query is expected on the wire unchanged.
    EXPECT_TRUE(peer.heads[0].startsWith("GET /json?_=1700000000000000 HTTP/1.1")) << peer.heads[0].toStdString();
    EXPECT_EQ(peer.header(0, "Accept"), "application/json");
    EXPECT_EQ(peer.header(0, "Cache-Control"), "no-cache, no-store");
    EXPECT_EQ(peer.header(0, "Pragma"), "no-cache");
}

TEST(PublicIpClient, OtherStatusesArriveAsAnswers)
{
    LocalHttpPeer peer;
    // A 429 comes back as a normal response, not an exception.
    peer.status = 429;
    peer.body = "slow down";
    PublicIpClient client(shortTimeouts());
    const PublicIpResponse response =
        testsupport::runTask(client.request(QUrl(peer.url(QStringLiteral("/json"))), std::nullopt));
    EXPECT_EQ(response.statusCode, 429);
    EXPECT_EQ(response.body, QStringLiteral("slow down"));
}

TEST(PublicIpClient, FailuresThrow)
{
    PublicIpClient client(shortTimeouts());

    LocalHttpPeer silent;
    silent.mode = LocalHttpPeer::Mode::silent;
    // Only the 400 ms direct timeout can end this request.
    EXPECT_EQ(failureOf(client.request(QUrl(silent.url(QStringLiteral("/json"))), std::nullopt)), "timed out");

    LocalHttpPeer large;
    large.mode = LocalHttpPeer::Mode::large;
    // The 256 KiB body is refused instead of being returned.
    EXPECT_EQ(failureOf(client.request(QUrl(large.url(QStringLiteral("/json"))), std::nullopt)), "answer too large");

    // Nothing listens on a freshly free port, so the connection fails. Only that some failure
    // occurs is checked, not its text.
    const int closed = PeerProcess::freePort();
    const QUrl refused(QStringLiteral("http://127.0.0.1:%1/json").arg(closed));
    EXPECT_NE(failureOf(client.request(refused, std::nullopt)), "no failure");
}

TEST(PublicIpClient, ARedirectIsFollowedToAnotherHostButNoChainIsEndless)
{
    PublicIpClient client(shortTimeouts());

    LocalHttpPeer moved;
    moved.status = 301;
    moved.body.clear();
    LocalHttpPeer answering;
    // answering already exists, so its URL and port are known when moved's Location is set.
    moved.location = answering.url(QStringLiteral("/json")).toUtf8();
    const PublicIpResponse response =
        testsupport::runTask(client.request(QUrl(moved.url(QStringLiteral("/json"))), std::nullopt));
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.body, QString::fromUtf8(answering.body));
    // One head per peer means the redirect was followed exactly once.
    EXPECT_EQ(moved.heads.size(), 1);
    EXPECT_EQ(answering.heads.size(), 1);

    // A service that sends the client round in a circle.
    LocalHttpPeer circle;
    circle.status = 302;
    circle.body.clear();
    // The Location points back at the same peer.
    circle.location = circle.url(QStringLiteral("/json")).toUtf8();
    EXPECT_EQ(failureOf(client.request(QUrl(circle.url(QStringLiteral("/json"))), std::nullopt)), "too many redirects");
    // The first request plus kMaxRedirects followed ones all reach the peer before the client
    // gives up.
    EXPECT_EQ(circle.heads.size(), 1 + PublicIpClient::kMaxRedirects);
}

TEST(PublicIpClient, DeepAnswersAreRefusedEvenBehindAMalformedByte)
{
    PublicIpClient client(shortTimeouts());
    // 20000 opening brackets followed by 20000 closing ones, placed as the "ip" value.
    const QByteArray deep = QByteArray(20'000, '[') + QByteArray(20'000, ']');
    // A byte that is not UTF-8 before the nesting must not hide it.
    for (const QByteArray &prefix : {QByteArray(R"({"ip":)"), QByteArray("{\"x\":\"\xff\",\"ip\":")}) {
        LocalHttpPeer peer;
        peer.body = prefix + deep + "}";
        EXPECT_EQ(failureOf(client.request(QUrl(peer.url(QStringLiteral("/json"))), std::nullopt)),
                  "answer nested too deeply");
    }
}

TEST(PublicIpClient, ThroughTheSocksProxy)
{
    LocalHttpPeer peer;
    PeerProcess socks;
    const int port = PeerProcess::freePort();
    ASSERT_TRUE(socks.start(QStringLiteral("microsocks"),
                            {QStringLiteral("-i"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                             QString::number(port)},
                            port))
        << socks.error().toStdString();

    PublicIpClient client(shortTimeouts());
    const PublicIpResponse response =
        testsupport::runTask(client.request(QUrl(peer.url(QStringLiteral("/json"))), port));
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_TRUE(response.body.contains(QStringLiteral("192.0.2.44")));
    ASSERT_EQ(peer.heads.size(), 1);
    // The request headers reach the target through the proxy unchanged.
    EXPECT_EQ(peer.header(0, "Pragma"), "no-cache");

    // A target that never answers: the head step runs out.
    LocalHttpPeer silent;
    silent.mode = LocalHttpPeer::Mode::silent;
    // The SOCKS step timeout of 400 ms ends this request.
    EXPECT_EQ(failureOf(client.request(QUrl(silent.url(QStringLiteral("/json"))), port)), "timed out");
}

TEST(PublicIpClient, AProxyThatNeverAnswersTimesOut)
{
    // It accepts the connection and never speaks SOCKS: the request must not
    // have gone around it.
    LocalHttpPeer proxy;
    // An HTTP peer used as the proxy accepts TCP connections but never replies to the SOCKS
    // greeting.
    proxy.mode = LocalHttpPeer::Mode::silent;
    LocalHttpPeer target;
    PublicIpClient client(shortTimeouts());
    EXPECT_EQ(failureOf(client.request(QUrl(target.url(QStringLiteral("/json"))), proxy.port())), "timed out");
    // An empty head list shows the client did not fall back to a direct connection.
    EXPECT_TRUE(target.heads.isEmpty());
}

}
