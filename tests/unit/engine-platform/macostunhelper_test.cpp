/*
 * Tests the plain macOS tunnel helper through a recording command runner. The checks cover the
 * exact sudo sequence of a start and stop, host routes deduplicated with the DNS resolvers, checks
 * on gateway and address text, the helper path chosen by architecture, where the configuration
 * file goes and with what permissions, the crash record, and password masking in logs. The fixture
 * stores the one accepted password so no prompt is needed, answers uname and the /bin/sh gateway
 * query through responders, and keeps the last configuration write. hostRoutes and netRoutes read
 * the recorded route commands back, which is how most tests see what a start and stop did.
 */
#include "engine/macostunhelper.h"
#include "engine/moderecovery.h"
#include "engine/platformtimings.h"
#include "engine/recordingcommandrunner.h"
#include "engine/recordingrunningprocess.h"
#include "engine/sudopassworddialog.h"
#include "storage/cacheutil.h"
#include "storage/keys.h"
#include "storage/logmask.h"

#include "platformtestsupport.h"
#include "support/unsavablestore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace tovana;
using platformtest::show;
using testsupport::runTask;

namespace {

// The password holds shell metacharacters. The tests require it never to appear in an argument or
// log line, only on sudo's standard input.
const QString kPassword = QStringLiteral("c0rrect horse;$(id)");
const QString kSocks = QStringLiteral("socks5://127.0.0.1:10809");
const QString kContents = QStringLiteral("/Applications/Tovana.app/Contents");
const QString kGateway = QStringLiteral("192.168.1.1");

// The permission bits of `path`, or -1 when it is missing.
int modeOf(const QString &path)
{
    // lstat reports a symlink's own mode rather than its target's, and the mask keeps the
    // permission bits together with setuid, setgid and sticky.
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

class MacosTunHelperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CacheUtil::useInMemoryForTests();
        PlatformTimings::set(PlatformTimings::immediate());
        runner = std::make_shared<RecordingCommandRunner>();
        setArchitecture("arm64\n");
        setGateway(kGateway.toUtf8() + "\n");
        platformtest::acceptOnlyPassword(*runner, kPassword);
        runTask(CacheUtil::setString(QString::fromLatin1(Keys::MAC_SUDO_PWD), kPassword));
    }

    void setArchitecture(const QByteArray &answer)
    {
        // Responders are added rather than replaced, so a test that calls this again adds a second
        // answer next to the first.
        runner->addResponder([answer](const RecordedCommand &c) -> std::optional<CommandResult> {
            if (c.program == "/usr/bin/uname")
                return CommandResult::exited(0, answer);
            return std::nullopt;
        });
    }
    void setGateway(const QByteArray &answer)
    {
        runner->addResponder([answer](const RecordedCommand &c) -> std::optional<CommandResult> {
            if (c.program == "/bin/sh")
                return CommandResult::exited(0, answer);
            return std::nullopt;
        });
    }

    std::unique_ptr<MacosTunHelper> makeHelper(HostPlatform platform = HostPlatform::MacOS)
    {
        MacosTunHelper::Environment environment;
        environment.platform = platform;
        environment.contentsDirectory = kContents;
        environment.tempDirectory = QStringLiteral("/tmp");
        // Only the last write is kept: a second write in one test overwrites path and bytes.
        environment.writeConfig = [this](const QString &path, const QByteArray &bytes) {
            writtenPath = path;
            writtenBytes = bytes;
            return true;
        };
        return std::make_unique<MacosTunHelper>(runner, environment);
    }

