// tovana-cli connect [--mode proxy|systemProxy|vpn] [--balanced] [--strategy S]
//                    [--optimize] [--dns N] DATA...
// Builds the configuration, starts the connection and prints every status
// record and log line as it comes. As in the window, traffic is probed now
// and then, and sleep and network changes are followed (the system proxy set
// again, the servers' routes moved to a new gateway). SIGINT or SIGTERM stops it (the mode is
// undone, the core stopped) and the program exits 0. Exit code 1 when the
// connection could not be started, 2 for bad arguments or a failed build.
#include "command.h"
#include "optionvalues.h"

#include "config/xrayconfigbuilder.h"
#include "engine/connectiontype.h"
#include "engine/desktopservicehost.h"
#include "engine/libcoredesktopservice.h"
#include "engine/moderecovery.h"
#include "engine/presetsettings.h"
#include "engine/taskcompletion.h"
#include "storage/appconfig.h"
#include "storage/cacheutil.h"

#include <QObject>
#include <QSocketNotifier>
#include <QStringList>

#include <QCoroSignal>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <optional>

namespace {

const char *const kUsage =
    "usage: tovana-cli connect [--mode proxy|systemProxy|vpn] [--kill-switch] [--balanced] [--optimize]\n"
    "                          [--strategy leastPing|leastLoad|roundRobin] [--dns N]\n"
    "                          [--health-interval SECONDS] DATA...\n"
    "  DATA: a share link or JSON configuration, or - for stdin. The mode defaults to proxy\n"
    "  (nothing on the machine changes). --kill-switch (vpn mode): when the tunnel drops,\n"
    "  the Internet stays blocked until the command ends. --health-interval (10 to 3600):\n"
    "  how often traffic is probed while all is well, instead of the stored setting.\n"
    "  Stop with Ctrl-C or SIGTERM.\n";

// How long quitting waits for the mode to be undone before the core is stopped anyway.
constexpr std::chrono::seconds kShutdownLimit{15};

struct Options {
    tovana::ConnectionType mode = tovana::ConnectionType::proxy;
    bool balanced = false;
    bool optimize = false;
    bool killSwitch = false;
    tovana::LoadBalancingStrategy strategy = tovana::LoadBalancingStrategy::leastPing;
    int dns = 0;
    std::optional<int> healthInterval;
    std::vector<std::string> data;
};

std::optional<Options> parseArgs(const tovana::cli::Args &args)
{
    Options o;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        if (!optionsEnded && a == "--") {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || !a.starts_with("--")) {
            o.data.push_back(tovana::cli::argOrStdin(a));
            continue;
        }
        const auto value = [&]() -> std::optional<std::string> {
            if (i + 1 < args.size())
                return args[++i];
            return std::nullopt;
        };
        if (a == "--balanced") {
            o.balanced = true;
        } else if (a == "--kill-switch") {
            o.killSwitch = true;
        } else if (a == "--optimize") {
            o.optimize = true;
        } else if (a == "--mode") {
            const auto v = value();
            if (v == "proxy")
                o.mode = tovana::ConnectionType::proxy;
            else if (v == "systemProxy")
                o.mode = tovana::ConnectionType::systemProxy;
            else if (v == "vpn")
                o.mode = tovana::ConnectionType::vpn;
            else {
                std::cerr << "tovana-cli connect: --mode takes proxy, systemProxy or vpn\n";
                return std::nullopt;
            }
        } else if (a == "--strategy") {
            const auto s = tovana::cli::strategyOption("connect", value());
            if (!s)
                return std::nullopt;
            o.strategy = *s;
        } else if (a == "--health-interval") {
            const auto v = value();
            bool ok = false;
            const int seconds = v ? QString::fromStdString(*v).toInt(&ok) : 0;
            if (!ok || seconds < 10 || seconds > 3600) {
                std::cerr << "tovana-cli connect: --health-interval takes 10 to 3600 seconds\n";
                return std::nullopt;
            }
            o.healthInterval = seconds;
        } else if (a == "--dns") {
            const auto dns = tovana::cli::dnsOption("connect", value());
            if (!dns)
                return std::nullopt;
            o.dns = *dns;
        } else {
            std::cerr << "tovana-cli connect: unknown option " << a << '\n';
            return std::nullopt;
        }
    }
    if (o.data.empty()) {
        std::cerr << "tovana-cli connect: no server given\n";
        return std::nullopt;
    }
    return o;
}

// SIGINT and SIGTERM write one byte into a pipe; the event loop reads it.
// Nothing else happens inside the handler.
int g_signalPipe[2] = {-1, -1};

