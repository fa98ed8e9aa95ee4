// The settings screen's stand-ins, as the QML singleton SettingsFixture: a
// fresh in-memory store, a TUN helper whose commands only get recorded, footer
// sources the test holds or fails, a recording URL launcher and a known
// application version.
#include "fixtures.h"

#include "engine/connectiontype.h"
#include "engine/macostunhelper.h"
#include "engine/recordingcommandrunner.h"
#include "frame/platformservices.h"
#include "storage/appconfig.h"
#include "storage/cacheutil.h"
#include "storage/keys.h"
#include "storage/memorypreferencebackend.h"
#include "storage/memorysecurestore.h"
#include "storage/settings.h"
#include "storage/webhelper.h"
#include "ui/settingsscreenmodel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <QCoroTimer>

#include <memory>
#include <stdexcept>

namespace {

// Runs the event loop until `task` is done, at most five seconds.
template <typename T>
bool finish(QCoro::Task<T> task)
{
    auto done = std::make_shared<bool>(false);
    [](QCoro::Task<T> t, std::shared_ptr<bool> d) -> QCoro::Task<void> {
        co_await std::move(t);
        *d = true;
    }(std::move(task), done);
    QDeadlineTimer deadline(5000);
    while (!*done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    return *done;
}

// What the footer sources answer, shared with the sources' coroutines.
struct FooterState {
    bool held = false;
    bool failing = false;
    QString device = QStringLiteral("Macmini9,1 • macOS 14.4 (2.4.1)");
    QString core = QStringLiteral("25.3.6");
};

// What the URL launcher saw and answers.
struct LaunchState {
    QStringList urls;
    bool works = true;
};

QCoro::Task<QString> answer(std::shared_ptr<FooterState> state, bool device)
{
    for (int i = 0; i < 2000 && state->held; ++i)
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    if (state->failing)
        throw std::runtime_error("not available");
    co_return device ? state->device : state->core;
}

}

class SettingsFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString privacyUrl READ privacyUrl CONSTANT)
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
    Q_PROPERTY(QStringList launchedUrls READ launchedUrls NOTIFY launched)

