#pragma once

#include "engine/commandrunner.h"

namespace tovana {

// Runs programs for real through QProcess, awaited with QCoro.
class QProcessCommandRunner : public CommandRunner {
public:
    QCoro::Task<CommandResult> run(CommandRequest request) override;
    std::unique_ptr<RunningProcess> start(CommandRequest request, OutputHandler onStandardOutput,
                                          OutputHandler onStandardError) override;
};

}