    // The targets of `route add|delete -host`, in order.
    std::vector<QString> hostRoutes(const QString &verb) const
    {
        std::vector<QString> targets;
        for (const auto &line : runner->commandLines()) {
            // A host route is sudo -S /sbin/route add|delete -host target gateway, seven words,
            // and its last word must always be the fixture's gateway.
            if (line.size() == 7 && line[2] == "/sbin/route" && line[3] == verb && line[4] == "-host") {
                EXPECT_EQ(line[6], kGateway);
                targets.push_back(line[5]);
            }
        }
        return targets;
    }
    int netRoutes(const QString &verb) const
    {
        int count = 0;
        // The comparison adds 1 for each matching -net line.
        for (const auto &line : runner->commandLines())
            count += line.size() == 7 && line[2] == "/sbin/route" && line[3] == verb && line[4] == "-net";
        return count;
    }

    std::shared_ptr<RecordingCommandRunner> runner;
    QString writtenPath;
    QByteArray writtenBytes;
};

}

TEST_F(MacosTunHelperTest, StartAndStopRunTheExactSequence)
{
    platformtest::LogCapture logs;
    auto helper = makeHelper();
    const QStringList ips{"203.0.113.10", "203.0.113.10", "8.8.8.8", "198.51.100.7"};
    // Start and stop get the same list, duplicate included, so both halves of the data file come
    // from one input.
    ASSERT_TRUE(runTask(helper->startTun(true, kSocks, ips)));
    runTask(helper->stopTun(ips));

    // The expected plan is read from a data file of command lines, compared in full and in order.
    EXPECT_EQ(show(runner->commandLines()),
              show(platformtest::readCommandLines(platformtest::readData("plan-macos-vpn.jsonl"))));

    const auto calls = runner->commands();
    for (const auto &call : calls) {
        for (const QString &argument : call.arguments)
            EXPECT_FALSE(argument.contains(kPassword)) << argument.toStdString();
        // Everything that asks sudo for the password gets it, and only it, on standard input.
        if (call.program.endsWith("sudo"))
            EXPECT_EQ(call.standardInput, kPassword.toUtf8() + '\n') << call.arguments.join(' ').toStdString();
        else
            EXPECT_TRUE(call.standardInput.isEmpty());
    }
    // The started command is the long-running helper, as opposed to the commands that run and
    // finish. Stop must have terminated it.
    const auto helperCall = std::find_if(calls.begin(), calls.end(), [](const RecordedCommand &c) { return c.started; });
    ASSERT_NE(helperCall, calls.end());
    EXPECT_EQ(helperCall->workingDirectory, kContents + "/Resources");
    EXPECT_TRUE(helperCall->terminated);

    // With a writer given nothing is made on disk: the path names the pattern.
    EXPECT_EQ(writtenPath, "/tmp/Tovana-XXXXXX/configTun.yaml");
    EXPECT_EQ(writtenBytes, platformtest::readData("configTun.yaml"));

    // Logged commands drop the sudo -S prefix and show the outcome in brackets.
    EXPECT_TRUE(logs.contains("[sudo ok] /sbin/route add -net 1.0.0.0/8 198.18.0.1"));
    EXPECT_TRUE(logs.contains("[sudo ok] /usr/bin/pkill -9 burrow"));
    for (const QString &line : platformtest::LogCapture::lines())
        EXPECT_FALSE(line.contains(kPassword)) << line.toStdString();
}

TEST_F(MacosTunHelperTest, HostRoutesAreDeduplicatedWithTheDnsServers)
{
    const QString a = "203.0.113.10";
    const QString b = "198.51.100.7";
    const struct {
        QStringList ips;
        bool dns;
        std::vector<QString> routes;
    } cases[] = {
        {{a, a}, true, {a, "1.1.1.1", "1.0.0.1", "8.8.8.8", "8.8.4.4"}},
        {{"8.8.8.8"}, true, {"8.8.8.8", "1.1.1.1", "1.0.0.1", "8.8.4.4"}},
        {{a, b, a}, false, {a, b}},
        {{}, true, {"1.1.1.1", "1.0.0.1", "8.8.8.8", "8.8.4.4"}},
        {{" " + a + " ", "example.com", "-net", "2001:db8::1"}, false, {a}},
    };
    for (const auto &c : cases) {
        runner->clear();
        auto helper = makeHelper();
        ASSERT_TRUE(runTask(helper->startTun(c.dns, kSocks, c.ips)));
        EXPECT_EQ(hostRoutes("add"), c.routes) << c.ips.join(',').toStdString();
        runTask(helper->stopTun(c.ips));
        EXPECT_EQ(hostRoutes("delete"), c.routes) << c.ips.join(',').toStdString();
        // The nine captured networks are routed in every case, whatever the host list.
        EXPECT_EQ(netRoutes("add"), 9);
        EXPECT_EQ(netRoutes("delete"), 9);
    }
}

