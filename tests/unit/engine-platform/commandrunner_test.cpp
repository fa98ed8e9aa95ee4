/*
 * Checks the process-backed command runner against real system tools, and the recording runner
 * that other tests use in its place. One-shot runs go through run() and are awaited with runTask;
 * the result reports started, timedOut, exitCode and both output streams. Long-lived runs go
 * through start() with callbacks for each output chunk, and return a process handle that takes
 * more input, can close its input, or can be terminated. Streamed output arrives only while the Qt
 * event loop runs, which spinUntil provides with a bounded wait.
 */
#include "engine/qprocesscommandrunner.h"
#include "engine/recordingcommandrunner.h"
#include "engine/recordingrunningprocess.h"

#include "platformtestsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tovana;
using testsupport::runTask;

namespace {

// Runs the Qt event loop until done returns true or ms milliseconds pass, so a started process can
// deliver its output callbacks. It returns quietly on timeout and leaves the following EXPECT to
// report the failure.
void spinUntil(const std::function<bool()> &done, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
}

}

// The third argument to make becomes the program's standard input, so `read` gets the line and
// echoes it back. `exit 3` shows that a started run with a nonzero exit code is not succeeded().
TEST(QProcessCommandRunnerTest, PassesStandardInputAndCollectsOutputsAndExitCode)
{
    QProcessCommandRunner runner;
    const auto result = runTask(runner.run(CommandRequest::make(
        "/bin/sh", {"-c", "read line; echo \"got:$line\"; echo oops >&2; exit 3"}, "secret-line\n")));
    EXPECT_TRUE(result.started);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.standardOutput, "got:secret-line\n");
    EXPECT_EQ(result.standardError, "oops\n");
    EXPECT_FALSE(result.succeeded());
}

TEST(QProcessCommandRunnerTest, ArgumentsReachTheProgramVerbatimWithoutAShell)
{
    QProcessCommandRunner runner;
    // Each argument holds characters a shell would expand, split or run. printf applies "%s\n"
    // once per argument, so the five arguments come back as five lines, each followed by a
    // newline.
    const QStringList tricky{"$(id)", "a b", "; rm -rf /", "'quoted'", "`uname`"};
    const auto result = runTask(runner.run(CommandRequest::make("/usr/bin/printf", QStringList{"%s\\n"} + tricky)));
    ASSERT_TRUE(result.succeeded());
    EXPECT_EQ(result.standardOutput, tricky.join('\n').toUtf8() + '\n');
}

TEST(QProcessCommandRunnerTest, AMissingProgramIsReportedAsNotStarted)
{
    QProcessCommandRunner runner;
    // started false, exitCode -1 and a non-empty errorText set a program that never ran apart from
    // one that ran and failed.
    const auto result = runTask(runner.run(CommandRequest::make("/nonexistent/tovana-no-such-tool", {})));
    EXPECT_FALSE(result.started);
    EXPECT_EQ(result.exitCode, -1);
    EXPECT_FALSE(result.errorText.isEmpty());
}

TEST(QProcessCommandRunnerTest, AProgramPastItsTimeoutIsKilled)
{
    QProcessCommandRunner runner;
    auto request = CommandRequest::make("/bin/sleep", {"30"});
    // A 200 ms timeout against a 30-second sleep. The process counts as started but timed out with
    // exitCode -1, and the whole run must finish well under 5 seconds.
    request.timeout = std::chrono::milliseconds(200);
    QElapsedTimer clock;
    clock.start();
    const auto result = runTask(runner.run(request));
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.exitCode, -1);
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST(QProcessCommandRunnerTest, RunsInTheGivenWorkingDirectory)
{
    QTemporaryDir dir;
    QProcessCommandRunner runner;
    const auto result = runTask(runner.run(CommandRequest::make("/bin/pwd", {}, {}, dir.path())));
    // canonicalPath resolves any symlinks in the temporary directory's path, so the comparison
    // holds where pwd reports the resolved path.
    EXPECT_EQ(QString::fromUtf8(result.standardOutput).trimmed(), QDir(dir.path()).canonicalPath());
}

