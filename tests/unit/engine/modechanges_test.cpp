// The crash record around the system proxy, a quit while a connect runs, and
// a core that stops by itself while connected.
#include "enginetestsupport.h"
#include "fakecorebinding.h"

#include "engine/libcoredesktopservice.h"
#include "engine/macostunhelper.h"
#include "engine/moderecovery.h"
#include "engine/platformtimings.h"
#include "engine/recordingcommandrunner.h"
#include "engine/systemproxy.h"
#include "storage/cacheutil.h"
#include "storage/keys.h"

#include <QTemporaryDir>

#include "support/testsupport.h"
#include "support/unsavablestore.h"

#include <QTcpServer>

#include <gtest/gtest.h>

using namespace tovana;
using namespace std::chrono_literals;
using enginetest::FakeCoreBinding;

namespace {

// One VLESS node at node.example with its SOCKS inbound; the service adds the HTTP inbound when it
// starts.
const QString kConfig = enginetest::oneNodeConfig();
const QString kHttpUrl = QStringLiteral("http://127.0.0.1:10810");
const QString kSocksUrl = QStringLiteral("socks5://127.0.0.1:10809");
// The exact command the Linux backend runs to turn the system proxy off; ranProxyOff compares
// whole command lines with it.
const QStringList kProxyOff = {QStringLiteral("gsettings"), QStringLiteral("set"), QStringLiteral("org.gnome.system.proxy"),
                               QStringLiteral("mode"), QStringLiteral("'none'")};

// True only when a record is pending and it has its systemProxy flag set.
bool hasSystemProxyRecord()
{
    const auto record = ModeRecovery::pending();
    return record && record->systemProxy;
}

class ModeChanges : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store is in memory, so no record survives from an earlier test.
        enginetest::freshSettings();
        // Immediate timings keep platform waits from slowing the tests; TearDown puts the default
        // back.
        PlatformTimings::set(PlatformTimings::immediate());
        // Only node.example resolves; any other host fails the lookup.
        resolver->table.insert(QStringLiteral("node.example"), {QStringLiteral("203.0.113.9")});
        MacosTunHelper::Environment linux;
        linux.platform = HostPlatform::Linux;
        // A Linux helper over the same runner, so TUN steps record their commands next to the
        // proxy's.
        tun = std::make_unique<MacosTunHelper>(runner, linux);
    }
    void TearDown() override { PlatformTimings::set(PlatformTimings{}); }

    // Every service shares the fixture's core, runner, resolver and helper, and reports into the
    // fixture's Reports, which outlives it.
    std::unique_ptr<LibcoreDesktopService> makeService(std::shared_ptr<SystemProxy> proxy, bool watchCore = false)
    {
        LibcoreDesktopService::Dependencies deps;
        deps.core = core;
        deps.systemProxy = std::move(proxy);
        deps.tunHelper = tun.get();
        deps.runner = runner;
        deps.resolver = resolver;
        // Traffic samples every 30 ms, so waits for a few statuses end quickly.
        deps.trafficInterval = 30ms;
        // Only services made with watchCore check whether the core still runs.
        deps.watchCore = watchCore;
        return std::make_unique<LibcoreDesktopService>(reports.logger(), reports.statusSink(), deps);
    }
    // The Linux backend over the recording runner.
    std::shared_ptr<SystemProxy> gsettingsProxy() { return SystemProxy::create(runner, HostPlatform::Linux); }

    void start(LibcoreDesktopService &service, ConnectionType type)
    {
        testsupport::runTask(service.startVPN(kConfig, type, std::nullopt, {QStringLiteral("node.example")}), 10s);
    }
    // gsettings answers with this from now on (exit code 1: no session bus).
    void gsettingsFails(bool fails)
    {
        // The default answers every command that no responder handles.
        runner->setDefaultResult(fails ? CommandResult::exited(1, {}, "Failed to connect to the session bus")
                                       : CommandResult::exited(0));
    }
    bool ranProxyOff() const
    {
        for (const QStringList &line : runner->commandLines())
            if (line == kProxyOff)
                return true;
        return false;
    }

    // One core for the whole test, so stopCalls and startedConfigs add up over every start and
    // stop the test makes.
    std::shared_ptr<FakeCoreBinding> core = std::make_shared<FakeCoreBinding>();
    std::shared_ptr<RecordingCommandRunner> runner = std::make_shared<RecordingCommandRunner>();
    std::shared_ptr<enginetest::TableResolver> resolver = std::make_shared<enginetest::TableResolver>();
    std::unique_ptr<MacosTunHelper> tun;
    enginetest::Reports reports;
};

}

