// A core library for tests that must kill the core on its own: the
// functions of libcore.h over a child process, tovana-peer running the
// configuration. StartCore answers once every inbound port accepts; killing
// the child ("tovana-core-child" on its command line) is a core that died
// while the client still runs, and CoreRunning tells so once the child is
// gone. Traffic is "0,0" and probes fail.
#include "libcore.h"

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace {

std::mutex g_mutex;
pid_t g_child = 0;
std::string g_configPath;

char *owned(const std::string &s)
{
    char *copy = static_cast<char *>(std::malloc(s.size() + 1));
    if (copy)
        std::memcpy(copy, s.c_str(), s.size() + 1);
    return copy;
}

bool accepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

void stopLocked()
{
    if (g_child > 0) {
        ::kill(g_child, SIGTERM);
        for (int i = 0; i < 100 && ::waitpid(g_child, nullptr, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (::waitpid(g_child, nullptr, WNOHANG) == 0) {
            ::kill(g_child, SIGKILL);
            ::waitpid(g_child, nullptr, 0);
        }
        g_child = 0;
    }
    if (!g_configPath.empty())
        std::remove(g_configPath.c_str());
    g_configPath.clear();
}

std::string start(const std::string &config)
{
    std::vector<int> ports;
    const auto parsed = nlohmann::json::parse(config, nullptr, false);
    if (!parsed.is_object())
        return "configuration is not a JSON object";
    if (parsed.contains("inbounds") && parsed["inbounds"].is_array()) {
        for (const auto &in : parsed["inbounds"]) {
            if (in.is_object() && in.contains("port") && in["port"].is_number_integer())
                ports.push_back(in["port"].get<int>());
        }
    }
    const char *peer = std::getenv("TOVANA_PEER_PROGRAM");
    if (!peer || !*peer)
        return "TOVANA_PEER_PROGRAM is not set";

    char path[] = "/tmp/tovana-core-child-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0)
        return "cannot write the configuration";
    ::close(fd);
    std::ofstream(path) << config;
    g_configPath = path;

    // The file name carries the marker tests look for on the command line.
    char *argv[] = {const_cast<char *>(peer), path, nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, peer, nullptr, nullptr, argv, environ) != 0)
        return "cannot start tovana-peer";
    g_child = pid;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int port : ports) {
        while (!accepts(port)) {
            if (::waitpid(pid, nullptr, WNOHANG) == pid) {
                g_child = 0;
                return "the core ended at its start";
            }
            if (std::chrono::steady_clock::now() > deadline) {
                stopLocked();
                return "the core did not listen in time";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    return {};
}

}

extern "C" {

int CoreRunning(void)
{
    std::lock_guard lock(g_mutex);
    if (g_child <= 0)
        return 0;
    if (::waitpid(g_child, nullptr, WNOHANG) == g_child) {
        g_child = 0;  // reaped: the number may name another process from now on
        return 0;
    }
    return 1;
}

char *StartCore(const char *configJson)
{
    std::lock_guard lock(g_mutex);
    stopLocked();
    return owned(start(configJson ? configJson : ""));
}

char *StopCore(void)
{
    std::lock_guard lock(g_mutex);
    stopLocked();
    return owned("");
}

char *GetTraffic(void)
{
    return owned("0,0");
}

int64_t MeasureOutboundDelay(const char *, const char *)
{
    return -1;
}

int64_t MeasureDelay(const char *)
{
    return -1;
}

void SetMemoryLimit(void) {}

void InitEnv(const char *, const char *) {}

char *LibVersion(void)
{
    return owned("child-process test core");
}

}
