/*
 * Drives LibcoreDesktopService's start, stop and shutdown paths against fakes and checks what each
 * step did. The fakes are a core that records the configs it was started with and its stop calls,
 * a command runner with canned answers, a resolver backed by a name-to-address table, a system
 * proxy that records "apply"/"clear" calls, and a MacosTunHelper told it is on a non-macOS
 * platform. The fixture builds these, makeService wires them into Dependencies, and start() runs
 * startVPN to completion. Assertions then read the log lines and states gathered by Reports, the
 * JSON handed to the core, and which commands or proxy calls happened. Platform timings are made
 * immediate for each test and reset afterwards.
 */
#include "enginetestsupport.h"
#include "fakecorebinding.h"

#include "engine/libcoredesktopservice.h"
#include "engine/macostunhelper.h"
#include "engine/platformtimings.h"
#include "engine/recordingcommandrunner.h"

#include <QHostAddress>
#include <QTcpServer>

#include "support/testsupport.h"

#include <gtest/gtest.h>

using namespace tovana;
using namespace std::chrono_literals;
using enginetest::FakeCoreBinding;

namespace {

// The outbound address is spelled "Node.Example" and has its own resolver entry with one address.
// Routing has no rules, so this config never counts as using direct routing and tun mode skips the
// interface lookup.
const QString kConfig = QStringLiteral(R"({
  "inbounds": [{"tag": "in_proxy", "port": 10809, "listen": "127.0.0.1", "protocol": "socks", "settings": {"auth": "noauth"}}],
  "outbounds": [
    {"tag": "proxy", "protocol": "vless", "settings": {"vnext": [{"address": "Node.Example", "port": 443}]}},
    {"tag": "direct", "protocol": "freedom", "settings": {}}
  ],
  "routing": {"domainStrategy": "UseIp"}
})");

// The first rule sends a domain to "direct", so in vpn mode the service must look up the physical
// interface with /sbin/route before it starts the core.
const QString kDirectRoutingConfig = QStringLiteral(R"({
  "inbounds": [{"tag": "in_proxy", "port": 10809, "listen": "127.0.0.1", "protocol": "socks"}],
  "outbounds": [
    {"tag": "proxy", "protocol": "vless", "settings": {"vnext": [{"address": "node.example", "port": 443}]}},
    {"tag": "direct", "protocol": "freedom", "settings": {}}
  ],
  "routing": {"rules": [{"type": "field", "domain": ["domain:ru"], "outboundTag": "direct"},
                        {"type": "field", "port": "0-65535", "outboundTag": "proxy"}]}
})");

class StartSequence : public ::testing::Test {
protected:
    void SetUp() override
    {
        enginetest::freshSettings();
        PlatformTimings::set(PlatformTimings::immediate());
        // node.example resolves to two addresses and Node.Example to one; names missing from the
        // table, such as gone.example, do not resolve.
        resolver->table.insert(QStringLiteral("node.example"), {QStringLiteral("203.0.113.9"), QStringLiteral("203.0.113.10")});
        resolver->table.insert(QStringLiteral("Node.Example"), {QStringLiteral("203.0.113.9")});
        // Reporting a non-macOS platform makes the TUN start refuse, which the "startTun false"
        // failure case below relies on.
        MacosTunHelper::Environment elsewhere;
        elsewhere.platform = HostPlatform::Other;
        tun = std::make_unique<MacosTunHelper>(runner, elsewhere);
        proxy = std::make_shared<enginetest::RecordingSystemProxy>(runner);
    }
    // Restores default timings so the immediate ones do not leak into later suites.
    void TearDown() override { PlatformTimings::set(PlatformTimings{}); }

    // The panel host is captured by value and returned on every call. The default empty host means
    // no panel address joins the bypass list.
    std::unique_ptr<LibcoreDesktopService> makeService(std::chrono::milliseconds trafficInterval = 1000ms,
                                                       QString panelHost = {})
    {
        LibcoreDesktopService::Dependencies deps;
        deps.panelHost = [panelHost] { return panelHost; };
        deps.core = core;
        deps.systemProxy = proxy;
        deps.tunHelper = tun.get();
        deps.runner = runner;
        deps.resolver = resolver;
        deps.trafficInterval = trafficInterval;
        return std::make_unique<LibcoreDesktopService>(reports.logger(), reports.statusSink(), deps);
    }

