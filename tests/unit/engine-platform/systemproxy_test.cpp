/*
 * Tests the system proxy backends that SystemProxy::create picks for each platform: networksetup
 * on macOS, gsettings on Linux, and an unsupported backend elsewhere. Apply and clear sequences
 * are compared with the same golden files the plan command prints, so the two paths must agree.
 * Other tests pin down the parsing helpers and the rejection of malformed addresses. They also
 * cover the crash record that ModeRecovery holds around each change, and the undo that follows a
 * failed command.
 */
#include "engine/gsettingssystemproxy.h"
#include "engine/moderecovery.h"
#include "engine/networksetupsystemproxy.h"
#include "engine/physicalinterface.h"
#include "engine/platformerror.h"
#include "engine/platformtimings.h"
#include "engine/recordingcommandrunner.h"
#include "engine/systemproxy.h"
#include "engine/unsupportedsystemproxy.h"
#include "storage/cacheutil.h"

#include "platformtestsupport.h"

#include <gtest/gtest.h>

using namespace tovana;
using platformtest::show;
using testsupport::runTask;

namespace {

const QString kHttp = QStringLiteral("http://127.0.0.1:10810");
const QString kSocks = QStringLiteral("socks5://127.0.0.1:10809");

class SystemProxyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts with an empty in-memory cache and a fresh recording runner.
        CacheUtil::useInMemoryForTests();
        PlatformTimings::set(PlatformTimings::immediate());
        runner = std::make_shared<RecordingCommandRunner>();
    }
    std::shared_ptr<RecordingCommandRunner> runner;
};

}

TEST_F(SystemProxyTest, NetworkSetupAppliesAndClearsOnEveryEnabledService)
{
    // Bluetooth PAN is starred as disabled, so only Wi-Fi and Ethernet should be configured.
    runner->answer("networksetup", {"-listallnetworkservices"},
                   CommandResult::exited(0, "An asterisk (*) denotes that a network service is disabled.\n"
                                            "Wi-Fi\n*Bluetooth PAN\nEthernet\n"));
    auto proxy = SystemProxy::create(runner, HostPlatform::MacOS);
    EXPECT_TRUE(runTask(proxy->apply(kHttp, kSocks)));
    runTask(proxy->clear());
    // The commands recorded for apply followed by clear must equal the golden file used by the
    // plan command's macOS system proxy case, which names Wi-Fi and Ethernet.
    EXPECT_EQ(show(runner->commandLines()),
              show(platformtest::readCommandLines(platformtest::readData("plan-macos-systemproxy.jsonl"))));
}

