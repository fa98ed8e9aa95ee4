// A balanced build of 1,000 servers of mixed kinds, and `tovana-cli check` (the core library) loading
// the configuration it produced, measured in the same run. The build should
// take at most 0.15 of the core's processor time.
#include "config/xrayconfigbuilder.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>

using namespace tovana;

namespace {

// 125 servers of each of the eight link shapes that mixedLinks picks by i % 8.
constexpr int kServers = 1000;

std::string base64(const std::string &text)
{
    return QByteArray::fromStdString(text).toBase64().toStdString();
}

// Links of every kind the older core can load too: VMess, VLESS, Trojan and
// Shadowsocks, over TCP and WebSocket, with and without TLS.
std::vector<std::string> mixedLinks(int count)
{
    std::vector<std::string> links;
    links.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Each host name carries the index, node0.example.net through node999.example.net, so no
        // two servers share a host.
        const std::string host = "node" + std::to_string(i) + ".example.net";
        const std::string n = std::to_string(i);
        switch (i % 8) {
        case 0:
            links.push_back("vmess://" + base64(R"({"v":"2","ps":"VMess )" + n + R"(","add":")" + host
                                                + R"(","port":"443","id":"6f1d3b5a-2c4e-4f80-9a1b-3c5d7e9f1a2b","aid":"0","net":"ws","type":"none","host":")"
                                                + host + R"(","path":"/vm","tls":"tls"})"));
            break;
        case 1:
            links.push_back("vmess://" + base64(R"({"v":"2","ps":"VMess TCP )" + n + R"(","add":")" + host
                                                + R"(","port":"10086","id":"7a2e4c6b-3d5f-4a91-8b2c-4d6e8f0a2b3c","aid":"0","net":"tcp","type":"none","tls":""})"));
            break;
        case 2:
            links.push_back("vless://0a7c6e4d-8b2f-4c1a-9e3d-5f6a7b8c9d0e@" + host + ":443?type=ws&security=tls&path=%2Fws&host="
                            + host + "#VLESS%20" + n);
            break;
        case 3:
            links.push_back("vless://1b8d7f5e-9c3a-4d2b-8f4e-6a7b8c9d0e1f@" + host + ":8443?type=tcp&security=tls&sni=" + host
                            + "#VLESS%20TCP%20" + n);
            break;
        case 4:
            links.push_back("trojan://pass-" + n + "@" + host + ":443?security=tls&type=tcp&sni=" + host + "#Trojan%20" + n);
            break;
        case 5:
            links.push_back("trojan://pass-" + n + "@" + host + ":443?security=tls&type=ws&path=%2Ftr&host=" + host
                            + "#Trojan%20WS%20" + n);
            break;
        case 6:
            links.push_back("ss://YWVzLTEyOC1nY206c3MtcGFzc3dvcmQ@" + host + ":8388#SS%20" + n);
            break;
        default:
            links.push_back("ss://Y2hhY2hhMjAtaWV0Zi1wb2x5MTMwNTpzczItcGFzcw@" + host + ":8389?type=ws&path=%2Fss&host="
                            + host + "#SS%20WS%20" + n);
            break;
        }
    }
    return links;
}

XrayBuiltConfig buildBalanced(const std::vector<std::string> &links)
{
    // Blocks until the builder's coroutine finishes, so callers see one synchronous call; the
    // leastPing strategy makes it a balanced configuration.
    return QCoro::waitFor(XrayConfigBuilder::build(links, {}, true, false, LoadBalancingStrategy::leastPing));
}

const std::vector<std::string> &links()
{
    // Built once and shared, so the core check and the build work on identical input.
    static const auto value = mixedLinks(kServers);
    return value;
}

// Mean times in milliseconds, filled as the benchmarks run. The machine may be
// shared: wall times then stretch with the load, processor times much less.
struct Timing {
    double wallMs = 0;
    double cpuMs = 0;
};
// Set only when a benchmark finishes its loop. BM_CoreCheckLoad is registered first, so when both
// run, BM_BalancedBuild1000 finds coreTime set and can compute its ratios.
std::optional<Timing> coreTime;
std::optional<Timing> buildTime;

