// The connection controller with real parts on 127.0.0.1: the panel
// simulator serves an account whose node list points at a local Xray
// server; the controller refreshes, imports, connects in proxy mode through
// the core library (libcore.so), shows the connection, looks up the public IP
// through the core's SOCKS inbound, disconnects and enters the guard.
#include "localnode.h"
#include "screenstandins.h"
#include "localpeers.h"

#include "account/deviceinfoservice.h"
#include "account/encodeutil.h"
#include "account/httputils.h"
#include "engine/connectioncontroller.h"
#include "engine/connectiontype.h"
#include "engine/desktopservicehost.h"
#include "engine/libcoredesktopservice.h"
#include "engine/publicipclient.h"
#include "frame/appmodel.h"
#include "frame/navigator.h"
#include "frame/statemodel.h"
#include "frame/toaster.h"
#include "panelsimprocess.h"
#include "storage/appconfig.h"
#include "storage/cacheutil.h"
#include "storage/keys.h"
#include "storage/settings.h"
#include "storage/webhelper.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace tovana;
using namespace controllertest;
using namespace std::chrono_literals;
using json = nlohmann::ordered_json;

namespace {

const QString kConnected = QStringLiteral("CONNECTED");
const QString kDisconnected = QStringLiteral("DISCONNECTED");

using testsupport::waitUntil;

// The product's lookup, with the way each request went written down.
class RecordingIpSource : public PublicIpSource {
public:
    explicit RecordingIpSource(const ControllerTimings &timings)
        : inner(std::make_shared<PublicIpClient>(timings))
    {
    }

    QCoro::Task<PublicIpResponse> request(QUrl url, std::optional<int> socksPort) override
    {
        ports.push_back(socksPort);
        const auto client = inner;
        co_return co_await client->request(std::move(url), socksPort);
    }

    std::shared_ptr<PublicIpClient> inner;
    std::vector<std::optional<int>> ports;
};

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString core = LocalNodeAndPanel::useBuiltCore();
        ASSERT_FALSE(core.isEmpty()) << "the core library lib/libcore.so is not built";

        // The Xray server, and the panel serving it.
        const QString error = peers.start();
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();

        // Signed in, proxy mode.
        peers.installClient(core);
        testsupport::runTask(CacheUtil::setString(QString::fromLatin1(Keys::AUTH_DATA), QStringLiteral("tok-mai-e2e")));
        testsupport::runTask(WebHelper::setLogin(true));
    }

    void TearDown() override
    {
        if (host)
            testsupport::runTask(host->shutdown(5s), 20s);
        controller.reset();
        host.reset();
        LocalNodeAndPanel::uninstallClient();
        peers.stop();
    }

    void setPublicIpAnswer(const char *ip, const char *city) { peers.setPublicIpAnswer(ip, city); }

    LocalNodeAndPanel peers;
    RecordingToaster toaster;
    NullNavigator navigator;
    StateModel stateModel;
    std::shared_ptr<DesktopServiceHost> host;
    std::unique_ptr<ConnectionController> controller;
};

