/*
 * Tests ModeRecovery: the stored record of system changes a run has made, and recoverIfNeeded,
 * which undoes at the next start what a crashed run left. It clears the system proxy through
 * networksetup, and deletes the tunnel routes and ends the helper through sudo. The fixture
 * answers the gateway query and accepts only the password left from the last run. Each test leaves
 * a record behind, either by running a proxy or tunnel without undoing it or by writing it with
 * noteTunStarted, and then checks the exact commands recovery runs and whether the record and the
 * stored password remain.
 */
#include "engine/macostunhelper.h"
#include "engine/moderecovery.h"
#include "engine/platformtimings.h"
#include "engine/recordingcommandrunner.h"
#include "engine/systemproxy.h"
#include "storage/cacheutil.h"
#include "storage/keys.h"

#include "platformtestsupport.h"

#include <gtest/gtest.h>

using namespace tovana;
using platformtest::show;
using testsupport::runTask;

namespace {

const QString kPassword = QStringLiteral("pw-from-last-run");
const QString kKey = QString::fromLatin1(Keys::MAC_SUDO_PWD);
const QString kRoute = QStringLiteral("/sbin/route");

class ModeRecoveryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CacheUtil::useInMemoryForTests();
        PlatformTimings::set(PlatformTimings::immediate());
        runner = std::make_shared<RecordingCommandRunner>();
        runner->addResponder([](const RecordedCommand &c) -> std::optional<CommandResult> {
            if (c.program == "/bin/sh")
                return CommandResult::exited(0, "192.168.1.1\n");
            return std::nullopt;
        });
        platformtest::acceptOnlyPassword(*runner, kPassword);
    }

    std::unique_ptr<MacosTunHelper> makeHelper()
    {
        MacosTunHelper::Environment environment;
        environment.platform = HostPlatform::MacOS;
        environment.contentsDirectory = "/Applications/Tovana.app/Contents";
        environment.tempDirectory = "/tmp";
        environment.writeConfig = [](const QString &, const QByteArray &) { return true; };
        return std::make_unique<MacosTunHelper>(runner, environment);
    }

    std::shared_ptr<RecordingCommandRunner> runner;
};

QStringList sudo(QStringList words)
{
    // Prefixes the words with sudo -S, as the helper runs every administrator command.
    return QStringList{"/usr/bin/sudo", "-S"} + words;
}

}

TEST_F(ModeRecoveryTest, NothingPendingRunsNothingButForgetsALeftoverPassword)
{
    runTask(CacheUtil::setString(kKey, kPassword));
    auto proxy = SystemProxy::create(runner, HostPlatform::MacOS);
    auto helper = makeHelper();
    // With no record, recovery returns false and runs nothing, but still removes any stored sudo
    // password.
    EXPECT_FALSE(runTask(ModeRecovery::recoverIfNeeded(*proxy, *helper)));
    EXPECT_TRUE(runner->commands().empty());
    EXPECT_FALSE(CacheUtil::getString(kKey).has_value());
}

TEST_F(ModeRecoveryTest, ASystemProxyLeftByACrashIsClearedAtTheNextStart)
{
    {
        auto proxy = SystemProxy::create(runner, HostPlatform::MacOS);
        // The proxy goes out of scope without clear, so the record set by apply stays in the
        // store.
        ASSERT_TRUE(runTask(proxy->apply("http://127.0.0.1:10810", "socks5://127.0.0.1:10809")));
        // The process dies here: no clear().
    }
    ASSERT_TRUE(ModeRecovery::pending().has_value());

    runner->clear();
    platformtest::LogCapture logs;
    auto proxy = SystemProxy::create(runner, HostPlatform::MacOS);
    auto helper = makeHelper();
    EXPECT_TRUE(runTask(ModeRecovery::recoverIfNeeded(*proxy, *helper)));
    // No sudo is needed: networksetup lists the services, then turns off the SOCKS, web and secure
    // web proxies of the service it found.
    const std::vector<QStringList> expected{
        {"networksetup", "-listallnetworkservices"},
        {"networksetup", "-setsocksfirewallproxystate", "Wi-Fi", "off"},
        {"networksetup", "-setwebproxystate", "Wi-Fi", "off"},
        {"networksetup", "-setsecurewebproxystate", "Wi-Fi", "off"},
    };
    EXPECT_EQ(show(runner->commandLines()), show(expected));
    EXPECT_FALSE(ModeRecovery::pending().has_value());
    // The start of the recovery is logged exactly once.
    EXPECT_EQ(std::count_if(platformtest::LogCapture::lines().begin(), platformtest::LogCapture::lines().end(),
                            [](const QString &l) { return l.startsWith("Undoing system changes left by an earlier run"); }),
              1);
    EXPECT_TRUE(logs.contains("system proxy cleared"));

    // A second start finds nothing to do.
    runner->clear();
    // The first recovery removed the record, so a second call returns false and runs nothing.
    EXPECT_FALSE(runTask(ModeRecovery::recoverIfNeeded(*proxy, *helper)));
    EXPECT_TRUE(runner->commands().empty());
}