public:
    using QObject::QObject;

    ~SettingsFixture() override
    {
        tovana::SettingsScreenModel::setDefaultSources({}, {});
        tovana::MacosTunHelper::setInstance(nullptr);
    }

    QString privacyUrl() const { return tovana::AppConfig::instance().privacyPolicyUrl; }
    QString appVersion() const { return QStringLiteral("2.4.1"); }
    QStringList launchedUrls() const { return m_launch->urls; }

    // A fresh store, a TUN helper that runs nothing, footer sources that
    // answer at once, a launcher that opens every address, version 2.4.1,
    // and a panel address on 127.0.0.1 where nothing listens.
    Q_INVOKABLE void install()
    {
        tovana::CacheUtil::useInMemoryForTests();
        // The subscription sheet asks a panel that is not there, on this machine.
        tovana::AppConfig config = tovana::AppConfig::instance();
        config.panelBaseUrl = QStringLiteral("http://127.0.0.1:9");
        tovana::AppConfig::setInstanceForTests(config);

        m_runner = std::make_shared<tovana::RecordingCommandRunner>();
        tovana::MacosTunHelper::Environment environment;
        environment.platform = tovana::HostPlatform::MacOS;
        tovana::MacosTunHelper::setInstance(std::make_unique<tovana::MacosTunHelper>(m_runner, environment));

        m_footer = std::make_shared<FooterState>();
        auto footer = m_footer;
        tovana::SettingsScreenModel::setDefaultSources([footer] { return answer(footer, true); },
                                                       [footer] { return answer(footer, false); });

        m_launch = std::make_shared<LaunchState>();
        tovana::PlatformServices::registerUrlLauncher(
            [launch = m_launch, self = QPointer<SettingsFixture>(this)](const QUrl &url) {
                launch->urls << url.toString();
                if (self)
                    emit self->launched();
                return launch->works;
            });
        tovana::PlatformServices::registerPackageInfo(
            {QStringLiteral("Tovana"), QStringLiteral("app.tovana"), appVersion(), QStringLiteral("241")});
    }

    // Footer sources: held until released, or failing.
    Q_INVOKABLE void holdFooter(bool held) { m_footer->held = held; }
    Q_INVOKABLE void failFooter() { m_footer->failing = true; }
    Q_INVOKABLE void setLaunchWorks(bool works) { m_launch->works = works; }
    // The store keeps writes in memory but reports them refused.
    Q_INVOKABLE void refuseWrites(bool refuse)
    {
        static_cast<tovana::MemoryPreferenceBackend *>(tovana::CacheUtil::prefs())->setRefuseWrites(refuse);
    }

    Q_INVOKABLE bool storeEmail(const QString &email) { return finish(tovana::WebHelper::setEmail(email)); }
    Q_INVOKABLE bool storeLogin(bool on) { return finish(tovana::WebHelper::setLogin(on)); }
    Q_INVOKABLE bool storeTunMode(bool tun)
    {
        return finish(tovana::setConnectionType(tun ? tovana::ConnectionType::vpn : tovana::ConnectionType::proxy));
    }
    Q_INVOKABLE bool storePeriod(qint64 minutes) { return finish(tovana::Utils::setTimeUpdateServerInt(minutes)); }
    Q_INVOKABLE bool storeAutoUpdate(bool on) { return finish(tovana::Utils::setIsAutoUpdateServer(on)); }
    // The subscription as the panel sends it (an object), or any text as stored.
    Q_INVOKABLE bool storeSubscription(const QVariant &info)
    {
        const QString text = info.typeId() == QMetaType::QString
            ? info.toString()
            : QString::fromUtf8(QJsonDocument::fromVariant(info).toJson(QJsonDocument::Compact));
        return finish(tovana::Utils::setSubscribeInfo(text));
    }
    // A plan "Gói Vàng" ending `days` days from now (null: no end), with
    // `allowance` bytes of which `used` are used.
    Q_INVOKABLE bool storePlan(const QVariant &days, double allowance, double used)
    {
        QVariantMap info;
        info.insert(QStringLiteral("plan"), QVariantMap{{QStringLiteral("name"), QStringLiteral("Gói Vàng")}});
        info.insert(QStringLiteral("u"), qint64(used));
        info.insert(QStringLiteral("d"), 0);
        info.insert(QStringLiteral("transfer_enable"), qint64(allowance));
        if (days.isValid() && !days.isNull()) {
            // Half a day towards now: the same whole days left whenever the test reads them.
            const double seconds = days.toDouble() * 86400 + (days.toDouble() > 0 ? -43200 : 43200);
            info.insert(QStringLiteral("expired_at"), QDateTime::currentSecsSinceEpoch() + qint64(seconds));
        }
        return storeSubscription(info);
    }

    // The administrator password, accepted by a `sudo -v` that only gets recorded.
    Q_INVOKABLE bool verifySudo()
    {
        if (!finish(tovana::CacheUtil::setString(QString::fromLatin1(tovana::Keys::MAC_SUDO_PWD),
                                                 QStringLiteral("hunter2"))))
            return false;
        auto result = std::make_shared<bool>(false);
        finish([](std::shared_ptr<bool> r) -> QCoro::Task<void> {
            *r = co_await tovana::MacosTunHelper::instance()._requestSudoPassword();
        }(result));
        return *result && tovana::MacosTunHelper::instance().sudoVerified();
    }
    Q_INVOKABLE bool sudoVerified() const { return tovana::MacosTunHelper::instance().sudoVerified(); }
    Q_INVOKABLE bool hasPassword() const { return tovana::MacosTunHelper::instance().hasPassword(); }
    // A copy under mac_sudo_pwd, in memory or in the secure store.
    Q_INVOKABLE bool passwordStored() const
    {
        const QString key = QString::fromLatin1(tovana::Keys::MAC_SUDO_PWD);
        auto *secure = static_cast<tovana::MemorySecureStore *>(tovana::CacheUtil::secure());
        return tovana::CacheUtil::getString(key).has_value() || secure->items().contains(key);
    }
    Q_INVOKABLE int sudoCommandCount() const { return m_runner ? int(m_runner->commands().size()) : 0; }

    // Every stored value, by raw (enciphered) key, as text: to see that nothing changed.
    Q_INVOKABLE QVariantMap storeSnapshot() const
    {
        QVariantMap snapshot;
        tovana::PreferenceBackend *prefs = tovana::CacheUtil::prefs();
        for (const QString &key : prefs->keys())
            snapshot.insert(key, prefs->value(key).toString());
        return snapshot;
    }

signals:
    void launched();

private:
    std::shared_ptr<tovana::RecordingCommandRunner> m_runner;
    std::shared_ptr<FooterState> m_footer = std::make_shared<FooterState>();
    std::shared_ptr<LaunchState> m_launch = std::make_shared<LaunchState>();
};

void registerSettingsFixtures()
{
    qmlRegisterSingletonType<SettingsFixture>("Tovana", 1, 0, "SettingsFixture",
                                              [](QQmlEngine *, QJSEngine *) -> QObject * { return new SettingsFixture; });
}

#include "fixtures_settings.moc"
