#pragma once

#include "engine/macostunhelper.h"

namespace tovana {

// TUN mode on macOS with guards beside the tunnel that MacosTunHelper sets
// up, so that nothing leaves the machine around it:
//
// - IPv6: the tunnel carries IPv4. While it runs, the global IPv6 range
//   (2000::/3) has a reject route through the loopback, so programs are
//   refused at once and fall back to IPv4 (into the tunnel) instead of
//   going out past it.
// - The kill switch (setKillSwitch before startTun): a packet-filter anchor
//   under Apple's own ("com.apple/*", which the system's pf.conf evaluates)
//   lets out only loopback, the tunnel's interface, the local networks and
//   the addresses kept on the physical gateway, and refuses the rest. While
//   the tunnel runs that changes nothing; when the helper dies, its routes
//   go with its interface and the traffic that would fall back to the
//   physical network is refused. pf is enabled with a reference
//   (`pfctl -E`), released again (`pfctl -X`) when the anchor is flushed.
//
// stopTun undoes the tunnel first, then the guards; after a crash the next
// start (restoreLastStart, then stopTun) flushes the anchor whether or not
// the crashed run had loaded it.
class MacosGuardedTunHelper : public MacosTunHelper {
    Q_OBJECT

public:
    static constexpr char kBlockedIpv6[] = "2000::/3";
    static constexpr char kAnchor[] = "com.apple/250.TovanaKillSwitch";
    static constexpr char kRulesFileName[] = "killswitch.pf";

    using MacosTunHelper::MacosTunHelper;

    QCoro::Task<bool> startTun(bool routeDnsOutside, QString socksUrl, QStringList bypassIps) override;
    QCoro::Task<void> stopTun(QStringList bypassIps) override;
    bool killSwitchArmed() const override { return m_blockArmed; }
    void restoreLastStart(QStringList vpsIps, QString gateway, bool addDnsRoutes) override;

    // The anchor's rules, byte for byte: `passed` are the addresses kept on
    // the physical gateway (IPv4 only; anything else is left out).
    static QByteArray killSwitchRules(const QStringList &passed);
    // The reference `pfctl -E` printed ("Token : 1234..."); empty if none.
    static QString enableToken(const QByteArray &output);

private:
    QCoro::Task<void> armKillSwitch(QStringList passed);
    QCoro::Task<void> liftKillSwitch();

    bool m_ipv6Blocked = false;
    bool m_blockArmed = false;
    // A crashed run's anchor may still be loaded: the next stop flushes it.
    bool m_recovering = false;
    QStringList m_tokens;
};

}
