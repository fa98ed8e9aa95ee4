/*
 * Starts one loopback proxy server of a chosen kind for tests and builds the share link a client
 * under test can import to reach it. start() creates the object and calls launch(), which picks a
 * port, makes credentials (a UUID, random hex secrets, and for some kinds a certificate or X25519
 * keys from subcommands of the peer program), assembles the inbounds and one freedom outbound,
 * writes server.json into a private temporary folder and starts the peer program through
 * m_process. Kinds that listen on UDP also get a TCP inbound whose answer marks startup, followed
 * by a poll of the kernel's socket tables for the UDP port. Once launched, connectionsTo() and
 * logs() read the access and error logs the server writes into the same folder. stop(), also run
 * by the destructor, ends the process.
 */
#include "support/xraypeer.h"

#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QUdpSocket>
#include <QUrl>
#include <QUuid>

#include <optional>

namespace testsupport {

namespace {

// The name the TLS, REALITY and Hysteria servers answer to; links carry it as sni.
const QString kServerName = QStringLiteral("peer.tovana.test");
// Every inbound listens on this address and every link points at it. It is also the target of the
// outbound's redirect when m_localHost differs from it.
const QString kHost = QStringLiteral("127.0.0.1");

// Each byte is drawn separately from the system generator, bounded(256) giving 0 to 255.
// Qt::Uninitialized is enough because the loop overwrites every byte.
QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    for (char &b : bytes)
        b = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return bytes;
}

// The text is twice as long as the byte count: randomHex(12) gives the 24-character secret, and
// randomHex(8) gives a 16-character REALITY short id.
QString randomHex(int bytes)
{
    return QString::fromLatin1(randomBytes(bytes).toHex());
}

// Encodes the text as UTF-8 and escapes everything except letters, digits and "-._~". For example,
// "/vless-ws" becomes "%2Fvless-ws", and Base64's "+", "/" and "=" become escapes too.
QString percent(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// A port that nothing uses for UDP right now.
int freeUdpPort()
{
    // Binding port 0 lets the system choose a port. The port is read back while the socket is
    // still bound, and the socket closes when the function returns.
    QUdpSocket socket;
    socket.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress);
    return socket.localPort();
}

// Whether some socket is bound to UDP `port` (Linux: the kernel's socket
// tables; elsewhere taken as true, the TCP readiness port having answered).
bool udpBound(int port)
{
#ifdef Q_OS_LINUX
    // The kernel tables print ports as four uppercase hex digits after a colon. For example, port
    // 10443 becomes ":28CB" and port 53 becomes ":0035".
    const QString wanted = QStringLiteral(":%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    // Both the IPv4 and the IPv6 tables are searched. A table that cannot be opened is skipped.
    for (const char *table : {"/proc/net/udp", "/proc/net/udp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> lines = file.readAll().split('\n');
        // The loop starts at 1 to skip the header row. simplified() collapses the leading and
        // repeated spaces, so fields[1] is the local "address:port" column, and endsWith matches
        // the port whatever the address. A trailing empty line yields one field and is passed
        // over.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QList<QByteArray> fields = lines[i].simplified().split(' ');
            if (fields.size() > 1 && QString::fromLatin1(fields[1]).endsWith(wanted))
                return true;
        }
    }
    // No row in either table carried the port.
    return false;
#else
    Q_UNUSED(port);
    return true;
#endif
}

// Whether the kind's server listens on UDP.
bool usesUdp(XrayPeer::Kind kind)
{
    using Kind = XrayPeer::Kind;
    // All other kinds listen on TCP. This choice decides the kind of free port, whether a
    // readiness inbound is added and whether launch polls for the UDP socket.
    return kind == Kind::VmessKcp || kind == Kind::WireGuard || kind == Kind::Hysteria2;
}

// Holds both keys as the text the peer program printed them in.
struct KeyPair {
    QString privateKey;
    QString publicKey;
};

// A fresh X25519 pair from `tovana-peer x25519` (REALITY and WireGuard keys).
std::optional<KeyPair> x25519(QString *error)
{
    // exitCode stays -1 unless runToEnd writes it, and the check below treats -1 as failure.
    int exitCode = -1;
    const QByteArray out = PeerProcess::runToEnd(XrayPeer::program(), {QStringLiteral("x25519")}, &exitCode);
    KeyPair pair;
    // Expects lines of exactly two words, "private KEY" and "public KEY". Other lines are ignored,
    // and a later matching line overwrites an earlier one.
    for (const QByteArray &line : out.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() == 2 && fields[0] == "private")
            pair.privateKey = QString::fromLatin1(fields[1]);
        else if (fields.size() == 2 && fields[0] == "public")
            pair.publicKey = QString::fromLatin1(fields[1]);
    }
    // Both keys and a zero exit are required. The message carries the program's whole output for
    // diagnosis.
    if (exitCode != 0 || pair.privateKey.isEmpty() || pair.publicKey.isEmpty()) {
        *error = QStringLiteral("tovana-peer x25519 gave no key pair: ") + QString::fromLatin1(out);
        return std::nullopt;
    }
    return pair;
}

// A self-signed certificate for kServerName in `dir`; its SHA-256 (hex), or nothing.
QString makeCertificate(const QString &dir, QString *error)
{
    int exitCode = -1;
    // tlsSettings later points at cert.pem and key.pem in this same folder.
    const QByteArray out = PeerProcess::runToEnd(XrayPeer::program(), {QStringLiteral("cert"), dir, kServerName},
                                                 &exitCode);
    const QString hash = QString::fromLatin1(out.trimmed());
    // The output is trimmed first so a trailing newline does not count. 64 hex characters are the
    // 32 bytes of a SHA-256 digest, so any other length is treated as failure.
    if (exitCode != 0 || hash.size() != 64) {
        *error = QStringLiteral("tovana-peer cert failed: ") + QString::fromLatin1(out);
        return {};
    }
    return hash;
}

// The certificate entry names cert.pem and key.pem in `dir`. ALPN is added only when given, and
// only Hysteria2 passes one ("h3").
QJsonObject tlsSettings(const QString &dir, const QStringList &alpn)
{
    QJsonObject certificate{{QStringLiteral("certificateFile"), dir + QStringLiteral("/cert.pem")},
                            {QStringLiteral("keyFile"), dir + QStringLiteral("/key.pem")}};
    QJsonObject tls{{QStringLiteral("certificates"), QJsonArray{certificate}}};
    if (!alpn.isEmpty())
        tls.insert(QStringLiteral("alpn"), QJsonArray::fromStringList(alpn));
    return tls;
}

// Stream settings of a transport without security. `path` is the WebSocket,
// XHTTP or HTTPUpgrade path, or the gRPC service name.
QJsonObject plainStream(const QString &network, const QString &path = {})
{
    // Networks not listed here, such as "tcp" and "kcp", get only these two keys, and `path` is
    // ignored. For example, plainStream("grpc", "tovana-grpc") stores the name under
    // grpcSettings.serviceName.
    QJsonObject stream{{QStringLiteral("network"), network}, {QStringLiteral("security"), QStringLiteral("none")}};
    if (network == QLatin1String("ws"))
        stream.insert(QStringLiteral("wsSettings"), QJsonObject{{QStringLiteral("path"), path}});
    else if (network == QLatin1String("grpc"))
        stream.insert(QStringLiteral("grpcSettings"), QJsonObject{{QStringLiteral("serviceName"), path}});
    else if (network == QLatin1String("xhttp"))
        stream.insert(QStringLiteral("xhttpSettings"),
                      QJsonObject{{QStringLiteral("path"), path}, {QStringLiteral("mode"), QStringLiteral("auto")}});
    else if (network == QLatin1String("httpupgrade"))
        stream.insert(QStringLiteral("httpupgradeSettings"), QJsonObject{{QStringLiteral("path"), path}});
    return stream;
}

// Builds one inbound bound to kHost. streamSettings is left out when empty, as for Shadowsocks,
// SOCKS, HTTP, WireGuard and the readiness inbound.
QJsonObject inbound(const QString &tag, int port, const QString &protocol, const QJsonObject &settings,
                    const QJsonObject &stream = {})
{
    QJsonObject in{{QStringLiteral("tag"), tag},
                   {QStringLiteral("listen"), kHost},
                   {QStringLiteral("port"), port},
                   {QStringLiteral("protocol"), protocol},
                   {QStringLiteral("settings"), settings}};
    if (!stream.isEmpty())
        in.insert(QStringLiteral("streamSettings"), stream);
    return in;
}

// A TCP inbound that forwards nowhere useful: a port that answers once the
// server has started, for servers whose own port is UDP.
QJsonObject readyInbound(int port)
{
    // Tagged "ready", it listens on TCP at `port`. launch hands this port to m_process as the one
    // to wait on for UDP kinds.
    return inbound(QStringLiteral("ready"), port, QStringLiteral("tunnel"),
                   QJsonObject{{QStringLiteral("address"), kHost},
                               {QStringLiteral("port"), 9},
                               {QStringLiteral("network"), QStringLiteral("tcp")}});
}

QString vmessLink(int port, const QString &id, const QString &network, const QString &path, const QString &name)
{
    const QJsonObject payload{{QStringLiteral("v"), QStringLiteral("2")},
                              {QStringLiteral("ps"), name},
                              {QStringLiteral("add"), kHost},
                              {QStringLiteral("port"), QString::number(port)},
                              {QStringLiteral("id"), id},
                              {QStringLiteral("aid"), QStringLiteral("0")},
                              {QStringLiteral("scy"), QStringLiteral("auto")},
                              {QStringLiteral("net"), network},
                              {QStringLiteral("type"), QStringLiteral("none")},
                              {QStringLiteral("host"), QString()},
                              {QStringLiteral("path"), path},
                              {QStringLiteral("tls"), QString()}};
    return QStringLiteral("vmess://")
           + QString::fromLatin1(QJsonDocument(payload).toJson(QJsonDocument::Compact).toBase64());
}

}

