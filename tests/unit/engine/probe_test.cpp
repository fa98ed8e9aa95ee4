/*
 * Checks how a server's latency is measured and shown. It covers converting a raw probe value to
 * the shown number, describing server data for logs without credentials, timing a plain TCP
 * connect, and pingCustom. pingCustom either has the core probe a link or connects to the link's
 * own address, depending on a stored setting. Its tests load a fake core library named in an
 * environment variable and inspect the calls and configuration it recorded.
 */
#include "enginetestsupport.h"
#include "fakecorecontrol.h"

#include "engine/libcoreffi.h"
#include "engine/pingcustom.h"
#include "engine/tcpping.h"
#include "storage/keys.h"

#include <QHostAddress>
#include <QTcpServer>

#include "support/testsupport.h"

#include <gtest/gtest.h>

using namespace tovana;

namespace {

// User part of every test link, which the log description must never contain.
const QString kVlessSecret = QStringLiteral("a3482e88-686a-4a58-8126-99c9df64b7bf");

QString vlessLink(int port)
{
    return QStringLiteral("vless://%1@127.0.0.1:%2?encryption=none&type=tcp#local").arg(kVlessSecret).arg(port);
}

TEST(ShownLatency, AFifthRoundedAndFailuresMinusOne)
{
    // Worked: 3/5 = 0.6 rounds to 1, 7/5 = 1.4 to 1, 8/5 = 1.6 to 2, 1/5 = 0.2 to 0, and 500/5 =
    // 100. Zero and negative probes are failures and show -1.
    const std::pair<qint64, int> cases[] = {{1, 0}, {3, 1}, {7, 1}, {8, 2}, {500, 100}, {0, -1}, {-5, -1}};
    for (const auto &[probe, shown] : cases)
        EXPECT_EQ(shownLatency(probe), shown) << probe;
}

TEST(DescribeServerForLog, NeverShowsCredentials)
{
    struct Case {
        QString data;
        QString shown;
        QString secret;
    };
    // Links keep their scheme, host and port, with the user part replaced by an ellipsis. A link
    // without a host keeps only its scheme, and JSON or unknown text becomes a placeholder.
    const Case cases[] = {
        {vlessLink(443), QStringLiteral("vless://…@127.0.0.1:443"), kVlessSecret},
        {QStringLiteral("trojan://hunter2@t.example:443?sni=x#name"), QStringLiteral("trojan://…@t.example:443"), QStringLiteral("hunter2")},
        {QStringLiteral("vmess://eyJpZCI6InNlY3JldCJ9"), QStringLiteral("vmess://…"), QStringLiteral("eyJpZCI6InNlY3JldCJ9")},
        {QStringLiteral(R"({"outbounds": [{"settings": {"password": "hunter2"}}]})"), QStringLiteral("<JSON configuration>"), QStringLiteral("hunter2")},
        {QStringLiteral("no scheme hunter2"), QStringLiteral("<unrecognised data>"), QStringLiteral("hunter2")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(describeServerForLog(c.data), c.shown) << c.data.toStdString();
        EXPECT_FALSE(describeServerForLog(c.data).contains(c.secret));
    }
}

TEST(TcpPing, ConnectTimeOrMinusOne)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const int port = server.serverPort();
    EXPECT_GE(testsupport::runTask(tcpPing(QStringLiteral("127.0.0.1"), port)), 0);
    // After close, the same port refuses connections, so the ping gives -1. Port 0 and an empty
    // host fail the same way.
    server.close();
    EXPECT_EQ(testsupport::runTask(tcpPing(QStringLiteral("127.0.0.1"), port)), -1);
    EXPECT_EQ(testsupport::runTask(tcpPing(QStringLiteral("127.0.0.1"), 0)), -1);
    EXPECT_EQ(testsupport::runTask(tcpPing(QString(), 80)), -1);
}

class PingCustomTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        enginetest::freshSettings();
        // Resetting before the variable is set makes init() load the fake library. TearDown resets
        // again and unsets the variable, so other tests do not load it.
        LibcoreFfi::resetForTests();
        qputenv("TOVANA_CORE_LIBRARY", FAKECORE_PATH);
        LibcoreFfi::init();
        fake.reset();
    }
    void TearDown() override
    {
        LibcoreFfi::resetForTests();
        qunsetenv("TOVANA_CORE_LIBRARY");
    }
    enginetest::FakeCoreControl fake;
};

TEST_F(PingCustomTest, CoreProbeIsShownAsAFifth)
{
    struct Case {
        long long probe;
        int shown;
    };
    for (const Case c : {Case{500, 100}, Case{3, 1}, Case{1, 0}, Case{0, -1}, Case{-1, -1}}) {
        fake.setDelay(c.probe);
        EXPECT_EQ(testsupport::runTask(pingCustom(vlessLink(443))), c.shown) << c.probe;
        EXPECT_EQ(testsupport::runTask(pingCustom(vlessLink(443), true)), c.shown) << c.probe;
    }
    // The probe's configuration is the server's own.
    fake.setDelay(10);
    testsupport::runTask(pingCustom(vlessLink(4433)));
    // The port 4433 from the link must reach the first outbound of the configuration the fake was
    // last given.
    const auto config = nlohmann::ordered_json::parse(fake.last("config").toStdString());
    EXPECT_EQ(config["outbounds"][0]["protocol"], "vless");
    EXPECT_EQ(config["outbounds"][0]["settings"]["vnext"][0]["port"], 4433);
}

TEST_F(PingCustomTest, TcpMethodMeasuresTheLinksAddress)
{
    // With this setting stored as 0, the result follows the local server and the fake core is
    // never started.
    testsupport::runTask(CacheUtil::setInt(QString::fromLatin1(Keys::PING_USED_CONNECT), 0));
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    EXPECT_GE(testsupport::runTask(pingCustom(vlessLink(server.serverPort()))), 0);
    const int port = server.serverPort();
    server.close();
    EXPECT_EQ(testsupport::runTask(pingCustom(vlessLink(port))), -1);
    EXPECT_EQ(fake.calls("StartCore"), 0);
}

TEST_F(PingCustomTest, UnreadableDataReachesTheCaller)
{
    // Unreadable data is thrown to the caller instead of being turned into -1.
    EXPECT_ANY_THROW(testsupport::runTask(pingCustom(QStringLiteral("nonsense://x"))));
}

}
