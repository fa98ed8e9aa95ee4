// Start-up cost of a proxy-mode connection, three ways over the same configuration:
//   CoreStartToListen     the Xray core as a process of its own (tovana-peer) until its SOCKS inbound accepts;
//   BridgeStartCore       LibcoreFfi::startCore (the bridge waits for every inbound);
//   StartVpnToConnected   LibcoreDesktopService::startVPN until it reports connected.
// The service's own share is StartVpnToConnected minus CoreStartToListen (goal: <= 100 ms).
#include "config/xrayconfigbuilder.h"
#include "engine/libcoredesktopservice.h"
#include "engine/libcoreffi.h"
#include "storage/appconfig.h"
#include "storage/cacheutil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <chrono>
#include <iostream>
#include <optional>

using namespace tovana;

namespace {

// Filled once by main before any benchmark runs; StartVpnToConnected passes it as is, the other
// two first inject fresh SOCKS and HTTP ports into it.
QString g_config;

// Drives a QCoro task to its result without a running event loop (main never calls exec): a
// wrapper coroutine stores the result, and events are pumped until it appears or 30 s pass, which
// throws std::runtime_error.
template <typename T>
T runTask(QCoro::Task<T> task)
{
    std::optional<T> value;
    // The wrapper is kept as a named local so that the coroutine writing into value, which is
    // captured by reference, stays alive while the loop below waits for it.
    auto wrapper = [&]() -> QCoro::Task<void> { value = co_await std::move(task); }();
    QDeadlineTimer deadline(std::chrono::seconds(30));
    // WaitForMoreEvents with a 5 ms cap sleeps until an event arrives instead of spinning, and
    // returns often enough for the deadline to be checked.
    while (!value && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    if (!value)
        throw std::runtime_error("task did not finish in time");
    return std::move(*value);
}

// std::optional<void> cannot exist, so the void task is wrapped in one that yields true once it
// has finished.
void runTask(QCoro::Task<void> task)
{
    runTask([](QCoro::Task<void> t) -> QCoro::Task<bool> {
        co_await std::move(t);
        co_return true;
    }(std::move(task)));
}

// Port 0 makes the OS choose an unused port; the server closes when it goes out of scope, so the
// port is free again for the core to bind.
int freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Returns false when the connection is refused or takes longer than 50 ms; abort drops the
// connection at once instead of closing it gracefully.
bool accepts(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    const bool ok = socket.waitForConnected(50);
    socket.abort();
    return ok;
}

void CoreStartToListen(benchmark::State &state)
{
    QTemporaryDir dir;
    const int socks = freePort();
    const int http = freePort();
    const QString path = dir.filePath(QStringLiteral("config.json"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    // Written once, outside the timed loop, so every iteration starts the process on the same file
    // and the same ports.
    file.write(LibcoreDesktopService::_injectPortAndIp(g_config, socks, http, {}, std::nullopt).toUtf8());
    file.close();
    for (auto _ : state) {
        QProcess core;
        QElapsedTimer watch;
        watch.start();
        core.start(qEnvironmentVariable("TOVANA_BINARY_DIR", QStringLiteral(TOVANA_BINARY_DIR_DEFAULT))
                       + QStringLiteral("/bin/tovana-peer"),
                   {path});
        bool listening = false;
        // The loop also stops when the process exits, so a core that fails on start ends the
        // iteration at once instead of after 10 s.
        while (!listening && watch.elapsed() < 10000 && core.state() != QProcess::NotRunning) {
            listening = accepts(socks) && accepts(http);
            if (!listening)
                QThread::usleep(500);
        }
        // Recorded before kill, so shutting the process down is not timed.
        state.SetIterationTime(static_cast<double>(watch.nsecsElapsed()) / 1e9);
        // The process is waited for so its ports are released before the next iteration listens on
        // them again.
        core.kill();
        core.waitForFinished(5000);
        if (!listening) {
            state.SkipWithError("tovana-peer did not listen");
            break;
        }
    }
}

// In-process start: an empty string from startCore means success; stopCore runs untimed after
// every attempt, failed ones included.
void BridgeStartCore(benchmark::State &state)
{
    const int socks = freePort();
    const int http = freePort();
    const QString config = LibcoreDesktopService::_injectPortAndIp(g_config, socks, http, {}, std::nullopt);
    for (auto _ : state) {
        QElapsedTimer watch;
        watch.start();
        const QString error = LibcoreFfi::startCore(config);
        state.SetIterationTime(static_cast<double>(watch.nsecsElapsed()) / 1e9);
        LibcoreFfi::stopCore();
        if (!error.isEmpty()) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
    }
}

void StartVpnToConnected(benchmark::State &state)
{
    for (auto _ : state) {
        bool connected = false;
        QElapsedTimer watch;
        // A new service per iteration; only the first connected status records the time, and later
        // status reports are ignored through the flag.
        LibcoreDesktopService service([](const QString &) {},
                                      [&](const V2rayStatus &s) {
                                          if (s.state == ConnectionState::connected && !connected) {
                                              connected = true;
                                              state.SetIterationTime(static_cast<double>(watch.nsecsElapsed()) / 1e9);
                                          }
                                      });
        watch.start();
        runTask(service.startVPN(g_config, ConnectionType::proxy, QStringLiteral("127.0.0.1"),
                                 {QStringLiteral("127.0.0.1")}));
        // Awaited so that the next iteration starts with the core stopped.
        runTask(service.stopVPN());
        if (!connected) {
            state.SkipWithError("startVPN did not connect");
            break;
        }
    }
}

// With UseManualTime the times passed to SetIterationTime are reported, not the loop body's wall
// time; ten iterations each, since every start brings up a whole core.
BENCHMARK(CoreStartToListen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BridgeStartCore)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(StartVpnToConnected)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString binaryDir = qEnvironmentVariable("TOVANA_BINARY_DIR", QStringLiteral(TOVANA_BINARY_DIR_DEFAULT));
    // The build's libcore.so is used only when the caller has not set TOVANA_CORE_LIBRARY, and it
    // is set before initialize runs.
    if (qEnvironmentVariableIsEmpty("TOVANA_CORE_LIBRARY"))
        qputenv("TOVANA_CORE_LIBRARY", (binaryDir + QStringLiteral("/lib/libcore.so")).toUtf8());
    CacheUtil::useInMemoryForTests();
    AppConfig::setInstanceForTests(AppConfig::defaults());
    try {
        LibcoreDesktopService::initialize();
        // A VMess server that need not exist: nothing goes through it here.
        const std::string link =
            "vmess://eyJ2IjoiMiIsInBzIjoiYmVuY2giLCJhZGQiOiIxMjcuMC4wLjEiLCJwb3J0IjoiOSIsImlkIjoiNTc4M2EzZTctZTM3My01"
            "MWNkLTg2NDItYzgzNzgyYjgwN2M1IiwiYWlkIjoiMCIsIm5ldCI6IndzIiwicGF0aCI6Ii8ifQ==";
        // The shared configuration is built once; any exception, including runTask's timeout, ends
        // the program with status 1 before any benchmark runs.
        g_config = QString::fromStdString(
            runTask(XrayConfigBuilder::build({link}, {}, false, false, LoadBalancingStrategy::leastPing, {})).configJson);
    } catch (const std::exception &e) {
        std::cerr << "engine_benchmarks: " << e.what() << '\n';
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
