/*
 * Brings up a local demo environment on 127.0.0.1. start() takes five free ports, has the peer
 * program print an x25519 key pair and make a TLS certificate in a temporary folder, and writes
 * one server configuration with an inbound per protocol. It then starts the peer on that file,
 * waits until its TCP ports answer, builds a share link per server from the same secrets, and
 * hands those links with the demo account to the panel simulator. DemoPeers holds the folder
 * (keys, certificate, configuration, logs), the child processes, the ports and the last error;
 * stop(), also run by the destructor, ends the simulator and then every peer.
 */
#include "demopeers.h"

#include "account/encodeutil.h"
#include "storage/appconfig.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <csignal>
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#include <unistd.h>
#endif

namespace tovanademo {

namespace {

using json = nlohmann::ordered_json;

// The same id goes into the server's client lists and into the VMess and VLESS links, so both
// sides agree.
constexpr char kUuid[] = "8d3c6a7e-2f14-4b9a-a5e1-7c0d9b3f6e21";
constexpr char kWsPath[] = "/tovana";
constexpr char kSs2022Method[] = "2022-blake3-aes-128-gcm";
// Used as the SNI in the links, as the REALITY server name and as the name the certificate is made
// for.
constexpr char kTlsName[] = "demo.tovana.test";
constexpr char kShortId[] = "6ba85179e30d4fc2";
// 1024^3 bytes, used for the traffic figures of the demo plans.
constexpr qint64 kGiB = 1073741824;

// Shown names, placed in each link's name field; serverNames() returns them in link order.
const QString kVmessName = QStringLiteral("🇻🇳 Hà Nội · VMess WS (demo)");
const QString kRealityName = QStringLiteral("🇸🇬 Singapore · VLESS REALITY (demo)");
const QString kSsName = QStringLiteral("🇯🇵 Tokyo · Shadowsocks 2022 (demo)");
const QString kTrojanName = QStringLiteral("🇰🇷 Seoul · Trojan (demo)");
const QString kHysteriaName = QStringLiteral("🇺🇸 Los Angeles · Hysteria 2 (demo)");

// Percent-encodes the name so spaces, accents and emoji survive as a URL fragment; a space becomes
// %20.
QString fragment(const QString &name)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(name));
}

// The VMess link is compact JSON in standard base64 after the scheme; an empty "tls" means plain
// WebSocket to the local port on kWsPath.
QString vmessLink(int port)
{
    QJsonObject o;
    o.insert(QStringLiteral("v"), QStringLiteral("2"));
    o.insert(QStringLiteral("ps"), kVmessName);
    o.insert(QStringLiteral("add"), QStringLiteral("127.0.0.1"));
    o.insert(QStringLiteral("port"), QString::number(port));
    o.insert(QStringLiteral("id"), QString::fromLatin1(kUuid));
    o.insert(QStringLiteral("aid"), QStringLiteral("0"));
    o.insert(QStringLiteral("scy"), QStringLiteral("auto"));
    o.insert(QStringLiteral("net"), QStringLiteral("ws"));
    o.insert(QStringLiteral("type"), QStringLiteral("none"));
    o.insert(QStringLiteral("host"), QStringLiteral("127.0.0.1"));
    o.insert(QStringLiteral("path"), QString::fromLatin1(kWsPath));
    o.insert(QStringLiteral("tls"), QString());
    return QStringLiteral("vmess://")
        + QString::fromLatin1(QJsonDocument(o).toJson(QJsonDocument::Compact).toBase64());
}

QString realityLink(int port, const QString &publicKey)
{
    // Each .arg fills the lowest remaining placeholder: the id goes to %1, the port to %2, and the
    // last call fills %3 to %6 in one pass, so its values are not scanned again for markers.
    return QStringLiteral("vless://%1@127.0.0.1:%2?encryption=none&flow=xtls-rprx-vision&security=reality"
                          "&sni=%3&fp=chrome&pbk=%4&sid=%5&type=tcp#%6")
        .arg(QString::fromLatin1(kUuid))
        .arg(port)
        .arg(QString::fromLatin1(kTlsName), publicKey, QString::fromLatin1(kShortId), fragment(kRealityName));
}