    void start(LibcoreDesktopService &service, const QString &config, ConnectionType type, QStringList hosts,
               std::optional<QString> primary = std::nullopt)
    {
        // Waits up to 10s for startVPN; primary defaults to no value.
        testsupport::runTask(service.startVPN(config, type, primary, hosts), 10s);
    }

    // The failure-case loop replaces core, runner and tun between cases. makeService reads the
    // fields at call time, so it must be called after any replacement.
    std::shared_ptr<FakeCoreBinding> core = std::make_shared<FakeCoreBinding>();
    std::shared_ptr<RecordingCommandRunner> runner = std::make_shared<RecordingCommandRunner>();
    std::shared_ptr<enginetest::TableResolver> resolver = std::make_shared<enginetest::TableResolver>();
    std::shared_ptr<enginetest::RecordingSystemProxy> proxy;
    std::unique_ptr<MacosTunHelper> tun;
    enginetest::Reports reports;
};

TEST_F(StartSequence, ProxyModeStartsTheCoreWithResolvedAddressesAndReportsConnected)
{
    auto service = makeService();
    // gone.example does not resolve, yet proxy mode still connects; only vpn mode treats an
    // unresolved host as fatal (see the next failure test). The bypass list holds only
    // node.example's two addresses.
    start(*service, kConfig, ConnectionType::proxy, {QStringLiteral("node.example"), QStringLiteral("gone.example")});

    const int socks = service->socksPort();
    EXPECT_EQ(reports.logs, (QStringList{QStringLiteral("Bypass IPs: 203.0.113.9, 203.0.113.10"),
                                         QStringLiteral("Starting xray-core on port %1...").arg(socks),
                                         QStringLiteral("xray-core started"),
                                         QStringLiteral("Pure proxy mode — no system changes")}));
    EXPECT_EQ(reports.states(), std::vector{ConnectionState::connected});
    EXPECT_TRUE(service->isRunning());
    EXPECT_NE(service->socksPort(), service->httpPort());
    EXPECT_EQ(service->bypassIps(), (QStringList{QStringLiteral("203.0.113.9"), QStringLiteral("203.0.113.10")}));
    ASSERT_EQ(core->startedConfigs.size(), 1);
    // The core receives a rewritten config. The outbound's host name is replaced by its resolved
    // address, inbound 0 gets the chosen socks port, and a second inbound carries the http port.
    const auto config = nlohmann::ordered_json::parse(core->startedConfigs[0].toStdString());
    EXPECT_EQ(config["outbounds"][0]["settings"]["vnext"][0]["address"], "203.0.113.9");
    EXPECT_EQ(config["inbounds"][0]["port"], socks);
    EXPECT_EQ(config["inbounds"][1]["port"], service->httpPort());
    EXPECT_TRUE(runner->commands().empty());
    EXPECT_TRUE(proxy->calls.isEmpty());
}

// A start while running is refused with a single log line. It emits no status, does not start the
// core again, and leaves the connection type unchanged.
TEST_F(StartSequence, SecondStartWhileRunningOnlyLogs)
{
    auto service = makeService();
    start(*service, kConfig, ConnectionType::proxy, {QStringLiteral("node.example")});
    reports.logs.clear();
    reports.statuses.clear();
    start(*service, kConfig, ConnectionType::systemProxy, {QStringLiteral("node.example")});
    EXPECT_EQ(reports.logs, QStringList{QStringLiteral("Already running, stop first")});
    EXPECT_TRUE(reports.statuses.empty());
    EXPECT_EQ(core->startedConfigs.size(), 1);
    EXPECT_EQ(service->connectionType(), ConnectionType::proxy);
}

