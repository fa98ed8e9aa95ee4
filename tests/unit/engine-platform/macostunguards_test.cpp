/*
 * Tests the guarded macOS tunnel helper, which runs the plain tunnel's command sequence unchanged
 * and adds its own guards around it. After a start it adds an IPv6 reject route and, when the kill
 * switch is set, loads a pf anchor and enables pf under a reference token. After a stop it undoes
 * them in reverse. Each fixture run keeps the store in memory, makes timings immediate and answers
 * the architecture, gateway and pf-enable commands through a recording runner that accepts one
 * password. tunnelOnly replays the same start and stop on a plain helper, so the expected lines
 * are derived from it rather than copied. The tests cover guard order, rule text, a kill switch
 * that fails to arm, a block held after the helper dies, crash recovery and token parsing.
 */
#include "engine/macostunguards.h"
#include "engine/moderecovery.h"
#include "engine/platformtimings.h"
#include "engine/recordingcommandrunner.h"
#include "storage/cacheutil.h"
#include "storage/keys.h"

#include "platformtestsupport.h"

#include <gtest/gtest.h>

using namespace tovana;
using platformtest::show;
using testsupport::runTask;

namespace {

const QString kPassword = QStringLiteral("c0rrect horse");
const QString kSocks = QStringLiteral("socks5://127.0.0.1:10809");
const QString kGateway = QStringLiteral("192.168.1.1");
const QStringList kServers{"203.0.113.10", "203.0.113.10", "8.8.8.8", "198.51.100.7"};
// This path is the pattern, not a real directory: when a writer is given nothing is made on disk,
// so this is the key under which the rules land in written.
const QString kRulesPath = QStringLiteral("/tmp/Tovana-XXXXXX/killswitch.pf");

// A reject route for 2000::/3 through the loopback, added after the tunnel starts. It is deleted
// by kDeleteIpv6 as the very last step of a stop.
const QStringList kAddIpv6{"/usr/bin/sudo", "-S", "/sbin/route", "-n", "add", "-inet6", "-net", "2000::/3", "::1", "-reject"};
const QStringList kDeleteIpv6{"/usr/bin/sudo", "-S", "/sbin/route", "-n", "delete", "-inet6", "-net", "2000::/3"};
const QStringList kLoadAnchor{"/usr/bin/sudo", "-S", "/sbin/pfctl", "-a", "com.apple/250.TovanaKillSwitch", "-f", kRulesPath};
// pfctl -E enables pf and prints a reference token; kRelease later hands back the token the
// fixture answers with.
const QStringList kEnable{"/usr/bin/sudo", "-S", "/sbin/pfctl", "-E"};
const QStringList kFlushAnchor{"/usr/bin/sudo", "-S", "/sbin/pfctl", "-a", "com.apple/250.TovanaKillSwitch", "-F", "all"};
// The number is the token the SetUp responder prints, so the release only matches when the helper
// parsed that token from standard error.
const QStringList kRelease{"/usr/bin/sudo", "-S", "/sbin/pfctl", "-X", "7215"};

// What this Mac answers: its architecture and its default gateway.
std::optional<CommandResult> answerMachine(const RecordedCommand &c)
{
    // Any other program gets nullopt, which leaves it to the runner's other responders or its
    // default answer.
    if (c.program == "/usr/bin/uname")
        return CommandResult::exited(0, "arm64\n");
    if (c.program == "/bin/sh")
        return CommandResult::exited(0, kGateway.toUtf8() + "\n");
    return std::nullopt;
}

class MacosTunGuardsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CacheUtil::useInMemoryForTests();
        PlatformTimings::set(PlatformTimings::immediate());
        runner = std::make_shared<RecordingCommandRunner>();
        // The runner records arguments without the sudo program itself, hence mid(1). The enable
        // answer is put on standard error, among other lines, to show that the token is found
        // there.
        runner->addResponder([](const RecordedCommand &c) -> std::optional<CommandResult> {
            if (c.arguments == kEnable.mid(1))
                return CommandResult::exited(0, {}, "No ALTQ support in kernel\npf enabled\nToken : 7215\n");
            return answerMachine(c);
        });
        // A sudo check succeeds only for kPassword. Storing the same password under the sudo key
        // means no prompt is ever needed.
        platformtest::acceptOnlyPassword(*runner, kPassword);
        runTask(CacheUtil::setString(QString::fromLatin1(Keys::MAC_SUDO_PWD), kPassword));
    }

    std::unique_ptr<MacosGuardedTunHelper> makeHelper()
    {
        MacosTunHelper::Environment environment;
        environment.platform = HostPlatform::MacOS;
        environment.contentsDirectory = QStringLiteral("/Applications/Tovana.app/Contents");
        environment.tempDirectory = QStringLiteral("/tmp");
        // Every write is recorded. Only the .pf rules file can fail, and only when writable is
        // false, so the tunnel's own configuration always succeeds.
        environment.writeConfig = [this](const QString &path, const QByteArray &bytes) {
            written[path] = bytes;
            return writable || !path.endsWith(".pf");
        };
        return std::make_unique<MacosGuardedTunHelper>(runner, environment);
    }

    // The lines the plain tunnel runs for the same start and stop.
    std::vector<QStringList> tunnelOnly(bool withStop)
    {
        // A separate runner without the pf responder keeps these reference lines apart from the
        // lines under test.
        auto plainRunner = std::make_shared<RecordingCommandRunner>();
        plainRunner->addResponder(answerMachine);
        platformtest::acceptOnlyPassword(*plainRunner, kPassword);
        MacosTunHelper::Environment environment;
        environment.platform = HostPlatform::MacOS;
        environment.contentsDirectory = QStringLiteral("/Applications/Tovana.app/Contents");
        environment.tempDirectory = QStringLiteral("/tmp");
        // The writer always succeeds, so the plain helper runs its whole sequence whatever
        // writable says.
        environment.writeConfig = [](const QString &, const QByteArray &) { return true; };
        MacosTunHelper plain(plainRunner, environment);
        EXPECT_TRUE(runTask(plain.startTun(true, kSocks, kServers)));
        if (withStop)
            runTask(plain.stopTun(kServers));
        return plainRunner->commandLines();
    }

    bool ran(const QStringList &line) const
    {
        // Whether the exact line was recorded anywhere, in any position.
        const auto lines = runner->commandLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    std::shared_ptr<RecordingCommandRunner> runner;
    std::map<QString, QByteArray> written;
    // Whether the kill switch's rules can be written (the tunnel's file always can).
    bool writable = true;
};

}

