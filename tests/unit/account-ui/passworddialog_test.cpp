// The password never outlives the dialog: not in its readable properties,
// not in an argument list, not in a log line. And the root's prompt shows the
// dialog only with a host and ends the question with the dialog's answer, or
// with false when the host goes.
#include "engine/macostunhelper.h"
#include "engine/platformtimings.h"
#include "engine/recordingcommandrunner.h"
#include "engine/sudopassworddialog.h"
#include "storage/cacheutil.h"
#include "storage/keys.h"
#include "ui/qmlpasswordprompt.h"

#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QMetaProperty>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

#include <QCoroSignal>
#include <QCoroTask>
#include <QCoroTimer>

#include "unit/engine-platform/platformtestsupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace tovana;
using testsupport::runTask;

namespace {

// The only password any check here accepts. The fixture's sudo responder also accepts only this
// value, sent as its UTF-8 bytes plus a newline on standard input.
const QString kPassword = QStringLiteral("Right-One 42");

using platformtest::LogCapture;
using testsupport::waitUntil;

// Names of the readable text properties of `object` that contain `text`.
QStringList propertiesHolding(const QObject &object, const QString &text)
{
    QStringList found;
    const QMetaObject *meta = object.metaObject();
    // Walks every property of the meta-object, inherited ones such as objectName included, so a
    // copy in any readable property is caught, not only in text.
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        // A property whose value has no string form reads as empty here, so it is never reported.
        if (property.isReadable() && property.read(&object).toString().contains(text))
            found << QString::fromLatin1(property.name());
    }
    return found;
}

// A check that passes for kPassword only, and remembers what it was given.
struct RecordingCheck {
    QStringList given;
    SudoPasswordDialog::Check check()
    {
        return [this](QString password) -> QCoro::Task<bool> {
            // Recording each attempt lets tests prove that cancel never reaches the check and that
            // accept passes exactly the typed text.
            given << password;
            co_return password == kPassword;
        };
    }
};

// Answers like `runner`, but only after a moment, from the event loop.
class SlowRunner : public CommandRunner {
public:
    explicit SlowRunner(std::shared_ptr<RecordingCommandRunner> runner)
        : m_runner(std::move(runner))
    {
    }
    QCoro::Task<CommandResult> run(CommandRequest request) override
    {
        // The 20 ms sleep makes the result arrive only after the event loop turns, so every caller
        // must stay suspended instead of getting an answer at once.
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        co_return co_await m_runner->run(std::move(request));
    }
    std::unique_ptr<RunningProcess> start(CommandRequest request, OutputHandler out, OutputHandler err) override
    {
        // Only run() is delayed; start() goes straight to the wrapped runner.
        return m_runner->start(std::move(request), std::move(out), std::move(err));
    }

private:
    std::shared_ptr<RecordingCommandRunner> m_runner;
};

}