double wallNowMs()
{
    // Steady-clock milliseconds; only the difference between two readings means anything.
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double processCpuMs()
{
    timespec ts{};
    // Processor time of every thread of this process, the build's worker threads included.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Processor time of the children that have been waited for (the core uses several threads).
double childrenCpuMs()
{
    rusage usage{};
    // RUSAGE_CHILDREN counts only children that have ended and been waited for, so the reading
    // after waitForFinished includes the check just run: 1,200 ms before and 1,480 ms after give
    // 280 ms.
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval &tv) {
        return static_cast<double>(tv.tv_sec) * 1e3 + static_cast<double>(tv.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

void BM_CoreCheckLoad(benchmark::State &state)
{
    // TOVANA_BINARY_DIR, when set, replaces the build directory fixed at compile time.
    const QString cli = qEnvironmentVariable("TOVANA_BINARY_DIR", QStringLiteral(TOVANA_BINARY_DIR_DEFAULT))
                        + QStringLiteral("/bin/tovana-cli");
    if (!QFile::exists(cli)) {
        state.SkipWithError("tovana-cli is not built");
        return;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("balanced.json"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the configuration");
            return;
        }
        // Built once, outside the loop: this benchmark times only the core loading it.
        file.write(QByteArray::fromStdString(buildBalanced(links()).configJson));
    }
    Timing total;
    for (auto _ : state) {
        const double wall = wallNowMs();
        const double cpu = childrenCpuMs();
        QProcess process;
        process.start(cli, {QStringLiteral("check"), path});
        // Waits up to 60 s; a timeout, an abnormal end or a nonzero exit code stops the benchmark
        // with an error.
        const bool finished = process.waitForFinished(60000);
        total.wallMs += wallNowMs() - wall;
        total.cpuMs += childrenCpuMs() - cpu;
        if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            state.SkipWithError("the core refused the configuration");
            return;
        }
    }
    // Means per iteration: ten runs totalling 2,500 ms of processor time give 250 ms.
    const auto n = static_cast<double>(state.iterations());
    coreTime = Timing{total.wallMs / n, total.cpuMs / n};
    state.counters["servers"] = kServers;
    state.counters["core_cpu_ms"] = coreTime->cpuMs;
}
// UseRealTime reports wall time, since the work happens in the child process and not in this one.
BENCHMARK(BM_CoreCheckLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_BalancedBuild1000(benchmark::State &state)
{
    const auto &input = links();
    std::size_t bytes = 0;
    Timing total;
    for (auto _ : state) {
        const double wall = wallNowMs();
        const double cpu = processCpuMs();
        auto built = buildBalanced(input);
        total.wallMs += wallNowMs() - wall;
        total.cpuMs += processCpuMs() - cpu;
        // Kept from the last iteration; it is reported as config_bytes.
        bytes = built.configJson.size();
        // A skipped link stops the benchmark with an error, so the figures always cover all 1,000
        // servers.
        if (built.skippedCount != 0) {
            state.SkipWithError("a server was skipped");
            return;
        }
        benchmark::DoNotOptimize(built);
    }
    const auto n = static_cast<double>(state.iterations());
    buildTime = Timing{total.wallMs / n, total.cpuMs / n};
    state.counters["servers"] = kServers;
    state.counters["config_bytes"] = static_cast<double>(bytes);
    // Ratios only when the core check has run earlier in this process: 30 ms of build processor
    // time against 250 ms for the core gives 0.12, within the 0.15 goal.
    if (coreTime) {
        state.counters["wall_ratio_to_core"] = buildTime->wallMs / coreTime->wallMs;
        state.counters["cpu_ratio_to_core"] = buildTime->cpuMs / coreTime->cpuMs;
    }
}
BENCHMARK(BM_BalancedBuild1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // An unknown flag ends the program with status 1 before anything runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The summary needs both timings, so it is left out when a filter excludes either benchmark.
    if (buildTime && coreTime) {
        std::printf("balanced build of %d servers: %.2f ms wall, %.2f ms cpu\n"
                    "tovana-cli check loading it:   %.2f ms wall, %.2f ms cpu\n"
                    "ratio build/core: %.3f wall, %.3f cpu (goal: cpu ratio <= 0.15)\n",
                    kServers, buildTime->wallMs, buildTime->cpuMs, coreTime->wallMs, coreTime->cpuMs,
                    buildTime->wallMs / coreTime->wallMs, buildTime->cpuMs / coreTime->cpuMs);
    }
    return 0;
}
