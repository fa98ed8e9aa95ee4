/*
 * Runs a local end-to-end setup. One or two Xray vmess servers are started from a fixture config,
 * with the port and user id filled in, and each gets a vmess share link. The panel simulator's
 * config is then built from those links plus the payload password and hidden text table taken from
 * the client's default AppConfig, and the simulator is started. restartServer() reuses the port
 * and config path that start() stored. installClient() replaces process-wide singletons, and
 * uninstallClient() resets only the config and the HTTP client.
 */
#include "localnode.h"

#include "account/deviceinfoservice.h"
#include "account/encodeutil.h"
#include "account/httputils.h"
#include "engine/connectiontype.h"
#include "storage/cacheutil.h"
#include "storage/settings.h"
#include "support/testsupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace controllertest {

namespace {

// The same id goes into the server config (@UUID@) and into every share link, so the links
// authenticate against the servers started here.
constexpr char kUuid[] = "0f4c7d2e-5b1a-4e8f-9c3d-6a2b1e0f7c55";

// Device answers that never change, so the HTTP client reports the same device fields on every
// run.
class FixedDevice : public tovana::DeviceInfoService {
public:
    QCoro::Task<QString> computerName() override { co_return QStringLiteral("Mai's Mac"); }
    QCoro::Task<QString> platformUuid() override { co_return QStringLiteral("6F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9"); }
    QCoro::Task<QString> modelIdentifier() override { co_return QStringLiteral("Mac14,2"); }
    QString systemName() override { return QStringLiteral("macOS"); }
    QCoro::Task<QString> osRelease() override { co_return QStringLiteral("14.4"); }
    QString appVersion() override { return QStringLiteral("1.0.0"); }
};

// Missing or unreadable fixtures come back as an empty array, which callers treat as absent.
QByteArray readData(const QString &name)
{
    QFile file(testsupport::sourceDir() + QStringLiteral("/tests/data/controller/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

}

QString localVmessLink(int port, const QString &name)
{
    QJsonObject o;
    o.insert(QStringLiteral("v"), QStringLiteral("2"));
    o.insert(QStringLiteral("ps"), name);
    o.insert(QStringLiteral("add"), QStringLiteral("127.0.0.1"));
    o.insert(QStringLiteral("port"), QString::number(port));
    o.insert(QStringLiteral("id"), QString::fromLatin1(kUuid));
    o.insert(QStringLiteral("aid"), QStringLiteral("0"));
    o.insert(QStringLiteral("scy"), QStringLiteral("auto"));
    o.insert(QStringLiteral("net"), QStringLiteral("tcp"));
    o.insert(QStringLiteral("type"), QStringLiteral("none"));
    o.insert(QStringLiteral("host"), QString());
    o.insert(QStringLiteral("path"), QString());
    o.insert(QStringLiteral("tls"), QString());
    return QStringLiteral("vmess://") + QString::fromLatin1(QJsonDocument(o).toJson(QJsonDocument::Compact).toBase64());
}

// When the built library is absent, returns empty and leaves the environment untouched.
QString LocalNodeAndPanel::useBuiltCore()
{
    const QString core = testsupport::binaryDir() + QStringLiteral("/lib/libcore.so");
    if (!QFile::exists(core))
        return {};
    qputenv("TOVANA_CORE_LIBRARY", core.toUtf8());
    return core;
}

QString LocalNodeAndPanel::start()
{
    if (!_dir.isValid())
        return QStringLiteral("no temporary folder");
    // A vmess server on a free port, its configuration written as `file`.
    const auto startServer = [this](testsupport::PeerProcess &server, const QString &file, int &port,
                                    QString &path) -> QString {
        // The port is picked before the config is written because it is baked into the config and
        // also handed to start().
        port = testsupport::PeerProcess::freePort();
        QByteArray config = readData(QStringLiteral("xray-server.json"));
        if (config.isEmpty())
            return QStringLiteral("missing tests/data/controller/xray-server.json");
        // QByteArray::replace substitutes every occurrence of each marker.
        config.replace("@VMESS_PORT@", QByteArray::number(port)).replace("@UUID@", kUuid);
        // The config lives in the temporary folder. Its path is kept so restartServer() can start
        // the same server again.
        path = _dir.filePath(file);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write ") + path;
        out.write(config);
        out.close();
        if (!server.start(testsupport::peerProgram(), {path}, port))
            return server.error();
        return {};
    };
    // The first server fills _vmessPort and _serverPath, which restartServer() needs. The second
    // server keeps its port and path local because nothing restarts it.
    if (QString error = startServer(_server, QStringLiteral("xray-server.json"), _vmessPort, _serverPath); !error.isEmpty())
        return error;
    QStringList links{localVmessLink(_vmessPort)};
    if (_withSecond) {
        int secondPort = 0;
        QString secondPath;
        if (QString error = startServer(_second, QStringLiteral("xray-server-2.json"), secondPort, secondPath);
            !error.isEmpty())
            return error;
        links << localVmessLink(secondPort, QStringLiteral("Local vmess 2"));
    }

    QByteArray panel = readData(QStringLiteral("panel.json"));
    // Only the first link goes through the marker. The rest are appended after parsing, so
    // nodeLists.local ends up as: first server, second server, then extra links in the order they
    // were added.
    panel.replace("@VMESS_LINK@", links.first().toLatin1());
    // nlohmann's parse throws on text that is not JSON instead of returning an error.
    _panelConfig = nlohmann::ordered_json::parse(panel.toStdString());
    for (const QString &link : links.mid(1))
        _panelConfig["nodeLists"]["local"].push_back(link.toStdString());
    for (const QString &link : std::as_const(_extraLinks))
        _panelConfig["nodeLists"]["local"].push_back(link.toStdString());
    const tovana::AppConfig defaults = tovana::AppConfig::defaults();
    // Derived from the client's defaults through EncodeUtil, so the simulator and the client share
    // the same settings.
    _panelConfig["payloadPassword"] = tovana::EncodeUtil(tovana::EncodeUtil::settingsFrom(defaults)).decode();
    _panelConfig["hiddenTextTable"] = defaults.hiddenTextTable.toStdString();
    // On failure, the servers already started keep running until stop() or the destructor.
    if (!_sim.start(_panelConfig))
        return _sim.error();
    return {};
}

void LocalNodeAndPanel::stop()
{
    _sim.stop();
    _server.stop();
    _second.stop();
}

QString LocalNodeAndPanel::restartServer()
{
    // Same program, config path and port as start() used. Before start(), the path is empty and
    // the port is 0.
    if (!_server.start(testsupport::peerProgram(), {_serverPath}, _vmessPort))
        return _server.error();
    return {};
}

void LocalNodeAndPanel::setPublicIpAnswer(const char *ip, const char *city)
{
    // Works on a copy each time, so _panelConfig stays unchanged and each call replaces the
    // previous "ip" answer. The country is always "VN".
    nlohmann::ordered_json config = _panelConfig;
    config["ip"] = nlohmann::ordered_json{{"ip", ip}, {"city", city}, {"country", "VN"}};
    _sim.setConfig(config);
}

tovana::AppConfig LocalNodeAndPanel::clientConfig(const QString &coreLibrary) const
{
    tovana::AppConfig config = tovana::AppConfig::defaults();
    config.panelBaseUrl = _sim.baseUrl();
    // Both checks go to fixed paths on the simulator rather than to their default services.
    config.publicIpUrl = _sim.baseUrl() + QStringLiteral("/ip");
    config.connectivityCheckUrl = _sim.baseUrl() + QStringLiteral("/generate_204");
    config.coreLibraryPath = coreLibrary;
    return config;
}

void LocalNodeAndPanel::installClient(const QString &coreLibrary)
{
    using namespace std::chrono_literals;
    // The cache switch and clearing happen before the new config and HTTP client are installed.
    // The two settings are then written through coroutines that runTask drives to completion here.
    tovana::CacheUtil::useInMemoryForTests();
    tovana::Utils::clearListDataCache();
    tovana::AppConfig::setInstanceForTests(clientConfig(coreLibrary));
    tovana::HttpUtils::Options options;
    options.inactivityTimeout = 5s;
    tovana::HttpUtils::setInstance(std::make_unique<tovana::HttpUtils>(options, std::make_shared<FixedDevice>()));
    testsupport::runTask(tovana::Utils::setIsOptimizeRouting(false));
    testsupport::runTask(tovana::setConnectionType(tovana::ConnectionType::proxy));
}

void LocalNodeAndPanel::uninstallClient()
{
    // Does not undo the in-memory cache or the two stored settings.
    tovana::HttpUtils::setInstance(nullptr);
    tovana::AppConfig::resetInstanceForTests();
}

}