TEST(SudoPasswordDialogText, IsClearedWhenTheDialogFinishes)
{
    // viaAccept decides whether accept is tried before the cancel fallback; answer is the expected
    // argument of the finished signal.
    struct Case {
        const char *name;
        QString typed;
        bool viaAccept;
        bool answer;
    };
    // In the third case accept runs the check with a wrong text, which leaves the dialog open, so
    // the cancel branch below ends it with false.
    const Case cases[] = {
        {"accepted", kPassword, true, true},
        {"cancelled after typing", QStringLiteral("half typed"), false, false},
        {"cancelled after a wrong try", QStringLiteral("wrong one"), true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingCheck check;
        SudoPasswordDialog dialog(check.check());
        QSignalSpy finished(&dialog, &SudoPasswordDialog::finished);
        QSignalSpy textChanged(&dialog, &SudoPasswordDialog::textChanged);
        // What a binding sees when the dialog says it is done.
        QString textSeenAtFinish = QStringLiteral("not seen");
        // The connection fires synchronously with finished, so it records the text at the moment
        // of the signal: the text must already be cleared before finished is emitted.
        QObject::connect(&dialog, &SudoPasswordDialog::finished, [&] { textSeenAtFinish = dialog.text(); });

        dialog.setText(c.typed);
        // Before the end exactly one property, text, holds the value, so the later empty result
        // shows that it was cleared and was not simply never stored.
        ASSERT_EQ(propertiesHolding(dialog, c.typed), QStringList{QStringLiteral("text")});
        if (c.viaAccept)
            runTask(dialog.acceptAsync());
        // Cancel runs only when accept did not already end the dialog.
        if (!dialog.isFinished())
            dialog.cancel();

        ASSERT_EQ(finished.count(), 1);
        EXPECT_EQ(finished[0][0].toBool(), c.answer);
        // In the case cancelled after typing the list stays empty: cancel never calls the check.
        EXPECT_EQ(check.given, c.viaAccept ? QStringList{c.typed} : QStringList{});
        EXPECT_TRUE(dialog.text().isEmpty());
        EXPECT_TRUE(textSeenAtFinish.isEmpty());
        // Checked before the late edit below, so only the typing and the clear are counted.
        EXPECT_EQ(textChanged.count(), 2);   // typed, then cleared
        EXPECT_TRUE(propertiesHolding(dialog, c.typed).isEmpty());

        // A late edit (a field still bound) does not bring it back.
        dialog.setText(c.typed);
        EXPECT_TRUE(dialog.text().isEmpty());
        EXPECT_EQ(finished.count(), 1);
    }
}

TEST(SudoPasswordDialogText, AWrongPasswordKeepsTheDialogOpenWithItsText)
{
    RecordingCheck check;
    SudoPasswordDialog dialog(check.check());
    dialog.setText(QStringLiteral("wrong one"));
    runTask(dialog.acceptAsync());
    EXPECT_FALSE(dialog.isFinished());
    // acceptAsync has already awaited the check, so checking is back to false.
    EXPECT_FALSE(dialog.checking());
    EXPECT_EQ(dialog.errorText(), QStringLiteral("Mật khẩu không chính xác"));
    // The wrong text stays in place so the user can correct it.
    EXPECT_EQ(dialog.text(), QStringLiteral("wrong one"));
}

class RootPrompt : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The cached password is kept in memory, so these tests read and write no real cache.
        CacheUtil::useInMemoryForTests();
        // The immediate timings apply to every test in the fixture; TearDown puts the default ones
        // back.
        PlatformTimings::set(PlatformTimings::immediate());
        runner = std::make_shared<RecordingCommandRunner>();
        // Only `sudo -k -S -v` gets an answer here, exit 0 when standard input is the password
        // plus a newline and 1 otherwise; every other command returns nullopt from this responder.
        runner->addResponder([](const RecordedCommand &command) -> std::optional<CommandResult> {
            if (command.commandLine() == QStringList{"/usr/bin/sudo", "-k", "-S", "-v"})
                return CommandResult::exited(command.standardInput == kPassword.toUtf8() + '\n' ? 0 : 1);
            return std::nullopt;
        });
        MacosTunHelper::Environment environment;
        environment.platform = HostPlatform::MacOS;
        environment.contentsDirectory = QStringLiteral("/Applications/Tovana.app/Contents");
        environment.tempDirectory = QStringLiteral("/tmp");
        environment.writeConfig = [](const QString &, const QByteArray &) { return true; };
        MacosTunHelper::setInstance(std::make_unique<MacosTunHelper>(runner, environment));
        // The prompt is created after the helper is installed; the first test shows that it
        // becomes the helper's prompt without an explicit setPasswordPrompt call.
        prompt = std::make_unique<QmlPasswordPrompt>(nullptr);
    }
    void TearDown() override
    {
        // The prompt is destroyed while the helper still exists, since destroying it clears the
        // helper's prompt pointer, as the first test shows.
        prompt.reset();
        MacosTunHelper::setInstance(nullptr);
        PlatformTimings::set(PlatformTimings{});
    }

    // Answers the dialog as a user would, once the prompt shows it.
    void whenShown(std::function<void(SudoPasswordDialog &)> act)
    {
        // The prompt is the connection's context, so the handler goes away with it. dialogChanged
        // also fires when the dialog goes back to null, hence the check.
        QObject::connect(prompt.get(), &QmlPasswordPrompt::dialogChanged, prompt.get(), [this, act] {
            if (SudoPasswordDialog *dialog = prompt->dialog())
                act(*dialog);
        });
    }

    std::shared_ptr<RecordingCommandRunner> runner;
    std::unique_ptr<QmlPasswordPrompt> prompt;
    // Any QObject serves as the host that attach and detach take.
    QObject host;
};

TEST_F(RootPrompt, IsTheTunHelpersPromptWhileItLives)
{
    EXPECT_EQ(MacosTunHelper::instance().passwordPrompt(), prompt.get());
    prompt.reset();
    EXPECT_EQ(MacosTunHelper::instance().passwordPrompt(), nullptr);
}

TEST_F(RootPrompt, WithoutAHostNothingIsAsked)
{
    EXPECT_FALSE(prompt->canShow());
    // With no host the request ends with false before any command runs.
    EXPECT_FALSE(runTask(MacosTunHelper::instance()._requestSudoPassword()));
    EXPECT_TRUE(runner->commands().empty());

    prompt->attach(&host);
    EXPECT_TRUE(prompt->canShow());
    prompt->detach(&host);
    EXPECT_FALSE(prompt->canShow());
}

