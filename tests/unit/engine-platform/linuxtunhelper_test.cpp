/*
 * Checks how the Linux TUN helper starts and stops a tunnel, by recording the commands it would
 * run instead of running them. The fixture builds the helper over a RecordingCommandRunner, with
 * responders for the default-route query and the sudo password, and a writeConfig hook that
 * captures the config path and bytes. routeChanges pulls out the route-changing `ip` commands in
 * order, unwrapping sudo, and tests compare them to expectedStart or expectedStop. The cases cover
 * success as root and under sudo, refusals that must leave no routes and no recovery record, a
 * failing helper, resolver setup, the kill switch, crash recovery and the two static parsers.
 */
#include "engine/linuxtunhelper.h"
#include "engine/moderecovery.h"
#include "engine/platformtimings.h"
#include "engine/recordingcommandrunner.h"
#include "storage/cacheutil.h"
#include "storage/keys.h"

#include "platformtestsupport.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tovana;
using testsupport::runTask;

namespace {

const QString kPassword = QStringLiteral("c0rrect horse;$(id)");
const QString kSocks = QStringLiteral("socks5://127.0.0.1:10809");
const QString kIp = QStringLiteral("/usr/sbin/ip");
const QByteArray kDefaultRoute = "default via 192.168.1.1 dev eth0 proto dhcp src 192.168.1.20 metric 100\n";

// Joins words with spaces into a std::string, so gtest prints a readable command line when a
// comparison fails.
std::string text(const QStringList &words)
{
    return words.join(' ').toStdString();
}

QStringList line(std::initializer_list<const char *> words)
{
    QStringList out;
    for (const char *w : words)
        out << QString::fromUtf8(w);
    return out;
}

// Puts kIp in front of the given words, the form routeChanges records for an `ip` call.
QStringList ip(std::initializer_list<const char *> words)
{
    return QStringList{kIp} + line(words);
}

class LinuxTunHelperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CacheUtil::useInMemoryForTests();
        PlatformTimings::set(PlatformTimings::immediate());
        runner = std::make_shared<RecordingCommandRunner>();
        setDefaultRoute(kDefaultRoute);
        platformtest::acceptOnlyPassword(*runner, kPassword);
    }
    void TearDown() override { PlatformTimings::set(PlatformTimings{}); }

    void setDefaultRoute(const QByteArray &answer)
    {
        // Every call adds one more responder and none is removed. That is why the refusal cases
        // build a fresh runner before setting a different route.
        runner->addResponder([answer](const RecordedCommand &c) -> std::optional<CommandResult> {
            if (c.arguments == line({"-4", "route", "show", "default"}))
                return CommandResult::exited(0, answer);
            return std::nullopt;
        });
    }

    std::unique_ptr<LinuxTunHelper> makeHelper(bool privileged, bool awaitHelperUp = false)
    {
        LinuxTunHelper::LinuxEnvironment environment;
        // Files that exist; nothing is run for real.
        environment.helperProgram = QCoreApplication::applicationFilePath();
        environment.ipProgram = kIp;
        environment.tunDevice = QCoreApplication::applicationFilePath();
        environment.sudoProgram = QCoreApplication::applicationFilePath();
        environment.resolvectlProgram = QString(); // the resolver is another test's
        environment.privileged = privileged;
        environment.awaitHelperUp = awaitHelperUp;
        // Captures the config path and bytes so tests can compare the YAML and the helper's
        // arguments. Returning true lets the start go on.
        environment.writeConfig = [this](const QString &path, const QByteArray &bytes) {
            writtenPath = path;
            written = bytes;
            return true;
        };
        return std::make_unique<LinuxTunHelper>(runner, environment);
    }

    // The route changes, in order (what sudo runs, under sudo); reads left out.
    std::vector<std::string> routeChanges() const
    {
        std::vector<std::string> out;
        for (const RecordedCommand &c : runner->commands()) {
            QStringList full = QStringList{c.program} + c.arguments;
            // A sudo run has "-S" as its first argument. mid(1) drops it, leaving the command sudo
            // runs. Commands whose first word is not kIp, and `ip` reads containing "show", are
            // left out.
            if (c.arguments.value(0) == QLatin1String("-S"))
                full = c.arguments.mid(1);
            if (full.value(0) == kIp && !full.contains(QLatin1String("show")))
                out.push_back(full.join(' ').toStdString());
        }
        return out;
    }

    std::shared_ptr<RecordingCommandRunner> runner;
    QString writtenPath;
    QByteArray written;
};

