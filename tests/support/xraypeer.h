#pragma once

#include "support/peerprocess.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

// A real Xray server of one kind on 127.0.0.1, run by tovana-peer, and the
// share link that reaches it. Every server gets fresh credentials, keys and a
// certificate of its own, and a free port; the server ends with this object
// (and with the process that started it).
//
//     auto peer = XrayPeer::start(XrayPeer::Kind::TrojanTls, &error);
//     connectWith(peer->link());
//
// The server writes an access log, so a test can tell which destinations it
// really carried (connectionsTo).
class XrayPeer {
public:
    enum class Kind {
        VlessRealityVision,  // VLESS, REALITY, flow xtls-rprx-vision
        VlessTlsVision,      // VLESS, TLS, flow xtls-rprx-vision
        VlessWs,             // VLESS over WebSocket
        VlessXhttp,          // VLESS over XHTTP
        VmessTcp,            // VMess over plain TCP
        VmessWs,             // VMess over WebSocket
        VmessGrpc,           // VMess over gRPC
        VmessXhttp,          // VMess over XHTTP
        VmessHttpUpgrade,    // VMess over HTTPUpgrade
        VmessKcp,            // VMess over mKCP (UDP)
        TrojanTls,           // Trojan over TLS
        Shadowsocks2022,     // Shadowsocks 2022-blake3-aes-128-gcm
        ShadowsocksAead,     // Shadowsocks aes-256-gcm
        Socks,               // SOCKS5 with user and password
        Http,                // HTTP proxy with user and password
        WireGuard,           // WireGuard (UDP)
        Hysteria2,           // Hysteria 2 over QUIC with TLS (UDP)
    };

    // Starts a server of `kind` and waits until it listens. Nothing, with the
    // reason in *error when given, when it did not start in time.
    static std::unique_ptr<XrayPeer> start(Kind kind, QString *error = nullptr);

    ~XrayPeer();
    XrayPeer(const XrayPeer &) = delete;
    XrayPeer &operator=(const XrayPeer &) = delete;

    Kind kind() const { return m_kind; }
    // The share link of this server ("vless://...", "vmess://...", ...).
    QString link() const { return m_link; }
    // The server's port on 127.0.0.1 (UDP for mKCP, WireGuard and Hysteria 2).
    int port() const { return m_port; }
    // Ends the server; its port stops answering.
    void stop();

    // The address a client names to reach a service on this machine's
    // 127.0.0.1 through the server: 127.0.0.1 itself, except for WireGuard,
    // whose tunnel carries IP packets and none to a loopback address: there
    // 198.51.100.1 (kept for documentation, never routed), which the server
    // delivers to 127.0.0.1.
    QString localHost() const { return m_localHost; }
    // How many connections to localHost():`port` the server has carried so
    // far, from its access log.
    int connectionsTo(int port) const;
    // The server's access and error logs, for failure messages.
    QString logs() const;

    // A short name of the kind ("vless-reality-vision"), usable in test names.
    static QString name(Kind kind);
    // The tovana-peer program: TOVANA_PEER_PROGRAM, else bin/tovana-peer of the
    // build tree, else beside the running program.
    static QString program();

private:
    explicit XrayPeer(Kind kind);
    bool launch(QString *error);

    Kind m_kind;
    QTemporaryDir m_dir;
    PeerProcess m_process;
    QString m_link;
    QString m_localHost = QStringLiteral("127.0.0.1");
    int m_port = 0;
};

}