// ---- The crash record ------------------------------------------------------------

TEST_F(ModeChanges, AClearThatFailsKeepsTheRecordAndTheNextStartTurnsTheProxyOff)
{
    auto proxy = gsettingsProxy();
    // Applying writes the record first, as the next assert checks.
    ASSERT_TRUE(testsupport::runTask(proxy->apply(kHttpUrl, kSocksUrl)));
    ASSERT_TRUE(hasSystemProxyRecord());

    gsettingsFails(true);
    // The off command still runs; only its exit status is bad, so clear answers false.
    EXPECT_FALSE(testsupport::runTask(proxy->clear()));
    EXPECT_TRUE(ranProxyOff());
    EXPECT_TRUE(hasSystemProxyRecord()) << "the proxy is still on: its record must stay";

    // The next start, with the session bus back.
    gsettingsFails(false);
    // Forgetting earlier commands makes ranProxyOff below see only what recovery ran.
    runner->clear();
    // Recovery finds the record, runs the off command and drops the record now that it succeeded.
    EXPECT_TRUE(testsupport::runTask(ModeRecovery::recoverIfNeeded(*proxy, *tun)));
    EXPECT_TRUE(ranProxyOff());
    EXPECT_FALSE(ModeRecovery::pending().has_value());
}

TEST_F(ModeChanges, StopWhoseClearFailsSaysSoAndKeepsTheRecord)
{
    auto service = makeService(gsettingsProxy());
    start(*service, ConnectionType::systemProxy);
    ASSERT_EQ(reports.states(), std::vector{ConnectionState::connected});
    ASSERT_TRUE(hasSystemProxyRecord());

    gsettingsFails(true);
    // The proxy clear fails during the stop; the asserts below expect the record kept and the core
    // stopped anyway.
    testsupport::runTask(service->stopVPN());
    EXPECT_TRUE(hasSystemProxyRecord());
    EXPECT_TRUE(reports.logs.contains(QStringLiteral(
        "stopVPN error: the system proxy could not be turned off; it stays recorded and is turned off at the next start")));
    // The core stops and the stop is reported all the same.
    EXPECT_EQ(core->stopCalls, 1);
    EXPECT_EQ(reports.states().back(), ConnectionState::disconnected);
}

TEST_F(ModeChanges, ARecordThatCannotBeWrittenStopsTheStartWithNothingApplied)
{
    QTemporaryDir dir;
    // Saving into this store fails, so the record cannot be written.
    ASSERT_TRUE(testsupport::useUnsavableStore(dir));

    auto service = makeService(gsettingsProxy());
    // The start has to give up before applying anything, because an applied proxy without a record
    // could not be undone after a crash.
    start(*service, ConnectionType::systemProxy);

    EXPECT_EQ(reports.states().back(), ConnectionState::disconnected);
    EXPECT_FALSE(reports.logs.contains(QStringLiteral("System proxy set")));
    EXPECT_TRUE(reports.logs.contains(QStringLiteral("startVPN error: the record of the system proxy change could not be "
                                                     "saved; the system proxy was left unchanged")))
        << reports.logs.join(QStringLiteral(" | ")).toStdString();
    // Not one setting was changed, and the core does not keep its ports.
    for (const QStringList &line : runner->commandLines())
        EXPECT_FALSE(line.contains(QStringLiteral("'manual'")) || line.contains(QStringLiteral("host")))
            << line.join(' ').toStdString();
    EXPECT_FALSE(hasSystemProxyRecord());
    // The core was started before the failed save, so it is stopped once rather than left holding
    // its ports.
    EXPECT_EQ(core->stopCalls, 1);
    EXPECT_FALSE(service->isRunning());
}

