#pragma once

#include "engine/commandrunner.h"
#include "engine/recordedcommand.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tovana {

// Runs nothing: records every call in order and answers from a script of
// canned results. Used by the tests and by `tovana-cli plan`.
class RecordingCommandRunner : public CommandRunner {
public:
    // Decides the answer to one call; nothing means "not mine, ask the next".
    using Responder = std::function<std::optional<CommandResult>(const RecordedCommand &)>;

    RecordingCommandRunner();

    QCoro::Task<CommandResult> run(CommandRequest request) override;
    std::unique_ptr<RunningProcess> start(CommandRequest request, OutputHandler onStandardOutput,
                                          OutputHandler onStandardError) override;

    // Answers calls whose program and arguments are exactly these.
    void answer(const QString &program, const QStringList &arguments, CommandResult result);
    // Answers calls the responder claims. Responders are asked before the
    // exact answers, the latest added first.
    void addResponder(Responder responder);
    // The answer when nothing else matched (exit code 0, no output by default).
    void setDefaultResult(CommandResult result);

    // Every call so far, in order.
    std::vector<RecordedCommand> commands() const;
    // Program and arguments of every call, in order.
    std::vector<QStringList> commandLines() const;
    void clear();

    // Output handlers of the most recently started program (empty when none),
    // so that a test can feed it output.
    void emitStandardOutput(const QByteArray &chunk);
    void emitStandardError(const QByteArray &chunk);
    // The most recently started program ends by itself (as a crash or a kill
    // would end it): isRunning() answers false from now on.
    void endLastStarted();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

}