TEST_F(MacosTunHelperTest, StopWithAnEmptyListUndoesTheLastStart)
{
    auto helper = makeHelper();
    ASSERT_TRUE(runTask(helper->startTun(true, kSocks, {"203.0.113.10"})));
    runner->clear();
    runTask(helper->stopTun({}));
    // The empty list falls back to what the last start remembered, including the resolvers added
    // because dns was on.
    EXPECT_EQ(hostRoutes("delete"), (std::vector<QString>{"203.0.113.10", "1.1.1.1", "1.0.0.1", "8.8.8.8", "8.8.4.4"}));

    // The start's memory is spent: a second stop has no host routes left to delete.
    runner->clear();
    runTask(helper->stopTun({}));
    EXPECT_TRUE(hostRoutes("delete").empty());
    // The captured networks are deleted on every stop, remembered or not.
    EXPECT_EQ(netRoutes("delete"), 9);
}

TEST_F(MacosTunHelperTest, WithoutAGatewayOnlyTheCapturedNetworksAreRouted)
{
    // A blank gateway answer leaves no gateway, so no host route can be formed.
    setGateway("\n");
    auto helper = makeHelper();
    ASSERT_TRUE(runTask(helper->startTun(true, kSocks, {"203.0.113.10"})));
    runTask(helper->stopTun({"203.0.113.10"}));
    for (const auto &line : runner->commandLines())
        EXPECT_FALSE(line.contains("-host")) << line.join(' ').toStdString();
    EXPECT_EQ(netRoutes("add"), 9);
    EXPECT_EQ(netRoutes("delete"), 9);
}

TEST_F(MacosTunHelperTest, TheHelperPathFollowsTheArchitecture)
{
    // Only "arm64" maps to arm64. Any other answer, including an empty one, falls back to x64.
    const std::pair<QByteArray, QString> cases[] = {{"arm64\n", "arm64"}, {"x86_64\n", "x64"}, {"", "x64"}};
    for (const auto &[uname, arch] : cases) {
        EXPECT_EQ(MacosTunHelper::architectureName(uname), arch);
        runner->clear();
        setArchitecture(uname);
        auto helper = makeHelper();
        ASSERT_TRUE(runTask(helper->startTun(false, kSocks, {})));
        const QString expected = kContents + "/Resources/Burrow/" + arch + "/burrow";
        const auto lines = runner->commandLines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QStringList &l) {
            // The helper binary for the chosen architecture is made executable through sudo before
            // it is started.
            return l == QStringList{"/usr/bin/sudo", "-S", "/bin/chmod", "+x", expected};
        })) << expected.toStdString();
    }
}

TEST_F(MacosTunHelperTest, ASocksUrlWithoutHostStartsNothing)
{
    auto helper = makeHelper();
    // Without a host there is nothing to put in the configuration, so start returns false before
    // any sudo command beyond the password check.
    EXPECT_FALSE(runTask(helper->startTun(true, "socks5://:10809", {"203.0.113.10"})));
    for (const auto &line : runner->commandLines()) {
        if (line != platformtest::sudoCheckLine())
            EXPECT_NE(line.value(0), "/usr/bin/sudo") << line.join(' ').toStdString();
    }
    EXPECT_TRUE(writtenPath.isEmpty());
    EXPECT_FALSE(ModeRecovery::pending().has_value());
}