TEST_F(SystemProxyTest, ServiceListing)
{
    // The header line is dropped, a starred disabled service is dropped, the CRLF is trimmed, a
    // blank line is skipped, a repeated name is kept once, and empty input gives no services.
    const struct {
        QByteArray listing;
        QStringList services;
    } cases[] = {
        {"An asterisk (*) denotes that a network service is disabled.\nWi-Fi\n", {"Wi-Fi"}},
        {"An asterisk (*) denotes that a network service is disabled.\n*Wi-Fi\nUSB 10/100 LAN\r\n\n", {"USB 10/100 LAN"}},
        {"Wi-Fi\nWi-Fi\n", {"Wi-Fi"}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NetworkSetupSystemProxy::parseServices(c.listing), c.services) << c.listing.toStdString();
}

TEST_F(SystemProxyTest, NetworkSetupFallsBackToWiFiWhenServicesCannotBeListed)
{
    // The listing fails, so apply still succeeds but configures only Wi-Fi.
    runner->answer("networksetup", {"-listallnetworkservices"}, CommandResult::exited(1, {}, "error"));
    auto proxy = SystemProxy::create(runner, HostPlatform::MacOS);
    EXPECT_TRUE(runTask(proxy->apply(kHttp, kSocks)));
    // Host and port come from the URLs: port 10810 for the web and secure web proxies, and 10809
    // for SOCKS.
    const std::vector<QStringList> expected{
        {"networksetup", "-listallnetworkservices"},
        {"networksetup", "-setwebproxy", "Wi-Fi", "127.0.0.1", "10810"},
        {"networksetup", "-setsecurewebproxy", "Wi-Fi", "127.0.0.1", "10810"},
        {"networksetup", "-setsocksfirewallproxy", "Wi-Fi", "127.0.0.1", "10809"},
    };
    EXPECT_EQ(show(runner->commandLines()), show(expected));
}

TEST_F(SystemProxyTest, AddressesThatAreNotUrlsChangeNothing)
{
    // Cases: an empty HTTP address, an empty SOCKS address, an HTTP address with no scheme, a
    // SOCKS address with no port, and an HTTP address with no host.
    const std::pair<QString, QString> cases[] = {
        {"", kSocks},
        {kHttp, ""},
        {"127.0.0.1:10810", kSocks},
        {kHttp, "socks5://127.0.0.1"},
        {"http://:10810", kSocks},
    };
    // On both platforms, a rejected address makes apply return false before any command runs and
    // before any crash record is written.
    for (const auto platform : {HostPlatform::MacOS, HostPlatform::Linux}) {
        for (const auto &[http, socks] : cases) {
            runner->clear();
            auto proxy = SystemProxy::create(runner, platform);
            EXPECT_FALSE(runTask(proxy->apply(http, socks))) << http.toStdString() << " " << socks.toStdString();
            EXPECT_TRUE(runner->commands().empty());
            EXPECT_FALSE(ModeRecovery::pending().has_value());
        }
    }
}

TEST_F(SystemProxyTest, TheCrashRecordIsWrittenBeforeTheFirstChangeAndClearedAfterTheUndo)
{
    std::vector<bool> recordedAtEachCommand;
    // Notes at every command whether a record with systemProxy set already exists. It returns
    // nullopt so the command gets the runner's usual answer.
    runner->addResponder([&](const RecordedCommand &) -> std::optional<CommandResult> {
        const auto record = ModeRecovery::pending();
        recordedAtEachCommand.push_back(record && record->systemProxy);
        return std::nullopt;
    });
    auto proxy = SystemProxy::create(runner, HostPlatform::Linux);
    ASSERT_TRUE(runTask(proxy->apply(kHttp, kSocks)));
    ASSERT_FALSE(recordedAtEachCommand.empty());
    // Every command, including the first one, must have seen the record.
    for (bool recorded : recordedAtEachCommand)
        EXPECT_TRUE(recorded);
    ASSERT_TRUE(ModeRecovery::pending().has_value());

    runTask(proxy->clear());
    EXPECT_FALSE(ModeRecovery::pending().has_value());
}

TEST_F(SystemProxyTest, GSettingsSetsManualProxiesAndClearsToNone)
{
    auto proxy = SystemProxy::create(runner, HostPlatform::Linux);
    EXPECT_TRUE(runTask(proxy->apply(kHttp, kSocks)));
    runTask(proxy->clear());
    EXPECT_EQ(show(runner->commandLines()),
              show(platformtest::readCommandLines(platformtest::readData("plan-linux-systemproxy.jsonl"))));
}

TEST_F(SystemProxyTest, AFailedGSettingsCallFailsTheApplyAndIsUndone)
{
    // Only the switch of the mode key to manual fails, with a schema error.
    runner->answer("gsettings", {"set", "org.gnome.system.proxy", "mode", "'manual'"},
                   CommandResult::exited(1, {}, "No such schema \"org.gnome.system.proxy\"\n"));
    auto proxy = SystemProxy::create(runner, HostPlatform::Linux);
    try {
        runTask(proxy->apply(kHttp, kSocks));
        FAIL() << "apply should have failed";
    } catch (const PlatformError &e) {
        EXPECT_NE(std::string(e.what()).find("No such schema"), std::string::npos) << e.what();
    }
    // After the failure, the undo's last command sets the mode back to none, and the crash record
    // is cleared.
    EXPECT_EQ(runner->commandLines().back(), (QStringList{"gsettings", "set", "org.gnome.system.proxy", "mode", "'none'"}));
    EXPECT_FALSE(ModeRecovery::pending().has_value());
}

TEST_F(SystemProxyTest, NetworkSetupThatCannotStartFailsTheApply)
{
    runner->addResponder([](const RecordedCommand &c) -> std::optional<CommandResult> {
        // Only -setwebproxy fails, and it fails to start at all rather than exiting with an error.
        if (c.arguments.value(0) == "-setwebproxy")
            return CommandResult::notStarted("No such file or directory");
        return std::nullopt;
    });
    auto proxy = SystemProxy::create(runner, HostPlatform::MacOS);
    EXPECT_THROW(runTask(proxy->apply(kHttp, kSocks)), PlatformError);
    // The apply throws, but the undo still runs; its last command turns off the secure web proxy
    // state for Wi-Fi.
    EXPECT_EQ(runner->commandLines().back(), (QStringList{"networksetup", "-setsecurewebproxystate", "Wi-Fi", "off"}));
    EXPECT_FALSE(ModeRecovery::pending().has_value());
}

TEST_F(SystemProxyTest, UnsupportedPlatformFailsWithAClearMessage)
{
    auto proxy = SystemProxy::create(runner, HostPlatform::Other);
    EXPECT_FALSE(proxy->isSupported());
    try {
        runTask(proxy->apply(kHttp, kSocks));
        FAIL() << "apply should have failed";
    } catch (const PlatformError &e) {
        // The exception text must equal the unsupported message exactly.
        EXPECT_EQ(QString::fromUtf8(e.what()), UnsupportedSystemProxy::unsupportedMessage());
    }
    // Clearing on the unsupported backend runs nothing and leaves no record.
    runTask(proxy->clear());
    EXPECT_TRUE(runner->commands().empty());
    EXPECT_FALSE(ModeRecovery::pending().has_value());
}

TEST_F(SystemProxyTest, GVariantQuoting)
{
    // The value is wrapped in single quotes, with quotes and backslashes escaped: it's becomes
    // 'it\'s', back\slash becomes 'back\\slash', and an empty value becomes ''.
    const std::pair<QString, QString> cases[] = {
        {"127.0.0.1", "'127.0.0.1'"},
        {"", "''"},
        {"it's", "'it\\'s'"},
        {"back\\slash", "'back\\\\slash'"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(GSettingsSystemProxy::quoted(in), out);
}

TEST_F(SystemProxyTest, PhysicalInterfaceOfTheDefaultRoute)
{
    // The first interface line wins, and the space after the colon is optional. Output with no
    // interface line gives no name.
    const std::pair<QByteArray, std::optional<QString>> cases[] = {
        {"   route to: default\ndestination: default\n    gateway: 192.168.1.1\n  interface: en0\n", "en0"},
        {"interface:en7\ninterface: en8\n", "en7"},
        {"gateway: 10.0.0.1\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &[output, name] : cases)
        EXPECT_EQ(PhysicalInterface::parse(output), name) << output.toStdString();

    // find runs /sbin/route -n get default and parses its output.
    runner->answer("/sbin/route", {"-n", "get", "default"}, CommandResult::exited(0, "  interface: en1\n"));
    EXPECT_EQ(runTask(PhysicalInterface::find(*runner)), std::optional<QString>("en1"));
    RecordingCommandRunner failing;
    // A non-zero exit gives no name, even when the output contains an interface line.
    failing.setDefaultResult(CommandResult::exited(1, "  interface: en1\n"));
    EXPECT_EQ(runTask(PhysicalInterface::find(failing)), std::nullopt);
}
