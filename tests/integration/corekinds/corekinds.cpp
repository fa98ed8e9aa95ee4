#include "corekinds.h"

#include "libcore.h"

#include "config/xrayconfigbuilder.h"
#include "support/testsupport.h"

#include <QFile>

#include <nlohmann/json.hpp>

#include <dlfcn.h>

#ifdef Q_OS_LINUX
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <cstdlib>

namespace corekinds {

namespace {

// The text of a string the library allocated, which is released here.
QString take(char *text)
{
    if (!text)
        return QStringLiteral("(null)");
    const QString result = QString::fromUtf8(text);
    std::free(text);
    return result;
}

// The core runs here as it runs for a desktop user: without CAP_NET_ADMIN.
// A test run by root (a container, CI) has it, and the WireGuard outbound
// would then build a kernel TUN interface: it changes this machine's network
// settings, and a socket bound to that interface still reaches 127.0.0.1
// directly, around the tunnel. Capabilities belong to threads: dropped here,
// before the library starts its runtime, they are gone from every thread the
// runtime makes and from this one, which calls into it.
void dropNetworkAdministration()
{
#ifdef Q_OS_LINUX
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return;
    data[CAP_TO_INDEX(CAP_NET_ADMIN)].effective &= ~CAP_TO_MASK(CAP_NET_ADMIN);
    syscall(SYS_capset, &header, data);
#endif
}

}

CoreLibrary &CoreLibrary::instance()
{
    static CoreLibrary library;
    return library;
}

CoreLibrary::CoreLibrary()
{
#ifdef Q_OS_MACOS
    const QString path = testsupport::binaryDir() + QStringLiteral("/lib/libcore.dylib");
#else
    const QString path = testsupport::binaryDir() + QStringLiteral("/lib/libcore.so");
#endif
    dropNetworkAdministration();
    void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        m_error = QStringLiteral("cannot open %1: %2").arg(path, QString::fromLocal8Bit(dlerror()));
        return;
    }
    // The types come from the library's own header: a changed signature fails here.
    m_start = reinterpret_cast<decltype(&StartCore)>(dlsym(handle, "StartCore"));
    m_stop = reinterpret_cast<decltype(&StopCore)>(dlsym(handle, "StopCore"));
    m_traffic = reinterpret_cast<decltype(&GetTraffic)>(dlsym(handle, "GetTraffic"));
    if (!m_start || !m_stop || !m_traffic) {
        m_error = path + QStringLiteral(" lacks StartCore, StopCore or GetTraffic");
        return;
    }
    m_open = true;
}

QString CoreLibrary::start(const QByteArray &configJson)
{
    return m_open ? take(m_start(configJson.constData())) : m_error;
}

void CoreLibrary::stop()
{
    if (m_open)
        take(m_stop());
}

CoreLibrary::Traffic CoreLibrary::traffic()
{
    if (!m_open)
        return {};
    const QStringList parts = take(m_traffic()).split(QLatin1Char(','));
    Traffic traffic;
    if (parts.size() == 2) {
        traffic.download = parts[0].toLongLong();
        traffic.upload = parts[1].toLongLong();
    }
    return traffic;
}

LocalPorts LocalPorts::pick()
{
    LocalPorts ports;
    ports.socks = testsupport::PeerProcess::freePort();
    do
        ports.http = testsupport::PeerProcess::freePort();
    while (ports.http == ports.socks);
    return ports;
}

QByteArray buildConfig(const QStringList &links, QString *error, bool balanced, const QString &probeUrl)
{
    std::vector<std::string> data;
    for (const QString &link : links)
        data.push_back(link.toStdString());
    tovana::XrayBuildSettings settings;
    if (!probeUrl.isEmpty())
        settings.connectivityCheckUrl = probeUrl.toStdString();
    try {
        const tovana::XrayBuiltConfig built = testsupport::runTask(tovana::XrayConfigBuilder::build(
            std::move(data), {}, balanced, false, tovana::LoadBalancingStrategy::leastPing, settings));
        return QByteArray::fromStdString(built.configJson);
    } catch (const std::exception &e) {
        *error = QString::fromStdString(e.what());
        return {};
    }
}

QByteArray withLocalPorts(const QByteArray &configJson, const LocalPorts &ports)
{
    auto config = nlohmann::ordered_json::parse(configJson.toStdString());
    for (auto &inbound : config["inbounds"]) {
        const std::string protocol = inbound.value("protocol", std::string());
        if (protocol == "socks" || protocol == "http") {
            inbound["listen"] = "127.0.0.1";
            inbound["port"] = protocol == "socks" ? ports.socks : ports.http;
        }
    }
    return QByteArray::fromStdString(config.dump(2));
}

bool WebPage::start(QString *error)
{
    m_port = testsupport::PeerProcess::freePort();
    const QString script = testsupport::sourceDir() + QStringLiteral("/tests/data/engine/http_server.py");
    if (m_process.start(QStringLiteral("python3"), {script, QString::number(m_port)}, m_port))
        return true;
    *error = m_process.error();
    return false;
}

std::optional<QByteArray> fetch(const QString &proxy, const QString &url, std::chrono::seconds limit, bool tunnel)
{
    int exitCode = -1;
    // --noproxy "": a no_proxy variable of the environment must not send the
    // request around the proxy under test.
    QStringList arguments{QStringLiteral("--silent"), QStringLiteral("--fail"), QStringLiteral("--max-time"),
                          QString::number(limit.count()), QStringLiteral("--noproxy"), QString(),
                          QStringLiteral("--proxy"), proxy};
    if (tunnel)
        arguments << QStringLiteral("--proxytunnel");
    arguments << url;
    const QByteArray body = testsupport::PeerProcess::runToEnd(QStringLiteral("curl"), arguments, &exitCode,
                                                               limit + std::chrono::seconds(5));
    if (exitCode != 0)
        return std::nullopt;
    return body;
}

}