TEST_F(MacosTunHelperTest, OutsideMacOSStartAnswersFalseAndRunsNothing)
{
    platformtest::LogCapture logs;
    auto helper = makeHelper(HostPlatform::Linux);
    // On any platform other than macOS, start returns false and stop does nothing, with no command
    // at all recorded.
    EXPECT_FALSE(runTask(helper->startTun(true, kSocks, {"203.0.113.10"})));
    runTask(helper->stopTun({"203.0.113.10"}));
    EXPECT_TRUE(runner->commands().empty());
    EXPECT_TRUE(logs.contains("TUN mode is only available on macOS"));
}

TEST_F(MacosTunHelperTest, FailuresAndHelperOutputAreLoggedAndTheSequenceGoesOn)
{
    runner->addResponder([](const RecordedCommand &c) -> std::optional<CommandResult> {
        if (c.arguments.mid(1) == QStringList{"/sbin/route", "add", "-net", "2.0.0.0/7", "198.18.0.1"})
            return CommandResult::exited(1, {}, "route: writing to routing socket: File exists");
        return std::nullopt;
    });
    platformtest::LogCapture logs;
    auto helper = makeHelper();
    ASSERT_TRUE(runTask(helper->startTun(false, kSocks, {"203.0.113.10"})));
    // Output of the started helper is logged with its own prefix, and standard error is marked
    // ERR.
    runner->emitStandardOutput("tunnel up");
    runner->emitStandardError("warning: slow");

    EXPECT_TRUE(logs.contains("[sudo error] /sbin/route add -net 2.0.0.0/7 198.18.0.1 -> 1\n"
                              "route: writing to routing socket: File exists"));
    EXPECT_EQ(netRoutes("add"), 9);
    EXPECT_TRUE(logs.contains("[burrow] tunnel up"));
    EXPECT_TRUE(logs.contains("[burrow:ERR] warning: slow"));
}

TEST_F(MacosTunHelperTest, TheConfigurationFileIsWrittenByteForByteIntoAFreshPrivateDirectory)
{
    // The YAML built from host and port must match the data file byte for byte.
    EXPECT_EQ(MacosTunHelper::tunConfigYaml("127.0.0.1", 10809), platformtest::readData("configTun.yaml"));

    QTemporaryDir temp;
    // The old, predictable place, taken by someone else: never used.
    ASSERT_TRUE(QDir(temp.path()).mkdir("Tovana"));
    // No writer is set, so this helper makes real directories and files under temp.
    MacosTunHelper::Environment environment;
    environment.platform = HostPlatform::MacOS;
    environment.contentsDirectory = kContents;
    environment.tempDirectory = temp.path();
    MacosTunHelper helper(runner, environment);
    // Before any start, the path reports the XXXXXX pattern rather than a real directory.
    EXPECT_EQ(helper.configFilePath(), temp.path() + "/Tovana-XXXXXX/configTun.yaml");

    // The helper is started on the file of this start; returns that path.
    auto startAndFindConfig = [&]() -> QString {
        runner->clear();
        EXPECT_TRUE(runTask(helper.startTun(false, kSocks, {})));
        for (const auto &call : runner->commands()) {
            if (call.started)
                return call.arguments.value(2);
        }
        return {};
    };
    const QString first = startAndFindConfig();
    const QString folder = QFileInfo(first).absolutePath();
    EXPECT_EQ(first, helper.configFilePath());
    EXPECT_TRUE(QFileInfo(folder).fileName().startsWith("Tovana-")) << folder.toStdString();
    EXPECT_NE(QFileInfo(folder).fileName(), "Tovana-XXXXXX");
    // The fresh directory sits directly inside the temp directory and replaces the pattern's
    // XXXXXX with a unique suffix.
    EXPECT_EQ(QFileInfo(folder).absolutePath(), QFileInfo(temp.path()).absoluteFilePath());
    // The directory is readable only by its owner (0700) and the file only by its owner without
    // execute (0600).
    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_EQ(modeOf(first), 0600);
    QFile file(first);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), platformtest::readData("configTun.yaml"));
    // The existing fixed-name directory is left untouched and empty.
    EXPECT_TRUE(QDir(temp.path() + "/Tovana").isEmpty());

    // Each start has its own directory; the previous one goes.
    const QString second = startAndFindConfig();
    EXPECT_NE(QFileInfo(second).absolutePath(), folder);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(modeOf(QFileInfo(second).absolutePath()), 0700);

    // Stopping removes it.
    runTask(helper.stopTun({}));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(second).absolutePath()));
    // After stop the directory is gone and the path reports the pattern again.
    EXPECT_EQ(helper.configFilePath(), temp.path() + "/Tovana-XXXXXX/configTun.yaml");
}