TEST(QProcessCommandRunnerTest, AStartedProgramKeepsItsInputOpenAndStreamsOutput)
{
    QProcessCommandRunner runner;
    QByteArray out;
    QByteArray err;
    // The script reads "first" from the initial input and echoes it to stdout. It then blocks on a
    // second line that only write() can supply and echoes that to stderr. Finally `cat` keeps it
    // alive on the open input, so terminate() is the only way it ends.
    auto process = runner.start(CommandRequest::make("/bin/sh", {"-c", "read a; echo \"1:$a\"; read b; echo \"2:$b\" >&2; cat"}, "first\n"),
                                [&](const QByteArray &chunk) { out += chunk; },
                                [&](const QByteArray &chunk) { err += chunk; });
    spinUntil([&] { return out.contains("1:first"); });
    EXPECT_TRUE(process->isRunning());
    process->write("second\n");
    spinUntil([&] { return err.contains("2:second"); });
    EXPECT_EQ(out, "1:first\n");
    EXPECT_EQ(err, "2:second\n");
    process->terminate();
    spinUntil([&] { return !process->isRunning(); });
    EXPECT_FALSE(process->isRunning());
}

TEST(QProcessCommandRunnerTest, ClosingTheInputEndsItAfterWhatWasWritten)
{
    QProcessCommandRunner runner;
    QByteArray out;
    // `cat` ends only when its standard input does.
    auto process = runner.start(CommandRequest::make("/bin/cat", {}, "password\n"),
                                [&](const QByteArray &chunk) { out += chunk; }, {});
    // The initial input, then "more", then the close. The write after closeInput is dropped, so
    // the output is exactly the two lines, and `cat` exiting shows that end-of-input was
    // delivered.
    process->write("more\n");
    process->closeInput();
    process->write("dropped\n");
    spinUntil([&] { return !process->isRunning(); });
    EXPECT_FALSE(process->isRunning());
    EXPECT_EQ(out, "password\nmore\n");
}

TEST(RecordingRunningProcessTest, ClosingTheInputIsReportedOnceAndDropsLaterWrites)
{
    QByteArray written;
    int closed = 0;
    // The first callback receives written bytes and the last is called when the input closes.
    // Closing twice calls it once, later writes are dropped, and the process still counts as
    // running because closing its input does not end it.
    RecordingRunningProcess process([&](const QByteArray &bytes) { written += bytes; }, {}, [&] { ++closed; });
    process.write("pw\n");
    EXPECT_FALSE(process.isInputClosed());
    process.closeInput();
    process.closeInput();
    process.write("late");
    EXPECT_TRUE(process.isInputClosed());
    EXPECT_TRUE(process.isRunning());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(written, "pw\n");
}

TEST(RecordingCommandRunnerTest, RecordsCallsAndAnswersFromTheScript)
{
    RecordingCommandRunner runner;
    // answer() matches on program and exact arguments. The responder below is asked for commands
    // without an answer, and returning nullopt passes the command on.
    runner.answer("/usr/bin/uname", {"-m"}, CommandResult::exited(0, "arm64\n"));
    runner.addResponder([](const RecordedCommand &c) -> std::optional<CommandResult> {
        if (c.program == "/bin/false")
            return CommandResult::exited(1);
        return std::nullopt;
    });
    EXPECT_EQ(runTask(runner.run(CommandRequest::make("/usr/bin/uname", {"-m"}))).standardOutput, "arm64\n");
    EXPECT_EQ(runTask(runner.run(CommandRequest::make("/bin/false", {}))).exitCode, 1);
    // Neither the scripted answer nor the responder matches this command, and the test expects
    // exit code 0 for it.
    EXPECT_EQ(runTask(runner.run(CommandRequest::make("/bin/other", {"x"}, "in"))).exitCode, 0);

    // A start is recorded like a run, with started and terminated flags. Its initial input and
    // later writes accumulate into one standardInput, "pw\nmore".
    auto process = runner.start(CommandRequest::make("/bin/helper", {"cfg"}, "pw\n"), {}, {});
    process->write("more");
    process->terminate();

    const auto calls = runner.commands();
    // Three runs plus one start, recorded in call order; commandLines() lists the program followed
    // by its arguments.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[2].standardInput, "in");
    EXPECT_TRUE(calls[3].started);
    EXPECT_TRUE(calls[3].terminated);
    EXPECT_EQ(calls[3].standardInput, "pw\nmore");
    EXPECT_EQ(runner.commandLines()[0], (QStringList{"/usr/bin/uname", "-m"}));
}
