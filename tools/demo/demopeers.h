#pragma once

#include "panelsimprocess.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace tovanademo {

// The demo's peers on 127.0.0.1: one Xray server (tovana-peer) serving VMess
// over WebSocket, VLESS with REALITY and Vision, Shadowsocks 2022, Trojan and
// Hysteria 2, and the panel simulator with the demo account, whose node list
// holds those five servers. Each peer ends with
// this process (and with its parent, should this one be killed).
class DemoPeers {
public:
    static constexpr char email[] = "demo@example.com";
    static constexpr char password[] = "tovana-demo";

    DemoPeers();
    ~DemoPeers();
    DemoPeers(const DemoPeers &) = delete;
    DemoPeers &operator=(const DemoPeers &) = delete;

    // Starts every peer; false with error() when one did not come up.
    bool start();
    void stop();
    QString error() const { return _error; }

    // The TOVANA_* variables that point the program at the peers.
    QProcessEnvironment programEnvironment(QProcessEnvironment base) const;
    QString panelUrl() const;
    // The names of the servers of the demo account, in list order.
    QStringList serverNames() const;
    // Every port the peers listen on (127.0.0.1): the servers', then the panel's.
    // (The Hysteria 2 server's port is a UDP port.)
    QList<int> ports() const;
    // tovana-peer beside this program, else in TOVANA_BINARY_DIR/bin.
    static QString peerProgram();

private:
    bool startPeer(const QString &program, const QStringList &arguments, int port);

    QTemporaryDir _dir;
    QList<int> _ports;
    std::vector<std::unique_ptr<QProcess>> _peers;
    panelsim::PanelSimProcess _sim;
    QString _error;
};

// Whether the client already has a panel: TOVANA_PANEL_BASE_URL is set, or
// the configuration file names one.
bool panelConfigured();

// A free TCP port of 127.0.0.1 (0 when none could be found).
int freePort();

}