TEST_F(MacosTunHelperTest, AConfigurationThatCannotBeWrittenStartsNothing)
{
    QTemporaryDir temp;
    MacosTunHelper::Environment environment;
    environment.platform = HostPlatform::MacOS;
    environment.contentsDirectory = kContents;
    // No writer is given and the temp directory does not exist, so writing the configuration
    // fails.
    environment.tempDirectory = temp.path() + "/missing";
    MacosTunHelper helper(runner, environment);
    runner->clear();
    EXPECT_FALSE(runTask(helper.startTun(false, kSocks, {"203.0.113.10"})));
    for (const auto &line : runner->commandLines())
        EXPECT_FALSE(line.size() > 1 && line[0] == "/usr/bin/sudo" && line[1] == "-S") << line.join(' ').toStdString();
}

TEST_F(MacosTunHelperTest, TheHelpersInputClosesRightAfterThePassword)
{
    // Wraps the recorder to see what the helper does with the started program.
    class InputWatchingRunner : public CommandRunner {
    public:
        explicit InputWatchingRunner(std::shared_ptr<RecordingCommandRunner> inner)
            : m_inner(std::move(inner))
        {
        }
        QCoro::Task<CommandResult> run(CommandRequest request) override { return m_inner->run(std::move(request)); }
        std::unique_ptr<RunningProcess> start(CommandRequest request, OutputHandler out, OutputHandler err) override
        {
            std::shared_ptr<RunningProcess> recorded = m_inner->start(std::move(request), std::move(out), std::move(err));
            // The third callback records how many commands the recorder held when the helper
            // closed the started process's input.
            return std::make_unique<RecordingRunningProcess>([recorded](const QByteArray &bytes) { recorded->write(bytes); },
                                                             [recorded] { recorded->terminate(); },
                                                             [this] { closedAfter.push_back(m_inner->commands().size()); });
        }
        std::vector<std::size_t> closedAfter;

    private:
        std::shared_ptr<RecordingCommandRunner> m_inner;
    };

    auto watching = std::make_shared<InputWatchingRunner>(runner);
    MacosTunHelper::Environment environment;
    environment.platform = HostPlatform::MacOS;
    environment.contentsDirectory = kContents;
    environment.tempDirectory = QStringLiteral("/tmp");
    environment.writeConfig = [](const QString &, const QByteArray &) { return true; };
    MacosTunHelper helper(watching, environment);
    ASSERT_TRUE(runTask(helper.startTun(false, kSocks, {"203.0.113.10"})));

    const auto calls = runner->commands();
    const auto started = std::find_if(calls.begin(), calls.end(), [](const RecordedCommand &c) { return c.started; });
    ASSERT_NE(started, calls.end());
    // Closed once, before anything else ran, with nothing but the password line given.
    ASSERT_EQ(watching->closedAfter.size(), 1u);
    // The close came right after the start was recorded, before any later command, so the helper
    // received only the password line.
    EXPECT_EQ(watching->closedAfter[0], std::size_t(started - calls.begin()) + 1);
    EXPECT_EQ(started->standardInput, kPassword.toUtf8() + '\n');
}