// ---- A quit while a connect runs ----------------------------------------------------

TEST_F(ModeChanges, QuitWhileTheProxyIsBeingSetWaitsAndUndoesIt)
{
    // Records apply and clear calls instead of running commands, and can be made slow.
    auto proxy = std::make_shared<enginetest::RecordingSystemProxy>(runner);
    proxy->applyTakes = 200ms;
    auto service = makeService(proxy);
    // Runs until the settings are being changed.
    auto connecting = service->startVPN(kConfig, ConnectionType::systemProxy, std::nullopt, {QStringLiteral("node.example")});
    ASSERT_TRUE(hasSystemProxyRecord());
    ASSERT_FALSE(proxy->applied);

    // A 3 s wait outlasts the 200 ms apply, so the quit waits for it and then clears.
    testsupport::runTask(service->shutdown(3s), 5s);
    // Never two changes at once: the proxy was set, then taken back.
    EXPECT_EQ(proxy->calls, (QStringList{QStringLiteral("apply 127.0.0.1:%1 127.0.0.1:%2").arg(service->httpPort()).arg(service->socksPort()),
                                         QStringLiteral("clear")}));
    EXPECT_FALSE(proxy->applied);
    EXPECT_FALSE(ModeRecovery::pending().has_value());
    EXPECT_EQ(core->stopCalls, 1);
    EXPECT_FALSE(service->isRunning());
    // The start itself never finished as connected (samples may have come meanwhile).
    EXPECT_EQ(reports.states().back(), ConnectionState::disconnected);
    EXPECT_FALSE(reports.logs.contains(QStringLiteral("System proxy set")));
    EXPECT_TRUE(reports.logs.contains(QStringLiteral("Start stopped: the application is closing")));
    // The start is run to its end so nothing of it is left running when the test ends.
    testsupport::runTask(std::move(connecting));
}

TEST_F(ModeChanges, QuitThatCannotWaitForTheStartLeavesItRecorded)
{
    auto proxy = std::make_shared<enginetest::RecordingSystemProxy>(runner);
    // Here the apply takes 600 ms and the quit waits only 50 ms, so the quit gives up first.
    proxy->applyTakes = 600ms;
    auto service = makeService(proxy);
    auto connecting = service->startVPN(kConfig, ConnectionType::systemProxy, std::nullopt, {QStringLiteral("node.example")});

    testsupport::runTask(service->shutdown(50ms), 3s);
    // Whatever is applied has a record; nothing was cleared under the apply.
    EXPECT_TRUE(!proxy->applied || hasSystemProxyRecord());
    EXPECT_TRUE(hasSystemProxyRecord());
    EXPECT_FALSE(proxy->calls.contains(QStringLiteral("clear")));

    // Had the application lived on, the start would have taken it back itself.
    testsupport::runTask(std::move(connecting), 5s);
    EXPECT_FALSE(proxy->applied);
    EXPECT_FALSE(ModeRecovery::pending().has_value());
}

