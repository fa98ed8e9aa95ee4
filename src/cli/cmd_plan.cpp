// tovana-cli plan: prints every external command a connection mode would run
// (apply, then undo), one JSON array of strings per line, without running
// anything. What `sudo` would read on standard input is not printed.
#include "command.h"

#include "engine/hostplatform.h"
#include "engine/linuxtunhelper.h"
#include "engine/macostunguards.h"
#include "engine/macostunhelper.h"
#include "engine/platformtimings.h"
#include "engine/recordingcommandrunner.h"
#include "engine/systemproxy.h"
#include "storage/cacheutil.h"
#include "storage/keys.h"
#include "storage/memorypreferencebackend.h"
#include "storage/memorysecurestore.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <iostream>
#include <memory>

namespace {

using tovana::cli::Args;

// Used both as the registered help and, after "usage: tovana-cli ", in the error message when
// arguments are rejected.
constexpr char kUsage[] = "plan [--platform macos|linux] --mode systemProxy|vpn [--dns-routes] [--kill-switch] [--gateway ADDR] "
                          "[--arch arm64|x64] [--socks URL] [--http URL] [--service NAME]... ADDR...   "
                          "print the commands a mode would run (runs nothing)";

// With only --mode given, the defaults still produce a full plan: the host's own platform, arm64,
// the two local proxy URLs shown, and a single "Wi-Fi" network service when no --service is given.
struct PlanOptions {
    tovana::HostPlatform platform = tovana::currentHostPlatform();
    QString mode;
    bool dnsRoutes = false;
    bool killSwitch = false;
    QString gateway;
    QString arch = QStringLiteral("arm64");
    // These URLs only appear in the recorded commands; nothing is started on these ports.
    QString socksUrl = QStringLiteral("socks5://127.0.0.1:10809");
    QString httpUrl = QStringLiteral("http://127.0.0.1:10810");
    QStringList services;
    QStringList addresses;
};

// Fills options from args; on failure it sets error and returns false. A value option always takes
// the next argument, even one starting with "--", so "--gateway --vpn" sets the gateway to
// "--vpn". Repeated options overwrite, except --service, which accumulates. Every argument not
// starting with "--" is an address.
bool parseOptions(const Args &args, PlanOptions &options, std::string &error)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        const auto value = [&](QString &out) {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            out = QString::fromStdString(args[++i]);
            return true;
        };
        if (arg == "--platform") {
            QString name;
            if (!value(name))
                return false;
            const auto platform = tovana::parseHostPlatform(name);
            if (!platform) {
                error = "unknown platform: " + name.toStdString();
                return false;
            }
            options.platform = *platform;
        } else if (arg == "--mode") {
            if (!value(options.mode))
                return false;
        } else if (arg == "--dns-routes") {
            options.dnsRoutes = true;
        } else if (arg == "--kill-switch") {
            options.killSwitch = true;
        } else if (arg == "--gateway") {
            if (!value(options.gateway))
                return false;
        } else if (arg == "--arch") {
            if (!value(options.arch))
                return false;
            // The value decides what the scripted uname -m answers, so only these two are
            // accepted.
            if (options.arch != QLatin1String("arm64") && options.arch != QLatin1String("x64")) {
                error = "--arch is arm64 or x64";
                return false;
            }
        } else if (arg == "--socks") {
            if (!value(options.socksUrl))
                return false;
        } else if (arg == "--http") {
            if (!value(options.httpUrl))
                return false;
        } else if (arg == "--service") {
            QString service;
            if (!value(service))
                return false;
            options.services << service;
        } else if (arg.rfind("--", 0) == 0) {
            error = "unknown option: " + arg;
            return false;
        } else {
            options.addresses << QString::fromStdString(arg);
        }
    }
    // --mode is checked after the loop, so it may appear anywhere. Leaving it out, or giving any
    // other value, is an error.
    if (options.mode != QLatin1String("systemProxy") && options.mode != QLatin1String("vpn")) {
        error = "--mode is systemProxy or vpn";
        return false;
    }
    return true;
}

// What the commands would answer, from the options.
std::shared_ptr<tovana::RecordingCommandRunner> scriptedRunner(const PlanOptions &options)
{
    using tovana::CommandResult;
    // The runner records every command the helpers issue. The answers registered below give them
    // plausible output without anything being run.
    auto runner = std::make_shared<tovana::RecordingCommandRunner>();
    // "arm64" gives "arm64", and "x64" gives "x86_64".
    runner->answer(QStringLiteral("/usr/bin/uname"), {QStringLiteral("-m")},
                   CommandResult::exited(0, options.arch == QLatin1String("arm64") ? "arm64\n" : "x86_64\n"));
    // Answers the commands whose output depends on --gateway: any /bin/sh call, the Linux
    // default-route query, and pfctl's enable step. An empty gateway yields empty output, that is,
    // no default route.
    runner->addResponder([gateway = options.gateway](const tovana::RecordedCommand &command)
                             -> std::optional<CommandResult> {
        if (command.program == QLatin1String("/bin/sh"))
            return CommandResult::exited(0, gateway.isEmpty() ? QByteArray() : gateway.toUtf8() + '\n');
        // Linux: `ip -4 route show default`.
        if (command.arguments == QStringList{QStringLiteral("-4"), QStringLiteral("route"), QStringLiteral("show"),
                                             QStringLiteral("default")})
            return CommandResult::exited(0, gateway.isEmpty() ? QByteArray()
                                                              : "default via " + gateway.toUtf8() + " dev eth0\n");
        // macOS: `pfctl -E` hands out the reference that `pfctl -X` returns.
        if (command.arguments == QStringList{QStringLiteral("-S"), QStringLiteral("/sbin/pfctl"), QStringLiteral("-E")})
            return CommandResult::exited(0, {}, "pf enabled\nToken : 14695981039346656037\n");
        // Declines every other command, leaving it to the fixed answers registered with answer().
        return std::nullopt;
    });
    // Builds the networksetup listing as a header line plus one line per service. For example,
    // "--service Wi-Fi --service Ethernet" gives three lines.
    QByteArray listing = "An asterisk (*) denotes that a network service is disabled.\n";
    const QStringList services = options.services.isEmpty() ? QStringList{QStringLiteral("Wi-Fi")} : options.services;
    for (const QString &service : services)
        listing += service.toUtf8() + '\n';
    runner->answer(QStringLiteral("networksetup"), {QStringLiteral("-listallnetworkservices")},
                   CommandResult::exited(0, listing));
    return runner;
}