// Only the kind is recorded here. Ports, credentials, config and process are all set up by launch.
XrayPeer::XrayPeer(Kind kind)
    : m_kind(kind)
{
}

// Stopping here ties the server's lifetime to the object, so a test that returns early leaves no
// process running.
XrayPeer::~XrayPeer()
{
    stop();
}

// On failure it returns null. If `error` is given, it receives "NAME server: reason", e.g.
// "wireguard server: tovana-peer x25519 gave no key pair: …". launch always gets a non-null
// pointer to `why`.
std::unique_ptr<XrayPeer> XrayPeer::start(Kind kind, QString *error)
{
    std::unique_ptr<XrayPeer> peer(new XrayPeer(kind));
    QString why;
    if (!peer->launch(&why)) {
        if (error)
            *error = QStringLiteral("%1 server: %2").arg(name(kind), why);
        return nullptr;
    }
    return peer;
}

// Stopping is left entirely to m_process.
void XrayPeer::stop()
{
    m_process.stop();
}

// The lookup order is: the TOVANA_PEER_PROGRAM variable if non-empty, then bin/tovana-peer under
// the build tree if it is executable, and otherwise tovana-peer next to the running test
// executable.
QString XrayPeer::program()
{
    const QString configured = qEnvironmentVariable("TOVANA_PEER_PROGRAM");
    if (!configured.isEmpty())
        return configured;
    const QString built = binaryDir() + QStringLiteral("/bin/tovana-peer");
    if (!binaryDir().isEmpty() && QFileInfo(built).isExecutable())
        return built;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/tovana-peer");
}

