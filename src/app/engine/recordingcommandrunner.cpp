/*
 * A fake command runner: run() and start() copy each request into a RecordedCommand and append it
 * to one shared State. run() answers from the responders, then the exact command-line answers,
 * then the default result. Started processes hold only a weak pointer to that State, so they can
 * outlive the runner and then record nothing. The test hooks reach only the most recently started
 * program.
 */
#include "engine/recordingcommandrunner.h"

#include "engine/recordingrunningprocess.h"

#include <utility>

namespace tovana {

struct RecordingCommandRunner::State {
    std::vector<RecordedCommand> commands;
    std::vector<Responder> responders;
    std::vector<std::pair<QStringList, CommandResult>> answers;
    CommandResult defaultResult = CommandResult::exited(0);
    OutputHandler lastStdout;
    OutputHandler lastStderr;
    // Set to end the most recently started program "by itself".
    std::shared_ptr<bool> lastEnded;

    // Responders are asked from newest to oldest, then exact answers in the order they were added.
    // The first match wins, so a later duplicate answer for the same line never applies.
    CommandResult answerFor(const RecordedCommand &command) const
    {
        for (auto it = responders.rbegin(); it != responders.rend(); ++it) {
            if (auto result = (*it)(command))
                return *result;
        }
        const QStringList line = command.commandLine();
        for (const auto &[key, result] : answers) {
            if (key == line)
                return result;
        }
        return defaultResult;
    }
};

RecordingCommandRunner::RecordingCommandRunner()
    : m_state(std::make_shared<State>())
{
}

QCoro::Task<CommandResult> RecordingCommandRunner::run(CommandRequest request)
{
    RecordedCommand command;
    command.program = request.program;
    command.arguments = request.arguments;
    command.standardInput = request.standardInput;
    command.workingDirectory = request.workingDirectory;
    m_state->commands.push_back(command);
    co_return m_state->answerFor(command);
}

std::unique_ptr<RunningProcess> RecordingCommandRunner::start(CommandRequest request, OutputHandler onStandardOutput,
                                                              OutputHandler onStandardError)
{
    RecordedCommand command;
    command.program = request.program;
    command.arguments = request.arguments;
    command.standardInput = request.standardInput;
    command.workingDirectory = request.workingDirectory;
    command.started = true;
    m_state->commands.push_back(command);
    // This index lets the process callbacks add later writes and the termination to this entry.
    // After clear(), their bounds check skips indices beyond the current log.
    const std::size_t index = m_state->commands.size() - 1;
    m_state->lastStdout = std::move(onStandardOutput);
    m_state->lastStderr = std::move(onStandardError);

    // Each start gets a fresh flag, so endLastStarted() reaches only the newest process; earlier
    // processes keep their own unset flag.
    m_state->lastEnded = std::make_shared<bool>(false);

    // The pointer is weak so the process does not keep the runner's state alive.
    std::weak_ptr<State> weak = m_state;
    auto process = std::make_unique<RecordingRunningProcess>(
        [weak, index](const QByteArray &bytes) {
            if (auto state = weak.lock(); state && index < state->commands.size())
                state->commands[index].standardInput += bytes;
        },
        [weak, index] {
            if (auto state = weak.lock(); state && index < state->commands.size())
                state->commands[index].terminated = true;
        });
    process->setEndedFlag(m_state->lastEnded);
    return process;
}

void RecordingCommandRunner::answer(const QString &program, const QStringList &arguments, CommandResult result)
{
    QStringList line{program};
    line += arguments;
    m_state->answers.emplace_back(std::move(line), std::move(result));
}

void RecordingCommandRunner::addResponder(Responder responder)
{
    m_state->responders.push_back(std::move(responder));
}

void RecordingCommandRunner::setDefaultResult(CommandResult result)
{
    m_state->defaultResult = std::move(result);
}

std::vector<RecordedCommand> RecordingCommandRunner::commands() const
{
    return m_state->commands;
}

std::vector<QStringList> RecordingCommandRunner::commandLines() const
{
    std::vector<QStringList> lines;
    lines.reserve(m_state->commands.size());
    for (const auto &command : m_state->commands)
        lines.push_back(command.commandLine());
    return lines;
}

void RecordingCommandRunner::clear()
{
    m_state->commands.clear();
}

void RecordingCommandRunner::emitStandardOutput(const QByteArray &chunk)
{
    if (m_state->lastStdout)
        m_state->lastStdout(chunk);
}

void RecordingCommandRunner::emitStandardError(const QByteArray &chunk)
{
    if (m_state->lastStderr)
        m_state->lastStderr(chunk);
}

void RecordingCommandRunner::endLastStarted()
{
    if (m_state->lastEnded)
        *m_state->lastEnded = true;
}

}