TEST_F(EndToEnd, RefreshImportConnectLookUpDisconnect)
{
    ControllerTimings timings;
    timings.clockInterval = 100ms;
    timings.cooldown = 1500ms;
    timings.publicIpDelay = 300ms;
    LibcoreDesktopService::Dependencies service;
    service.trafficInterval = 250ms;
    host = std::make_shared<DesktopServiceHost>(service);
    auto ipSource = std::make_shared<RecordingIpSource>(timings);

    ConnectionController::Dependencies deps;
    deps.toaster = &toaster;
    deps.navigator = &navigator;
    deps.stateModel = &stateModel;
    deps.timings = timings;
    deps.serviceHost = host;
    deps.publicIp = ipSource;
    AppModel model(nullptr, [] { return false; });
    controller = std::make_unique<ConnectionController>(&model, deps);
    ConnectionController &c = *controller;

    // Start-up: the core library, the direct public IP, the refresh and the import.
    c.initState();
    ASSERT_TRUE(c.vpnReady());
    ASSERT_TRUE(waitUntil([&] { return c.serverCount() == 1 && c.publicIp().has_value(); }, 30s))
        << "servers " << c.serverCount() << ", toasts: " << toaster.texts.join(" | ").toStdString();
    EXPECT_EQ(c.publicIp(), std::optional<QString>("198.51.100.20"));
    EXPECT_EQ(c.publicIpLocation(), std::optional<QString>("Direct City"));
    EXPECT_EQ(ipSource->ports.front(), std::nullopt);
    EXPECT_EQ(c.servers()->front().name, std::optional<std::string>("Local vmess"));
    EXPECT_EQ(ConnectionController::canConnectXrayFromSub(), 0);
    EXPECT_GT(stateModel.serverChangedAt(), 0);
    ASSERT_TRUE(waitUntil([&] { return !c.isUpdating(); }, 10s));

    // Through the tunnel the panel's IP service answers differently.
    setPublicIpAnswer("203.0.113.77", "Tunnel City");

    ASSERT_TRUE(testsupport::runTask(c._handleManualConnectToggle(true, model), 30s));
    ASSERT_TRUE(waitUntil([&] { return c.state() == kConnected && !c.isConnecting(); }, 30s))
        << toaster.texts.join(" | ").toStdString();
    EXPECT_EQ(c.connectedBalanced(), std::optional<bool>(false));

    // The public IP through the SOCKS inbound.
    ASSERT_TRUE(waitUntil([&] { return c.publicIp() == std::optional<QString>("203.0.113.77"); }, 30s))
        << toaster.texts.join(" | ").toStdString();
    EXPECT_EQ(c.publicIpLocation(), std::optional<QString>("Tunnel City"));
    EXPECT_EQ(ipSource->ports.back(), std::optional<int>(host->service().socksPort()));

    // The clock advances and the traffic grows.
    ASSERT_TRUE(waitUntil([&] { return c.clockText() != QStringLiteral("00:00:00"); }, 10s));
    const QString firstClock = c.clockText();
    ASSERT_TRUE(waitUntil([&] { return c.clockText() > firstClock; }, 5s)) << firstClock.toStdString();
    ASSERT_TRUE(waitUntil([&] { return c.download() > 0 && c.upload() > 0; }, 10s));
    // The latency probe runs through the running core.
    ASSERT_TRUE(waitUntil([&] { return c.pingState().has_value() && *c.pingState() != -2; }, 30s));
    EXPECT_GE(*c.pingState(), 0);
    // More traffic through the inbound shows in the next samples.
    const qint64 downloaded = c.download();
    const qint64 uploaded = c.upload();
    const PublicIpResponse extra = testsupport::runTask(
        PublicIpClient(timings).request(QUrl(peers.sim().baseUrl() + QStringLiteral("/ip")), host->service().socksPort()), 20s);
    EXPECT_EQ(extra.statusCode, 200);
    ASSERT_TRUE(waitUntil([&] { return c.download() > downloaded && c.upload() > uploaded; }, 10s))
        << downloaded << " " << uploaded;

    // Switch off: disconnected, then the guard; the direct route answers anew.
    setPublicIpAnswer("198.51.100.21", "Direct City");
    ASSERT_TRUE(testsupport::runTask(c._handleManualConnectToggle(false, model), 30s));
    ASSERT_TRUE(waitUntil([&] { return c.state() == kDisconnected; }, 10s));
    EXPECT_TRUE(c.isCoolingDown());
    EXPECT_FALSE(host->service().isRunning());
    EXPECT_FALSE(testsupport::runTask(c._handleManualConnectToggle(true, model), 5s));
    EXPECT_EQ(toaster.texts.last(), QStringLiteral("Vui Lòng Chờ 2 Giây..."));
    ASSERT_TRUE(waitUntil([&] { return !c.isCoolingDown(); }, 5s));

    // Back on the direct route.
    ASSERT_TRUE(waitUntil([&] { return c.publicIp() == std::optional<QString>("198.51.100.21"); }, 15s));
    EXPECT_EQ(ipSource->ports.back(), std::nullopt);
}

}
