// How long StartCore takes until every inbound listens, next to the time the bare
// core (v2ray spawned directly, ports polled) needs for the same configuration.
// The difference is what the bridge adds.
#include "libcore.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace tovana {
namespace {

using Clock = std::chrono::steady_clock;

int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

bool accepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// The application's shape of configuration: SOCKS and HTTP inbounds, freedom outbound.
// withApi adds what the bridge adds, so the bare core does the same work.
std::string configuration(int socks, int http, int api)
{
    std::string inbounds = R"({"tag":"in_proxy","listen":"127.0.0.1","port":)" + std::to_string(socks)
                           + R"(,"protocol":"socks","settings":{"auth":"noauth","udp":true}},)"
                           + R"({"tag":"in_http","listen":"127.0.0.1","port":)" + std::to_string(http)
                           + R"(,"protocol":"http","settings":{"timeout":360}})";
    std::string extra;
    if (api > 0) {
        inbounds += R"(,{"tag":"api","listen":"127.0.0.1","port":)" + std::to_string(api)
                    + R"(,"protocol":"dokodemo-door","settings":{"address":"127.0.0.1"}})";
        extra = R"("api":{"tag":"api","services":["StatsService"]},)"
                R"("routing":{"rules":[{"type":"field","inboundTag":["api"],"outboundTag":"api"}]},)";
    }
    return R"({"stats":{},"policy":{"system":{"statsInboundUplink":true,"statsInboundDownlink":true}},)"
           R"("log":{"loglevel":"error"},)"
           + extra + R"("inbounds":[)" + inbounds + R"(],"outbounds":[{"tag":"direct","protocol":"freedom"}]})";
}

// Seconds from the StartCore call to its return (every inbound listening); < 0 on failure.
double bridgeStart()
{
    const std::string config = configuration(freePort(), freePort(), 0);
    const auto start = Clock::now();
    char *answer = StartCore(config.c_str());
    const auto end = Clock::now();
    const bool ok = answer && answer[0] == '\0';
    std::free(answer);
    std::free(StopCore());
    return ok ? std::chrono::duration<double>(end - start).count() : -1;
}

// Seconds from spawning v2ray on the same configuration (with the statistics inbound
// the bridge adds) until all three ports accept connections; < 0 on failure.
double bareStart(const std::string &dir)
{
    const std::string file = dir + "/config.json";
    const int ports[] = {freePort(), freePort(), freePort()};
    if (FILE *f = std::fopen(file.c_str(), "w")) {
        std::fputs(configuration(ports[0], ports[1], ports[2]).c_str(), f);
        std::fclose(f);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = "v2ray", flag = "-config", path = file;
    char *argv[] = {program.data(), flag.data(), path.data(), nullptr};

    const auto start = Clock::now();
    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, "v2ray", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    bool listening = false;
    const auto deadline = start + std::chrono::seconds(10);
    while (rc == 0 && Clock::now() < deadline) {
        listening = accepts(ports[0]) && accepts(ports[1]) && accepts(ports[2]);
        if (listening)
            break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const auto end = Clock::now();
    if (rc == 0) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
    ::unlink(file.c_str());
    return listening ? std::chrono::duration<double>(end - start).count() : -1;
}

void StartCoreUntilListening(benchmark::State &state)
{
    for (auto _ : state) {
        const double seconds = bridgeStart();
        if (seconds < 0) {
            state.SkipWithError("StartCore failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

void BareCoreUntilListening(benchmark::State &state)
{
    char dir[] = "/tmp/corebridge-bench-XXXXXX";
    if (!::mkdtemp(dir)) {
        state.SkipWithError("no temporary directory");
        return;
    }
    for (auto _ : state) {
        const double seconds = bareStart(dir);
        if (seconds < 0) {
            state.SkipWithError("v2ray did not listen");
            break;
        }
        state.SetIterationTime(seconds);
    }
    ::rmdir(dir);
}

// Both in each iteration, so a busy machine weighs on both alike; the counters are
// the mean milliseconds of each and of the difference.
void BridgeVersusBareCore(benchmark::State &state)
{
    char dir[] = "/tmp/corebridge-bench-XXXXXX";
    if (!::mkdtemp(dir)) {
        state.SkipWithError("no temporary directory");
        return;
    }
    double bridgeTotal = 0;
    double bareTotal = 0;
    bool flip = false;
    for (auto _ : state) {
        double bridge = 0;
        double bare = 0;
        if ((flip = !flip)) {
            bridge = bridgeStart();
            bare = bareStart(dir);
        } else {
            bare = bareStart(dir);
            bridge = bridgeStart();
        }
        if (bridge < 0 || bare < 0) {
            state.SkipWithError("a start failed");
            break;
        }
        bridgeTotal += bridge;
        bareTotal += bare;
        state.SetIterationTime(bridge + bare);
    }
    ::rmdir(dir);
    const double n = static_cast<double>(state.iterations());
    if (n > 0) {
        state.counters["bridge_ms"] = 1000 * bridgeTotal / n;
        state.counters["bare_ms"] = 1000 * bareTotal / n;
        state.counters["added_ms"] = 1000 * (bridgeTotal - bareTotal) / n;
    }
}

void GetTrafficWhileRunning(benchmark::State &state)
{
    const std::string config = configuration(freePort(), freePort(), 0);
    char *answer = StartCore(config.c_str());
    const bool ok = answer && answer[0] == '\0';
    std::free(answer);
    if (!ok) {
        state.SkipWithError("StartCore failed");
        std::free(StopCore());
        return;
    }
    for (auto _ : state) {
        char *traffic = GetTraffic();
        benchmark::DoNotOptimize(traffic);
        std::free(traffic);
    }
    std::free(StopCore());
}

BENCHMARK(StartCoreUntilListening)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BareCoreUntilListening)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BridgeVersusBareCore)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(GetTrafficWhileRunning)->Unit(benchmark::kMillisecond)->Iterations(50);

}
}

BENCHMARK_MAIN();
