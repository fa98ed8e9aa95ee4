/*
 * Keeps the process-wide CommandRunner in one function-local static. It is created as a
 * QProcessCommandRunner on the first shared() call, and again after setShared(nullptr).
 */
#include "engine/commandrunner.h"

#include "engine/qprocesscommandrunner.h"

namespace tovana {

namespace {
std::shared_ptr<CommandRunner> &sharedRunner()
{
    static std::shared_ptr<CommandRunner> runner;
    return runner;
}
}

std::shared_ptr<CommandRunner> CommandRunner::shared()
{
    auto &runner = sharedRunner();
    if (!runner)
        runner = std::make_shared<QProcessCommandRunner>();
    return runner;
}

void CommandRunner::setShared(std::shared_ptr<CommandRunner> runner)
{
    sharedRunner() = std::move(runner);
}

}
