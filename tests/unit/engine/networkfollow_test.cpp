// While connected, the service puts back what belongs to the network and
// starts its core again without dropping the connection.
#include "enginetestsupport.h"
#include "fakecorebinding.h"

#include "engine/libcoredesktopservice.h"
#include "engine/macostunhelper.h"
#include "engine/platformtimings.h"
#include "engine/recordingcommandrunner.h"
#include "engine/systemproxy.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

using namespace tovana;
using namespace std::chrono_literals;
using enginetest::FakeCoreBinding;

namespace {

const QString kConfig = enginetest::oneNodeConfig();
// First line of the service listing. The responder prepends it to services, so the parser must
// skip it as it would in real output.
const QByteArray kListingHeading = "An asterisk (*) denotes that a network service is disabled.\n";

class NetworkFollow : public ::testing::Test {
protected:
    void SetUp() override
    {
        enginetest::freshSettings();
        // Timings are set to immediate here and reset to the defaults in TearDown, so later tests
        // do not inherit them.
        PlatformTimings::set(PlatformTimings::immediate());
        // node.example is the server name passed to startVPN, and the table resolver answers it
        // with this address.
        resolver->table.insert(QStringLiteral("node.example"), {QStringLiteral("203.0.113.9")});
        // The core's inbound is watched while connected, as in the product.
        core->listens = true;
        // Only the service listing command gets an answer, built from services at the moment of
        // the call, so a test can change the adapters between runs.
        runner->addResponder([this](const RecordedCommand &c) -> std::optional<CommandResult> {
            if (c.arguments == QStringList{QStringLiteral("-listallnetworkservices")})
                return CommandResult::exited(0, kListingHeading + services);
            return std::nullopt;
        });
        MacosTunHelper::Environment linux;
        linux.platform = HostPlatform::Linux;
        tun = std::make_unique<MacosTunHelper>(runner, linux);
    }
    void TearDown() override { PlatformTimings::set(PlatformTimings{}); }

    std::unique_ptr<LibcoreDesktopService> makeService(std::shared_ptr<SystemProxy> proxy)
    {
        LibcoreDesktopService::Dependencies deps;
        deps.core = core;
        deps.systemProxy = std::move(proxy);
        deps.tunHelper = tun.get();
        deps.runner = runner;
        deps.resolver = resolver;
        // Status ticks every 20 ms, so the totals and tick counts waited on below are reached
        // quickly.
        deps.trafficInterval = 20ms;
        deps.watchCore = true;
        return std::make_unique<LibcoreDesktopService>(reports.logger(), reports.statusSink(), deps);
    }
    void start(LibcoreDesktopService &service, ConnectionType type)
    {
        testsupport::runTask(service.startVPN(kConfig, type, std::nullopt, {QStringLiteral("node.example")}), 10s);
        // Exactly one reported state, and it is connected, with nothing before it.
        ASSERT_EQ(reports.states(), std::vector{ConnectionState::connected});
    }
    // The services given the web proxy after `from`.
    QStringList webProxyServices(std::size_t from) const
    {
        QStringList out;
        const auto lines = runner->commandLines();
        for (std::size_t i = from; i < lines.size(); ++i)
            if (lines[i].value(1) == QLatin1String("-setwebproxy"))
                out << lines[i].value(2);
        return out;
    }
    const V2rayStatus &lastStatus() const { return reports.statuses.back(); }

    // A leading asterisk marks a disabled service.
    QByteArray services = "Wi-Fi\n";
    std::shared_ptr<FakeCoreBinding> core = std::make_shared<FakeCoreBinding>();
    std::shared_ptr<RecordingCommandRunner> runner = std::make_shared<RecordingCommandRunner>();
    std::shared_ptr<enginetest::TableResolver> resolver = std::make_shared<enginetest::TableResolver>();
    std::unique_ptr<MacosTunHelper> tun;
    enginetest::Reports reports;
};

}