TEST_F(RootPrompt, TheRightPasswordIsKeptAndLeavesNoTrace)
{
    LogCapture logs;
    prompt->attach(&host);
    QPointer<SudoPasswordDialog> shown;
    int asked = 0;
    // The first try is wrong, so sudo verification runs twice in all.
    whenShown([&](SudoPasswordDialog &dialog) {
        ++asked;
        shown = &dialog;
        // After the wrong try, the user types the right one.
        QObject::connect(&dialog, &SudoPasswordDialog::errorTextChanged, &dialog, [dialog = &dialog] {
            // Reacts only when the error is set, so a change that empties it does not trigger
            // another accept.
            if (!dialog->errorText().isEmpty()) {
                dialog->setText(kPassword);
                dialog->accept();
            }
        }, Qt::QueuedConnection);
        dialog.setText(QStringLiteral("wrong one"));
        dialog.accept();
    });

    EXPECT_TRUE(runTask(MacosTunHelper::instance()._requestSudoPassword()));
    // The dialog stays open through the wrong try; no second dialog is shown.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(prompt->dialog(), nullptr);
    EXPECT_TRUE(MacosTunHelper::instance().sudoVerified());
    // The accepted password is kept in the cache under MAC_SUDO_PWD.
    EXPECT_EQ(CacheUtil::getString(QString::fromLatin1(Keys::MAC_SUDO_PWD)), std::optional<QString>(kPassword));
    // Only the prompt's own dialog object was shown; it is gone with the question.
    EXPECT_TRUE(shown.isNull());
    EXPECT_TRUE(propertiesHolding(*prompt, kPassword).isEmpty());

    int checks = 0;
    // Counts the verification runs and checks that no argument of any command carries either
    // password; only standard input may.
    for (const RecordedCommand &command : runner->commands()) {
        checks += command.commandLine() == QStringList{"/usr/bin/sudo", "-k", "-S", "-v"};
        for (const QString &word : command.commandLine())
            EXPECT_FALSE(word.contains(kPassword) || word.contains(QStringLiteral("wrong one"))) << word.toStdString();
    }
    EXPECT_EQ(checks, 2);
    for (const QString &line : LogCapture::lines())
        EXPECT_FALSE(line.contains(kPassword) || line.contains(QStringLiteral("wrong one"))) << line.toStdString();
}

TEST_F(RootPrompt, TheQuestionEndsWithFalseWhenTheDialogIsNotAnswered)
{
    enum class End { Cancel, HostLeaves, HostDestroyed, Dismiss };
    for (const End end : {End::Cancel, End::HostLeaves, End::HostDestroyed, End::Dismiss}) {
        // The case is traced by its enum position, 0 to 3.
        SCOPED_TRACE(int(end));
        auto transientHost = std::make_unique<QObject>();
        prompt->attach(transientHost.get());
        // Captures by reference and is disconnected after each case, so handlers do not pile up
        // across cases.
        auto connection = QObject::connect(prompt.get(), &QmlPasswordPrompt::dialogChanged, prompt.get(), [&] {
            SudoPasswordDialog *dialog = prompt->dialog();
            if (!dialog)
                return;
            dialog->setText(QStringLiteral("typed"));
            switch (end) {
            case End::Cancel:
                dialog->cancel();
                break;
            case End::HostLeaves:
                prompt->detach(transientHost.get());
                break;
            case End::HostDestroyed:
                // Destroying the host while the dialog is shown must end the question just as
                // detaching it does.
                transientHost.reset();
                break;
            case End::Dismiss:
                prompt->dismiss();
                break;
            }
        });
        EXPECT_FALSE(runTask(MacosTunHelper::instance()._requestSudoPassword()));
        QObject::disconnect(connection);
        EXPECT_EQ(prompt->dialog(), nullptr);
        EXPECT_FALSE(MacosTunHelper::instance().hasPassword());
        // Every ending comes before any accept, so no sudo command runs.
        EXPECT_TRUE(runner->commands().empty());
        // Leaves no host attached for the next case, which attaches a fresh one; skipped when the
        // host was destroyed.
        if (transientHost)
            prompt->detach(transientHost.get());
    }
}

