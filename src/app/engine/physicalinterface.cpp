/*
 * Runs `/sbin/route -n get default` and takes the name after the first "interface:" in its output
 * as the default route's interface.
 */
#include "engine/physicalinterface.h"

#include <QRegularExpression>

namespace tovana {

std::optional<QString> PhysicalInterface::parse(const QByteArray &routeOutput)
{
    // For output containing "interface: en0" this captures "en0"; only the first match counts.
    static const QRegularExpression pattern(QStringLiteral("interface:\\s*(\\S+)"));
    const auto match = pattern.match(QString::fromUtf8(routeOutput));
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

QCoro::Task<std::optional<QString>> PhysicalInterface::find(CommandRunner &runner)
{
    const CommandResult result = co_await runner.run(
        CommandRequest::make(QStringLiteral("/sbin/route"), argumentList(QStringLiteral("-n"), QStringLiteral("get"), QStringLiteral("default"))));
    // A failed start, a timeout or a nonzero exit gives nothing before any output is parsed.
    if (!result.started || result.timedOut || result.exitCode != 0)
        co_return std::nullopt;
    co_return parse(result.standardOutput);
}

}
