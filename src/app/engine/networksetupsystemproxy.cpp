/*
 * Sets and clears the macOS system proxy by running networksetup through the inherited command
 * runner. services lists the enabled network services and falls back to "Wi-Fi". applySettings
 * sets the web, secure web and SOCKS proxy on each service and ignores exit codes, but throws
 * PlatformError when the program cannot be started. clearSettings turns the three proxy states off
 * on each service, never throws, and reports success only when every command exited with 0.
 */
#include "engine/networksetupsystemproxy.h"

#include "engine/platformerror.h"
#include "engine/platformlog.h"

#include <QCoreApplication>

namespace tovana {

namespace {
const QString kProgram = QStringLiteral("networksetup");
const QString kFallbackService = QStringLiteral("Wi-Fi");
}

// Order is kept and duplicates are dropped; for example, "An asterisk (*)
// denotes...\nWi-Fi\n*Bluetooth PAN\nWi-Fi" gives only ["Wi-Fi"].
QStringList NetworkSetupSystemProxy::parseServices(const QByteArray &listing)
{
    QStringList services;
    const QStringList lines = QString::fromUtf8(listing).split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        // The heading line and disabled services (marked with "*").
        if (line.isEmpty() || line.startsWith(QLatin1Char('*')) || line.startsWith(QLatin1String("An asterisk")))
            continue;
        if (!services.contains(line))
            services << line;
    }
    return services;
}

QCoro::Task<QStringList> NetworkSetupSystemProxy::services()
{
    const auto request = CommandRequest::make(kProgram, argumentList(QStringLiteral("-listallnetworkservices")));
    const CommandResult result = co_await runner().run(request);
    QStringList found;
    if (result.succeeded())
        found = parseServices(result.standardOutput);
    // A failed command or an empty listing falls back to "Wi-Fi", so applying and clearing always
    // have at least one service to act on.
    if (found.isEmpty())
        found << kFallbackService;
    co_return found;
}

QCoro::Task<bool> NetworkSetupSystemProxy::networksetup(QStringList arguments, bool throwIfNotStarted)
{
    const CommandResult result = co_await runner().run(CommandRequest::make(kProgram, arguments));
    // A started command reports its exit status and is never thrown; only a start failure reaches
    // the throw-or-log choice below.
    if (result.started)
        co_return result.succeeded();
    const QString why = QCoreApplication::translate("Tovana", "networksetup could not be started: ") + result.errorText;
    if (throwIfNotStarted)
        throw PlatformError(why.toStdString());
    qCDebug(lcPlatform).noquote() << why;
    co_return false;
}

QCoro::Task<void> NetworkSetupSystemProxy::applySettings(Endpoint http, Endpoint socks)
{
    const QString httpPort = QString::number(http.port);
    const QString socksPort = QString::number(socks.port);
    for (const QString &service : co_await services()) {
        // The three results are discarded, so a service that rejects a setting does not stop the
        // others; throwIfNotStarted still aborts the loop when the program cannot be started at
        // all.
        co_await networksetup(argumentList(QStringLiteral("-setwebproxy"), service, http.host, httpPort), true);
        co_await networksetup(argumentList(QStringLiteral("-setsecurewebproxy"), service, http.host, httpPort), true);
        co_await networksetup(argumentList(QStringLiteral("-setsocksfirewallproxy"), service, socks.host, socksPort), true);
    }
}

QCoro::Task<bool> NetworkSetupSystemProxy::clearSettings()
{
    bool cleared = true;
    const QStringList all = co_await services();
    for (const QString &service : all) {
        // Every command runs, whatever the one before answered.
        const bool socks = co_await networksetup(
            argumentList(QStringLiteral("-setsocksfirewallproxystate"), service, QStringLiteral("off")), false);
        const bool web = co_await networksetup(argumentList(QStringLiteral("-setwebproxystate"), service, QStringLiteral("off")), false);
        const bool secure = co_await networksetup(
            argumentList(QStringLiteral("-setsecurewebproxystate"), service, QStringLiteral("off")), false);
        // Once any command fails, cleared stays false, but the loop still goes on to the remaining
        // services.
        cleared = cleared && socks && web && secure;
    }
    co_return cleared;
}

}