QString ssLink(int port, const QString &key)
{
    // The user part is base64 of "method:key"; a 16-byte key is 24 base64 characters, so the whole
    // is method name, colon and those 24.
    const QByteArray user = QByteArray(kSs2022Method) + ':' + key.toLatin1();
    return QStringLiteral("ss://%1@127.0.0.1:%2#%3")
        .arg(QString::fromLatin1(user.toBase64()))
        .arg(port)
        .arg(fragment(kSsName));
}

QString trojanLink(int port, const QString &password, const QString &certHash)
{
    // certHash is the output of the peer tool's cert command, sent as pcs with the shared
    // password.
    return QStringLiteral("trojan://%1@127.0.0.1:%2?security=tls&sni=%3&pcs=%4&type=tcp#%5")
        .arg(password)
        .arg(port)
        .arg(QString::fromLatin1(kTlsName), certHash, fragment(kTrojanName));
}

QString hysteriaLink(int port, const QString &password, const QString &certHash)
{
    // Uses the same password and certificate hash as the Trojan link, matching the server's single
    // auth entry.
    return QStringLiteral("hysteria2://%1@127.0.0.1:%2?sni=%3&pcs=%4#%5")
        .arg(password)
        .arg(port)
        .arg(QString::fromLatin1(kTlsName), certHash, fragment(kHysteriaName));
}