TEST_F(ModeChanges, QuitWhileResolvingStopsBeforeTheCore)
{
    resolver->hold = true;
    auto service = makeService(gsettingsProxy());
    auto connecting = service->startVPN(kConfig, ConnectionType::systemProxy, std::nullopt, {QStringLiteral("node.example")});
    // The quit is asked before the lookup is released, so the start sees it as soon as it resumes.
    auto quitting = service->shutdown(2s);
    resolver->release();
    testsupport::runTask(std::move(quitting), 5s);
    testsupport::runTask(std::move(connecting), 5s);
    // Nothing got past resolving: no core start, no command, no record, and one disconnected
    // status.
    EXPECT_TRUE(core->startedConfigs.isEmpty());
    EXPECT_TRUE(runner->commands().empty());
    EXPECT_FALSE(ModeRecovery::pending().has_value());
    EXPECT_EQ(reports.states(), std::vector{ConnectionState::disconnected});
}

// ---- A core that stops by itself ------------------------------------------------------

TEST_F(ModeChanges, ACoreThatStopsListeningEndsTheConnectionAndUndoesTheProxy)
{
    // The core now opens its HTTP inbound on start and closes it when it dies or is stopped.
    core->listens = true;
    auto service = makeService(gsettingsProxy(), true);
    start(*service, ConnectionType::systemProxy);
    ASSERT_TRUE(hasSystemProxyRecord());
    // A core that keeps listening keeps the connection.
    ASSERT_TRUE(enginetest::waitUntil([&] { return reports.statuses.size() >= 4; }));
    EXPECT_EQ(reports.states().back(), ConnectionState::connected);
    EXPECT_EQ(service->lastLoss(), LibcoreDesktopService::Loss::none);

    runner->clear();
    // The core ends without stopCore: running drops and the port closes.
    core->die();
    ASSERT_TRUE(enginetest::waitUntil([&] { return reports.states().back() == ConnectionState::disconnected; }));
    EXPECT_EQ(service->lastLoss(), LibcoreDesktopService::Loss::coreStopped);
    EXPECT_FALSE(service->isRunning());
    EXPECT_TRUE(ranProxyOff());
    EXPECT_FALSE(ModeRecovery::pending().has_value());
    EXPECT_EQ(core->stopCalls, 1);
    EXPECT_TRUE(reports.logs.contains(QStringLiteral("xray-core stopped by itself; ending the connection")));
    // Nothing in the log reads as a failure of its own: the loss is told once, by the reader of lastLoss().
    for (const QString &line : reports.logs)
        EXPECT_FALSE(line.contains(QStringLiteral("error"), Qt::CaseInsensitive) || line.contains(QStringLiteral("failed"), Qt::CaseInsensitive))
            << line.toStdString();
    // Reported once; no samples after it.
    const auto count = reports.statuses.size();
    // 150 ms covers five traffic intervals; no new status means sampling stopped with the loss.
    EXPECT_FALSE(enginetest::waitUntil([&] { return reports.statuses.size() > count; }, 150ms));

    // The next connect starts clean.
    start(*service, ConnectionType::systemProxy);
    EXPECT_EQ(service->lastLoss(), LibcoreDesktopService::Loss::none);
    EXPECT_EQ(reports.states().back(), ConnectionState::connected);
    testsupport::runTask(service->stopVPN());
    EXPECT_EQ(service->lastLoss(), LibcoreDesktopService::Loss::none);
}

TEST_F(ModeChanges, ACoreThatStopsWhileAnotherProgramTakesItsPortIsStillALoss)
{
    core->listens = true;
    auto service = makeService(gsettingsProxy(), true);
    start(*service, ConnectionType::systemProxy);
    ASSERT_TRUE(enginetest::waitUntil([&] { return reports.statuses.size() >= 3; }));

    // Between two checks the core stops and something else listens on its
    // HTTP port: the port answers, the core does not run.
    core->die();
    // Another server takes the HTTP port after the core died, so an answering port alone must not
    // count as a running core.
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, quint16(service->httpPort())));
    ASSERT_TRUE(enginetest::waitUntil([&] { return reports.states().back() == ConnectionState::disconnected; }));
    EXPECT_EQ(service->lastLoss(), LibcoreDesktopService::Loss::coreStopped);
    EXPECT_FALSE(service->isRunning());
    EXPECT_TRUE(ranProxyOff());
    EXPECT_FALSE(ModeRecovery::pending().has_value());
}

