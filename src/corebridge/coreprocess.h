#pragma once

#include "outputtail.h"

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace tovana {

// One child process started without a shell, its standard output and error collected
// into a tail, its standard input /dev/null. The child gets SIGTERM when the
// application dies (PR_SET_PDEATHSIG) and runs in a process group of its own, so a
// Ctrl-C in the terminal reaches the application, which then stops it in order.
class CoreProcess
{
public:
    struct Launch
    {
        std::string executable; // absolute path
        std::vector<std::string> arguments; // without the program name
        std::string workingDirectory; // "" keeps the application's
        std::vector<std::string> extraEnvironment; // NAME=value, added to ours
        bool outlivesCaller = false; // off the main thread, start it from the launcher thread
    };

    CoreProcess() = default;
    ~CoreProcess();
    CoreProcess(const CoreProcess &) = delete;
    CoreProcess &operator=(const CoreProcess &) = delete;

    // Starts the child; false with a reason when it could not be executed.
    bool start(const Launch &launch, std::string &error);

    pid_t pid() const { return pid_; }

    // True once the child has ended; reaps it.
    bool hasExited();

    // How it ended, e.g. "exited with status 23" or "killed by signal 9".
    std::string exitDescription() const;

    // Waits up to timeout for the child to end by itself; true when it has.
    bool waitForExit(std::chrono::milliseconds timeout);

    // SIGTERM to the child's group, SIGKILL after grace, then reaped. Safe to repeat.
    void stop(std::chrono::milliseconds grace);

    // The last part of what the child wrote.
    std::string output() const { return tail_.text(); }

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = 0;
    OutputTail tail_;
};

}
