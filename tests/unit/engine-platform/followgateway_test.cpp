// The servers' host routes move to a new default gateway while the tunnel
// is up, on Linux (run) and on macOS (recorded).
#include "engine/linuxtunhelper.h"
#include "engine/macostunhelper.h"
#include "engine/moderecovery.h"
#include "engine/platformtimings.h"
#include "engine/recordingcommandrunner.h"
#include "storage/cacheutil.h"
#include "storage/keys.h"

#include "platformtestsupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

using namespace tovana;
using testsupport::runTask;

namespace {

// The password holds a space, a semicolon and a command substitution, so a shell that got it would
// split it or run part of it.
const QString kPassword = QStringLiteral("c0rrect horse;$(id)");
const QString kSocks = QStringLiteral("socks5://127.0.0.1:10809");
// Two servers, so every gateway move has to produce one host-route change per server.
const QStringList kServers = {QStringLiteral("203.0.113.9"), QStringLiteral("198.51.100.7")};

// Route changes of `runner` after `from`, without sudo's "-S" and without reads.
std::vector<std::string> changesSince(const RecordingCommandRunner &runner, std::size_t from)
{
    std::vector<std::string> out;
    const auto lines = runner.commandLines();
    for (std::size_t i = from; i < lines.size(); ++i) {
        QStringList full = lines[i];
        // A sudo run has "-S" as its second word. Dropping the program and "-S" makes a command
        // run under sudo compare the same as one run directly.
        if (full.value(1) == QLatin1String("-S"))
            full = full.mid(2);
        const QString program = full.value(0);
        // Keeps `ip` calls that change routes, leaving out reads (show) and link queries, plus
        // every /sbin/route call.
        if ((program.endsWith(QLatin1String("/ip")) && !full.contains(QLatin1String("show"))
             && !full.contains(QLatin1String("link")))
            || program == QLatin1String("/sbin/route"))
            out.push_back(full.join(' ').toStdString());
    }
    return out;
}

class FollowGateway : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The cache is kept in memory and timings are immediate, so storing the password and any
        // waits in the helpers touch no real storage and take no time.
        CacheUtil::useInMemoryForTests();
        PlatformTimings::set(PlatformTimings::immediate());
        runner = std::make_shared<RecordingCommandRunner>();
        platformtest::acceptOnlyPassword(*runner, kPassword);
        runTask(CacheUtil::setString(QString::fromLatin1(Keys::MAC_SUDO_PWD), kPassword));
        // What the system says the default route is, changed by the test.
        runner->addResponder([this](const RecordedCommand &c) -> std::optional<CommandResult> {
            if (c.arguments == QStringList{"-4", "route", "show", "default"})
                return CommandResult::exited(0, linuxRoute);
            if (c.program == QLatin1String("/bin/sh"))
                return CommandResult::exited(0, macGateway);
            if (c.program == QLatin1String("/usr/bin/uname"))
                return CommandResult::exited(0, "arm64\n");
            return std::nullopt;
        });
    }
    // PlatformTimings::set is static, so the immediate timings would otherwise carry over into
    // later tests.
    void TearDown() override { PlatformTimings::set(PlatformTimings{}); }

    std::unique_ptr<LinuxTunHelper> linuxHelper()
    {
        // The test binary stands in for files that must exist. An empty resolvectlProgram keeps
        // resolver commands out of the recording, and writeConfig accepts the config without
        // writing it.
        LinuxTunHelper::LinuxEnvironment environment;
        environment.helperProgram = QCoreApplication::applicationFilePath();
        environment.ipProgram = QStringLiteral("/usr/sbin/ip");
        environment.tunDevice = QCoreApplication::applicationFilePath();
        environment.resolvectlProgram = QString();
        environment.privileged = true;
        environment.awaitHelperUp = false;
        environment.writeConfig = [](const QString &, const QByteArray &) { return true; };
        return std::make_unique<LinuxTunHelper>(runner, environment);
    }
    std::unique_ptr<MacosTunHelper> macHelper()
    {
        MacosTunHelper::Environment environment;
        environment.platform = HostPlatform::MacOS;
        environment.contentsDirectory = QStringLiteral("/Applications/Tovana.app/Contents");
        environment.tempDirectory = QStringLiteral("/tmp");
        environment.writeConfig = [](const QString &, const QByteArray &) { return true; };
        return std::make_unique<MacosTunHelper>(runner, environment);
    }

    std::shared_ptr<RecordingCommandRunner> runner;
    // Both platforms start on the same gateway, so a move is whatever a test assigns afterwards.
    QByteArray linuxRoute = "default via 192.168.1.1 dev wlan0 proto dhcp src 192.168.1.20 metric 600\n";
    QByteArray macGateway = "192.168.1.1\n";
};