// The name appears in error messages, link remarks, the VMess "ps" field and the SOCKS/HTTP
// inbound tag. "unknown" covers values outside the enumeration.
QString XrayPeer::name(Kind kind)
{
    switch (kind) {
    case Kind::VlessRealityVision: return QStringLiteral("vless-reality-vision");
    case Kind::VlessTlsVision: return QStringLiteral("vless-tls-vision");
    case Kind::VlessWs: return QStringLiteral("vless-ws");
    case Kind::VlessXhttp: return QStringLiteral("vless-xhttp");
    case Kind::VmessTcp: return QStringLiteral("vmess-tcp");
    case Kind::VmessWs: return QStringLiteral("vmess-ws");
    case Kind::VmessGrpc: return QStringLiteral("vmess-grpc");
    case Kind::VmessXhttp: return QStringLiteral("vmess-xhttp");
    case Kind::VmessHttpUpgrade: return QStringLiteral("vmess-httpupgrade");
    case Kind::VmessKcp: return QStringLiteral("vmess-kcp");
    case Kind::TrojanTls: return QStringLiteral("trojan-tls");
    case Kind::Shadowsocks2022: return QStringLiteral("shadowsocks-2022");
    case Kind::ShadowsocksAead: return QStringLiteral("shadowsocks-aead");
    case Kind::Socks: return QStringLiteral("socks");
    case Kind::Http: return QStringLiteral("http");
    case Kind::WireGuard: return QStringLiteral("wireguard");
    case Kind::Hysteria2: return QStringLiteral("hysteria2");
    }
    return QStringLiteral("unknown");
}

