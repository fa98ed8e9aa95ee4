/*
 * Puts guards around the tunnel that the base class starts: startTun adds an IPv6 reject route,
 * then either loads the kill-switch rules into the pf anchor and enables pf, or lifts a block kept
 * from a dropped connection. Each reference token that `pfctl -E` prints is kept, so that
 * liftKillSwitch can release them all with `pfctl -X` after flushing the anchor. stopTun runs the
 * base teardown first and touches the guards only on macOS with a password. restoreLastStart sets
 * m_recovering, so the next stop flushes the anchor and deletes the IPv6 route even when this run
 * never added them.
 */
#include "engine/macostunguards.h"

#include "engine/platformlog.h"

#include <QRegularExpression>

namespace tovana {

namespace {

const QString kRoute = QStringLiteral("/sbin/route");
const QString kPfctl = QStringLiteral("/sbin/pfctl");

// What stays reachable outside the tunnel under the kill switch: the
// private, link-local and multicast ranges and the limited broadcast
// (printers, the router, DHCP, name discovery on the local network).
const QStringList &localNetworks()
{
    static const QStringList networks{
        QStringLiteral("10.0.0.0/8"),     QStringLiteral("172.16.0.0/12"), QStringLiteral("192.168.0.0/16"),
        QStringLiteral("169.254.0.0/16"), QStringLiteral("224.0.0.0/4"),   QStringLiteral("255.255.255.255"),
    };
    return networks;
}

}

QByteArray MacosGuardedTunHelper::killSwitchRules(const QStringList &passed)
{
    QByteArray rules;
    rules += "# Tovana kill switch: outside the tunnel only these leave the machine.\n";
    // Every rule is `quick`, so the first match decides: the pass rules must come before the final
    // block, or they would never be reached.
    rules += "pass out quick on lo0 all\n";
    rules += "pass out quick on " + QByteArray(kInterfaceName) + " all\n";
    rules += "pass out quick inet to { " + localNetworks().join(QStringLiteral(", ")).toLatin1() + " }\n";
    const QStringList servers = hostRouteTargets(passed, false);
    if (!servers.isEmpty())
        rules += "pass out quick inet to { " + servers.join(QStringLiteral(", ")).toLatin1() + " }\n";
    // IPv6 link-local and multicast stay open for the local network; the rest of IPv6 falls
    // through to the block below.
    rules += "pass out quick inet6 to { fe80::/10, ff00::/8 }\n";
    // `return` answers refused packets at once instead of dropping them silently, so programs fail
    // fast rather than time out.
    rules += "block return out quick all\n";
    return rules;
}

QString MacosGuardedTunHelper::enableToken(const QByteArray &output)
{
    // "Token : 1234" yields "1234"; twenty digits are enough for any 64-bit value.
    static const QRegularExpression token(QStringLiteral("Token\\s*:\\s*([0-9]{1,20})\\b"));
    const QRegularExpressionMatch match = token.match(QString::fromLatin1(output));
    return match.hasMatch() ? match.captured(1) : QString();
}

QCoro::Task<bool> MacosGuardedTunHelper::startTun(bool routeDnsOutside, QString socksUrl, QStringList bypassIps)
{
    const bool started = co_await MacosTunHelper::startTun(routeDnsOutside, socksUrl, bypassIps);
    if (!started)
        co_return false;
    const CommandResult ipv6 = co_await _runWithSudo(
        kRoute, argumentList(QStringLiteral("-n"), QStringLiteral("add"), QStringLiteral("-inet6"), QStringLiteral("-net"),
                             QString::fromLatin1(kBlockedIpv6), QStringLiteral("::1"), QStringLiteral("-reject")));
    // Already there (a block kept from a dropped connection) counts too.
    m_ipv6Blocked = true;
    if (!ipv6.succeeded())
        qCWarning(lcPlatform).noquote() << "IPv6 may pass outside the tunnel: its reject route was not added";
    // Arming needs the routes just set up by the base class, which is why it comes after them.
    if (m_killSwitch)
        co_await armKillSwitch(hostRouteTargets(bypassIps, routeDnsOutside));
    else if (m_blockArmed)
        co_await liftKillSwitch(); // a block kept from a connection that dropped: this start replaces it
    co_return true;
}

QCoro::Task<void> MacosGuardedTunHelper::armKillSwitch(QStringList passed)
{
    QString error;
    if (!writeBesideConfig(QString::fromLatin1(kRulesFileName), killSwitchRules(passed), &error)) {
        qCWarning(lcPlatform).noquote() << "The kill switch is not armed: its rules could not be written: " + error;
        co_return;
    }
    const QString rulesPath = configDirectory() + QLatin1Char('/') + QString::fromLatin1(kRulesFileName);
    const CommandResult loaded = co_await _runWithSudo(
        kPfctl, argumentList(QStringLiteral("-a"), QString::fromLatin1(kAnchor), QStringLiteral("-f"), rulesPath));
    if (!loaded.succeeded()) {
        qCWarning(lcPlatform).noquote() << "The kill switch is not armed: the packet filter refused its rules";
        co_return;
    }
    const CommandResult enabled = co_await _runWithSudo(kPfctl, argumentList(QStringLiteral("-E")));
    // The token may be printed on either stream, so both are searched, stderr first.
    const QString token = enableToken(enabled.standardError + '\n' + enabled.standardOutput);
    if (!token.isEmpty())
        m_tokens << token;
    // Armed even without a token: the anchor is loaded, and the only effect is that nothing is
    // released later.
    m_blockArmed = true;
}

QCoro::Task<void> MacosGuardedTunHelper::liftKillSwitch()
{
    co_await _runWithSudo(kPfctl, argumentList(QStringLiteral("-a"), QString::fromLatin1(kAnchor), QStringLiteral("-F"),
                                               QStringLiteral("all")));
    // m_tokens is emptied before the awaits, so a token is never released twice, even if another
    // lift overlaps this one.
    const QStringList tokens = std::exchange(m_tokens, {});
    for (const QString &token : tokens)
        co_await _runWithSudo(kPfctl, argumentList(QStringLiteral("-X"), token));
    m_blockArmed = false;
}

QCoro::Task<void> MacosGuardedTunHelper::stopTun(QStringList bypassIps)
{
    co_await MacosTunHelper::stopTun(std::move(bypassIps));
    if (platform() != HostPlatform::MacOS || !hasPassword())
        co_return; // nothing was undone, the guards stay with the routes
    // m_recovering forces the flush even though this run armed nothing.
    if (m_blockArmed || m_recovering)
        co_await liftKillSwitch();
    if (m_ipv6Blocked || m_recovering) {
        co_await _runWithSudo(kRoute, argumentList(QStringLiteral("-n"), QStringLiteral("delete"), QStringLiteral("-inet6"),
                                                   QStringLiteral("-net"), QString::fromLatin1(kBlockedIpv6)));
        m_ipv6Blocked = false;
    }
    m_recovering = false;
}

void MacosGuardedTunHelper::restoreLastStart(QStringList vpsIps, QString gateway, bool addDnsRoutes)
{
    MacosTunHelper::restoreLastStart(std::move(vpsIps), std::move(gateway), addDnsRoutes);
    m_recovering = true;
}

}
