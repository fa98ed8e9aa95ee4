#pragma once

// The home screen with its real controller, whose core, network, account and
// device identity are replaced by stand-ins the test drives: a core that
// connects at once (or fails, or waits while `holdConnect`), a public-IP
// source that answers from fields, an account refresh that does nothing and a
// fixed device identity. install() makes every HomeController created from
// then on use them; the QML tests reach this object as the singleton
// HomeFixture, the screenshot tool can use it from C++ the same way.
#include "account/deviceinfoservice.h"
#include "account/serverdownload.h"
#include "engine/connectiontype.h"
#include "engine/corebinding.h"
#include "engine/desktopservicehost.h"
#include "engine/hostresolver.h"
#include "engine/publicipsource.h"
#include "engine/taskcompletion.h"
#include "frame/appmodel.h"
#include "frame/s.h"
#include "frame/statemodel.h"
#include "storage/cacheutil.h"
#include "storage/keys.h"
#include "storage/server.h"
#include "storage/settings.h"
#include "ui/appcontext.h"
#include "ui/homecontroller.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QHostAddress>
#include <QJsonDocument>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>

#include <QDateTime>
#include <QUrl>

#include <QCoroSignal>
#include <QCoroTask>

#include <memory>
#include <stdexcept>
#include <vector>

namespace homefixture {

// Runs the event loop until `task` is done, at most five seconds.
inline bool finish(QCoro::Task<bool> task)
{
    auto done = std::make_shared<bool>(false);
    auto result = std::make_shared<bool>(false);
    [](QCoro::Task<bool> t, std::shared_ptr<bool> d, std::shared_ptr<bool> r) -> QCoro::Task<void> {
        *r = co_await std::move(t);
        *d = true;
    }(std::move(task), done, result);
    QDeadlineTimer deadline(5000);
    while (!*done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    return *done && *result;
}

// Starts when startResult is empty; reports `traffic` ("download,upload").
class FakeCore : public tovana::CoreBinding {
public:
    QString startResult;
    QString traffic = QStringLiteral("0,0");
    // What a probe through the running core answers (<= 0: it failed).
    qint64 connectedDelay = 42;
    int starts = 0;

    QString startCore(const QString &) override
    {
        ++starts;
        return startResult;
    }
    void stopCore() override {}
    QString getTraffic() override { return traffic; }
    std::optional<bool> isRunning() override { return std::nullopt; }
    QCoro::Task<qint64> measureOutboundDelay(QString) override { co_return 42; }
    QCoro::Task<qint64> measureDelay() override { co_return connectedDelay; }
};

// IPv4 literals resolve to themselves, names to nothing. While held, a
// lookup (and so the connect) waits until release().
class HeldResolver : public tovana::HostResolver {
public:
    bool held = false;
    std::unique_ptr<tovana::TaskCompletion> gate = std::make_unique<tovana::TaskCompletion>();

    void release() { gate->markFinished(); }

    QCoro::Task<QStringList> lookupIpv4(QString host) override
    {
        if (held && !gate->isFinished())
            co_await qCoro(gate.get(), &tovana::TaskCompletion::finished, std::chrono::seconds(30));
        if (QHostAddress(host).protocol() == QAbstractSocket::IPv4Protocol)
            co_return QStringList{host};
        co_return QStringList{};
    }
};

// Answers at once: the direct address or the tunnel's (when asked through
// the SOCKS5 port); status 503 while `answering` is off.
class FakePublicIp : public tovana::PublicIpSource {
public:
    bool answering = true;
    QString directIp = QStringLiteral("203.0.113.50");
    QString directCity = QStringLiteral("Hà Nội");
    QString tunnelIp = QStringLiteral("198.51.100.7");
    QString tunnelCity = QStringLiteral("Singapore");

    QCoro::Task<tovana::PublicIpResponse> request(QUrl, std::optional<int> socksPort) override
    {
        if (!answering)
            co_return tovana::PublicIpResponse{503, QString()};
        QVariantMap body;
        body.insert(QStringLiteral("ip"), socksPort ? tunnelIp : directIp);
        body.insert(QStringLiteral("city"), socksPort ? tunnelCity : directCity);
        co_return tovana::PublicIpResponse{
            200, QString::fromUtf8(QJsonDocument::fromVariant(body).toJson(QJsonDocument::Compact))};
    }
};

// A fixed identity: the device ID text is "tovana-test:4C4C4544-0042:Macmini9,1".
class FakeDeviceInfo : public tovana::DeviceInfoService {
public:
    QCoro::Task<QString> computerName() override { co_return QStringLiteral("tovana-test"); }
    QCoro::Task<QString> platformUuid() override { co_return QStringLiteral("4C4C4544-0042"); }
    QCoro::Task<QString> modelIdentifier() override { co_return QStringLiteral("Macmini9,1"); }
    QString systemName() override { return QStringLiteral("macOS"); }
    QCoro::Task<QString> osRelease() override { co_return QStringLiteral("14.4"); }
    QString appVersion() override { return QStringLiteral("1.0.0"); }
};

}

class HomeFixture : public QObject {
    Q_OBJECT
    // The device ID text of the stand-in identity (its MD5 is the device hash).
    Q_PROPERTY(QString deviceIdText READ deviceIdText CONSTANT)

public:
    using QObject::QObject;