TEST_F(ModeRecoveryTest, ATunLeftByACrashHasItsRoutesDeletedAndHelperEnded)
{
    runTask(CacheUtil::setString(kKey, kPassword));
    {
        auto crashed = makeHelper();
        // The helper is destroyed without stopTun, leaving the tunnel's record and the stored
        // password behind.
        ASSERT_TRUE(runTask(crashed->startTun(true, "socks5://127.0.0.1:10809", {"203.0.113.10"})));
    }
    runner->clear();

    platformtest::LogCapture logs;
    auto proxy = SystemProxy::create(runner, HostPlatform::MacOS);
    auto helper = makeHelper();
    EXPECT_TRUE(runTask(ModeRecovery::recoverIfNeeded(*proxy, *helper)));

    // Recovery checks the password first. It then deletes the host routes in start order (bypass
    // address, then the four resolvers), deletes the captured networks and kills the helper.
    std::vector<QStringList> expected{platformtest::sudoCheckLine()};
    for (const QString &host : {"203.0.113.10", "1.1.1.1", "1.0.0.1", "8.8.8.8", "8.8.4.4"})
        expected.push_back(sudo({kRoute, "delete", "-host", host, "192.168.1.1"}));
    for (const QString &net : MacosTunHelper::capturedNetworks())
        expected.push_back(sudo({kRoute, "delete", "-net", net, "198.18.0.1"}));
    expected.push_back(sudo({"/usr/bin/pkill", "-9", "burrow"}));
    EXPECT_EQ(show(runner->commandLines()), show(expected));

    EXPECT_FALSE(ModeRecovery::pending().has_value());
    // Once the tunnel is undone, both the record and the stored password are gone.
    EXPECT_FALSE(CacheUtil::getString(kKey).has_value());
    EXPECT_TRUE(logs.contains("TUN routes deleted and helper ended"));
    for (const QString &line : platformtest::LogCapture::lines())
        EXPECT_FALSE(line.contains(kPassword));
}

TEST_F(ModeRecoveryTest, ATunRecordStaysWhenNoPasswordCanBeHad)
{
    // The record is written directly and no password is stored or prompted for.
    runTask(ModeRecovery::noteTunStarted({"203.0.113.10"}, "192.168.1.1", false));
    platformtest::LogCapture logs;
    auto proxy = SystemProxy::create(runner, HostPlatform::MacOS);
    auto helper = makeHelper();
    // Recovery still returns true but runs nothing. The record stays for a later start and the log
    // says it is still pending.
    EXPECT_TRUE(runTask(ModeRecovery::recoverIfNeeded(*proxy, *helper)));
    EXPECT_TRUE(runner->commands().empty());
    ASSERT_TRUE(ModeRecovery::pending().has_value());
    EXPECT_TRUE(ModeRecovery::pending()->tun);
    EXPECT_TRUE(logs.contains("still pending"));
}

TEST_F(ModeRecoveryTest, RecordText)
{
    ModeRecovery::Record both;
    both.systemProxy = true;
    both.tun = true;
    both.bypassIps = {"203.0.113.10", "198.51.100.7"};
    both.gateway = "10.0.0.1";
    both.dnsRoutes = true;
    // A record with every field set survives encode and decode unchanged.
    EXPECT_EQ(ModeRecovery::decode(ModeRecovery::encode(both)), std::optional(both));

    // Empty or blank text, text that is not JSON, a JSON array and a record with neither change
    // set all decode to nullopt.
    for (const QByteArray text : {QByteArray(), QByteArray("  "), QByteArray("not json"), QByteArray("[1,2]"),
                                  QByteArray(R"({"systemProxy":false,"tun":false})")})
        EXPECT_EQ(ModeRecovery::decode(text), std::nullopt) << text.toStdString();
}

// The record is text in the store: a gateway in it that is not an IPv4 address
// never reaches `route`; the captured networks are still deleted.
class RecordedGatewayTest : public ModeRecoveryTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(RecordedGatewayTest, ThatIsNotIpv4NeverReachesRoute)
{
    const QString gateway = QString::fromUtf8(GetParam());
    // The dns flag is true, yet no host route appears: without a valid gateway neither bypass nor
    // resolver routes can be formed.
    runTask(ModeRecovery::noteTunStarted({"203.0.113.10"}, gateway, true));
    runTask(CacheUtil::setString(kKey, kPassword));
    auto proxy = SystemProxy::create(runner, HostPlatform::MacOS);
    auto helper = makeHelper();
    EXPECT_TRUE(runTask(ModeRecovery::recoverIfNeeded(*proxy, *helper)));

    std::vector<QStringList> expected{platformtest::sudoCheckLine()};
    for (const QString &net : MacosTunHelper::capturedNetworks())
        expected.push_back(sudo({kRoute, "delete", "-net", net, "198.18.0.1"}));
    expected.push_back(sudo({"/usr/bin/pkill", "-9", "burrow"}));
    EXPECT_EQ(show(runner->commandLines()), show(expected));
    EXPECT_FALSE(ModeRecovery::pending().has_value());
}

INSTANTIATE_TEST_SUITE_P(NotIpv4, RecordedGatewayTest,
                         ::testing::Values("1.2.3.4; rm -rf /", "fe80::1", "", "192.168.1.1 -ifscope en0",
                                           "-interface", "10.1"));

TEST_F(ModeRecoveryTest, ARecordedGatewayIsAlsoCheckedWhenRestoredDirectly)
{
    auto helper = makeHelper();
    // restoreLastStart applies the same IPv4 check: invalid text leaves no gateway, and a valid
    // address is kept as given.
    helper->restoreLastStart({"203.0.113.10"}, "1.2.3.4; rm -rf /", false);
    EXPECT_FALSE(helper->gateway().has_value());
    helper->restoreLastStart({"203.0.113.10"}, "192.168.1.1", false);
    EXPECT_EQ(helper->gateway(), std::optional<QString>("192.168.1.1"));
}
