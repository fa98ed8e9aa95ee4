/*
 * Runs a helper program for a test and cleans it up. The constructor spawns it with posix_spawnp,
 * which looks the name up on PATH without a shell, and sends its stdout and stderr to /dev/null.
 * The destructor sends SIGTERM, polls for the exit for about two seconds, then kills and reaps the
 * child. waitForPort polls every 10 ms until the port accepts.
 */
#include "testchild.h"

#include "bridgetestenv.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>

extern char **environ;

namespace tovana {

TestChild::TestChild(const std::vector<std::string> &command)
{
    // These pointers point into `command`, which outlives the spawn; the const_cast only fits the
    // argv type.
    std::vector<char *> argv;
    for (const std::string &arg : command)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        throw std::runtime_error("cannot start " + command.front());
}

TestChild::~TestChild()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        // 200 polls of 10 ms give the child about two seconds to exit after SIGTERM.
        for (int i = 0; i < 200 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Once the loop has reaped the child, waitpid returns -1 rather than 0, so SIGKILL goes
        // only to a child that is still running.
        if (::waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
    }
}

bool TestChild::waitForPort(int port, int timeoutMs) const
{
    // A timeoutMs of zero or less returns false without a single try.
    for (int waited = 0; waited < timeoutMs; waited += 10) {
        if (BridgeTestEnv::accepts(port))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}
