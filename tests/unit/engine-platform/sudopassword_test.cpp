/*
 * Drives MacosTunHelper's sudo password handling against a recording runner instead of real
 * commands. Each test starts with an in-memory cache, a canned default gateway, and a sudo check
 * that accepts only kPassword. A scripted prompt stands in for the dialog. The tests check when
 * the dialog is shown, and when a stored password is checked, kept or removed. They also check
 * that nothing privileged runs without a verified password, and that no password typed into the
 * dialog appears in command arguments or log lines.
 */
#include "engine/macostunhelper.h"
#include "engine/moderecovery.h"
#include "engine/platformtimings.h"
#include "engine/recordingcommandrunner.h"
#include "engine/sudopassworddialog.h"
#include "storage/cacheutil.h"
#include "storage/keys.h"

#include "platformtestsupport.h"

#include <gtest/gtest.h>

using namespace tovana;
using testsupport::runTask;

namespace {

const QString kPassword = QStringLiteral("Right-One 42");
const QString kSocks = QStringLiteral("socks5://127.0.0.1:10809");
// The cache key under which the helper keeps the password.
const QString kKey = QString::fromLatin1(Keys::MAC_SUDO_PWD);

class SudoPasswordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An in-memory cache, so a password stored in one test does not carry over into the next.
        CacheUtil::useInMemoryForTests();
        PlatformTimings::set(PlatformTimings::immediate());
        runner = std::make_shared<RecordingCommandRunner>();
        runner->answer("/bin/sh", {"-c", "/sbin/route -n get default | /usr/bin/grep gateway | /usr/bin/awk '{print $2}'"},
                       CommandResult::exited(0, "10.0.0.1\n"));
        platformtest::acceptOnlyPassword(*runner, kPassword);
        MacosTunHelper::Environment environment;
        environment.platform = HostPlatform::MacOS;
        environment.contentsDirectory = "/Applications/Tovana.app/Contents";
        environment.tempDirectory = "/tmp";
        // Reports success without writing anything, so the tests touch no files.
        environment.writeConfig = [](const QString &, const QByteArray &) { return true; };
        helper = std::make_unique<MacosTunHelper>(runner, environment);
        // The prompt is declared before the helper, so members are destroyed in reverse order: the
        // helper goes first and never holds a dangling prompt pointer.
        helper->setPasswordPrompt(&prompt);
    }

    int passwordChecks() const
    {
        int n = 0;
        for (const auto &line : runner->commandLines())
            n += line == platformtest::sudoCheckLine();
        return n;
    }
    // Whether anything but the password check went through sudo.
    bool ranPrivileged() const
    {
        for (const auto &line : runner->commandLines()) {
            // value(0) returns an empty string for an empty command line, so such a line counts as
            // unprivileged instead of failing.
            if (line.value(0) == "/usr/bin/sudo" && line != platformtest::sudoCheckLine())
                return true;
        }
        return false;
    }

    std::shared_ptr<RecordingCommandRunner> runner;
    platformtest::ScriptedPrompt prompt;
    std::unique_ptr<MacosTunHelper> helper;
};

}

TEST_F(SudoPasswordTest, TheDialogRejectsAWrongPasswordThenKeepsTheRightOne)
{
    platformtest::LogCapture logs;
    bool emptyAcceptRanNothing = false;
    prompt.script = [&](SudoPasswordDialog &dialog) -> QCoro::Task<void> {
        // "Cho phép" with an empty field does nothing.
        co_await dialog.acceptAsync();
        // Saved here and asserted after startTun returns. Accepting with an empty field must run
        // no command, leave the dialog open, and leave it not checking.
        emptyAcceptRanNothing = runner->commands().empty() && !dialog.isFinished() && !dialog.checking();

        dialog.setText("wrong password");
        // A wrong password gets the error text, leaves the dialog open and idle, and stores
        // nothing.
        co_await dialog.acceptAsync();
        EXPECT_EQ(dialog.errorText(), "Mật khẩu không chính xác");
        EXPECT_FALSE(dialog.isFinished());
        EXPECT_FALSE(dialog.checking());
        EXPECT_FALSE(CacheUtil::getString(kKey).has_value());

        // Typing removes the error.
        dialog.setText(kPassword);
        EXPECT_TRUE(dialog.errorText().isEmpty());
        co_await dialog.acceptAsync();
        EXPECT_TRUE(dialog.isFinished());
    };

    ASSERT_TRUE(runTask(helper->startTun(false, kSocks, {"203.0.113.10"})));
    EXPECT_TRUE(emptyAcceptRanNothing);
    EXPECT_EQ(prompt.asks, 1);
    // Two checks, one for the wrong password and one for the right one. The empty accept ran none.
    EXPECT_EQ(passwordChecks(), 2);
    EXPECT_TRUE(helper->sudoVerified());
    EXPECT_EQ(CacheUtil::getString(kKey), std::optional<QString>(kPassword));

    // The password travels only on standard input. No argument of any command may contain either
    // password.
    for (const auto &call : runner->commands()) {
        for (const QString &argument : call.arguments) {
            EXPECT_FALSE(argument.contains(kPassword));
            EXPECT_FALSE(argument.contains("wrong password"));
        }
    }
    for (const QString &line : platformtest::LogCapture::lines()) {
        EXPECT_FALSE(line.contains(kPassword)) << line.toStdString();
        EXPECT_FALSE(line.contains("wrong password")) << line.toStdString();
    }

    // The kept password is checked again at the next start, without a dialog.
    runner->clear();
    ASSERT_TRUE(runTask(helper->startTun(false, kSocks, {})));
    EXPECT_EQ(prompt.asks, 1);
    EXPECT_EQ(passwordChecks(), 1);
}