    ~HomeFixture() override { tovana::HomeController::setDependencyFactory({}); }

    QString deviceIdText() const { return QStringLiteral("tovana-test:4C4C4544-0042:Macmini9,1"); }

    // Fresh stand-ins, pure proxy mode (no system changes), load balancing
    // off, and every HomeController created from now on using them; with
    // `freshStore` first an empty in-memory store.
    Q_INVOKABLE void install(bool freshStore = true)
    {
        if (freshStore)
            tovana::CacheUtil::useInMemoryForTests();
        m_core = std::make_shared<homefixture::FakeCore>();
        m_resolver = std::make_shared<homefixture::HeldResolver>();
        m_publicIp = std::make_shared<homefixture::FakePublicIp>();
        tovana::DeviceInfoService::setInstance(std::make_shared<homefixture::FakeDeviceInfo>());
        homefixture::finish(tovana::setConnectionType(tovana::ConnectionType::proxy));
        if (tovana::AppModel *model = appModel(); model && model->isLoadBalanced())
            homefixture::finish(model->updateLoadBalanced(false));

        tovana::HomeController::setDependencyFactory([this] { return dependencies(); });
    }

    // What a HomeController works with here: a service host of its own over
    // the stand-in core, short timers, and no network.
    tovana::ConnectionController::Dependencies dependencies() const
    {
        tovana::LibcoreDesktopService::Dependencies service;
        service.core = m_core;
        service.resolver = m_resolver;
        service.trafficInterval = std::chrono::milliseconds(100);

        tovana::ConnectionController::Dependencies deps;
        deps.serviceHost = std::make_shared<tovana::DesktopServiceHost>(service);
        lastHost = deps.serviceHost;
        deps.timings.clockInterval = std::chrono::milliseconds(100);
        deps.timings.cooldown = std::chrono::milliseconds(cooldownMs);
        deps.timings.publicIpDelay = std::chrono::milliseconds(50);
        deps.timings.probeDelay = std::chrono::milliseconds(50);
        deps.initializeCore = [] {};
        deps.publicIp = m_publicIp;
        deps.pingCustom = [](QString, bool) -> QCoro::Task<int> { co_return 42; };
        deps.getSubscribe = [](tovana::ScreenRef, tovana::S, std::function<void()>)
            -> QCoro::Task<std::optional<bool>> { co_return true; };
        deps.tryUpdateServer = [](tovana::ScreenRef, tovana::S) -> QCoro::Task<tovana::ServerDownload> {
            co_return tovana::ServerDownload{std::nullopt, QString()};
        };
        deps.tryUpdateApp = [](tovana::ScreenRef) -> QCoro::Task<void> { co_return; };
        deps.randomIndex = [](int) { return 0; };
        return deps;
    }

    // The service host of the controller created last.
    mutable std::shared_ptr<tovana::DesktopServiceHost> lastHost;

    // Length of the guard after a disconnect, for controllers created from now on.
    int cooldownMs = 600;
    Q_INVOKABLE void setCooldownMs(int ms) { cooldownMs = ms; }

