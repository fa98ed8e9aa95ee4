// The core must not outlive the application, however the application ends.
#include "bridgetestenv.h"

#include "libcore.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

// posix_spawn takes an explicit environment, so the child's environment is built from this one
// plus the helper variable.
extern char **environ;

namespace tovana {
namespace {

// Carries the configuration to the child run; whether it is set decides if the helper test skips
// or acts as the application.
constexpr const char *helperVariable = "COREBRIDGE_HELPER_CONFIG";

// Not a test of its own: the stand-in application that CoreBridgeExit starts and kills.
TEST(CoreBridgeHelperApplication, HoldsACoreUntilKilled)
{
    const char *config = std::getenv(helperVariable);
    if (!config)
        GTEST_SKIP() << "only runs as the application of CoreBridgeExit";
    // The answer is printed between brackets so the parent can tell an empty answer, meaning a
    // successful start, from output that has not arrived yet.
    const std::string answer = BridgeTestEnv::take(StartCore(config));
    std::printf("started:[%s]\n", answer.c_str());
    // stdout is a pipe here and so fully buffered; without the flush the parent would see nothing
    // before its deadline.
    std::fflush(stdout);
    // Keeps the process and its core alive long enough for the parent to find the core and kill
    // the process; SIGKILL leaves no chance for cleanup code in this process.
    std::this_thread::sleep_for(std::chrono::seconds(30));
}

TEST(CoreBridgeExit, TheCoreDiesWithAKilledApplication)
{
    const int socksPort = BridgeTestEnv::freePort();
    const int httpPort = BridgeTestEnv::freePort();
    const std::string config = BridgeTestEnv::fixture(
        "proxy_config.json", {{"SOCKS_PORT", std::to_string(socksPort)}, {"HTTP_PORT", std::to_string(httpPort)}});

    // readlink does not add a terminator, so the buffer is zeroed and one byte is kept free.
    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e)
        env.emplace_back(*e);
    env.push_back(std::string(helperVariable) + "=" + config);
    // envp is built only after the last push_back to env, since a reallocation could move the
    // strings and leave these pointers dangling.
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    // Makes the child run only the helper test.
    std::string filter = "--gtest_filter=CoreBridgeHelperApplication.*";
    char *argv[] = {self, filter.data(), nullptr};

    int out[2];
    // The parent closes its copy of the write end so that a read returns 0 once the child is gone;
    // dup2 gives the child a stdout that survives exec despite O_CLOEXEC.
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    pid_t app = -1;
    ASSERT_EQ(::posix_spawn(&app, self, &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);

    // Wait (bounded) for the application to report its start.
    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Stops when a "started:[" followed by "]" has arrived, at the deadline, or when the pipe ends
    // or fails; the 100 ms poll lets the deadline be rechecked.
    while (output.find("started:[") == std::string::npos || output.find(']', output.find("started:[")) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline)
            break;
        pollfd p {out[0], POLLIN, 0};
        if (::poll(&p, 1, 100) != 1)
            continue;
        char buffer[1024];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        output.append(buffer, static_cast<size_t>(n));
    }
    ::close(out[0]);
    // Looked up while the application still runs, because the search is keyed on its pid.
    const std::vector<pid_t> cores = BridgeTestEnv::children("v2ray", app);

    ::kill(app, SIGKILL);
    int status = 0;
    ::waitpid(app, &status, 0);

    EXPECT_NE(output.find("started:[]"), std::string::npos) << output;
    ASSERT_EQ(cores.size(), 1u);
    bool ended = false;
    // Up to 500 rounds of 10 ms, about 5 s, for the core to end on its own.
    for (int i = 0; i < 500 && !ended; ++i) {
        ended = BridgeTestEnv::hasEnded(cores.front());
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(ended) << "core " << cores.front() << " outlived its application";
    // A leftover core is killed so that it holds no ports for later tests.
    if (!ended)
        ::kill(cores.front(), SIGKILL);
    for (int i = 0; i < 100 && !BridgeTestEnv::canBind(socksPort); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(BridgeTestEnv::canBind(socksPort));
}

}
}
