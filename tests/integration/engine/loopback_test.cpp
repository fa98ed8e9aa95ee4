/*
 * Drives the real core library through LibcoreDesktopService against local peers. For each of five
 * server kinds it starts the VPN in proxy mode, fetches payloads through both the SOCKS and the
 * HTTP port, and checks the traffic samples and a delay probe. It then stops the service and
 * checks both ports are free again. A second fixture checks delay probes against a live and a dead
 * server, and eight probes at once. Every test first calls setUpCore; the shared peers live for
 * the whole program and are stopped by a global environment after the last test.
 */
#include "peerfixture.h"

#include "config/xrayconfigbuilder.h"
#include "engine/libcoredesktopservice.h"
#include "engine/libcoreffi.h"
#include "engine/pingcustom.h"
#include "storage/appconfig.h"
#include "storage/cacheutil.h"

#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <vector>

using namespace tovana;
using namespace std::chrono_literals;
using testsupport::PeerProcess;
using enginetest::SharedPeers;

namespace {

// Its TearDown runs once after all tests, stopping the peers that SharedPeers::instance started on
// first use.
class PeersEnvironment : public ::testing::Environment {
public:
    void TearDown() override { SharedPeers::instance().shutdown(); }
};
// Registration at static initialization is what makes gtest call TearDown; gtest owns the
// environment, and the pointer is kept only so the call happens.
[[maybe_unused]] auto *const g_environment = ::testing::AddGlobalTestEnvironment(new PeersEnvironment);

// Pumps the Qt event loop in slices of at most 20 ms so queued status and log callbacks get
// delivered, then checks done once more, so a condition met in the last slice still counts.
bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds limit)
{
    QDeadlineTimer deadline(limit);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// The real core library, the shared peers, the probe URL on the local HTTP server.
class LoopbackBase {
protected:
    // Returns an empty string on success, otherwise the reason; the library path, the probe URL
    // and the in-memory cache are set before initialize is called, and an exception from
    // initialize becomes the reason so SetUp fails through an assertion.
    static QString setUpCore()
    {
        SharedPeers &peers = SharedPeers::instance();
        if (!peers.error().isEmpty())
            return peers.error();
        if (!QFile::exists(enginetest::coreLibraryPath()))
            return QStringLiteral("no core library at ") + enginetest::coreLibraryPath();
        qputenv("TOVANA_CORE_LIBRARY", enginetest::coreLibraryPath().toUtf8());
        AppConfig config = AppConfig::defaults();
        config.connectivityCheckUrl = peers.probeUrl();
        AppConfig::setInstanceForTests(config);
        CacheUtil::useInMemoryForTests();
        try {
            LibcoreDesktopService::initialize();
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }

    // Builds a configuration for the single link with the builder's least-ping strategy; when
    // hosts is given it receives the server addresses, which the test passes on to startVPN.
    static QString buildConfig(const QString &link, QStringList *hosts = nullptr)
    {
        const XrayBuiltConfig built = testsupport::runTask(
            XrayConfigBuilder::build({link.toStdString()}, {}, false, false, LoadBalancingStrategy::leastPing, {}));
        if (hosts) {
            for (const std::string &host : built.serverAddresses)
                hosts->append(QString::fromStdString(host));
        }
        return QString::fromStdString(built.configJson);
    }
};

// One server of each kind behind its real peer.
struct PeerCase {
    const char *name;
};
// Lets gtest print a parameter as its name in failure messages.
void PrintTo(const PeerCase &c, std::ostream *os)
{
    *os << c.name;
}

class Loopback : public ::testing::TestWithParam<PeerCase>, protected LoopbackBase {
protected:
    void SetUp() override
    {
        const QString error = setUpCore();
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }

    // Starts the case's own peer when it needs one; the link to reach it.
    QString linkFor(const std::string &kind)
    {
        // vmess-ws and vless-tcp reuse the shared server; the other kinds start m_peer on a fresh
        // free port, and any failure returns an empty link so the test's assertion prints
        // m_peer.error().
        SharedPeers &peers = SharedPeers::instance();
        if (kind == "vmess-ws")
            return peers.vmessLink();
        if (kind == "vless-tcp")
            return peers.vlessLink();
        const int port = PeerProcess::freePort();
        const QString p = QString::number(port);
        if (kind == "shadowsocks") {
            const QByteArray method = "aes-256-gcm", password = "loopback-secret";
            if (!m_peer.start(QStringLiteral("ss-server"), {QStringLiteral("-s"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), p,
                                                             QStringLiteral("-k"), QString::fromLatin1(password), QStringLiteral("-m"),
                                                             QString::fromLatin1(method)}, port))
                return {};
            // The userinfo is the base64 of "method:password", here of
            // "aes-256-gcm:loopback-secret".
            return QStringLiteral("ss://%1@127.0.0.1:%2#ss").arg(QString::fromLatin1((method + ':' + password).toBase64())).arg(port);
        }
        if (kind == "socks") {
            if (!m_peer.start(QStringLiteral("microsocks"), {QStringLiteral("-i"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), p}, port))
                return {};
            return QStringLiteral("socks://127.0.0.1:%1#socks").arg(port);
        }
        if (kind == "http") {
            QFile templ(enginetest::engineData(QStringLiteral("tinyproxy.conf")));
            if (!templ.open(QIODevice::ReadOnly))
                return {};
            // Written into the shared temporary directory and named by port, so two cases never
            // overwrite each other's file.
            const QString confPath = SharedPeers::instance().dir() + QStringLiteral("/tinyproxy-%1.conf").arg(port);
            QFile conf(confPath);
            if (!conf.open(QIODevice::WriteOnly))
                return {};
            // The template's @PORT@ placeholder becomes the chosen port.
            conf.write(templ.readAll().replace("@PORT@", p.toLatin1()));
            conf.close();
            if (!m_peer.start(QStringLiteral("tinyproxy"), {QStringLiteral("-d"), QStringLiteral("-c"), confPath}, port))
                return {};
            return QStringLiteral("http://127.0.0.1:%1#http").arg(port);
        }
        // An unknown kind gives an empty link, which fails the test's first assertion.
        return {};
    }

    PeerProcess m_peer;
};

TEST_P(Loopback, ProxyModeServesTrafficAndStopsCleanly)
{
    const QString link = linkFor(GetParam().name);
    ASSERT_FALSE(link.isEmpty()) << m_peer.error().toStdString();
    QStringList hosts;
    const QString config = buildConfig(link, &hosts);

    QStringList logs;
    std::vector<V2rayStatus> statuses;
    LibcoreDesktopService::Dependencies deps;
    // Samples every 250 ms, so the download total can catch up within the 5 s wait below.
    deps.trafficInterval = 250ms;
    LibcoreDesktopService service([&](const QString &line) { logs.append(line); },
                                  [&](const V2rayStatus &s) { statuses.push_back(s); }, deps);
    // hosts.value(0) is an empty string if the builder returned no address.
    testsupport::runTask(service.startVPN(config, ConnectionType::proxy, hosts.value(0), hosts), 30s);
    // Attaches the log as it stands now, not later lines, to every failure below.
    SCOPED_TRACE(logs.join(QStringLiteral("\n")).toStdString());
    ASSERT_FALSE(statuses.empty());
    ASSERT_EQ(statuses.back().state, ConnectionState::connected);
    ASSERT_TRUE(service.isRunning());

    const int socks = service.socksPort();
    const int http = service.httpPort();
    const SharedPeers &peers = SharedPeers::instance();
    constexpr int kBytes = 256 * 1024;
    // socks5h makes the proxy, not curl, resolve the host; each fetch must return all 262144
    // bytes.
    EXPECT_EQ(enginetest::fetchThrough(QStringLiteral("socks5h://127.0.0.1:%1").arg(socks), peers.payloadUrl(kBytes)), kBytes);
    EXPECT_EQ(enginetest::fetchThrough(QStringLiteral("http://127.0.0.1:%1").arg(http), peers.payloadUrl(kBytes)), kBytes);

    // The samples carry the bytes that went through.
    EXPECT_TRUE(waitUntil([&] { return statuses.back().totalDownload >= 2 * kBytes; }, 5s))
        << "download total " << statuses.back().totalDownload;
    // Upload only has to be above zero, since the requests are small; the download total above
    // must reach both fetches, 2 × 262144 = 524288 bytes.
    EXPECT_GT(statuses.back().totalUpload, 0);
    EXPECT_GT(statuses.back().duration.count(), 0);

    // A probe through the running core.
    EXPECT_GT(testsupport::runTask(service.getConnectedDelay(), 15s), 0);

    // After the stop, the last status must be disconnected, both ports free, and "VPN stopped" the
    // last log line.
    testsupport::runTask(service.stopVPN(), 15s);
    EXPECT_EQ(statuses.back().state, ConnectionState::disconnected);
    EXPECT_FALSE(service.isRunning());
    EXPECT_TRUE(LibcoreDesktopService::_isPortAvailable(socks));
    EXPECT_TRUE(LibcoreDesktopService::_isPortAvailable(http));
    EXPECT_EQ(logs.last(), QStringLiteral("VPN stopped"));
}

// gtest parameter names allow only letters, digits and underscores, so the generator strips '-':
// "vmess-ws" becomes "vmessws".
INSTANTIATE_TEST_SUITE_P(Peers, Loopback,
                         ::testing::Values(PeerCase{"vmess-ws"}, PeerCase{"vless-tcp"}, PeerCase{"shadowsocks"},
                                           PeerCase{"socks"}, PeerCase{"http"}),
                         [](const ::testing::TestParamInfo<PeerCase> &info) {
                             std::string name = info.param.name;
                             std::erase(name, '-');
                             return name;
                         });

class LoopbackProbe : public ::testing::Test, protected LoopbackBase {
protected:
    void SetUp() override
    {
        const QString error = setUpCore();
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
};

// getServerDelay on a dead server only has to be at most 0, while pingCustom must give exactly -1.
TEST_F(LoopbackProbe, LiveServerGivesAPositiveValueDeadServerMinusOne)
{
    const SharedPeers &peers = SharedPeers::instance();
    LibcoreDesktopService service([](const QString &) {}, [](const V2rayStatus &) {});
    EXPECT_GT(testsupport::runTask(service.getServerDelay(buildConfig(peers.vmessLink())), 20s), 0);
    EXPECT_GE(testsupport::runTask(pingCustom(peers.vlessLink()), 20s), 0);

    // A port just found free has no listener, so the link points at a dead server.
    const int deadPort = PeerProcess::freePort();
    EXPECT_LE(testsupport::runTask(service.getServerDelay(buildConfig(peers.vlessLink(deadPort))), 20s), 0);
    EXPECT_EQ(testsupport::runTask(pingCustom(peers.vlessLink(deadPort)), 20s), -1);
}

TEST_F(LoopbackProbe, EightProbesAtOnceAllComplete)
{
    const SharedPeers &peers = SharedPeers::instance();
    // All eight tasks exist before the first is awaited, alternating the VLESS link (even i) and
    // the VMess link (odd i).
    std::vector<QCoro::Task<int>> probes;
    for (int i = 0; i < 8; ++i)
        probes.push_back(pingCustom(i % 2 ? peers.vmessLink() : peers.vlessLink()));
    for (auto &probe : probes)
        EXPECT_GE(testsupport::runTask(std::move(probe), 30s), 0);
}

}
