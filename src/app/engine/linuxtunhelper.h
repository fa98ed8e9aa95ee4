#pragma once

#include "engine/macostunhelper.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace tovana {

// TUN mode on Linux, behind the same interface as the macOS controller: the
// helper `burrow` creates the TUN device and relays into the core's SOCKS5
// inbound; `ip` keeps every server's address on the physical gateway, sends
// the rest of IPv4 into the device (the same eight networks as on macOS,
// more specific than the default route, which stays untouched) and makes
// global IPv6 unreachable while the tunnel is up, so that nothing goes
// around it. Where systemd-resolved runs and the configuration resolves
// names through the tunnel, the device also becomes the resolver's route for
// every domain, with public resolvers that the tunnel carries, so that names
// do not resolve past it (through a resolver on the LAN). stopTun undoes it all.
//
// The routing commands and the helper run directly when this process may
// manage the network (root, or CAP_NET_ADMIN as an ambient capability that
// its children inherit); otherwise through `sudo -S` with the administrator
// password of the base class (the same dialog, never on a command line).
class LinuxTunHelper : public MacosTunHelper {
    Q_OBJECT

public:
    static constexpr char kLinuxInterfaceName[] = "tovana0";
    // Large packets: fewer of them cross the device for the same transfer.
    static constexpr int kLinuxMtu = 65000;
    // Global unicast IPv6, unreachable while the tunnel is up: programs fall
    // back to IPv4 at once instead of going around the tunnel. Link-local,
    // unique-local and on-link networks are more specific and stay usable.
    static constexpr char kBlockedIpv6[] = "2000::/3";

    struct LinuxEnvironment {
        // The helper; empty: $TOVANA_BURROW when set, else `burrow` beside
        // the running executable.
        QString helperProgram;
        // `ip`; empty: /usr/sbin/ip, else /sbin/ip.
        QString ipProgram;
        QString sudoProgram = QStringLiteral("/usr/bin/sudo");
        // systemd-resolved's `resolvectl`; unset: /usr/bin/resolvectl when
        // systemd-resolved runs; empty: none. Without it the system's
        // resolver settings stay as they are.
        std::optional<QString> resolvectlProgram;
        QString tunDevice = QStringLiteral("/dev/net/tun");
        // Whether commands run directly; empty: decided from this process.
        std::optional<bool> privileged;
        QString tempDirectory;
        // As in MacosTunHelper::Environment (the dry-run planner writes nothing).
        std::function<bool(const QString &path, const QByteArray &bytes)> writeConfig;
        // Wait for the helper to say its device is up before routing into it
        // (the dry-run planner has no helper to wait for).
        bool awaitHelperUp = true;
        // Take the device, the helper and `ip` as present without looking
        // (the dry-run planner names the programs of another machine).
        bool assumeHelperPresent = false;
    };

    explicit LinuxTunHelper(std::shared_ptr<CommandRunner> runner, QObject *parent = nullptr);
    LinuxTunHelper(std::shared_ptr<CommandRunner> runner, LinuxEnvironment environment, QObject *parent = nullptr);

    QCoro::Task<bool> startTun(bool routeDnsOutside, QString socksUrl, QStringList bypassIps) override;
    QCoro::Task<void> stopTun(QStringList bypassIps) override;
    // `ip route replace` puts each host route on the new gateway and
    // interface in place of the old one (same destination, same metric).
    QCoro::Task<bool> followGateway() override;
    QString unavailableReason() const override;
    bool killSwitchArmed() const override { return m_blockArmed; }
    bool needsPassword() const override { return !privileged(); }
    // A recovered record may have had the kill switch armed: stopTun lifts it too.
    void restoreLastStart(QStringList vpsIps, QString gateway, bool addDnsRoutes) override;

    // The kill switch's routes: all of IPv4 unreachable, under the tunnel's
    // (a larger metric), so that they only count once the tunnel is gone.
    static const QStringList &blockedNetworks();
    static constexpr int kBlockMetric = 4096;

    QString helperProgram() const;
    QString ipProgram() const;
    // Empty when there is none.
    QString resolvectlProgram() const;
    bool privileged() const;

    // Whether this process may change interfaces and routes itself, and so
    // may its children: root, or CAP_NET_ADMIN among the ambient capabilities.
    static bool processMayManageNetwork();
    // CAP_NET_ADMIN in a capability mask of /proc/PID/status ("CapAmb:\t...").
    static bool hasNetAdmin(const QByteArray &statusText, const char *field);

    struct DefaultRoute {
        QString gateway;
        QString device;
    };
    // The first IPv4 default route with a gateway in `ip -4 route show
    // default` output; nothing when there is none, or when the gateway is not
    // an IPv4 address or the device no interface name.
    static std::optional<DefaultRoute> parseDefaultRoute(const QByteArray &ipOutput);
    static bool isInterfaceName(const QString &text);

private:
    struct HelperOutput;

    QCoro::Task<bool> obtainPrivilege();
    QCoro::Task<CommandResult> runPrivileged(QString program, QStringList arguments);
    QCoro::Task<std::optional<DefaultRoute>> findDefaultRoute();
    QCoro::Task<bool> awaitHelper(std::shared_ptr<HelperOutput> output);
    QCoro::Task<void> undo(QStringList addresses);
    QCoro::Task<void> liftBlock();
    QCoro::Task<bool> fail(QString reason);

    LinuxEnvironment m_linux;
    bool m_blockArmed = false;
    // The interface of the gateway the host routes go through.
    QString m_device;
};

}
