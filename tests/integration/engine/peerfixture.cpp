#include "peerfixture.h"

#include "support/testsupport.h"

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace enginetest {

QString engineData(const QString &name)
{
    return testsupport::sourceDir() + QStringLiteral("/tests/data/engine/") + name;
}

// TOVANA_BINARY_DIR, when set, overrides the build-time default.
static QString binaryDir()
{
    return qEnvironmentVariable("TOVANA_BINARY_DIR", QStringLiteral(TOVANA_BINARY_DIR_DEFAULT));
}

QString coreLibraryPath()
{
    return binaryDir() + QStringLiteral("/lib/libcore.so");
}

QString cliPath()
{
    return binaryDir() + QStringLiteral("/bin/tovana-cli");
}

SharedPeers &SharedPeers::instance()
{
    // Constructed on first call, once even with threads, and destroyed at program exit.
    static SharedPeers peers;
    return peers;
}

SharedPeers::SharedPeers()
{
    // The HTTP server starts first; if it fails, the constructor returns and vmessPort and
    // vlessPort stay 0.
    httpPort = PeerProcess::freePort();
    if (!m_http.start(QStringLiteral("python3"), {engineData(QStringLiteral("http_server.py")), QString::number(httpPort)},
                      httpPort)) {
        m_error = m_http.error();
        return;
    }
    QFile templ(engineData(QStringLiteral("xray-server.json")));
    if (!templ.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("no server template");
        return;
    }
    const QByteArray configTemplate = templ.readAll();
    // A free port may be taken by another test between the choice and the
    // server's start (tests run side by side); then the server does not come
    // up, and new ports are chosen. Three tries at most.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Stops any server from a failed attempt and clears its error, so after three failures
        // m_error holds only the last reason.
        m_server.stop();
        m_error.clear();
        vmessPort = PeerProcess::freePort();
        vlessPort = PeerProcess::freePort();
        QByteArray config = configTemplate;
        // The template must contain these placeholders; one left unreplaced stays literally in the
        // configuration.
        config.replace("@VMESS_PORT@", QByteArray::number(vmessPort))
            .replace("@VLESS_PORT@", QByteArray::number(vlessPort))
            .replace("@UUID@", kUuid);
        const QString path = m_dir.filePath(QStringLiteral("xray-server.json"));
        QFile out(path);
        // A failed or short write ends the retries, since new ports would not help.
        if (!out.open(QIODevice::WriteOnly) || out.write(config) != config.size()) {
            m_error = QStringLiteral("cannot write the server configuration");
            return;
        }
        out.close();
        // start is given the VLESS port; the VMess port is then checked separately for up to 3 s,
        // because both inbounds must be listening.
        if (!m_server.start(testsupport::peerProgram(), {path}, vlessPort))
            m_error = m_server.error();
        else if (!PeerProcess::accepts(vmessPort, std::chrono::seconds(3)))
            m_error = QStringLiteral("the server is not listening on the VMess port");
        if (m_error.isEmpty())
            return;
    }
}

void SharedPeers::shutdown()
{
    // The server is stopped before the HTTP server.
    m_server.stop();
    m_http.stop();
}

QString SharedPeers::payloadUrl(int bytes) const
{
    return QStringLiteral("http://127.0.0.1:%1/payload/%2").arg(httpPort).arg(bytes);
}

QString SharedPeers::probeUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/generate_204").arg(httpPort);
}

QString SharedPeers::vmessLink() const
{
    QJsonObject o;
    o.insert(QStringLiteral("v"), QStringLiteral("2"));
    o.insert(QStringLiteral("ps"), QStringLiteral("loopback vmess"));
    o.insert(QStringLiteral("add"), QStringLiteral("127.0.0.1"));
    o.insert(QStringLiteral("port"), QString::number(vmessPort));
    o.insert(QStringLiteral("id"), QString::fromLatin1(kUuid));
    o.insert(QStringLiteral("aid"), QStringLiteral("0"));
    o.insert(QStringLiteral("scy"), QStringLiteral("auto"));
    o.insert(QStringLiteral("net"), QStringLiteral("ws"));
    o.insert(QStringLiteral("type"), QStringLiteral("none"));
    o.insert(QStringLiteral("host"), QString());
    o.insert(QStringLiteral("path"), QStringLiteral("/tovana-ws"));
    o.insert(QStringLiteral("tls"), QString());
    return QStringLiteral("vmess://") + QString::fromLatin1(QJsonDocument(o).toJson(QJsonDocument::Compact).toBase64());
}

// Port 0 means the shared VLESS port; any other value, such as a free port with no listener, gives
// a link nothing answers.
QString SharedPeers::vlessLink(int port) const
{
    return QStringLiteral("vless://%1@127.0.0.1:%2?encryption=none&type=tcp&security=none#loopback")
        .arg(QString::fromLatin1(kUuid))
        .arg(port ? port : vlessPort);
}

qint64 fetchThrough(const QString &proxy, const QString &url)
{
    int exitCode = -1;
    // curl runs silently with a 10 s limit, discards the body and prints "code size", for example
    // "200 65536".
    const QByteArray out = PeerProcess::runToEnd(
        QStringLiteral("curl"),
        {QStringLiteral("-s"), QStringLiteral("--max-time"), QStringLiteral("10"), QStringLiteral("-o"),
         QStringLiteral("/dev/null"), QStringLiteral("-w"), QStringLiteral("%{http_code} %{size_download}"),
         QStringLiteral("--proxy"), proxy, url},
        &exitCode);
    const QList<QByteArray> parts = out.trimmed().split(' ');
    // A nonzero exit, output not made of two parts, or any status other than 200 gives -1, so even
    // a 404 with a body counts as failure.
    if (exitCode != 0 || parts.size() != 2 || parts[0] != "200")
        return -1;
    return parts[1].toLongLong();
}

}