extern "C" void onStopSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

bool installStopSignals()
{
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // SA_ONSTACK: the signal may land on one of the core library's Go threads.
    action.sa_flags = SA_RESTART | SA_ONSTACK;
    return ::sigaction(SIGINT, &action, nullptr) == 0 && ::sigaction(SIGTERM, &action, nullptr) == 0;
}

void drainSignalPipe()
{
    char buffer[16];
    while (::read(g_signalPipe[0], buffer, sizeof buffer) > 0) {
    }
}

QCoro::Task<int> connect(Options o, tovana::XrayBuildSettings settings)
{
    using namespace tovana;
    // Proxy mode changes nothing on the machine and needs no stored state; the
    // other modes keep their crash record in the application's store.
    if (!CacheUtil::isOpen()) {
        if (o.mode == ConnectionType::proxy)
            CacheUtil::useInMemoryForTests();
        else
            co_await CacheUtil::initDataBase();
    }
    // What a run that was killed left applied (routes, a proxy setting) goes first.
    if (o.mode != ConnectionType::proxy)
        co_await ModeRecovery::recoverIfNeeded();

    XrayBuiltConfig built;
    try {
        built = co_await XrayConfigBuilder::build(o.data, {}, o.balanced, o.optimize, o.strategy, settings);
    } catch (const XrayConfigBuildException &e) {
        std::cerr << "tovana-cli connect: " << e.message() << '\n';
        co_return 2;
    }
    for (const std::string &warning : built.warnings)
        std::cerr << "warning: " << warning << '\n';

    try {
        LibcoreDesktopService::initialize();
    } catch (const std::exception &e) {
        std::cerr << "tovana-cli connect: " << e.what() << '\n';
        co_return 1;
    }

    LibcoreDesktopService::Dependencies dependencies;
    dependencies.killSwitch = [on = o.killSwitch] { return on; };
    // The window's machinery: the health watch, and the connection put back
    // after sleep and network changes.
    DesktopServiceHost host(std::move(dependencies));
    if (o.healthInterval)
        host.setHealthInterval([seconds = *o.healthInterval] { return seconds; });
    for (auto &source : DesktopServiceHost::platformNetworkEvents())
        host.addNetworkEvents(std::move(source));
    QObject listener;
    host.setListener(
        &listener, [](const QString &line) { std::cout << "log: " << line.toStdString() << std::endl; },
        [](const V2rayStatus &status) { std::cout << "status: " << status.toString().toStdString() << std::endl; });
    LibcoreDesktopService &service = host.service();

    // Awaited through a signal of our own: QSocketNotifier::activated carries
    // a private-signal tag that an awaiter cannot be handed safely.
    TaskCompletion stopRequested;
    QSocketNotifier notifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&stopRequested] {
        drainSignalPipe();
        if (!stopRequested.isFinished())
            stopRequested.markFinished();
    });

    QStringList hosts;
    for (const std::string &host : built.serverAddresses)
        hosts.append(QString::fromStdString(host));
    std::optional<QString> primary;
    if (!built.isLoadBalanced && !hosts.isEmpty())
        primary = hosts.first();

    co_await service.startVPN(QString::fromStdString(built.configJson), o.mode, primary, hosts);
    if (!service.isRunning())
        co_return 1;
    std::cout << "listening: socks5://127.0.0.1:" << service.socksPort() << " http://127.0.0.1:"
              << service.httpPort() << std::endl;

    if (!stopRequested.isFinished())
        co_await qCoro(&stopRequested, &TaskCompletion::finished);
    std::cout << "stopping" << std::endl;
    co_await service.shutdown(kShutdownLimit);
    co_return 0;
}

int runConnect(const tovana::cli::Args &args)
{
    auto options = parseArgs(args);
    if (!options) {
        std::cerr << kUsage;
        return 2;
    }
    if (!installStopSignals()) {
        std::cerr << "tovana-cli connect: cannot install the signal handlers\n";
        return 1;
    }
    auto settings = tovana::Utils::xrayBuildSettings(tovana::AppConfig::instance(), options->dns);
    return tovana::cli::runLoop([o = std::move(*options), settings = std::move(settings)]() -> QCoro::Task<int> {
        return connect(o, settings);
    });
}

const tovana::cli::Registration reg{
    "connect",
    "connect [--mode proxy|systemProxy|vpn] [--kill-switch] [--balanced] [--strategy S] [--optimize] [--dns N] [--health-interval S] DATA...   connect until SIGINT",
    &runConnect};

}