// Runs the mode's start and then its undo against the scripted runner. The recorded command lines
// are printed only after both steps, so a failed start leaves standard output empty and returns 1.
QCoro::Task<int> plan(PlanOptions options)
{
    // Nothing here may touch the real store, the real routes or a real file.
    co_await tovana::CacheUtil::initDataBase(std::make_shared<tovana::MemoryPreferenceBackend>(),
                                             std::make_shared<tovana::MemorySecureStore>());
    tovana::PlatformTimings::set(tovana::PlatformTimings::immediate());
    // Standard output is the plan; the diagnostics of the dry run would only blur it.
    QLoggingCategory::setFilterRules(QStringLiteral("tovana.*.debug=false"));
    auto runner = scriptedRunner(options);

    if (options.mode == QLatin1String("vpn")) {
        // A stand-in for the administrator password; it is never printed.
        co_await tovana::CacheUtil::setString(QString::fromLatin1(tovana::Keys::MAC_SUDO_PWD),
                                              QStringLiteral("password-placeholder"));
        // Both LinuxTunHelper and MacosGuardedTunHelper are held through the MacosTunHelper base,
        // as the two make_unique assignments require.
        std::unique_ptr<tovana::MacosTunHelper> helper;
        // Only Linux takes this branch; every other platform value goes to the macOS helper.
        if (options.platform == tovana::HostPlatform::Linux) {
            // As root (the commands under sudo are the same, after "sudo -S").
            tovana::LinuxTunHelper::LinuxEnvironment environment;
            environment.helperProgram = QStringLiteral("/opt/tovana/bin/burrow");
            environment.ipProgram = QStringLiteral("/usr/sbin/ip");
            environment.resolvectlProgram = QStringLiteral("/usr/bin/resolvectl");
            environment.privileged = true;
            environment.tempDirectory = QDir::tempPath();
            // Reports every configuration write as successful without writing anything, as the dry
            // run requires.
            environment.writeConfig = [](const QString &, const QByteArray &) { return true; };
            environment.awaitHelperUp = false;
            environment.assumeHelperPresent = true;
            helper = std::make_unique<tovana::LinuxTunHelper>(runner, environment);
        } else {
            tovana::MacosTunHelper::Environment environment;
            environment.platform = options.platform;
            environment.contentsDirectory = QStringLiteral("/Applications/Tovana.app/Contents");
            environment.tempDirectory = QDir::tempPath();
            environment.writeConfig = [](const QString &, const QByteArray &) { return true; };
            helper = std::make_unique<tovana::MacosGuardedTunHelper>(runner, environment);
        }
        // Set before startTun, so the recorded start commands are those for the chosen kill-switch
        // setting.
        helper->setKillSwitch(options.killSwitch);
        // On failure, the helper's lastFailure is appended when it is non-empty.
        if (!co_await helper->startTun(options.dnsRoutes, options.socksUrl, options.addresses)) {
            std::cerr << "TUN mode would not start on " << tovana::hostPlatformName(options.platform).toStdString()
                      << " with these options";
            if (!helper->lastFailure().isEmpty())
                std::cerr << ": " << helper->lastFailure().toStdString();
            std::cerr << '\n';
            co_return 1;
        }
        // stopTun gets the same addresses as startTun, so the undo half covers the same servers.
        co_await helper->stopTun(options.addresses);
    } else {
        auto proxy = tovana::SystemProxy::create(runner, options.platform);
        try {
            // A false result and a thrown exception both end with exit code 1 before any recorded
            // command is printed.
            if (!co_await proxy->apply(options.httpUrl, options.socksUrl)) {
                std::cerr << "the proxy addresses are not URLs with a host and a port\n";
                co_return 1;
            }
        } catch (const std::exception &e) {
            std::cerr << e.what() << '\n';
            co_return 1;
        }
        // clear is recorded after apply, giving the undo half of the systemProxy plan.
        co_await proxy->clear();
    }

    // Each recorded command line is printed as one compact JSON array of strings, in the order
    // recorded.
    for (const QStringList &line : runner->commandLines())
        std::cout << QJsonDocument(QJsonArray::fromStringList(line)).toJson(QJsonDocument::Compact).toStdString()
                  << '\n';
    co_return 0;
}

int runPlan(const Args &args)
{
    PlanOptions options;
    std::string error;
    if (!parseOptions(args, options, error)) {
        std::cerr << "tovana-cli plan: " << error << "\nusage: tovana-cli " << kUsage << '\n';
        return 2;
    }
    // The lambda copies options and plan takes them by value, so the coroutine owns its own copy
    // for its whole run.
    return tovana::cli::runLoop([options]() { return plan(options); });
}

// Registers "plan", with kUsage as its help.
const tovana::cli::Registration registration{"plan", kUsage, &runPlan};

}
