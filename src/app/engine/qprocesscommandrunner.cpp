/*
 * Runs one external command to completion with QProcess under QCoro. It first checks that the
 * program can be found, bounds the start by the shorter of the command timeout and five seconds,
 * writes the standard input and closes it, then waits up to the timeout and kills the process when
 * that runs out. The output, exit code and error text go into one CommandResult. start instead
 * hands long-running commands to a QProcessRunningProcess owned by the caller.
 */
#include "engine/qprocesscommandrunner.h"

#include "engine/platformtimings.h"
#include "engine/qprocessrunningprocess.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <QCoroProcess>

#include <algorithm>

namespace tovana {

namespace {
// Starting a program takes milliseconds; a start that takes longer failed.
constexpr std::chrono::milliseconds kStartTimeout{5000};
}

QCoro::Task<CommandResult> QProcessCommandRunner::run(CommandRequest request)
{
    // A per-request timeout overrides the process-wide command timeout.
    const auto timeout = request.timeout.value_or(PlatformTimings::current().commandTimeout);
    QProcess process;
    if (!request.workingDirectory.isEmpty())
        process.setWorkingDirectory(request.workingDirectory);

    // A program that is not there fails at once; QCoro would only notice it
    // when the start-up wait runs out.
    const QString executable = request.program.contains(QLatin1Char('/'))
        ? (QFileInfo(request.program).isExecutable() ? request.program : QString())
        : QStandardPaths::findExecutable(request.program);
    if (executable.isEmpty())
        co_return CommandResult::notStarted(QCoreApplication::translate("Tovana", "no such program: ") + request.program);

    auto coro = qCoro(process);
    // For the default 20000 ms the start is bounded by 5000 ms; a request timeout of 2000 ms
    // bounds it by 2000 ms.
    const bool started = co_await coro.start(request.program, request.arguments, QIODevice::ReadWrite,
                                             std::min(timeout, kStartTimeout));
    if (!started) {
        const QString why = process.errorString();
        // A start that ran out of time may still be under way, so it is killed and briefly awaited
        // before the QProcess goes out of scope.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(1000);
        }
        co_return CommandResult::notStarted(why);
    }
    if (!request.standardInput.isEmpty())
        process.write(request.standardInput);
    // Closing the write channel gives the program end-of-input, so one that reads its standard
    // input does not wait for more.
    process.closeWriteChannel();

    CommandResult result;
    result.started = true;
    // A process that has already exited skips the wait.
    if (process.state() != QProcess::NotRunning) {
        const bool finished = co_await coro.waitForFinished(timeout);
        if (!finished && process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(1000);
            result.timedOut = true;
            result.errorText = QCoreApplication::translate("Tovana", "timed out after %1 ms").arg(timeout.count());
        }
    }
    // Output is read after a timeout too, so a killed command still reports what it printed.
    result.standardOutput = process.readAllStandardOutput();
    result.standardError = process.readAllStandardError();
    if (!result.timedOut) {
        // A crash gives exit code -1 with QProcess's error text; a timed-out result keeps
        // CommandResult's default exit code.
        if (process.exitStatus() == QProcess::NormalExit) {
            result.exitCode = process.exitCode();
        } else {
            result.exitCode = -1;
            result.errorText = process.errorString();
        }
    }
    co_return result;
}

std::unique_ptr<RunningProcess> QProcessCommandRunner::start(CommandRequest request, OutputHandler onStandardOutput,
                                                             OutputHandler onStandardError)
{
    // Nothing of the process is kept here; the caller owns it through the returned pointer.
    return std::make_unique<QProcessRunningProcess>(request, std::move(onStandardOutput),
                                                    std::move(onStandardError));
}

}