    // Servers named as given, each on its own documentation address, with
    // the flag of the same position in `flags` (none when missing).
    Q_INVOKABLE bool storeServers(const QStringList &names, const QStringList &flags = {})
    {
        std::vector<tovana::Server> list;
        for (int i = 0; i < names.size(); ++i) {
            tovana::Server server;
            server.name = names[i].toStdString();
            server.flag = flags.value(i).isEmpty() ? std::optional<std::string>() : flags[i].toStdString();
            server.data = QStringLiteral("trojan://pw-%1@203.0.113.%2:443?security=tls&sni=node%1.example.org#%3")
                              .arg(i + 1)
                              .arg(11 + i)
                              .arg(QString::fromUtf8(QUrl::toPercentEncoding(names[i])))
                              .toStdString();
            list.push_back(std::move(server));
        }
        return homefixture::finish(tovana::Utils::setListData(std::move(list)));
    }
    Q_INVOKABLE bool storeIndex(qint64 index) { return homefixture::finish(tovana::Utils::setIndex(index)); }
    Q_INVOKABLE bool storeProfileIndex(int index)
    {
        return homefixture::finish(tovana::Utils::setLoadBalancingProfileIndex(index));
    }
    // The subscription as the panel sends it (an object), or any text as stored.
    Q_INVOKABLE bool storeSubscription(const QVariant &info)
    {
        const QString text = info.typeId() == QMetaType::QString
            ? info.toString()
            : QString::fromUtf8(QJsonDocument::fromVariant(info).toJson(QJsonDocument::Compact));
        return homefixture::finish(tovana::Utils::setSubscribeInfo(text));
    }
    // A plan with `usedBytes` of `allowanceBytes` that ends `daysFromNow`
    // days from now (none: no end), for the user 4821.
    Q_INVOKABLE bool storePlan(double usedBytes, double allowanceBytes, const QVariant &daysFromNow)
    {
        QVariantMap info;
        info.insert(QStringLiteral("plan"), QVariantMap{{QStringLiteral("name"), QStringLiteral("Gói Vàng")}});
        info.insert(QStringLiteral("user_id"), 4821);
        info.insert(QStringLiteral("u"), qint64(usedBytes / 4));
        info.insert(QStringLiteral("d"), qint64(usedBytes) - qint64(usedBytes / 4));
        info.insert(QStringLiteral("transfer_enable"), qint64(allowanceBytes));
        if (daysFromNow.isValid() && !daysFromNow.isNull()) {
            const qint64 seconds = QDateTime::currentSecsSinceEpoch() + qint64(daysFromNow.toDouble() * 86400);
            info.insert(QStringLiteral("expired_at"), seconds);
        }
        return storeSubscription(info);
    }
    Q_INVOKABLE bool setLoadBalanced(bool value)
    {
        tovana::AppModel *model = appModel();
        return model && homefixture::finish(model->updateLoadBalanced(value));
    }

    // A notifier as the home route creates it.
    Q_INVOKABLE QObject *newStateModel()
    {
        auto *model = new tovana::StateModel;
        QQmlEngine::setObjectOwnership(model, QQmlEngine::JavaScriptOwnership);
        return model;
    }

    // The core: traffic totals, a start that fails, a connect held in progress.
    Q_INVOKABLE void setTraffic(qint64 download, qint64 upload)
    {
        m_core->traffic = QStringLiteral("%1,%2").arg(download).arg(upload);
    }

    // What probes through the running core answer from now on (<= 0: failed).
    Q_INVOKABLE void setConnectedDelay(qint64 ms) { m_core->connectedDelay = ms; }
    Q_INVOKABLE void failStarts(const QString &reason) { m_core->startResult = reason; }
    Q_INVOKABLE void holdConnect()
    {
        m_resolver->held = true;
        m_resolver->gate = std::make_unique<tovana::TaskCompletion>();
    }
    Q_INVOKABLE void releaseConnect()
    {
        m_resolver->held = false;
        m_resolver->release();
    }
    Q_INVOKABLE int coreStarts() const { return m_core ? m_core->starts : 0; }
    // The public-IP source: off answers 503, so the screen keeps looking.
    Q_INVOKABLE void setPublicIpAnswering(bool on) { m_publicIp->answering = on; }

    Q_INVOKABLE QString clipboardText() const { return QGuiApplication::clipboard()->text(); }
    Q_INVOKABLE void clearClipboard() const { QGuiApplication::clipboard()->clear(); }

private:
    static tovana::AppModel *appModel()
    {
        tovana::AppContext *context = tovana::AppContext::current();
        return context ? context->appModel() : nullptr;
    }

    std::shared_ptr<homefixture::FakeCore> m_core = std::make_shared<homefixture::FakeCore>();
    std::shared_ptr<homefixture::HeldResolver> m_resolver = std::make_shared<homefixture::HeldResolver>();
    std::shared_ptr<homefixture::FakePublicIp> m_publicIp = std::make_shared<homefixture::FakePublicIp>();
};