TEST_F(MacosTunHelperTest, OnlyDottedIpv4AddressesCount)
{
    // Four dotted decimal parts from 0 to 255 pass, zero and all-255 included.
    for (const char *good : {"192.168.1.1", "0.0.0.0", "255.255.255.255", "10.0.0.138"})
        EXPECT_TRUE(MacosTunHelper::isIpv4Address(good)) << good;
    // Anything else fails: surrounding whitespace, trailing text, IPv6, too few parts, a leading
    // zero, a part over 255, a second line, an option word, a scope suffix, a name or a prefix
    // length.
    for (const char *bad : {"", " 192.168.1.1", "192.168.1.1 ", "1.2.3.4; rm -rf /", "fe80::1", "::ffff:1.2.3.4",
                            "10.1", "192.168.001.1", "256.1.1.1", "1.2.3.4\n5.6.7.8", "-interface", "1.2.3.4%en0",
                            "localhost", "1.2.3.4/24"})
        EXPECT_FALSE(MacosTunHelper::isIpv4Address(bad)) << bad;
}

// A default gateway `route` printed that is not one IPv4 address never reaches
// a `route` command; the captured networks are still routed.
class GatewayOutputTest : public MacosTunHelperTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(GatewayOutputTest, NeverReachesRoute)
{
    const QString printed = QString::fromUtf8(GetParam());
    setGateway(printed.toUtf8() + "\n");
    auto helper = makeHelper();
    ASSERT_TRUE(runTask(helper->startTun(true, kSocks, {"203.0.113.10"})));
    // An answer that is not one IPv4 address leaves no gateway, not a partial one.
    EXPECT_EQ(helper->gateway().value_or(QString()), QString());
    runTask(helper->stopTun({}));