bool XrayPeer::launch(QString *error)
{
    // Certificate, keys, config and logs all live in this temporary folder.
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString dir = m_dir.path();
    // Appended as a URL fragment, e.g. "#tovana-trojan-tls", to every link except VMess.
    const QString remark = QStringLiteral("#tovana-") + name(m_kind);
    m_port = usesUdp(m_kind) ? freeUdpPort() : PeerProcess::freePort();
    // The TCP port that shows the server has started: its own, or a side inbound's.
    int readyPort = m_port;
    // One UUID serves both the VLESS and VMess clients. The 24-hex-character secret is the Trojan
    // password, the Hysteria auth, the AEAD Shadowsocks password and the SOCKS/HTTP pass.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString secret = randomHex(12);
    QJsonArray inbounds;

    // Every TLS server has a certificate of its own, pinned in the link
    // (REALITY's borrowed site presents it too).
    QString pin;
    // pin holds the certificate's SHA-256 and stays empty for other kinds. tlsQuery below is built
    // in every case but appended only by VLESS-TLS and Trojan.
    if (m_kind == Kind::VlessTlsVision || m_kind == Kind::TrojanTls || m_kind == Kind::Hysteria2
        || m_kind == Kind::VlessRealityVision) {
        pin = makeCertificate(dir, error);
        if (pin.isEmpty())
            return false;
    }
    // For example: "security=tls&sni=peer.tovana.test&pcs=" followed by the 64-character hash.
    const QString tlsQuery = QStringLiteral("security=tls&sni=%1&pcs=%2").arg(kServerName, pin);
    const QJsonObject vlessClient{{QStringLiteral("id"), id}};
    // Both Vision kinds use the flow client, while WebSocket and XHTTP use the plain one.
    const QJsonObject visionClient{{QStringLiteral("id"), id}, {QStringLiteral("flow"), QStringLiteral("xtls-rprx-vision")}};
    const auto vlessSettings = [](const QJsonObject &client) {
        return QJsonObject{{QStringLiteral("clients"), QJsonArray{client}},
                           {QStringLiteral("decryption"), QStringLiteral("none")}};
    };
    const QJsonObject vmessSettings{{QStringLiteral("clients"), QJsonArray{QJsonObject{{QStringLiteral("id"), id}}}}};
    // Two-argument arg() fills %1 and %2, and the next call fills %3. The trailing "&" lets each
    // case append its own parameters.
    const QString vlessBase = QStringLiteral("vless://%1@%2:%3?encryption=none&").arg(id, kHost).arg(m_port);

    switch (m_kind) {
    case Kind::VlessRealityVision: {
        // The private key goes into the server config, and the public key goes into the link as
        // pbk.
        const auto keys = x25519(error);
        if (!keys)
            return false;
        const QString shortId = randomHex(8);
        // A second TCP port for the borrowed site inbound, which the target below points at.
        const int sitePort = PeerProcess::freePort();
        // serverNames must contain the link's sni, and shortIds the link's sid, for the client's
        // handshake to be accepted.
        QJsonObject reality{{QStringLiteral("target"), QStringLiteral("%1:%2").arg(kHost).arg(sitePort)},
                            {QStringLiteral("serverNames"), QJsonArray{kServerName}},
                            {QStringLiteral("privateKey"), keys->privateKey},
                            {QStringLiteral("shortIds"), QJsonArray{shortId}}};
        QJsonObject stream{{QStringLiteral("network"), QStringLiteral("tcp")},
                           {QStringLiteral("security"), QStringLiteral("reality")},
                           {QStringLiteral("realitySettings"), reality}};
        inbounds.append(inbound(QStringLiteral("reality"), m_port, QStringLiteral("vless"), vlessSettings(visionClient),
                                stream));
        // The TLS 1.3 site REALITY borrows its handshake from. It must hold a
        // connection open after the handshake (a VLESS inbound waiting for a
        // request does; a tunnel to a closed port drops it too early).
        const QJsonObject stranger{{QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)}};
        // The site inbound uses real TLS with this folder's certificate. Its client is a fresh
        // UUID that no link carries.
        inbounds.append(inbound(QStringLiteral("site"), sitePort, QStringLiteral("vless"), vlessSettings(stranger),
                                QJsonObject{{QStringLiteral("network"), QStringLiteral("tcp")},
                                            {QStringLiteral("security"), QStringLiteral("tls")},
                                            {QStringLiteral("tlsSettings"), tlsSettings(dir, {})}}));
        m_link = vlessBase
                 + QStringLiteral("flow=xtls-rprx-vision&type=tcp&security=reality&sni=%1&fp=chrome&pbk=%2&sid=%3")
                       .arg(kServerName, keys->publicKey, shortId);
        break;
    }
    case Kind::VlessTlsVision: {
        QJsonObject stream{{QStringLiteral("network"), QStringLiteral("tcp")},
                           {QStringLiteral("security"), QStringLiteral("tls")},
                           {QStringLiteral("tlsSettings"), tlsSettings(dir, {})}};
        inbounds.append(inbound(QStringLiteral("vless"), m_port, QStringLiteral("vless"), vlessSettings(visionClient),
                                stream));
        // Vision over TCP with TLS. The certificate pin arrives through tlsQuery.
        m_link = vlessBase + QStringLiteral("flow=xtls-rprx-vision&type=tcp&fp=chrome&") + tlsQuery;
        break;
    }
    case Kind::VlessWs:
    case Kind::VlessXhttp: {
        // The path is "/vless-ws" or "/vless-xhttp", and the link carries it escaped, e.g.
        // "%2Fvless-ws".
        const QString network = m_kind == Kind::VlessWs ? QStringLiteral("ws") : QStringLiteral("xhttp");
        const QString path = QStringLiteral("/vless-") + network;
        inbounds.append(inbound(QStringLiteral("vless"), m_port, QStringLiteral("vless"), vlessSettings(vlessClient),
                                plainStream(network, path)));
        m_link = vlessBase + QStringLiteral("type=%1&path=%2&security=none").arg(network, percent(path));
        // Mode "auto" matches the server side set in plainStream.
        if (network == QLatin1String("xhttp"))
            m_link += QStringLiteral("&mode=auto");
        break;
    }
    case Kind::VmessTcp:
    case Kind::VmessWs:
    case Kind::VmessGrpc:
    case Kind::VmessXhttp:
    case Kind::VmessHttpUpgrade:
    case Kind::VmessKcp: {
        QString network;
        QString path;
        // VmessTcp falls to the default: "tcp" with an empty path, like KCP. The gRPC service name
        // has no leading slash.
        switch (m_kind) {
        case Kind::VmessWs: network = QStringLiteral("ws"); path = QStringLiteral("/vmess-ws"); break;
        case Kind::VmessGrpc: network = QStringLiteral("grpc"); path = QStringLiteral("tovana-grpc"); break;
        case Kind::VmessXhttp: network = QStringLiteral("xhttp"); path = QStringLiteral("/vmess-xhttp"); break;
        case Kind::VmessHttpUpgrade: network = QStringLiteral("httpupgrade"); path = QStringLiteral("/vmess-upgrade"); break;
        case Kind::VmessKcp: network = QStringLiteral("kcp"); break;
        default: network = QStringLiteral("tcp"); break;
        }
        inbounds.append(inbound(QStringLiteral("vmess"), m_port, QStringLiteral("vmess"), vmessSettings,
                                plainStream(network, path)));
        // The remark is inside the payload.
        m_link = vmessLink(m_port, id, network, path, QStringLiteral("tovana-") + name(m_kind));
        break;
    }
    case Kind::TrojanTls: {
        QJsonObject stream{{QStringLiteral("network"), QStringLiteral("tcp")},
                           {QStringLiteral("security"), QStringLiteral("tls")},
                           {QStringLiteral("tlsSettings"), tlsSettings(dir, {})}};
        // The Trojan client is identified by the shared secret as its password.
        inbounds.append(inbound(QStringLiteral("trojan"), m_port, QStringLiteral("trojan"),
                                QJsonObject{{QStringLiteral("clients"),
                                             QJsonArray{QJsonObject{{QStringLiteral("password"), secret}}}}},
                                stream));
        m_link = QStringLiteral("trojan://%1@%2:%3?type=tcp&fp=chrome&").arg(secret, kHost).arg(m_port) + tlsQuery;
        break;
    }
    case Kind::Shadowsocks2022:
    case Kind::ShadowsocksAead: {
        // The 2022 key is 16 random bytes for the 128-bit cipher, giving 24 Base64 characters
        // ending in "=="; percent() then escapes "+", "/" and "=". The AEAD password is the hex
        // secret itself.
        const bool blake3 = m_kind == Kind::Shadowsocks2022;
        const QString method = blake3 ? QStringLiteral("2022-blake3-aes-128-gcm") : QStringLiteral("aes-256-gcm");
        // A 2022 method takes a Base64 key of the cipher's size; the others any text.
        const QString password = blake3 ? QString::fromLatin1(randomBytes(16).toBase64()) : secret;
        inbounds.append(inbound(QStringLiteral("shadowsocks"), m_port, QStringLiteral("shadowsocks"),
                                QJsonObject{{QStringLiteral("method"), method},
                                            {QStringLiteral("password"), password},
                                            {QStringLiteral("network"), QStringLiteral("tcp,udp")}}));
        // Both forms of the user part: "method:password" escaped, and Base64 (SIP002).
        const QString user = blake3 ? method + QLatin1Char(':') + percent(password)
                                    : QString::fromLatin1((method + QLatin1Char(':') + password)
                                                              .toUtf8()
                                                              .toBase64(QByteArray::Base64UrlEncoding
                                                                        | QByteArray::OmitTrailingEquals));
        // The link has no query. For the AEAD method, the user part is the unpadded URL-safe
        // Base64 of "aes-256-gcm:SECRET".
        m_link = QStringLiteral("ss://") + user + QLatin1Char('@') + kHost + QLatin1Char(':') + QString::number(m_port);
        break;
    }
    case Kind::Socks:
    case Kind::Http: {
        const bool socks = m_kind == Kind::Socks;
        // "u" followed by 8 hex characters. Neither it nor the secret needs escaping in the link.
        const QString user = QStringLiteral("u") + randomHex(4);
        QJsonObject settings{{QStringLiteral("accounts"),
                              QJsonArray{QJsonObject{{QStringLiteral("user"), user}, {QStringLiteral("pass"), secret}}}}};
        // SOCKS gets explicit password auth and UDP turned off. HTTP takes only the accounts.
        if (socks) {
            settings.insert(QStringLiteral("auth"), QStringLiteral("password"));
            settings.insert(QStringLiteral("udp"), false);
        }
        inbounds.append(inbound(name(m_kind), m_port, socks ? QStringLiteral("socks") : QStringLiteral("http"), settings));
        m_link = QStringLiteral("%1://%2:%3@%4:%5")
                     .arg(socks ? QStringLiteral("socks") : QStringLiteral("http"), user, secret, kHost)
                     .arg(m_port);
        break;
    }
    case Kind::WireGuard: {
        // The second pair is asked for only if the first succeeded, so a failure leaves the first
        // failure's message in `error`. Checking `client` alone covers both failures.
        const auto server = x25519(error);
        const auto client = server ? x25519(error) : std::nullopt;
        if (!client)
            return false;
        const QString clientAddress = QStringLiteral("10.66.66.2/32");
        QJsonObject peer{{QStringLiteral("publicKey"), client->publicKey},
                         {QStringLiteral("allowedIPs"), QJsonArray{clientAddress}}};
        // The server holds its own private key, and its single peer entry admits the client's
        // public key at the client's address.
        inbounds.append(inbound(QStringLiteral("wireguard"), m_port, QStringLiteral("wireguard"),
                                QJsonObject{{QStringLiteral("secretKey"), server->privateKey},
                                            {QStringLiteral("address"), QJsonArray{QStringLiteral("10.66.66.1")}},
                                            {QStringLiteral("peers"), QJsonArray{peer}},
                                            {QStringLiteral("mtu"), 1420}}));
        // The server's freedom outbound sends every connection to 127.0.0.1,
        // keeping its port (below).
        m_localHost = QStringLiteral("198.51.100.1");
        // Concatenated rather than QString::arg(): escapes such as "%2F" would read as placeholders.
        m_link = QStringLiteral("wireguard://") + percent(client->privateKey) + QLatin1Char('@') + kHost
                 + QLatin1Char(':') + QString::number(m_port) + QStringLiteral("?publickey=")
                 + percent(server->publicKey) + QStringLiteral("&address=") + percent(clientAddress)
                 + QStringLiteral("&mtu=1420");
        break;
    }
    case Kind::Hysteria2: {
        // Version 2 appears in both the stream settings and the inbound settings, with "h3" as the
        // TLS ALPN.
        QJsonObject stream{{QStringLiteral("network"), QStringLiteral("hysteria")},
                           {QStringLiteral("security"), QStringLiteral("tls")},
                           {QStringLiteral("tlsSettings"), tlsSettings(dir, {QStringLiteral("h3")})},
                           {QStringLiteral("hysteriaSettings"), QJsonObject{{QStringLiteral("version"), 2}}}};
        inbounds.append(inbound(QStringLiteral("hysteria"), m_port, QStringLiteral("hysteria"),
                                QJsonObject{{QStringLiteral("version"), 2},
                                            {QStringLiteral("clients"),
                                             QJsonArray{QJsonObject{{QStringLiteral("auth"), secret}}}}},
                                stream));
        // The secret is the auth, and sni and pcs let the client check this folder's certificate.
        m_link = QStringLiteral("hysteria2://%1@%2:%3?sni=%4&pcs=%5").arg(secret, kHost).arg(m_port).arg(kServerName, pin);
        break;
    }
    }
    // VMess already carries its name in the payload, so every other link gets the remark fragment.
    if (!m_link.startsWith(QLatin1String("vmess://")))
        m_link += remark;

    // UDP servers get a separate TCP readiness port, which replaces m_port as the one m_process
    // waits on.
    if (usesUdp(m_kind)) {
        readyPort = PeerProcess::freePort();
        inbounds.append(readyInbound(readyPort));
    }

    // connectionsTo and logs() read these two files. Warning level still writes accepted
    // connections to the access log.
    const QJsonObject log{{QStringLiteral("access"), dir + QStringLiteral("/access.log")},
                          {QStringLiteral("error"), dir + QStringLiteral("/error.log")},
                          {QStringLiteral("loglevel"), QStringLiteral("warning")}};
    // The single outbound is "direct". It gets a redirect only when m_localHost differs from
    // kHost, which here happens only for WireGuard.
    QJsonObject direct{{QStringLiteral("tag"), QStringLiteral("direct")},
                       {QStringLiteral("protocol"), QStringLiteral("freedom")}};
    if (m_localHost != kHost)
        direct.insert(QStringLiteral("settings"),
                      QJsonObject{{QStringLiteral("redirect"), kHost + QStringLiteral(":0")}});
    const QJsonObject config{{QStringLiteral("log"), log},
                             {QStringLiteral("inbounds"), inbounds},
                             {QStringLiteral("outbounds"), QJsonArray{direct}}};
    const QString path = dir + QStringLiteral("/server.json");
    QFile file(path);
    const QByteArray text = QJsonDocument(config).toJson();
    // A short write counts as failure, so a truncated config is never started.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
        *error = QStringLiteral("cannot write ") + path;
        return false;
    }
    file.close();

    // The config path is the program's only argument. On failure, the process error and the tails
    // of both logs are reported together.
    if (!m_process.start(program(), {path}, readyPort, std::chrono::seconds(15))) {
        *error = m_process.error() + QLatin1Char('\n') + logs();
        return false;
    }
    if (usesUdp(m_kind)) {
        // The side port answers once the server runs; its own UDP socket is
        // bound in the same start, looked up rather than assumed.
        const QDeadlineTimer deadline(std::chrono::seconds(5));
        // Polls every 20 ms for up to 5 seconds. The thread sleeps between polls and handles no
        // events meanwhile.
        while (!udpBound(m_port)) {
            if (deadline.hasExpired()) {
                *error = QStringLiteral("nothing bound UDP port %1\n").arg(m_port) + logs();
                return false;
            }
            QThread::msleep(20);
        }
    }
    return true;
}

int XrayPeer::connectionsTo(int port) const
{
    QFile file(m_dir.path() + QStringLiteral("/access.log"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // "accepted tcp:127.0.0.1:80", or without the network ("127.0.0.1:80",
    // Shadowsocks 2022) or as "//127.0.0.1:80" (HTTP).
    const QRegularExpression accepted(QStringLiteral(" accepted (tcp:|//)?%1:%2(\\s|$)")
                                          .arg(QRegularExpression::escape(m_localHost))
                                          .arg(port));
    int count = 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (accepted.match(QString::fromUtf8(line)).hasMatch())
            ++count;
    }
    return count;
}

// Gives up to the last 4000 bytes of each log under a "--- access.log" or "--- error.log" header,
// skipping files that cannot be opened.
QString XrayPeer::logs() const
{
    QString text;
    for (const char *name : {"access.log", "error.log"}) {
        QFile file(m_dir.path() + QLatin1Char('/') + QLatin1String(name));
        if (file.open(QIODevice::ReadOnly))
            text += QStringLiteral("--- %1\n").arg(QLatin1String(name)) + QString::fromUtf8(file.readAll().right(4000));
    }
    return text;
}

}