TEST_F(SudoPasswordTest, AStoredPasswordThatStillWorksIsUsedWithoutTheDialog)
{
    runTask(CacheUtil::setString(kKey, kPassword));
    ASSERT_TRUE(runTask(helper->startTun(false, kSocks, {})));
    EXPECT_EQ(prompt.asks, 0);
    EXPECT_TRUE(helper->sudoVerified());
    // A stored password that passes its check unlocks privileged commands with no dialog.
    EXPECT_TRUE(ranPrivileged());
}

TEST_F(SudoPasswordTest, AStoredPasswordThatNoLongerWorksIsRemovedAndTheDialogShown)
{
    runTask(CacheUtil::setString(kKey, "old password"));
    // Starts as a non-empty sentinel, so the assertion below fails if the script never ran.
    std::optional<QString> storedWhileAsking = QStringLiteral("not looked at");
    prompt.script = [&](SudoPasswordDialog &dialog) -> QCoro::Task<void> {
        storedWhileAsking = CacheUtil::getString(kKey);
        dialog.cancel();
        co_return;
    };
    EXPECT_FALSE(runTask(helper->startTun(false, kSocks, {})));
    EXPECT_EQ(prompt.asks, 1);
    // The stale password was already removed from the cache by the time the dialog opened.
    EXPECT_FALSE(storedWhileAsking.has_value());
    EXPECT_FALSE(helper->sudoVerified());
    EXPECT_FALSE(helper->hasPassword());
    EXPECT_FALSE(ranPrivileged());
}

TEST_F(SudoPasswordTest, NoPasswordMeansNothingIsStartedOrUndone)
{
    const struct {
        bool showable;
        bool cancels;
    } cases[] = {{true, true}, {false, false}};
    for (const auto &c : cases) {
        runner->clear();
        prompt.showable = c.showable;
        // Captures c by reference. This is valid because runTask finishes the start inside the
        // same loop iteration.
        prompt.script = [&](SudoPasswordDialog &dialog) -> QCoro::Task<void> {
            if (c.cancels)
                dialog.cancel();
            co_return;
        };
        EXPECT_FALSE(runTask(helper->startTun(true, kSocks, {"203.0.113.10"})));
        runTask(helper->stopTun({"203.0.113.10"}));
        // Neither the start nor the stop ran any command, not even a password check.
        EXPECT_TRUE(runner->commands().empty());
        // A start that never happened leaves no crash record behind.
        EXPECT_FALSE(ModeRecovery::pending().has_value());
    }
}

TEST_F(SudoPasswordTest, StopWithoutAPasswordLeavesTheTunAndItsRecord)
{
    runTask(CacheUtil::setString(kKey, kPassword));
    ASSERT_TRUE(runTask(helper->startTun(false, kSocks, {"203.0.113.10"})));
    // The password changes while connected; the user then cancels the dialog.
    runner->addResponder([](const RecordedCommand &c) -> std::optional<CommandResult> {
        if (platformtest::isSudoCheck(c))
            return CommandResult::exited(1);
        return std::nullopt;
    });
    prompt.script = [](SudoPasswordDialog &dialog) -> QCoro::Task<void> {
        dialog.cancel();
        co_return;
    };
    // Cleared so that only commands run by the stop are examined.
    runner->clear();
    runTask(helper->stopTun({}));
    EXPECT_FALSE(ranPrivileged());
    // The TUN record stays in place because nothing was undone.
    ASSERT_TRUE(ModeRecovery::pending().has_value());
    EXPECT_TRUE(ModeRecovery::pending()->tun);
}

TEST_F(SudoPasswordTest, ForgettingThePassword)
{
    runTask(CacheUtil::setString(kKey, kPassword));
    ASSERT_TRUE(runTask(helper->startTun(false, kSocks, {})));

    // At application close: only the stored copy goes.
    runTask(helper->forgetStoredPassword());
    EXPECT_FALSE(CacheUtil::getString(kKey).has_value());
    EXPECT_TRUE(helper->hasPassword());

    // The settings screen's "ask again": the held one goes too.
    runTask(CacheUtil::setString(kKey, kPassword));
    // Removes both the cached copy and the held password, and the helper no longer counts as
    // verified.
    runTask(helper->forgetPassword());
    EXPECT_FALSE(CacheUtil::getString(kKey).has_value());
    EXPECT_FALSE(helper->hasPassword());
    EXPECT_FALSE(helper->sudoVerified());
}