    EXPECT_TRUE(hostRoutes("add").empty());
    EXPECT_TRUE(hostRoutes("delete").empty());
    // Only the captured networks are routed, once on start and once on stop.
    EXPECT_EQ(netRoutes("add"), int(MacosTunHelper::capturedNetworks().size()));
    EXPECT_EQ(netRoutes("delete"), int(MacosTunHelper::capturedNetworks().size()));
    const QString trimmed = printed.trimmed();
    for (const auto &line : runner->commandLines()) {
        // The printed text, trimmed, appears in no route command. Blank answers are skipped
        // because an empty string is contained in any line.
        if (line.contains("/sbin/route") && !trimmed.isEmpty())
            EXPECT_FALSE(line.contains(trimmed)) << line.join(' ').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(NotIpv4, GatewayOutputTest,
                         ::testing::Values("1.2.3.4; rm -rf /", "fe80::1", "", "   ", "192.168.1.1\n10.0.0.1",
                                           "-interface en0", "10.1", "gateway: 192.168.1.1"));

TEST_F(MacosTunHelperTest, TheCrashRecordCoversTheTunFromStartToStop)
{
    auto helper = makeHelper();
    ASSERT_TRUE(runTask(helper->startTun(true, kSocks, {"203.0.113.10"})));
    const auto record = ModeRecovery::pending();
    ASSERT_TRUE(record.has_value());
    // The record taken at start holds the bypass list, the gateway and the DNS flag, which is what
    // recovery needs to undo the routes.
    EXPECT_TRUE(record->tun);
    EXPECT_EQ(record->bypassIps, QStringList{"203.0.113.10"});
    EXPECT_EQ(record->gateway, kGateway);
    EXPECT_TRUE(record->dnsRoutes);

    runTask(helper->stopTun({}));
    EXPECT_FALSE(ModeRecovery::pending().has_value());
}

TEST_F(MacosTunHelperTest, ARecordThatCannotBeSavedChangesNothing)
{
    QTemporaryDir dir;
    // The store refuses to save, so the crash record cannot be written.
    ASSERT_TRUE(testsupport::useUnsavableStore(dir));
    runTask(CacheUtil::setString(QString::fromLatin1(Keys::MAC_SUDO_PWD), kPassword));

    auto helper = makeHelper();
    runner->clear();
    // Start returns false rather than run without a record. Only the password check ran, so
    // nothing started and helperStopped stays false.
    EXPECT_FALSE(runTask(helper->startTun(true, kSocks, {"203.0.113.10"})));
    // The password was checked; nothing ran as administrator, no helper started.
    for (const auto &line : runner->commandLines())
        EXPECT_FALSE(line.size() > 1 && line[0] == "/usr/bin/sudo" && line[1] == "-S") << line.join(' ').toStdString();
    EXPECT_TRUE(writtenPath.isEmpty());
    EXPECT_FALSE(helper->helperStopped());
    EXPECT_FALSE(ModeRecovery::pending().has_value());
}

TEST_F(MacosTunHelperTest, TheAdministratorPasswordIsMaskedWhileHeldAndWhileTried)
{
    const QString line = QStringLiteral("sudo said: ") + kPassword;
    const QString wrong = QStringLiteral("not the password");
    // What a log line would show while `sudo -v` checks the typed password.
    QStringList seenDuringChecks;
    // Each password the sudo check reads is passed through the log mask at the moment it is tried.
    runner->addResponder([&](const RecordedCommand &c) -> std::optional<CommandResult> {
        if (platformtest::isSudoCheck(c))
            seenDuringChecks << LogMask::apply(QString::fromUtf8(c.standardInput).trimmed());
        return std::nullopt;
    });
    // The stored copy is removed so the password has to come from the scripted prompt.
    runTask(CacheUtil::removeKey());

    auto helper = makeHelper();
    platformtest::ScriptedPrompt prompt;
    // The script enters a wrong password first, then the right one, so two checks run.
    prompt.script = [&](SudoPasswordDialog &dialog) -> QCoro::Task<void> {
        dialog.setText(wrong);
        co_await dialog.acceptAsync();
        dialog.setText(kPassword);
        co_await dialog.acceptAsync();
    };
    helper->setPasswordPrompt(&prompt);
    ASSERT_TRUE(runTask(helper->_requestSudoPassword()));
    helper->setPasswordPrompt(nullptr);
    // Both tries, the wrong one included, are masked while they are being checked.
    EXPECT_EQ(seenDuringChecks, (QStringList{QStringLiteral("<masked>"), QStringLiteral("<masked>")}));
    EXPECT_EQ(LogMask::apply(wrong), wrong) << "a password that was only tried is not masked afterwards";

    // Closing the application removes the stored copy; the copy still held
    // in memory stays masked.
    runTask(helper->forgetStoredPassword());
    ASSERT_FALSE(CacheUtil::getString(QString::fromLatin1(Keys::MAC_SUDO_PWD)).has_value());
    EXPECT_EQ(LogMask::apply(line), QStringLiteral("sudo said: <masked>"));

    // forgetPassword drops the copy in memory, and after that the password is no longer masked.
    runTask(helper->forgetPassword());
    EXPECT_EQ(LogMask::apply(line), line);
}

TEST_F(MacosTunHelperTest, AHelperThatEndsByItselfIsSeenUntilStopped)
{
    auto helper = makeHelper();
    EXPECT_FALSE(helper->helperStopped());
    ASSERT_TRUE(runTask(helper->startTun(false, kSocks, {"203.0.113.10"})));
    EXPECT_FALSE(helper->helperStopped());
    // helperStopped turns true only when the started helper ends on its own, and stopTun resets
    // it.
    runner->endLastStarted();
    EXPECT_TRUE(helper->helperStopped());
    runTask(helper->stopTun({}));
    EXPECT_FALSE(helper->helperStopped());
}