std::vector<std::string> expectedStart()
{
    std::vector<QStringList> lines{
        ip({"-4", "route", "replace", "203.0.113.9/32", "via", "192.168.1.1", "dev", "eth0"}),
        ip({"-4", "route", "replace", "8.8.8.8/32", "via", "192.168.1.1", "dev", "eth0"}),
        ip({"-4", "route", "replace", "1.1.1.1/32", "via", "192.168.1.1", "dev", "eth0"}),
        ip({"-4", "route", "replace", "1.0.0.1/32", "via", "192.168.1.1", "dev", "eth0"}),
        ip({"-4", "route", "replace", "8.8.4.4/32", "via", "192.168.1.1", "dev", "eth0"}),
    };
    for (const QString &network : MacosTunHelper::capturedNetworks())
        lines.push_back(QStringList{kIp, "-4", "route", "replace", network, "dev", "tovana0"});
    lines.push_back(ip({"-6", "route", "replace", "unreachable", "2000::/3"}));
    std::vector<std::string> out;
    for (const QStringList &l : lines)
        out.push_back(text(l));
    return out;
}

std::vector<std::string> expectedStop()
{
    // The stop's order: the captured networks come off the device first, then the host routes via
    // the old gateway (without the device), then the IPv6 block.
    std::vector<std::string> out;
    for (const QString &network : MacosTunHelper::capturedNetworks())
        out.push_back(text(QStringList{kIp, "-4", "route", "del", network, "dev", "tovana0"}));
    for (const char *address : {"203.0.113.9", "8.8.8.8", "1.1.1.1", "1.0.0.1", "8.8.4.4"})
        out.push_back(text(QStringList{kIp, "-4", "route", "del", QString::fromLatin1(address) + "/32", "via", "192.168.1.1"}));
    out.push_back(text(ip({"-6", "route", "del", "unreachable", "2000::/3"})));
    return out;
}

TEST_F(LinuxTunHelperTest, StartAndStopRouteAroundAndThroughTheDeviceDirectlyOrUnderSudo)
{
    // The privileged iteration runs first, before any password is stored; the stored password is
    // needed only for the sudo iteration.
    for (const bool privileged : {true, false}) {
        SCOPED_TRACE(privileged ? "as root" : "under sudo");
        runner->clear();
        if (!privileged)
            runTask(CacheUtil::setString(QString::fromLatin1(Keys::MAC_SUDO_PWD), kPassword));
        auto helper = makeHelper(privileged);
        // A server listed twice, one equal to a public resolver.
        const QStringList servers{QStringLiteral("203.0.113.9"), QStringLiteral("203.0.113.9"), QStringLiteral("8.8.8.8"),
                                  QStringLiteral("node.example")};
        ASSERT_TRUE(runTask(helper->startTun(true, kSocks, servers))) << helper->lastFailure().toStdString();
        EXPECT_EQ(routeChanges(), expectedStart());
        // The config is the YAML tunConfigYaml builds from the device name, the host and port
        // taken from kSocks, and the Linux MTU.
        EXPECT_EQ(written, MacosTunHelper::tunConfigYaml(QStringLiteral("tovana0"), QStringLiteral("127.0.0.1"), 10809,
                                                         LinuxTunHelper::kLinuxMtu));
        const auto pending = ModeRecovery::pending();
        ASSERT_TRUE(pending.has_value());
        EXPECT_TRUE(pending->tun);

        // The helper: its own program, or sudo with the password on its input.
        const auto commands = runner->commands();
        // The helper is the one command that is started rather than run.
        const auto started = std::find_if(commands.begin(), commands.end(), [](const RecordedCommand &c) { return c.started; });
        ASSERT_NE(started, commands.end());
        if (privileged) {
            EXPECT_EQ(started->arguments, (QStringList{"--until-input-ends", writtenPath}));
            EXPECT_TRUE(started->standardInput.isEmpty());
        } else {
            EXPECT_EQ(started->arguments,
                      (QStringList{"-S", QCoreApplication::applicationFilePath(), "--until-input-ends", writtenPath}));
            // Under sudo the password travels only on standard input, followed by a newline. The
            // loop below checks it never appears in any argument.
            EXPECT_EQ(started->standardInput, kPassword.toUtf8() + '\n');
        }
        for (const RecordedCommand &c : commands)
            EXPECT_FALSE(c.arguments.join(' ').contains(kPassword)) << c.arguments.join(' ').toStdString();

        runner->clear();
        // A stop removes the routes, clears the recovery record and empties the remembered server
        // addresses.
        runTask(helper->stopTun({}));
        EXPECT_EQ(routeChanges(), expectedStop());
        EXPECT_FALSE(ModeRecovery::pending().has_value());
        EXPECT_TRUE(helper->lastVpsIps().isEmpty());
    }
}