TEST_F(ModeChanges, AStopAskedForIsNoLoss)
{
    core->listens = true;
    auto service = makeService(gsettingsProxy(), true);
    // Plain proxy mode, so the system proxy is never touched.
    start(*service, ConnectionType::proxy);
    ASSERT_TRUE(enginetest::waitUntil([&] { return reports.statuses.size() >= 3; }));
    testsupport::runTask(service->stopVPN());
    EXPECT_EQ(service->lastLoss(), LibcoreDesktopService::Loss::none);
    // The fake closed its port on stop; nothing more is reported.
    const auto count = reports.statuses.size();
    EXPECT_FALSE(enginetest::waitUntil([&] { return reports.statuses.size() > count; }, 150ms));
    EXPECT_EQ(core->stopCalls, 1);
}

TEST_F(ModeChanges, ATunHelperThatEndsByItselfEndsTheConnectionAndDeletesItsRoutes)
{
    // TUN mode as on macOS, over the recording runner; sudo accepts the stored password.
    testsupport::runTask(CacheUtil::setString(QString::fromLatin1(Keys::MAC_SUDO_PWD), QStringLiteral("c0rrect horse")));
    // Every /bin/sh command exits 0 with one line of output; other programs fall back to the
    // default result.
    runner->addResponder([](const RecordedCommand &c) -> std::optional<CommandResult> {
        if (c.program == QStringLiteral("/bin/sh"))
            return CommandResult::exited(0, "192.168.1.1\n");
        return std::nullopt;
    });
    MacosTunHelper::Environment macos;
    macos.platform = HostPlatform::MacOS;
    macos.contentsDirectory = QStringLiteral("/Applications/Tovana.app/Contents");
    // Writing the helper's configuration always succeeds without touching the disk.
    macos.writeConfig = [](const QString &, const QByteArray &) { return true; };
    // Replaces the Linux helper from SetUp; the service made next receives this one.
    tun = std::make_unique<MacosTunHelper>(runner, macos);
    auto service = makeService(gsettingsProxy());
    start(*service, ConnectionType::vpn);
    ASSERT_EQ(reports.states().back(), ConnectionState::connected) << reports.logs.join(QStringLiteral(" | ")).toStdString();
    ASSERT_TRUE(ModeRecovery::pending().has_value());
    ASSERT_TRUE(enginetest::waitUntil([&] { return reports.statuses.size() >= 3; }));
    EXPECT_EQ(reports.states().back(), ConnectionState::connected);

    runner->clear();
    // Ends the last process the runner started, which the service must take as its TUN helper
    // ending by itself.
    runner->endLastStarted();
    ASSERT_TRUE(enginetest::waitUntil([&] { return reports.states().back() == ConnectionState::disconnected; }));
    EXPECT_EQ(service->lastLoss(), LibcoreDesktopService::Loss::tunHelperStopped);
    EXPECT_FALSE(service->isRunning());
    EXPECT_EQ(core->stopCalls, 1);
    EXPECT_TRUE(reports.logs.contains(QStringLiteral("The TUN helper stopped by itself; ending the connection")));
    // The routes into the dead tunnel are gone, and so is the record.
    int deletedRoutes = 0;
    // Each line that runs /sbin/route delete after its two leading words adds 1, since the bool
    // converts to 0 or 1.
    for (const QStringList &line : runner->commandLines())
        deletedRoutes += line.size() > 3 && line[2] == QStringLiteral("/sbin/route") && line[3] == QStringLiteral("delete");
    EXPECT_GT(deletedRoutes, 0);
    EXPECT_FALSE(ModeRecovery::pending().has_value());
    // Reported once; no samples after it.
    const auto count = reports.statuses.size();
    EXPECT_FALSE(enginetest::waitUntil([&] { return reports.statuses.size() > count; }, 150ms));
}