TEST_F(FollowGateway, OnLinuxEachHostRouteIsReplacedOnTheNewGatewayAndTheRecordFollows)
{
    auto helper = linuxHelper();
    ASSERT_TRUE(runTask(helper->startTun(false, kSocks, kServers)));
    // Marks the end of the start's commands so only the follow-up's changes are compared.
    const std::size_t mark = runner->commandLines().size();

    linuxRoute = "default via 10.0.0.1 dev eth0 proto dhcp src 10.0.0.5 metric 100\n";
    // Each server's /32 host route is replaced via the new gateway and device, in server order.
    // The helper's gateway() and the ModeRecovery record both take the new gateway.
    EXPECT_TRUE(runTask(helper->followGateway()));
    EXPECT_EQ(changesSince(*runner, mark),
              (std::vector<std::string>{"/usr/sbin/ip -4 route replace 203.0.113.9/32 via 10.0.0.1 dev eth0",
                                        "/usr/sbin/ip -4 route replace 198.51.100.7/32 via 10.0.0.1 dev eth0"}));
    EXPECT_EQ(helper->gateway(), std::optional<QString>(QStringLiteral("10.0.0.1")));
    ASSERT_TRUE(ModeRecovery::pending());
    EXPECT_EQ(ModeRecovery::pending()->gateway, QStringLiteral("10.0.0.1"));

    // The stop deletes the routes where they are now.
    const std::size_t beforeStop = runner->commandLines().size();
    runTask(helper->stopTun({}));
    const auto stop = changesSince(*runner, beforeStop);
    // The stop emits other route changes too, so this only checks that a host route is deleted via
    // the new gateway, which shows the stop used the updated record.
    EXPECT_NE(std::find(stop.begin(), stop.end(), "/usr/sbin/ip -4 route del 203.0.113.9/32 via 10.0.0.1"), stop.end());
}

TEST_F(FollowGateway, NothingMovesWithoutANewGatewayOrATunnel)
{
    auto helper = linuxHelper();
    // No tunnel yet.
    EXPECT_FALSE(runTask(helper->followGateway()));
    ASSERT_TRUE(runTask(helper->startTun(false, kSocks, kServers)));
    const std::size_t mark = runner->commandLines().size();
    struct Case {
        const char *what;
        QByteArray route;
    } cases[] = {
        {"the same route", linuxRoute},
        {"no default route (offline for a moment)", QByteArray()},
        {"an IPv6 gateway", "default via fe80::1 dev wlan0\n"},
    };
    // An unchanged route, no default route and an IPv6-only default each return false, change no
    // route and leave the gateway as it was.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        linuxRoute = c.route;
        EXPECT_FALSE(runTask(helper->followGateway()));
    }
    EXPECT_TRUE(changesSince(*runner, mark).empty());
    EXPECT_EQ(helper->gateway(), std::optional<QString>(QStringLiteral("192.168.1.1")));

    // The same gateway on another interface (a dock's Ethernet) moves them.
    linuxRoute = "default via 192.168.1.1 dev eth1\n";
    EXPECT_TRUE(runTask(helper->followGateway()));
    EXPECT_EQ(changesSince(*runner, mark).front(), "/usr/sbin/ip -4 route replace 203.0.113.9/32 via 192.168.1.1 dev eth1");
    runTask(helper->stopTun({}));
}

TEST_F(FollowGateway, OnMacosEachHostRouteIsDeletedFromTheOldGatewayAndAddedOnTheNew)
{
    auto helper = macHelper();
    ASSERT_TRUE(runTask(helper->startTun(true, kSocks, {QStringLiteral("203.0.113.9")})));
    const std::size_t mark = runner->commandLines().size();

    macGateway = "172.20.10.1\n";
    EXPECT_TRUE(runTask(helper->followGateway()));
    std::vector<std::string> expected;
    // Built from hostRouteTargets with the same arguments startTun got, so it covers every target
    // the start routed. For each target, the delete from the old gateway comes before the add on
    // the new one.
    for (const QString &target : MacosTunHelper::hostRouteTargets({QStringLiteral("203.0.113.9")}, true)) {
        expected.push_back("/sbin/route delete -host " + target.toStdString() + " 192.168.1.1");
        expected.push_back("/sbin/route add -host " + target.toStdString() + " 172.20.10.1");
    }
    EXPECT_EQ(changesSince(*runner, mark), expected);
    EXPECT_EQ(ModeRecovery::pending()->gateway, QStringLiteral("172.20.10.1"));
    // The gateway's answer is not an address: nothing runs.
    macGateway = "fe80::1%en0\n";
    const std::size_t after = runner->commandLines().size();
    EXPECT_FALSE(runTask(helper->followGateway()));
    EXPECT_TRUE(changesSince(*runner, after).empty());
    runTask(helper->stopTun({}));
}

}