TEST_F(LinuxTunHelperTest, AStartThatCannotWorkChangesNothingAndSaysWhy)
{
    struct Case {
        const char *name;
        QByteArray defaultRoute;
        bool withPassword;
        QString socks;
        QString failure;
    };
    // Each case must fail before anything changes: the exact lastFailure text is given, no route
    // change is made, no helper is started and no recovery record is left.
    const Case cases[] = {
        {"no default gateway", "", true, kSocks, QStringLiteral("no IPv4 default gateway; connect to a network first")},
        {"an IPv6-only default", "default via fe80::1 dev eth0 proto ra metric 1024\n", true, kSocks,
         QStringLiteral("no IPv4 default gateway; connect to a network first")},
        {"no password", kDefaultRoute, false, kSocks, QStringLiteral("no administrator password")},
        {"a SOCKS URL without an address", kDefaultRoute, true, QStringLiteral("socks5://:10809"),
         QStringLiteral("the SOCKS address is not an IPv4 address with a port")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh runner drops earlier default-route responders, which would otherwise keep
        // answering next to this case's.
        runner = std::make_shared<RecordingCommandRunner>();
        setDefaultRoute(c.defaultRoute);
        platformtest::acceptOnlyPassword(*runner, kPassword);
        // The stored password is set again below only when the case asks for it.
        runTask(CacheUtil::removeKey());
        if (c.withPassword)
            runTask(CacheUtil::setString(QString::fromLatin1(Keys::MAC_SUDO_PWD), kPassword));
        auto helper = makeHelper(false);
        EXPECT_FALSE(runTask(helper->startTun(false, c.socks, {QStringLiteral("203.0.113.9")})));
        EXPECT_EQ(helper->lastFailure(), c.failure);
        EXPECT_TRUE(routeChanges().empty());
        for (const RecordedCommand &command : runner->commands())
            EXPECT_FALSE(command.started) << command.program.toStdString();
        EXPECT_FALSE(ModeRecovery::pending().has_value());
    }
}

TEST_F(LinuxTunHelperTest, AServerOnThisMachineIsRefused)
{
    auto helper = makeHelper(true);
    EXPECT_FALSE(runTask(helper->startTun(false, kSocks, {QStringLiteral("203.0.113.9"), QStringLiteral("127.0.0.1")})));
    EXPECT_EQ(helper->lastFailure(), QStringLiteral("the server 127.0.0.1 is on this machine; TUN mode would send its "
                                                    "own traffic back into the tunnel (use Proxy mode)"));
    // No command was recorded at all, so the server check comes before even the default-route
    // read.
    EXPECT_TRUE(runner->commands().empty());
    EXPECT_FALSE(ModeRecovery::pending().has_value());
}

TEST_F(LinuxTunHelperTest, AHelperThatFailsIsReportedInItsOwnWordsAndNothingIsRouted)
{
    // Only interfaceDelay is long. With awaitHelperUp set, startTun waits for the helper's own
    // output or its end, both emitted from the event loop once the start is waiting.
    PlatformTimings timings = PlatformTimings::immediate();
    timings.interfaceDelay = std::chrono::seconds(10);
    PlatformTimings::set(timings);
    auto helper = makeHelper(true, true);
    // The helper refuses, then ends.
    QTimer::singleShot(0, [&] {
        runner->emitStandardError("burrow: device tovana0 is busy: another program holds it\n");
        runner->endLastStarted();
    });
    EXPECT_FALSE(runTask(helper->startTun(false, kSocks, {QStringLiteral("203.0.113.9")})));
    // The failure quotes the helper's standard-error line without its trailing newline.
    EXPECT_EQ(helper->lastFailure(),
              QStringLiteral("the TUN helper failed: burrow: device tovana0 is busy: another program holds it"));
    EXPECT_TRUE(routeChanges().empty());
    EXPECT_FALSE(ModeRecovery::pending().has_value());

    // One that comes up is waited for, then routed into.
    runner->clear();
    // A line on standard output that reports the device up ends the wait, and routing goes ahead.
    QTimer::singleShot(0, [&] { runner->emitStandardOutput("burrow: tovana0 up, mtu 8500\n"); });
    EXPECT_TRUE(runTask(helper->startTun(false, kSocks, {QStringLiteral("203.0.113.9")})))
        << helper->lastFailure().toStdString();
    EXPECT_FALSE(routeChanges().empty());
    runTask(helper->stopTun({}));
}

TEST_F(LinuxTunHelperTest, WithSystemdResolvedNamesResolveThroughTheTunnel)
{
    const QString resolvectl = QStringLiteral("/usr/bin/resolvectl");
    for (const bool dnsOutside : {false, true}) {
        SCOPED_TRACE(dnsOutside ? "DNS kept outside" : "DNS through the tunnel");
        runner->clear();
        LinuxTunHelper::LinuxEnvironment environment;
        environment.helperProgram = QCoreApplication::applicationFilePath();
        environment.ipProgram = kIp;
        environment.tunDevice = QCoreApplication::applicationFilePath();
        environment.resolvectlProgram = resolvectl;
        environment.privileged = true;
        environment.awaitHelperUp = false;
        environment.writeConfig = [](const QString &, const QByteArray &) { return true; };
        LinuxTunHelper helper(runner, environment);
        ASSERT_TRUE(runTask(helper.startTun(dnsOutside, kSocks, {QStringLiteral("203.0.113.9")})));
        runTask(helper.stopTun({}));
        std::vector<std::string> resolver;
        for (const RecordedCommand &c : runner->commands()) {
            if (c.program == resolvectl)
                resolver.push_back(c.arguments.join(' ').toStdString());
        }
        // With DNS outside the tunnel only the stop's revert runs. Through the tunnel, the start
        // sets the resolvers on the device, the "~." routing domain and default-route, and the
        // stop reverts them.
        if (dnsOutside)
            EXPECT_EQ(resolver, std::vector<std::string>{"revert tovana0"});
        else
            EXPECT_EQ(resolver, (std::vector<std::string>{"dns tovana0 1.1.1.1 1.0.0.1 8.8.8.8 8.8.4.4",
                                                          "domain tovana0 ~.", "default-route tovana0 true",
                                                          "revert tovana0"}));
    }
}

TEST_F(LinuxTunHelperTest, TheKillSwitchLaysABlockUnderTheTunnelAndAStopLiftsIt)
{
    auto helper = makeHelper(true);
    helper->setKillSwitch(true);
    ASSERT_TRUE(runTask(helper->startTun(true, kSocks, {QStringLiteral("203.0.113.9"), QStringLiteral("8.8.8.8")})));
    std::vector<std::string> expected = expectedStart();
    // After the normal start routes come two unreachable /1 halves that together cover all of
    // IPv4, with metric 4096. The stop deletes both, and killSwitchArmed() follows.
    expected.push_back(text(ip({"-4", "route", "replace", "unreachable", "0.0.0.0/1", "metric", "4096"})));
    expected.push_back(text(ip({"-4", "route", "replace", "unreachable", "128.0.0.0/1", "metric", "4096"})));
    EXPECT_EQ(routeChanges(), expected);
    EXPECT_TRUE(helper->killSwitchArmed());

    runner->clear();
    runTask(helper->stopTun({}));
    expected = expectedStop();
    expected.push_back(text(ip({"-4", "route", "del", "unreachable", "0.0.0.0/1", "metric", "4096"})));
    expected.push_back(text(ip({"-4", "route", "del", "unreachable", "128.0.0.0/1", "metric", "4096"})));
    EXPECT_EQ(routeChanges(), expected);
    EXPECT_FALSE(helper->killSwitchArmed());
}

TEST_F(LinuxTunHelperTest, AfterACrashTheRecordedStartIsUndone)
{
    // What the recovery at the next start does with the record. The killed
    // run's helper ended with it and took the device and the routes into it.
    runner->answer(kIp, line({"link", "show", "dev", "tovana0"}), CommandResult::exited(1, {}, "Cannot find device\n"));
    auto helper = makeHelper(true);
    // Rebuilds the helper's state from a recovery record: the servers, the old gateway and a flag.
    // The stop that follows undoes it.
    helper->restoreLastStart({QStringLiteral("203.0.113.9"), QStringLiteral("8.8.8.8")}, QStringLiteral("192.168.1.1"), true);
    runTask(helper->stopTun({}));
    std::vector<std::string> expected = expectedStop();
    // With the device gone, the captured-network deletions at the front of expectedStop are not
    // issued.
    expected.erase(expected.begin(), expected.begin() + MacosTunHelper::capturedNetworks().size());
    // The killed run may have had the kill switch on.
    expected.push_back(text(ip({"-4", "route", "del", "unreachable", "0.0.0.0/1", "metric", "4096"})));
    expected.push_back(text(ip({"-4", "route", "del", "unreachable", "128.0.0.0/1", "metric", "4096"})));
    EXPECT_EQ(routeChanges(), expected);
}

TEST(LinuxTunHelperParsing, DefaultRoutes)
{
    struct Case {
        const char *output;
        const char *gateway;
        const char *device;
    };
    // The first line with a "via" gateway wins, and a device-only default line is skipped.
    // Trailing text after the device name, a malformed address, a non-default route and empty
    // output all give no route.
    const Case cases[] = {
        {"default via 10.0.2.2 dev enp0s3 proto dhcp metric 100\n", "10.0.2.2", "enp0s3"},
        {"default dev wg0 scope link\ndefault via 192.168.0.1 dev wlan0\n", "192.168.0.1", "wlan0"},
        {"192.168.0.0/24 dev eth0\n", nullptr, nullptr},
        {"default via 10.0.0.1 dev eth0;reboot\n", nullptr, nullptr},
        {"default via 10.0.0.1x dev eth0\n", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.output);
        const auto route = LinuxTunHelper::parseDefaultRoute(c.output);
        ASSERT_EQ(route.has_value(), c.gateway != nullptr);
        if (route) {
            EXPECT_EQ(route->gateway, QString::fromLatin1(c.gateway));
            EXPECT_EQ(route->device, QString::fromLatin1(c.device));
        }
    }
}

TEST(LinuxTunHelperParsing, NetworkAdministrationCapability)
{
    // The named field is read as a hexadecimal mask and bit 12 (0x1000) is tested. Another field
    // having the bit does not count, and text that is not hexadecimal or is missing gives false.
    EXPECT_TRUE(LinuxTunHelper::hasNetAdmin("Name:\tx\nCapAmb:\t0000000000001000\n", "CapAmb"));
    EXPECT_TRUE(LinuxTunHelper::hasNetAdmin("CapAmb:\t000001ffffffffff\n", "CapAmb"));
    EXPECT_FALSE(LinuxTunHelper::hasNetAdmin("CapAmb:\t0000000000000000\nCapEff:\t0000000000001000\n", "CapAmb"));
    EXPECT_FALSE(LinuxTunHelper::hasNetAdmin("CapAmb:\tzz\n", "CapAmb"));
    EXPECT_FALSE(LinuxTunHelper::hasNetAdmin("", "CapAmb"));
}

}