TEST_F(MacosTunGuardsTest, TheGuardsFollowTheTunnelAndAreUndoneAfterIt)
{
    // Both modes run against the same fixture; clearing the runner and written each time keeps the
    // lines of the first pass out of the second.
    for (const bool killSwitch : {false, true}) {
        SCOPED_TRACE(killSwitch ? "kill switch on" : "kill switch off");
        runner->clear();
        written.clear();
        auto helper = makeHelper();
        helper->setKillSwitch(killSwitch);
        ASSERT_TRUE(runTask(helper->startTun(true, kSocks, kServers)));
        EXPECT_EQ(helper->killSwitchArmed(), killSwitch);
        // Taken before stopTun so the count of start lines can be checked alone.
        const std::size_t started = runner->commandLines().size();
        runTask(helper->stopTun(kServers));
        EXPECT_FALSE(helper->killSwitchArmed());

        // The tunnel's own sequence, unchanged, with the guards after its start and after its stop.
        std::vector<QStringList> expected = tunnelOnly(false);
        // The number of lines the plain start runs. The guards go right after them.
        const std::size_t tunnelStart = expected.size();
        expected.push_back(kAddIpv6);
        if (killSwitch) {
            expected.push_back(kLoadAnchor);
            expected.push_back(kEnable);
        }
        const std::vector<QStringList> whole = tunnelOnly(true);
        // whole holds start and stop, so copying from tunnelStart on adds only the plain stop
        // lines.
        expected.insert(expected.end(), whole.begin() + tunnelStart, whole.end());
        if (killSwitch) {
            expected.push_back(kFlushAnchor);
            expected.push_back(kRelease);
        }
        expected.push_back(kDeleteIpv6);
        EXPECT_EQ(show(runner->commandLines()), show(expected));
        // With the kill switch, three guard lines follow the start (IPv6 route, anchor load,
        // enable). Without it, only the IPv6 route follows.
        EXPECT_EQ(started, tunnelStart + (killSwitch ? 3 : 1));
        EXPECT_EQ(written.count(kRulesPath), killSwitch ? 1u : 0u);
    }
}

TEST_F(MacosTunGuardsTest, TheKillSwitchLetsOutOnlyTheTunnelTheLocalNetworksAndTheServers)
{
    EXPECT_EQ(MacosGuardedTunHelper::killSwitchRules({"203.0.113.10", "2001:db8::1", "1.1.1.1; pass all", "1.1.1.1"}),
              QByteArray("# Tovana kill switch: outside the tunnel only these leave the machine.\n"
                         "pass out quick on lo0 all\n"
                         "pass out quick on utun2005 all\n"
                         "pass out quick inet to { 10.0.0.0/8, 172.16.0.0/12, 192.168.0.0/16, 169.254.0.0/16, "
                         "224.0.0.0/4, 255.255.255.255 }\n"
                         "pass out quick inet to { 203.0.113.10, 1.1.1.1 }\n"
                         "pass out quick inet6 to { fe80::/10, ff00::/8 }\n"
                         "block return out quick all\n"));
    // With DNS kept outside the tunnel, the public resolvers pass too.
    auto helper = makeHelper();
    helper->setKillSwitch(true);
    // The dns flag is true here, so the four resolvers are added after the server in the rules.
    ASSERT_TRUE(runTask(helper->startTun(true, kSocks, {"203.0.113.10"})));
    EXPECT_TRUE(written[kRulesPath].contains("pass out quick inet to { 203.0.113.10, 1.1.1.1, 1.0.0.1, 8.8.8.8, 8.8.4.4 }"));
}