TEST_F(RootPrompt, ASecondQuestionWhileOneIsShownIsRefused)
{
    prompt->attach(&host);
    SudoPasswordDialog first([](QString) -> QCoro::Task<bool> { co_return true; });
    SudoPasswordDialog second([](QString) -> QCoro::Task<bool> { co_return true; });
    std::optional<bool> firstAnswer;
    // The coroutine is started and not awaited; it runs until it suspends inside ask, leaving the
    // first dialog shown.
    [](QmlPasswordPrompt *prompt, SudoPasswordDialog *dialog, std::optional<bool> *answer) -> QCoro::Task<void> {
        *answer = co_await prompt->ask(*dialog);
    }(prompt.get(), &first, &firstAnswer);
    ASSERT_EQ(prompt->dialog(), &first);

    // The second ask gets false at once and does not replace the first dialog.
    EXPECT_FALSE(runTask(prompt->ask(second)));
    EXPECT_EQ(prompt->dialog(), &first);

    first.setText(QStringLiteral("x"));
    runTask(first.acceptAsync());
    // The first coroutine resumes from the event loop, so the test waits for its answer.
    ASSERT_TRUE(waitUntil([&] { return firstAnswer.has_value(); }));
    EXPECT_TRUE(*firstAnswer);
    EXPECT_EQ(prompt->dialog(), nullptr);
}

TEST(SudoPasswordDialogText, ACheckThatTakesItsTimeEndsTheSameWay)
{
    // The check answers later, from the event loop, as `sudo -k -S -v` does.
    QStringList given;
    SudoPasswordDialog dialog([&given](QString password) -> QCoro::Task<bool> {
        given << password;
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        co_return password == kPassword;
    });
    QSignalSpy finished(&dialog, &SudoPasswordDialog::finished);

    dialog.setText(QStringLiteral("wrong one"));
    dialog.accept();
    // Right after accept the check is suspended in its sleep, so checking is true.
    EXPECT_TRUE(dialog.checking());
    // Nothing else is taken while checking.
    dialog.accept();
    // Both calls are ignored: finished stays at zero and the check sees only two passwords.
    dialog.cancel();
    ASSERT_TRUE(waitUntil([&] { return !dialog.checking(); }));
    EXPECT_EQ(dialog.errorText(), QStringLiteral("Mật khẩu không chính xác"));
    EXPECT_EQ(finished.count(), 0);

    dialog.setText(kPassword);
    dialog.accept();
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    EXPECT_TRUE(finished[0][0].toBool());
    EXPECT_TRUE(dialog.text().isEmpty());
    EXPECT_EQ(given, (QStringList{QStringLiteral("wrong one"), kPassword}));
}

// `sudo -k -S -v` answers from the event loop, as the real one does: the check
// suspends the dialog's accept, the helper's acceptance and the question.
TEST_F(RootPrompt, APasswordCheckedLaterIsKept)
{
    MacosTunHelper::Environment environment;
    environment.platform = HostPlatform::MacOS;
    // Only verification is exercised, so this helper needs just the platform.
    MacosTunHelper::setInstance(std::make_unique<MacosTunHelper>(std::make_shared<SlowRunner>(runner), environment));
    // The new helper does not know the prompt built in SetUp, so it is set by hand.
    MacosTunHelper::instance().setPasswordPrompt(prompt.get());
    prompt->attach(&host);
    whenShown([](SudoPasswordDialog &dialog) {
        dialog.setText(kPassword);
        dialog.accept();
    });
    EXPECT_TRUE(runTask(MacosTunHelper::instance()._requestSudoPassword()));
    EXPECT_TRUE(MacosTunHelper::instance().sudoVerified());
}

TEST_F(RootPrompt, AKeptPasswordCheckedLaterStartsAndStopsTun)
{
    MacosTunHelper::Environment environment;
    environment.platform = HostPlatform::MacOS;
    environment.contentsDirectory = QStringLiteral("/Applications/Tovana.app/Contents");
    environment.tempDirectory = QStringLiteral("/tmp");
    environment.writeConfig = [](const QString &, const QByteArray &) { return true; };
    MacosTunHelper::setInstance(std::make_unique<MacosTunHelper>(std::make_shared<SlowRunner>(runner), environment));
    // The password is stored first; with no host attached, the request below can succeed only by
    // using the kept password without showing a dialog.
    runTask(CacheUtil::setString(QString::fromLatin1(Keys::MAC_SUDO_PWD), kPassword));
    EXPECT_TRUE(runTask(MacosTunHelper::instance()._requestSudoPassword()));
    // Both startTun and stopTun have to complete through the delayed runner; only startTun's
    // result is checked.
    EXPECT_TRUE(runTask(MacosTunHelper::instance().startTun(false, QStringLiteral("socks5://127.0.0.1:10809"), {})));
    runTask(MacosTunHelper::instance().stopTun({}));
}
