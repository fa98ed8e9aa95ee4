#pragma once

#include "support/peerprocess.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace enginetest {

using testsupport::PeerProcess;

// The peers every loopback test shares: an HTTP server (probe URL and
// payloads) and an Xray server (tovana-peer) with a VMess-over-WebSocket and a
// VLESS-over-TCP inbound. Started once per test program.
class SharedPeers {
public:
    static SharedPeers &instance();
    // Empty when everything runs; otherwise why not.
    QString error() const { return m_error; }

    int httpPort = 0;
    int vmessPort = 0;
    int vlessPort = 0;
    static constexpr char kUuid[] = "5783a3e7-e373-51cd-8642-c83782b807c5";

    QString payloadUrl(int bytes) const;
    QString probeUrl() const;
    QString vmessLink() const;
    QString vlessLink(int port = 0) const;
    QString dir() const { return m_dir.path(); }

    // Stops the peers (at the end of the program).
    void shutdown();

private:
    SharedPeers();
    QTemporaryDir m_dir;
    PeerProcess m_http;
    PeerProcess m_server;
    QString m_error;
};

// The file in tests/data/engine.
QString engineData(const QString &name);
// The build's core library and command-line program.
QString coreLibraryPath();
QString cliPath();

// An HTTP GET of `url` through a proxy ("socks5h://..." or "http://..."); the
// number of body bytes received, or -1.
qint64 fetchThrough(const QString &proxy, const QString &url);

}
