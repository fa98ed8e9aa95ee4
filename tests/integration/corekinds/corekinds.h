#pragma once

// What the core-kind tests share: the core library opened the way the
// application opens it, the real configuration builder, the local ports the
// application gives the inbounds, a local web page and fetches through a proxy.

#include "support/peerprocess.h"
#include "support/xraypeer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <ostream>

namespace testsupport {
// Test names and messages show a server kind by its name.
inline void PrintTo(XrayPeer::Kind kind, std::ostream *os)
{
    *os << XrayPeer::name(kind).toStdString();
}
}

namespace corekinds {

// The build's libcore, opened once with dlopen and bound by name (it stays
// loaded: a Go library cannot be unloaded). Every text it hands back is
// released here with free().
class CoreLibrary {
public:
    static CoreLibrary &instance();
    bool isOpen() const { return m_open; }
    QString error() const { return m_error; }

    // StartCore: "" when every inbound listens, otherwise the core's reason.
    QString start(const QByteArray &configJson);
    void stop();

    struct Traffic {
        qint64 download = -1;
        qint64 upload = -1;
        bool operator==(const Traffic &) const = default;
    };
    // GetTraffic, read from its "download,upload" text.
    Traffic traffic();

private:
    CoreLibrary();
    bool m_open = false;
    QString m_error;
    char *(*m_start)(const char *) = nullptr;
    char *(*m_stop)() = nullptr;
    char *(*m_traffic)() = nullptr;
};

inline void PrintTo(const CoreLibrary::Traffic &traffic, std::ostream *os)
{
    *os << traffic.download << " down, " << traffic.upload << " up";
}

// The two inbound ports of a connection on 127.0.0.1, as the desktop service
// sets them: every "socks" inbound on `socks`, every "http" inbound on `http`.
struct LocalPorts {
    int socks = 0;
    int http = 0;
    static LocalPorts pick();
    QString socksProxy() const { return QStringLiteral("socks5h://127.0.0.1:%1").arg(socks); }
    QString httpProxy() const { return QStringLiteral("http://127.0.0.1:%1").arg(http); }
};

// The configuration the real builder makes of the links: one server, or with
// `balanced` a leastPing group probed at `probeUrl`. Empty, with the
// builder's reason in *error, when it refuses.
QByteArray buildConfig(const QStringList &links, QString *error, bool balanced = false,
                       const QString &probeUrl = {});
// The configuration with its inbounds moved to `ports`.
QByteArray withLocalPorts(const QByteArray &configJson, const LocalPorts &ports);

// A local web server (tests/data/engine/http_server.py): "/payload/N" answers
// N bytes 't', "/generate_204" an empty 204.
class WebPage {
public:
    bool start(QString *error);
    int port() const { return m_port; }
    // The page's URL; `host` names the page's machine as the client sees it.
    QString url(const QString &path, const QString &host = QStringLiteral("127.0.0.1")) const
    {
        return QStringLiteral("http://%1:%2%3").arg(host).arg(m_port).arg(path);
    }

private:
    testsupport::PeerProcess m_process;
    int m_port = 0;
};

// The body of a GET of `url` through `proxy` (curl), or nothing when the
// request failed or did not finish within `limit`. Through an HTTP proxy the
// request is forwarded as it is (how a browser asks for an http:// page), or
// with `tunnel` sent through a CONNECT tunnel (how it asks for https:// ones).
std::optional<QByteArray> fetch(const QString &proxy, const QString &url,
                                std::chrono::seconds limit = std::chrono::seconds(15), bool tunnel = false);

}