TEST_F(NetworkFollow, OnMacosTheSystemProxyIsSetAgainOnEveryEnabledServiceAJoinedOneToo)
{
    auto service = makeService(SystemProxy::create(runner, HostPlatform::MacOS));
    start(*service, ConnectionType::systemProxy);
    EXPECT_EQ(webProxyServices(0), QStringList{QStringLiteral("Wi-Fi")});

    // A USB Ethernet adapter was plugged in; the Bluetooth one is disabled.
    services = "Wi-Fi\nUSB 10/100/1000 LAN\n*Bluetooth PAN\n";
    // Commands before this mark belong to the start, and only those after it count as the
    // follow's.
    const std::size_t mark = runner->commandLines().size();
    testsupport::runTask(service->followNetwork(QStringLiteral("network change")));
    // Both enabled services get the web proxy and the disabled Bluetooth one does not. The start
    // had set only Wi-Fi.
    EXPECT_EQ(webProxyServices(mark), (QStringList{QStringLiteral("Wi-Fi"), QStringLiteral("USB 10/100/1000 LAN")}));
    // There is still a single connected state, so following the network did not reconnect.
    EXPECT_EQ(reports.states(), std::vector{ConnectionState::connected});

    // The stop turns it off on both.
    const std::size_t beforeStop = runner->commandLines().size();
    testsupport::runTask(service->stopVPN());
    QStringList off;
    const auto lines = runner->commandLines();
    for (std::size_t i = beforeStop; i < lines.size(); ++i)
        if (lines[i].value(1) == QLatin1String("-setwebproxystate"))
            off << lines[i].value(2);
    // The adapter joined by the follow is part of what the stop undoes.
    EXPECT_EQ(off, (QStringList{QStringLiteral("Wi-Fi"), QStringLiteral("USB 10/100/1000 LAN")}));
}

TEST_F(NetworkFollow, InProxyModeOrWhileDisconnectedNothingRuns)
{
    auto service = makeService(SystemProxy::create(runner, HostPlatform::MacOS));
    testsupport::runTask(service->followNetwork(QStringLiteral("before connecting")));
    EXPECT_TRUE(runner->commandLines().empty());
    start(*service, ConnectionType::proxy);
    testsupport::runTask(service->followNetwork(QStringLiteral("network change")));
    // In proxy mode neither the start nor the follow ran any command, not even the listing.
    EXPECT_TRUE(runner->commandLines().empty());
    testsupport::runTask(service->stopVPN());
}

TEST_F(NetworkFollow, ARestartedCoreKeepsTheModeThePortsAndTheTotals)
{
    auto service = makeService(SystemProxy::create(runner, HostPlatform::MacOS));
    start(*service, ConnectionType::systemProxy);
    // The fake core reports traffic as "download,upload" text.
    core->traffic = QStringLiteral("1000,200");
    ASSERT_TRUE(enginetest::waitUntil([&] { return lastStatus().totalDownload == 1000; }));
    const std::size_t mark = runner->commandLines().size();

    ASSERT_TRUE(testsupport::runTask(service->restartCore()));
    core->traffic = QStringLiteral("30,7");
    // 1030 = 1000 before the restart + 30 after, and 207 = 200 + 7. The totals carry over the
    // restart instead of starting again from zero.
    ASSERT_TRUE(enginetest::waitUntil([&] { return lastStatus().totalDownload == 1030; }));
    EXPECT_EQ(lastStatus().totalUpload, 207);
    // The same configuration, so the same ports; nothing of the mode ran.
    ASSERT_EQ(core->startedConfigs.size(), 2);
    EXPECT_EQ(core->startedConfigs[0], core->startedConfigs[1]);
    // No new command lines, so the restart left the system proxy as it was.
    EXPECT_EQ(runner->commandLines().size(), mark);
    // The closed moment of the inbound was no loss: a few more ticks.
    const std::size_t seen = reports.statuses.size();
    ASSERT_TRUE(enginetest::waitUntil([&] { return reports.statuses.size() >= seen + 4; }));
    EXPECT_TRUE(service->isRunning());
    EXPECT_EQ(service->lastLoss(), LibcoreDesktopService::Loss::none);
    for (const V2rayStatus &status : reports.statuses)
        EXPECT_EQ(status.state, ConnectionState::connected);
    testsupport::runTask(service->stopVPN());
}

TEST_F(NetworkFollow, ACoreThatDoesNotStartAgainEndsTheConnectionAsLost)
{
    auto service = makeService(SystemProxy::create(runner, HostPlatform::MacOS));
    start(*service, ConnectionType::systemProxy);
    // The core's next start fails with this message.
    core->startResult = QStringLiteral("address already in use");
    EXPECT_FALSE(testsupport::runTask(service->restartCore()));
    ASSERT_TRUE(enginetest::waitUntil([&] { return reports.states().back() == ConnectionState::disconnected; }));
    EXPECT_EQ(service->lastLoss(), LibcoreDesktopService::Loss::coreStopped);
    EXPECT_FALSE(service->isRunning());
    bool proxyOff = false;
    // Any -setwebproxystate line shows that ending the connection turned the proxy off.
    for (const QStringList &line : runner->commandLines())
        proxyOff = proxyOff || line.value(1) == QLatin1String("-setwebproxystate");
    EXPECT_TRUE(proxyOff);
}
