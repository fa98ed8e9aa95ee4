#pragma once

#include "engine/commandrequest.h"
#include "engine/runningprocess.h"

#include <QByteArray>

#include <QCoroTask>

#include <functional>
#include <memory>

namespace tovana {

// The one way the application runs external programs. The product uses the
// QProcess runner; tests and the dry-run planner use RecordingCommandRunner.
class CommandRunner {
public:
    // Receives one chunk of a running program's standard output or error.
    using OutputHandler = std::function<void(const QByteArray &chunk)>;

    virtual ~CommandRunner() = default;

    // Runs the program to its end: writes `standardInput` and closes it,
    // collects both outputs, waits for the exit code (bounded by the timeout).
    // Never throws; a program that cannot be started gives started == false.
    virtual QCoro::Task<CommandResult> run(CommandRequest request) = 0;

    // Starts a long-running program, writes `standardInput` (the input stays
    // open) and hands every output chunk to the handlers as it arrives. The
    // handlers are called on the event loop, never after the process object
    // is destroyed. Destroying the object kills a program still running.
    // Never throws; check isRunning() for a failed start.
    virtual std::unique_ptr<RunningProcess> start(CommandRequest request, OutputHandler onStandardOutput,
                                                  OutputHandler onStandardError) = 0;

    // The process-wide runner (a QProcessCommandRunner unless replaced).
    static std::shared_ptr<CommandRunner> shared();
    // Replaces the process-wide runner; nullptr restores the QProcess runner.
    static void setShared(std::shared_ptr<CommandRunner> runner);
};

}
