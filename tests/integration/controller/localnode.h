#pragma once

#include "panelsimprocess.h"
#include "storage/appconfig.h"
#include "support/peerprocess.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

namespace controllertest {

// Real peers on 127.0.0.1 for end-to-end runs: an Xray vmess server (tovana-peer), and the
// panel simulator serving the account mai@example.vn (password "matkhau123")
// whose node list holds that server as "Local vmess".
class LocalNodeAndPanel {
public:
    static constexpr char email[] = "mai@example.vn";
    static constexpr char password[] = "matkhau123";
    static constexpr char nodeName[] = "Local vmess";

    LocalNodeAndPanel() = default;
    ~LocalNodeAndPanel() { stop(); }

    // The core library this build made (lib/libcore.so), named to the client
    // through TOVANA_CORE_LIBRARY; empty when it was not built.
    static QString useBuiltCore();

    // A further share link the panel's node list holds after the local
    // server's; call before start().
    void addNodeLink(const QString &link) { _extraLinks << link; }
    // A second local vmess server, "Local vmess 2", after the first in the
    // node list; call before start().
    void addSecondServer() { _withSecond = true; }

    // The first server stops (its port closes) and starts again on the same port.
    void stopServer() { _server.stop(); }
    QString restartServer();

    // Starts both; the error, or an empty text when both run.
    QString start();
    void stop();

    // What the simulator's public-IP service answers from now on.
    void setPublicIpAnswer(const char *ip, const char *city);
    // The client's configuration: the panel, public-IP and connectivity URLs
    // on the simulator, and the core library `coreLibrary`.
    tovana::AppConfig clientConfig(const QString &coreLibrary) const;
    // The client side of a run against these peers: a fresh in-memory store,
    // that configuration, an HTTP client reporting a fixed Mac, proxy mode,
    // and routing without the zone list. uninstallClient() undoes
    // the configuration and the HTTP client.
    void installClient(const QString &coreLibrary);
    static void uninstallClient();

    panelsim::PanelSimProcess &sim() { return _sim; }

private:
    QTemporaryDir _dir;
    testsupport::PeerProcess _server;
    testsupport::PeerProcess _second;
    bool _withSecond = false;
    int _vmessPort = 0;
    QString _serverPath;
    panelsim::PanelSimProcess _sim;
    nlohmann::ordered_json _panelConfig;
    QStringList _extraLinks;
};

// The vmess share link of the local server on `port`, named `name`.
QString localVmessLink(int port, const QString &name = QString::fromLatin1(LocalNodeAndPanel::nodeName));

}