// A secret for this run: URL-safe, no padding.
QString randomSecret(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    // Fills bytes / 4 random 32-bit words; 24 bytes are 6 words and encode to 32 URL-safe
    // characters, which need no padding.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(raw.data()), bytes / 4);
    return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Made once per start() and read by both serverConfig() and the links, so server and client use
// the same values.
struct ServerSecrets {
    QString realityPrivateKey;
    QString certFile;
    QString keyFile;
    QString ssKey;  // base64 of 16 random bytes, as the 2022 ciphers want
    QString password;
};

json tlsStream(const ServerSecrets &s, const char *network)
{
    // Hysteria rides on QUIC, hence ALPN h3; the TCP protocols offer h2 and http/1.1. Both use the
    // certificate and key files in the temporary folder.
    return json{{"network", network},
                {"security", "tls"},
                {"tlsSettings",
                 {{"alpn", std::string(network) == std::string("hysteria") ? json::array({"h3"}) : json::array({"h2", "http/1.1"})},
                  {"certificates", json::array({{{"certificateFile", s.certFile.toStdString()},
                                                 {"keyFile", s.keyFile.toStdString()}}})}}}};
}

// One Xray server on 127.0.0.1 for every kind the demo offers; the REALITY
// server borrows the Trojan server's TLS as the site it stands in front of.
json serverConfig(const QList<int> &ports, const ServerSecrets &s)
{
    // The port list is read by fixed index; start() uses the same indices for the links and the
    // listen checks, so it must hold at least five ports.
    const int vmessPort = ports[0], realityPort = ports[1], ssPort = ports[2], trojanPort = ports[3],
              hysteriaPort = ports[4];
    json hysteriaStream = tlsStream(s, "hysteria");
    // Hysteria's stream is the TLS stream plus its version-2 settings.
    hysteriaStream["hysteriaSettings"] = {{"version", 2}};
    return json{
        {"log", {{"loglevel", "warning"}}},
        {"inbounds",
         json::array({
             {{"tag", "vmess-ws"}, {"listen", "127.0.0.1"}, {"port", vmessPort}, {"protocol", "vmess"},
              {"settings", {{"clients", json::array({{{"id", kUuid}}})}}},
              {"streamSettings", {{"network", "ws"}, {"wsSettings", {{"path", kWsPath}}}}}},
             {{"tag", "vless-reality"}, {"listen", "127.0.0.1"}, {"port", realityPort}, {"protocol", "vless"},
              {"settings", {{"clients", json::array({{{"id", kUuid}, {"flow", "xtls-rprx-vision"}}})}, {"decryption", "none"}}},
              {"streamSettings",
               {{"network", "tcp"},
                {"security", "reality"},
                {"realitySettings",
                 {{"target", "127.0.0.1:" + std::to_string(trojanPort)},
                  {"serverNames", json::array({kTlsName})},
                  {"privateKey", s.realityPrivateKey.toStdString()},
                  {"shortIds", json::array({kShortId})}}}}}},
             {{"tag", "shadowsocks-2022"}, {"listen", "127.0.0.1"}, {"port", ssPort}, {"protocol", "shadowsocks"},
              {"settings", {{"method", kSs2022Method}, {"password", s.ssKey.toStdString()}, {"network", "tcp,udp"}}}},
             {{"tag", "trojan-tls"}, {"listen", "127.0.0.1"}, {"port", trojanPort}, {"protocol", "trojan"},
              {"settings", {{"clients", json::array({{{"password", s.password.toStdString()}}})}}},
              {"streamSettings", tlsStream(s, "tcp")}},
             {{"tag", "hysteria2"}, {"listen", "127.0.0.1"}, {"port", hysteriaPort}, {"protocol", "hysteria"},
              {"settings", {{"version", 2}, {"clients", json::array({{{"auth", s.password.toStdString()}}})}}},
              {"streamSettings", hysteriaStream}},
         })},
        {"outbounds", json::array({{{"protocol", "freedom"}}})},
    };
}

// Runs `tovana-peer ARGUMENTS` to its end; its standard output, or nothing on failure.
QString runPeerTool(const QString &program, const QStringList &arguments)
{
    // Waits up to 15 seconds; a timeout, a crash or a non-zero exit all give an empty string,
    // which start() treats as failure.
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(15000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The demo account: a running plan with traffic used and an expiry a month
// away, and a second, smaller plan to switch to.
json panelConfig(const QStringList &links, const tovana::AppConfig &config)
{
    // Expiries are set from now: plan 1 ends in 30 × 86400 seconds, plan 2 in 7 days. Plan 1 has
    // used 1 GiB + 300 MiB up and 6 GiB + 700 MiB down of 100 GiB.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    json nodes = json::array();
    for (const QString &link : links)
        nodes.push_back(link.toStdString());
    // Plan 1 names the list "all" with every link and plan 2 the list "basic" with only the first,
    // the VMess link; the payload password and hidden text table come from the client's
    // configuration so both sides use the same values.
    return json{
        {"accounts",
         json::array({{{"email", DemoPeers::email}, {"password", DemoPeers::password}, {"token", "demo-session"},
                       {"id", 1}, {"subscriptions", json::array({1, 2})}, {"activeSubscription", 1}}})},
        {"subscriptions",
         json::array({
             {{"id", 1}, {"plan_id", 1}, {"plan", {{"id", 1}, {"name", "Premium (demo)"}, {"device_limit", 5}}},
              {"expired_at", now + 30 * 86400}, {"u", 1 * kGiB + 300 * 1048576}, {"d", 6 * kGiB + 700 * 1048576},
              {"transfer_enable", 100 * kGiB}, {"device_limit", 5}, {"nodes", "all"}, {"token", "demo-premium"}},
             {{"id", 2}, {"plan_id", 2}, {"plan", {{"id", 2}, {"name", "Basic (demo)"}, {"device_limit", 2}}},
              {"expired_at", now + 7 * 86400}, {"u", 0}, {"d", 512 * 1048576}, {"transfer_enable", 10 * kGiB},
              {"nodes", "basic"}, {"token", "demo-basic"}},
         })},
        {"nodeLists", {{"all", nodes}, {"basic", json::array({nodes.at(0)})}}},
        {"payloadPassword", tovana::EncodeUtil(tovana::EncodeUtil::settingsFrom(config)).decode()},
        {"hiddenTextTable", config.hiddenTextTable.toStdString()},
        {"ip", {{"ip", "203.0.113.7"}, {"city", "Hà Nội (demo)"}, {"country", "VN"}}},
    };
}

bool acceptsConnections(int port, QDeadlineTimer deadline)
{
    // Each attempt waits up to 200 ms for the connection, then pauses 50 ms, until the deadline;
    // the socket is rebuilt each round, so a failed attempt leaves nothing behind. Only TCP is
    // tested.
    while (!deadline.hasExpired()) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        if (socket.waitForConnected(200))
            return true;
        QThread::msleep(50);
    }
    return false;
}

}

int freePort()
{
    // Port 0 lets the system pick a free port; the server closes when it goes out of scope, which
    // frees the port again, so the same port can come back on a later call.
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

bool panelConfigured()
{
    // The environment variable wins over the file; a missing or unreadable file means no panel.
    if (!qEnvironmentVariable("TOVANA_PANEL_BASE_URL").trimmed().isEmpty())
        return true;
    QFile file(tovana::AppConfig::configFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Parsing with exceptions off turns bad JSON into a discarded value, which fails is_object()
    // and so gives false.
    const json config = json::parse(file.readAll().toStdString(), nullptr, false);
    return config.is_object() && config.contains("panelBaseUrl") && config["panelBaseUrl"].is_string()
        && !config["panelBaseUrl"].get<std::string>().empty();
}

DemoPeers::DemoPeers() = default;

DemoPeers::~DemoPeers()
{
    // Ends the simulator and every child so none outlive this object.
    stop();
}

bool DemoPeers::startPeer(const QString &program, const QStringList &arguments, int port)
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(arguments);
    // Output and errors share one log, appended to <program name>.log in the temporary folder and
    // named in the error when the peer does not listen.
    process->setProcessChannelMode(QProcess::MergedChannels);
    const QString logFile = _dir.filePath(QFileInfo(program).fileName() + QStringLiteral(".log"));
    process->setStandardOutputFile(logFile, QIODevice::Append);
#ifdef Q_OS_LINUX
    // Ends with this process even when this one is killed outright.
    const pid_t parent = ::getpid();
    // Runs in the child between fork and exec; PR_SET_PDEATHSIG has the kernel send SIGTERM to the
    // child when its parent dies.
    process->setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // Its parent may have died before the signal was asked for.
        if (::getppid() != parent)
            ::raise(SIGTERM);
    });
#endif
    process->start();
    // Within 5 seconds; on failure the QProcess is destroyed with its unique_ptr.
    if (!process->waitForStarted(5000)) {
        _error = program + QStringLiteral(" did not start (is it installed?)");
        return false;
    }
    // The process is kept before it is proved to listen, so stop() still ends it when the check
    // below fails.
    QProcess *started = process.get();
    _peers.push_back(std::move(process));
    // A peer that exited counts as failure even if something else answers on the port.
    if (!acceptsConnections(port, QDeadlineTimer(10000)) || started->state() != QProcess::Running) {
        _error = QStringLiteral("%1 does not listen on 127.0.0.1:%2 (see %3)")
                     .arg(program)
                     .arg(port)
                     .arg(logFile);
        return false;
    }
    return true;
}

