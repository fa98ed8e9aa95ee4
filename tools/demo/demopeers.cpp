#include "demopeers.h"

#include "account/encodeutil.h"
#include "storage/appconfig.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <csignal>
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace tovanademo {

namespace {

using json = nlohmann::ordered_json;

constexpr char kUuid[] = "8d3c6a7e-2f14-4b9a-a5e1-7c0d9b3f6e21";
constexpr char kWsPath[] = "/tovana";
constexpr char kSsMethod[] = "aes-256-gcm";
constexpr char kSsPassword[] = "tovana-demo-ss";
constexpr qint64 kGiB = 1073741824;

const QString kVmessName = QStringLiteral("🇻🇳 Hà Nội · VMess WS (demo)");
const QString kVlessName = QStringLiteral("🇸🇬 Singapore · VLESS (demo)");
const QString kSsName = QStringLiteral("🇯🇵 Tokyo · Shadowsocks (demo)");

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

QString vlessLink(int port)
{
    return QStringLiteral("vless://%1@127.0.0.1:%2?encryption=none&type=tcp&security=none#%3")
        .arg(QString::fromLatin1(kUuid))
        .arg(port)
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(kVlessName)));
}

QString ssLink(int port)
{
    const QByteArray user = QByteArray(kSsMethod) + ':' + kSsPassword;
    return QStringLiteral("ss://%1@127.0.0.1:%2#%3")
        .arg(QString::fromLatin1(user.toBase64()))
        .arg(port)
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(kSsName)));
}

json v2rayServerConfig(int vmessPort, int vlessPort)
{
    return json{
        {"log", {{"loglevel", "warning"}}},
        {"inbounds",
         json::array({
             {{"listen", "127.0.0.1"}, {"port", vmessPort}, {"protocol", "vmess"},
              {"settings", {{"clients", json::array({{{"id", kUuid}, {"alterId", 0}}})}}},
              {"streamSettings", {{"network", "ws"}, {"wsSettings", {{"path", kWsPath}}}}}},
             {{"listen", "127.0.0.1"}, {"port", vlessPort}, {"protocol", "vless"},
              {"settings", {{"clients", json::array({{{"id", kUuid}}})}, {"decryption", "none"}}},
              {"streamSettings", {{"network", "tcp"}}}},
         })},
        {"outbounds", json::array({{{"protocol", "freedom"}}})},
    };
}

// The demo account: a running plan with traffic used and an expiry a month
// away, and a second, smaller plan to switch to.
json panelConfig(const QStringList &links, const tovana::AppConfig &config)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    json nodes = json::array();
    for (const QString &link : links)
        nodes.push_back(link.toStdString());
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
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

bool panelConfigured()
{
    if (!qEnvironmentVariable("TOVANA_PANEL_BASE_URL").trimmed().isEmpty())
        return true;
    QFile file(tovana::AppConfig::configFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const json config = json::parse(file.readAll().toStdString(), nullptr, false);
    return config.is_object() && config.contains("panelBaseUrl") && config["panelBaseUrl"].is_string()
        && !config["panelBaseUrl"].get<std::string>().empty();
}

DemoPeers::DemoPeers() = default;

DemoPeers::~DemoPeers()
{
    stop();
}

bool DemoPeers::startPeer(const QString &program, const QStringList &arguments, int port)
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(arguments);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardOutputFile(_dir.filePath(program + QStringLiteral(".log")), QIODevice::Append);
#ifdef Q_OS_LINUX
    // Ends with this process even when this one is killed outright.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
    process->start();
    if (!process->waitForStarted(5000)) {
        _error = program + QStringLiteral(" did not start (is it installed?)");
        return false;
    }
    QProcess *started = process.get();
    _peers.push_back(std::move(process));
    if (!acceptsConnections(port, QDeadlineTimer(10000)) || started->state() != QProcess::Running) {
        _error = QStringLiteral("%1 does not listen on 127.0.0.1:%2 (see %3)")
                     .arg(program)
                     .arg(port)
                     .arg(_dir.filePath(program + QStringLiteral(".log")));
        return false;
    }
    return true;
}

bool DemoPeers::start()
{
    if (!_dir.isValid()) {
        _error = QStringLiteral("no temporary folder");
        return false;
    }
    const int vmessPort = freePort();
    const int vlessPort = freePort();
    const int ssPort = freePort();
    if (!vmessPort || !vlessPort || !ssPort || vmessPort == vlessPort) {
        _error = QStringLiteral("no free port on 127.0.0.1");
        return false;
    }

    const QString v2rayConfig = _dir.filePath(QStringLiteral("v2ray-server.json"));
    QFile out(v2rayConfig);
    if (!out.open(QIODevice::WriteOnly)) {
        _error = QStringLiteral("cannot write ") + v2rayConfig;
        return false;
    }
    out.write(QByteArray::fromStdString(v2rayServerConfig(vmessPort, vlessPort).dump(2)));
    out.close();
    if (!startPeer(QStringLiteral("v2ray"), {QStringLiteral("-config"), v2rayConfig}, vmessPort)
        || !acceptsConnections(vlessPort, QDeadlineTimer(5000)))
        return false;
    if (!startPeer(QStringLiteral("ss-server"),
                   {QStringLiteral("-s"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(ssPort),
                    QStringLiteral("-k"), QString::fromLatin1(kSsPassword), QStringLiteral("-m"),
                    QString::fromLatin1(kSsMethod), QStringLiteral("-u")},
                   ssPort))
        return false;

    _ports = {vmessPort, vlessPort, ssPort};
    const QStringList links{vmessLink(vmessPort), vlessLink(vlessPort), ssLink(ssPort)};
    if (!_sim.start(panelConfig(links, tovana::AppConfig::load()))) {
        _error = QStringLiteral("the panel simulator did not start: ") + _sim.error();
        return false;
    }
    return true;
}

void DemoPeers::stop()
{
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
    _peers.clear();
}

QString DemoPeers::panelUrl() const
{
    return _sim.baseUrl();
}

QList<int> DemoPeers::ports() const
{
    QList<int> all = _ports;
    if (_sim.port())
        all.append(_sim.port());
    return all;
}

QStringList DemoPeers::serverNames() const
{
    return {kVmessName, kVlessName, kSsName};
}

QProcessEnvironment DemoPeers::programEnvironment(QProcessEnvironment env) const
{
    env.insert(QStringLiteral("TOVANA_PANEL_BASE_URL"), panelUrl());
    env.insert(QStringLiteral("TOVANA_PUBLIC_IP_URL"), panelUrl() + QStringLiteral("/ip"));
    env.insert(QStringLiteral("TOVANA_CONNECTIVITY_CHECK_URL"), panelUrl() + QStringLiteral("/generate_204"));
    env.insert(QStringLiteral("TOVANA_PREFILL_EMAIL"), QString::fromLatin1(email));
    env.insert(QStringLiteral("TOVANA_PREFILL_PASSWORD"), QString::fromLatin1(password));
    return env;
}

}