// Each case rebuilds the fakes and Reports, so logs and counters start from zero. coreStarts also
// serves as the expected stop count, because a core that was started is stopped on failure.
TEST_F(StartSequence, TunModeFailuresStopBeforeOrAfterTheCoreAndReportDisconnected)
{
    struct Case {
        const char *name;
        QString config;
        QStringList hosts;
        std::optional<CommandResult> routeAnswer;
        QString error;
        int coreStarts;
    };
    // The unresolved-host case lists gone.example twice but expects it once in the error. The
    // "nothing resolved" case passes no hosts and an unresolvable outbound. The route case fails
    // with exit 1. The last case answers route successfully, so the core starts and only the TUN
    // helper refuses.
    const Case cases[] = {
        {"unresolved host", kConfig,
         {QStringLiteral("node.example"), QStringLiteral("gone.example"), QStringLiteral("gone.example"),
          QStringLiteral("lost.example")},
         std::nullopt, QStringLiteral("Cannot resolve VPS endpoints: gone.example, lost.example"), 0},
        {"nothing resolved", QStringLiteral(R"({"outbounds": [{"protocol": "vless", "settings": {"vnext": [{"address": "gone.example"}]}}]})"),
         {}, std::nullopt, QStringLiteral("DNS resolution failed for VPS. Cannot setup VPN routes safely."), 0},
        {"no physical interface", kDirectRoutingConfig, {QStringLiteral("node.example")}, CommandResult::exited(1),
         QStringLiteral("Cannot resolve the physical network interface for optimized routing."), 0},
        {"startTun false", kDirectRoutingConfig, {QStringLiteral("node.example")},
         CommandResult::exited(0, "   route to: default\ninterface: en7\n"),
         QStringLiteral("XrayTun did not start: Chế độ XrayTun không hỗ trợ trên hệ điều hành này. "
                        "Hãy chọn Proxy trong Cài đặt."),
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        core = std::make_shared<FakeCoreBinding>();
        reports = {};
        runner = std::make_shared<RecordingCommandRunner>();
        MacosTunHelper::Environment elsewhere;
        elsewhere.platform = HostPlatform::Other;
        tun = std::make_unique<MacosTunHelper>(runner, elsewhere);
        // Canned answers match on program path and exact argument list; a command with no answer
        // gets whatever the runner returns by default.
        if (c.routeAnswer)
            runner->answer(QStringLiteral("/sbin/route"), {QStringLiteral("-n"), QStringLiteral("get"), QStringLiteral("default")},
                           *c.routeAnswer);
        auto service = makeService();
        start(*service, c.config, ConnectionType::vpn, c.hosts);

        ASSERT_FALSE(reports.logs.isEmpty());
        EXPECT_EQ(reports.logs.last(), QStringLiteral("startVPN error: ") + c.error);
        EXPECT_EQ(reports.states(), std::vector{ConnectionState::disconnected});
        EXPECT_FALSE(service->isRunning());
        EXPECT_EQ(core->startedConfigs.size(), c.coreStarts);
        // A core that did start is stopped again.
        EXPECT_EQ(core->stopCalls, c.coreStarts);
    }
}

// The "interface:" line of the route output names en7, which ends up in
// streamSettings.sockopt.interface of outbounds[1], the "direct" outbound in this config.
TEST_F(StartSequence, TunModeBindsDirectTrafficToThePhysicalInterface)
{
    runner->answer(QStringLiteral("/sbin/route"), {QStringLiteral("-n"), QStringLiteral("get"), QStringLiteral("default")},
                   CommandResult::exited(0, "interface: en7\n"));
    auto service = makeService();
    start(*service, kDirectRoutingConfig, ConnectionType::vpn, {QStringLiteral("node.example")});
    EXPECT_TRUE(reports.logs.contains(QStringLiteral("Direct outbound interface: en7")));
    EXPECT_TRUE(reports.logs.contains(QStringLiteral("Starting XrayTun...")));
    ASSERT_EQ(core->startedConfigs.size(), 1);
    const auto config = nlohmann::ordered_json::parse(core->startedConfigs[0].toStdString());
    EXPECT_EQ(config["outbounds"][1]["streamSettings"]["sockopt"]["interface"], "en7");
}

// panel.example resolves to a public address and to 127.0.0.1. The loopback address is dropped, an
// unknown panel is skipped without failing, and systemProxy mode adds no panel address at all.
TEST_F(StartSequence, TunModeKeepsThePanelOnTheGatewayBesideTheServers)
{
    resolver->table.insert(QStringLiteral("panel.example"), {QStringLiteral("198.51.100.20"), QStringLiteral("127.0.0.1")});
    const struct {
        QString panel;
        ConnectionType type;
        QString bypass;
    } cases[] = {
        // A loopback address of the panel's (a panel on this machine) never gets a host route.
        {"panel.example", ConnectionType::vpn, "Bypass IPs: 203.0.113.9, 198.51.100.20"},
        // Not found: the servers alone, and the start goes on.
        {"unknown.example", ConnectionType::vpn, "Bypass IPs: 203.0.113.9"},
        {"panel.example", ConnectionType::systemProxy, "Bypass IPs: 203.0.113.9"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.panel.toStdString());
        reports = {};
        auto service = makeService(1000ms, c.panel);
        start(*service, kConfig, c.type, {QStringLiteral("Node.Example")});
        EXPECT_TRUE(reports.logs.contains(c.bypass)) << reports.logs.join('\n').toStdString();
        // Each case's service is stopped before the next one is built.
        testsupport::runTask(service->stopVPN());
    }
}

TEST_F(StartSequence, CoreRefusalIsReportedWithItsText)
{
    // A non-empty start result is treated as the core's refusal text and is logged after
    // "StartCore failed: ". A refused core is not stopped, and no system proxy change is
    // attempted.
    core->startResult = QStringLiteral("failed to parse json config");
    // The 20ms interval means a running sampler would have produced extra statuses within the
    // 100ms wait below.
    auto service = makeService(20ms);
    start(*service, kConfig, ConnectionType::systemProxy, {QStringLiteral("node.example")});
    EXPECT_EQ(reports.logs.last(), QStringLiteral("StartCore failed: failed to parse json config"));
    EXPECT_EQ(reports.states(), std::vector{ConnectionState::disconnected});
    EXPECT_FALSE(service->isRunning());
    EXPECT_EQ(core->stopCalls, 0);
    EXPECT_TRUE(proxy->calls.isEmpty());
    // No sampler was started.
    EXPECT_FALSE(enginetest::waitUntil([&] { return reports.statuses.size() > 1; }, 100ms));
}

TEST_F(StartSequence, SystemProxyFailureUndoesTheModeAndStopsTheCore)
{
    // When applying the proxy throws, the service clears the proxy, stops the core once, and logs
    // the exception text after "startVPN error: ".
    proxy->applyThrows = true;
    auto service = makeService();
    start(*service, kConfig, ConnectionType::systemProxy, {QStringLiteral("node.example")});
    EXPECT_EQ(reports.logs.last(), QStringLiteral("startVPN error: proxy settings cannot be changed here"));
    ASSERT_GE(proxy->calls.size(), 2);
    EXPECT_TRUE(proxy->calls.first().startsWith(QStringLiteral("apply ")));
    EXPECT_EQ(proxy->calls.last(), QStringLiteral("clear"));
    EXPECT_EQ(core->stopCalls, 1);
    EXPECT_FALSE(service->isRunning());
    EXPECT_EQ(reports.states(), std::vector{ConnectionState::disconnected});
}

TEST_F(StartSequence, SystemProxyModeIsAppliedAndUndoneByStop)
{
    auto service = makeService();
    start(*service, kConfig, ConnectionType::systemProxy, {QStringLiteral("node.example")});
    ASSERT_EQ(proxy->calls.size(), 1);
    // apply receives the http endpoint first and the socks endpoint second, both on 127.0.0.1.
    EXPECT_EQ(proxy->calls[0], QStringLiteral("apply 127.0.0.1:%1 127.0.0.1:%2").arg(service->httpPort()).arg(service->socksPort()));
    EXPECT_EQ(reports.logs.mid(reports.logs.size() - 2),
              (QStringList{QStringLiteral("Setting system proxy..."), QStringLiteral("System proxy set")}));

    testsupport::runTask(service->stopVPN());
    EXPECT_EQ(proxy->calls.last(), QStringLiteral("clear"));
    EXPECT_EQ(core->stopCalls, 1);
    EXPECT_EQ(reports.states(), (std::vector{ConnectionState::connected, ConnectionState::disconnected}));
    EXPECT_EQ(reports.logs.last(), QStringLiteral("VPN stopped"));
}

TEST_F(StartSequence, StopInProxyModeRunsNoCommandAndStillStopsTheCore)
{
    auto service = makeService();
    start(*service, kConfig, ConnectionType::proxy, {QStringLiteral("node.example")});
    testsupport::runTask(service->stopVPN());
    EXPECT_TRUE(runner->commands().empty());
    EXPECT_EQ(core->stopCalls, 1);
    EXPECT_FALSE(service->isRunning());
    EXPECT_EQ(reports.states(), (std::vector{ConnectionState::connected, ConnectionState::disconnected}));
}

// Sampling every 20ms, each status after the first connected one carries totals from the core's
// traffic text. A throwing poll is logged and the next tick still runs. The text "2000" gives an
// upload of 0. After stopVPN no new statuses arrive within 100ms.
TEST_F(StartSequence, SamplerReportsTotalsAndSurvivesAFailedTick)
{
    core->traffic = QStringLiteral("1500,300");
    auto service = makeService(20ms);
    start(*service, kConfig, ConnectionType::proxy, {QStringLiteral("node.example")});
    ASSERT_TRUE(enginetest::waitUntil([&] { return reports.statuses.size() >= 2; }));
    const V2rayStatus sample = reports.statuses.back();
    EXPECT_EQ(sample.state, ConnectionState::connected);
    EXPECT_EQ(sample.totalDownload, 1500);
    EXPECT_EQ(sample.totalUpload, 300);
    EXPECT_GT(sample.duration.count(), 0);

    core->trafficThrows = true;
    ASSERT_TRUE(enginetest::waitUntil([&] { return reports.logs.contains(QStringLiteral("Traffic poll error: stats unavailable")); }));
    core->trafficThrows = false;
    core->traffic = QStringLiteral("2000");
    ASSERT_TRUE(enginetest::waitUntil([&] { return reports.statuses.back().totalDownload == 2000; }));
    EXPECT_EQ(reports.statuses.back().totalUpload, 0);

    testsupport::runTask(service->stopVPN());
    const auto count = reports.statuses.size();
    EXPECT_FALSE(enginetest::waitUntil([&] { return reports.statuses.size() > count; }, 100ms));
}

TEST_F(StartSequence, ShutdownStopsTheCoreEvenWhenUndoingTheModeHangs)
{
    // clear blocks for 1s while shutdown allows only 100ms. Shutdown therefore logs the timeout,
    // stops the core anyway and reports disconnected, and the pending clear still completes after
    // the service is destroyed.
    proxy->clearTakes = 1s;
    auto service = makeService();
    start(*service, kConfig, ConnectionType::systemProxy, {QStringLiteral("node.example")});
    testsupport::runTask(service->shutdown(100ms), 3s);
    EXPECT_EQ(core->stopCalls, 1);
    EXPECT_FALSE(service->isRunning());
    EXPECT_EQ(reports.states().back(), ConnectionState::disconnected);
    EXPECT_TRUE(reports.logs.contains(QStringLiteral("Undoing the connection mode did not finish in time; stopping the core")));
    // The undo goes on by itself and ends, even with the service gone.
    service.reset();
    EXPECT_TRUE(enginetest::waitUntil([&] { return proxy->calls.contains(QStringLiteral("clear")); }, 3s));
}

// Shutdown with nothing started stops no core, emits no status and runs no command.
TEST_F(StartSequence, ShutdownWithNothingRunningDoesNothing)
{
    auto service = makeService();
    testsupport::runTask(service->shutdown(100ms));
    EXPECT_EQ(core->stopCalls, 0);
    EXPECT_TRUE(reports.statuses.empty());
    EXPECT_TRUE(runner->commands().empty());
}

TEST_F(StartSequence, TakenSocksPortFallsBackAndHttpPortStaysDistinct)
{
    QTcpServer holder;
    // Holding 10809 forces the socks port off its preferred value. The http check is conditional,
    // because 10810 may already be in use on the test machine.
    holder.listen(QHostAddress::LocalHost, 10809);  // taken by us or by someone else: either way taken
    const bool httpPreferredFree = LibcoreDesktopService::_isPortAvailable(10810);
    auto service = makeService();
    start(*service, kConfig, ConnectionType::proxy, {QStringLiteral("node.example")});
    EXPECT_NE(service->socksPort(), 10809);
    EXPECT_NE(service->socksPort(), service->httpPort());
    if (httpPreferredFree)
        EXPECT_EQ(service->httpPort(), 10810);
}

// Port 0 makes the system pick a free port. While probe holds it, findPortNonUse returns a
// different port. Once closed it returns the same port, and a request for 0 yields some free
// positive port.
TEST(FindPortNonUse, PreferredWhenFreeElseOneTheSystemAssigns)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const int port = probe.serverPort();
    EXPECT_NE(testsupport::runTask(LibcoreDesktopService::findPortNonUse(port)), port);  // taken
    probe.close();
    EXPECT_EQ(testsupport::runTask(LibcoreDesktopService::findPortNonUse(port)), port);  // free again
    const int other = testsupport::runTask(LibcoreDesktopService::findPortNonUse(0));
    EXPECT_GT(other, 0);
    EXPECT_TRUE(LibcoreDesktopService::_isPortAvailable(other));
}

}