TEST_F(MacosTunGuardsTest, AKillSwitchThatCannotBeLoadedIsNotArmed)
{
    struct Case {
        const char *name;
        bool writable;
        bool pfRefuses;
    } cases[] = {{"rules not written", false, false}, {"rules refused", true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        runner->clear();
        writable = c.writable;
        const bool refuses = c.pfRefuses;
        // The refusing responder matches only the anchor load. In the first case it never refuses,
        // so there the failure comes from writable alone.
        runner->addResponder([refuses](const RecordedCommand &r) -> std::optional<CommandResult> {
            if (refuses && r.arguments == kLoadAnchor.mid(1))
                return CommandResult::exited(1, {}, "pfctl: Syntax error in config file");
            return std::nullopt;
        });
        auto helper = makeHelper();
        helper->setKillSwitch(true);
        // The tunnel itself runs; only the kill switch is missing.
        ASSERT_TRUE(runTask(helper->startTun(false, kSocks, {"203.0.113.10"})));
        EXPECT_FALSE(helper->killSwitchArmed());
        // pf is never enabled when the rules did not load, so stop has no flush or release to run,
        // yet the IPv6 guard is still removed.
        EXPECT_FALSE(ran(kEnable));
        runTask(helper->stopTun({}));
        EXPECT_FALSE(ran(kFlushAnchor));
        EXPECT_TRUE(ran(kDeleteIpv6));
    }
}

TEST_F(MacosTunGuardsTest, AHeldBlockStaysUntilStoppedOrReplacedByTheNextStart)
{
    auto helper = makeHelper();
    helper->setKillSwitch(true);
    ASSERT_TRUE(runTask(helper->startTun(false, kSocks, {"203.0.113.10"})));
    // The kill switch stays armed after the helper ends, so traffic stays blocked until a stop or
    // the next start.
    runner->endLastStarted(); // the helper dies: nothing is undone by itself
    EXPECT_TRUE(helper->helperStopped());
    EXPECT_TRUE(helper->killSwitchArmed());

    // Reconnecting without the kill switch replaces the block.
    runner->clear();
    helper->setKillSwitch(false);
    // This start must first flush the anchor and release the token of the held block, and with the
    // kill switch off it loads nothing new.
    ASSERT_TRUE(runTask(helper->startTun(false, kSocks, {"203.0.113.10"})));
    EXPECT_TRUE(ran(kFlushAnchor));
    EXPECT_TRUE(ran(kRelease));
    EXPECT_FALSE(ran(kLoadAnchor));
    EXPECT_FALSE(helper->killSwitchArmed());
}

TEST_F(MacosTunGuardsTest, AfterACrashTheNextStartFlushesTheAnchorAndTheIpv6Route)
{
    auto crashed = makeHelper();
    crashed->setKillSwitch(true);
    ASSERT_TRUE(runTask(crashed->startTun(false, kSocks, {"203.0.113.10"})));
    // Destroying the helper without stopTun leaves the crash record in ModeRecovery, as if the
    // process had died.
    crashed.reset();
    ASSERT_TRUE(ModeRecovery::pending().has_value());

    runner->clear();
    auto next = makeHelper();
    const auto record = ModeRecovery::pending();
    // A new helper is given the crashed run's bypass list, gateway and DNS flag from the record,
    // so its stop undoes them.
    next->restoreLastStart(record->bypassIps, record->gateway, record->dnsRoutes);
    runTask(next->stopTun({}));
    EXPECT_TRUE(ran(kFlushAnchor));
    EXPECT_TRUE(ran(kDeleteIpv6));
    // The crashed run's reference is unknown: pf stays enabled, with no rules of ours.
    EXPECT_FALSE(ran(kRelease));
    EXPECT_FALSE(ModeRecovery::pending().has_value());
}

// enableToken keeps only the run of digits after the token label. A twenty-digit value stays whole
// as text, anything after the digits is cut, and a missing token or a minus sign gives an empty
// string.
TEST(MacosTunGuardsToken, OnlyTheDigitsOfTheTokenAreKept)
{
    const struct {
        QByteArray output;
        QString token;
    } cases[] = {
        {"pf enabled\nToken : 14695981039346656037\n", "14695981039346656037"},
        {"Token : 12; rm -rf /\n", "12"},
        {"pf already enabled\n", ""},
        {"Token : -1\n", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MacosGuardedTunHelper::enableToken(c.output), c.token) << c.output.toStdString();
}