bool DemoPeers::start()
{
    // Invalid when the temporary folder could not be created; keys, certificate, configuration and
    // logs all live there.
    if (!_dir.isValid()) {
        _error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString peer = peerProgram();
    if (!QFile::exists(peer)) {
        _error = peer + QStringLiteral(" is missing (build the tovana-peer target)");
        return false;
    }
    QList<int> ports;
    // One port per inbound; a repeat means freePort() handed out a port twice, which would make
    // two inbounds clash.
    for (int i = 0; i < 5; ++i) {
        const int port = freePort();
        if (!port || ports.contains(port)) {
            _error = QStringLiteral("no free port on 127.0.0.1");
            return false;
        }
        ports.append(port);
    }

    // Keys and a certificate made for this run.
    const QStringList keys = runPeerTool(peer, {QStringLiteral("x25519")}).split(QLatin1Char('\n'));
    QString privateKey, publicKey;
    // Lines read "private <key>" and "public <key>": mid(8) and mid(7) skip those prefixes, so
    // "public abc" gives "abc".
    for (const QString &line : keys) {
        if (line.startsWith(QStringLiteral("private ")))
            privateKey = line.mid(8).trimmed();
        else if (line.startsWith(QStringLiteral("public ")))
            publicKey = line.mid(7).trimmed();
    }
    // The cert command is given the folder and the TLS name; its output is the hash for the links,
    // and the certificate and key are looked for in that folder below.
    const QString certHash = runPeerTool(peer, {QStringLiteral("cert"), _dir.path(), QString::fromLatin1(kTlsName)});
    if (privateKey.isEmpty() || publicKey.isEmpty() || certHash.isEmpty()) {
        _error = QStringLiteral("tovana-peer could not make the demo's keys");
        return false;
    }
    ServerSecrets secrets;
    secrets.realityPrivateKey = privateKey;
    secrets.certFile = _dir.filePath(QStringLiteral("cert.pem"));
    secrets.keyFile = _dir.filePath(QStringLiteral("key.pem"));
    QByteArray ssKey(16, Qt::Uninitialized);
    // 16 random bytes as 4 words, encoded in standard base64 with padding (24 characters), unlike
    // the URL-safe password.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(ssKey.data()), 4);
    secrets.ssKey = QString::fromLatin1(ssKey.toBase64());
    secrets.password = randomSecret(24);

    const QString configPath = _dir.filePath(QStringLiteral("servers.json"));
    QFile out(configPath);
    if (!out.open(QIODevice::WriteOnly)) {
        _error = QStringLiteral("cannot write ") + configPath;
        return false;
    }
    // ordered_json keeps keys in insertion order, and dump(2) indents by two.
    out.write(QByteArray::fromStdString(serverConfig(ports, secrets).dump(2)));
    out.close();
    // Hysteria 2 listens on UDP: the TCP servers tell that the program is up.
    if (!startPeer(peer, {configPath}, ports[0]))
        return false;
    for (int i = 1; i < 4; ++i) {
        if (!acceptsConnections(ports[i], QDeadlineTimer(5000))) {
            _error = QStringLiteral("tovana-peer does not listen on 127.0.0.1:%1").arg(ports[i]);
            return false;
        }
    }

    // Set only once the servers listen, so ports() lists no server ports after a failed start.
    _ports = ports;
    // Links follow the port order and the order of serverNames().
    const QStringList links{vmessLink(ports[0]), realityLink(ports[1], publicKey), ssLink(ports[2], secrets.ssKey),
                            trojanLink(ports[3], secrets.password, certHash),
                            hysteriaLink(ports[4], secrets.password, certHash)};
    if (!_sim.start(panelConfig(links, tovana::AppConfig::load()))) {
        _error = QStringLiteral("the panel simulator did not start: ") + _sim.error();
        return false;
    }
    return true;
}

void DemoPeers::stop()
{
    // The simulator goes first; each running peer then gets terminate() and 3 seconds, then kill()
    // and 2 more.
    _sim.stop();
    for (auto &peer : _peers) {
        if (peer->state() == QProcess::NotRunning)
            continue;
        peer->terminate();
        if (!peer->waitForFinished(3000)) {
            peer->kill();
            peer->waitForFinished(2000);
        }
    }
    // Clearing destroys the QProcess objects, so a later start() begins with an empty list.
    _peers.clear();
}

QString DemoPeers::panelUrl() const
{
    return _sim.baseUrl();
}

QList<int> DemoPeers::ports() const
{
    QList<int> all = _ports;
    // A port of 0 means the simulator is not listening, so none is added.
    if (_sim.port())
        all.append(_sim.port());
    return all;
}

QStringList DemoPeers::serverNames() const
{
    return {kVmessName, kRealityName, kSsName, kTrojanName, kHysteriaName};
}

QString DemoPeers::peerProgram()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/tovana-peer");
    if (QFile::exists(beside))
        return beside;
    const QString fromBuild = qEnvironmentVariable("TOVANA_BINARY_DIR");
    // When neither path exists, the path beside this program is returned, so the error in start()
    // names where it was looked for.
    return fromBuild.isEmpty() ? beside : fromBuild + QStringLiteral("/bin/tovana-peer");
}

QProcessEnvironment DemoPeers::programEnvironment(QProcessEnvironment env) const
{
    // Starts from the given environment and sets or overwrites these variables; the public-IP and
    // connectivity URLs are the panel URL plus /ip and /generate_204.
    env.insert(QStringLiteral("TOVANA_PANEL_BASE_URL"), panelUrl());
    env.insert(QStringLiteral("TOVANA_PUBLIC_IP_URL"), panelUrl() + QStringLiteral("/ip"));
    env.insert(QStringLiteral("TOVANA_CONNECTIVITY_CHECK_URL"), panelUrl() + QStringLiteral("/generate_204"));
    env.insert(QStringLiteral("TOVANA_PREFILL_EMAIL"), QString::fromLatin1(email));
    env.insert(QStringLiteral("TOVANA_PREFILL_PASSWORD"), QString::fromLatin1(password));
    return env;
}

}
