// A core killed by a signal while the controller shows it connected in
// system-proxy mode, also when another program takes its port at once (the core library of this test runs the core as a child
// process, tovana-peer, so that it can die while the client lives): the connection ends in
// DISCONNECTED with one toast and one connectionLost, the system proxy is
// turned off again (gsettings with its keyfile backend in a temporary home)
// and the crash record is gone.
#include "localnode.h"
#include "screenstandins.h"

#include "engine/connectioncontroller.h"
#include "engine/connectiontype.h"
#include "engine/desktopservicehost.h"
#include "engine/libcoredesktopservice.h"
#include "engine/moderecovery.h"
#include "engine/platformtimings.h"
#include "engine/qprocesscommandrunner.h"
#include "engine/systemproxy.h"
#include "frame/appmodel.h"
#include "frame/navigator.h"
#include "frame/statemodel.h"
#include "frame/toaster.h"
#include "storage/cacheutil.h"
#include "storage/keys.h"
#include "storage/webhelper.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/types.h>
#include <unistd.h>

using namespace tovana;
using namespace controllertest;
using namespace std::chrono_literals;

namespace {

const QString kConnected = QStringLiteral("CONNECTED");
const QString kDisconnected = QStringLiteral("DISCONNECTED");
const QString kCoreStopped = QStringLiteral("Mất kết nối: lõi Xray đã dừng.");

using testsupport::waitUntil;

QString gsettingsGet(const QString &schema, const QString &key)
{
    QProcess process;
    process.start(QStringLiteral("gsettings"), {QStringLiteral("get"), schema, key});
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The core the library started for this process: our child running a
// "tovana-core-child" configuration (the peers' server runs another file).
pid_t clientCorePid()
{
    const QString self = QString::number(::getpid());
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        const pid_t pid = entry.toInt(&numeric);
        if (!numeric)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (comm) state ppid ...": the fields after the last ')'.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 2 || QString::fromLatin1(fields.at(1)) != self)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains("tovana-core-child"))
            return pid;
    }
    return 0;
}

class CoreDeath : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString core = testsupport::binaryDir() + QStringLiteral("/lib/libtovana_childcore.so");
        ASSERT_TRUE(QFile::exists(core)) << "lib/libtovana_childcore.so is not built";
        qputenv("TOVANA_CORE_LIBRARY", core.toUtf8());
        qputenv("TOVANA_PEER_PROGRAM", (testsupport::binaryDir() + QStringLiteral("/bin/tovana-peer")).toUtf8());
        // The desktop's own proxy settings are never touched: gsettings
        // writes a keyfile in a temporary home.
        ASSERT_TRUE(home.isValid());
        savedHome = qgetenv("HOME");
        savedConfigHome = qgetenv("XDG_CONFIG_HOME");
        savedBackend = qgetenv("GSETTINGS_BACKEND");
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
        qputenv("GSETTINGS_BACKEND", "keyfile");
        if (gsettingsGet(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode")).isEmpty())
            GTEST_SKIP() << "gsettings or the org.gnome.system.proxy schema (gsettings-desktop-schemas) is missing";

        const QString error = peers.start();
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        peers.installClient(core);
        PlatformTimings::set(PlatformTimings{});
        testsupport::runTask(CacheUtil::setString(QString::fromLatin1(Keys::AUTH_DATA), QStringLiteral("tok-mai-e2e")));
        testsupport::runTask(WebHelper::setLogin(true));
        testsupport::runTask(setConnectionType(ConnectionType::systemProxy));
    }

    void TearDown() override
    {
        if (host)
            testsupport::runTask(host->shutdown(5s), 20s);
        lost.reset();
        controller.reset();
        model.reset();
        host.reset();
        LocalNodeAndPanel::uninstallClient();
        peers.stop();
        qputenv("HOME", savedHome);
        qputenv("XDG_CONFIG_HOME", savedConfigHome);
        qputenv("GSETTINGS_BACKEND", savedBackend);
    }

    QTemporaryDir home;
    QByteArray savedHome;
    QByteArray savedConfigHome;
    QByteArray savedBackend;
    void connect(std::chrono::milliseconds tick);
    void expectOneLoss(int toastsBefore);

    LocalNodeAndPanel peers;
    RecordingToaster toaster;
    NullNavigator navigator;
    StateModel stateModel;
    std::shared_ptr<DesktopServiceHost> host;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<ConnectionController> controller;
    std::unique_ptr<QSignalSpy> lost;
};

}

// Builds the service and the controller and connects in system-proxy mode;
// the core is checked every `tick`.
void CoreDeath::connect(std::chrono::milliseconds tick)
{
    ControllerTimings timings;
    timings.clockInterval = 100ms;
    timings.cooldown = 500ms;
    timings.publicIpDelay = 300ms;
    LibcoreDesktopService::Dependencies service;
    auto runner = std::make_shared<QProcessCommandRunner>();
    service.runner = runner;
    service.systemProxy = SystemProxy::create(runner, HostPlatform::Linux);
    service.trafficInterval = tick;
    host = std::make_shared<DesktopServiceHost>(service);

    ConnectionController::Dependencies deps;
    deps.toaster = &toaster;
    deps.navigator = &navigator;
    deps.stateModel = &stateModel;
    deps.timings = timings;
    deps.serviceHost = host;
    model = std::make_unique<AppModel>(nullptr, [] { return false; });
    controller = std::make_unique<ConnectionController>(model.get(), deps);
    ConnectionController &c = *controller;
    lost = std::make_unique<QSignalSpy>(&c, &ConnectionController::connectionLost);

    c.initState();
    ASSERT_TRUE(c.vpnReady());
    ASSERT_TRUE(waitUntil([&] { return c.serverCount() == 1 && !c.isUpdating(); }, 30s))
        << "toasts: " << toaster.texts.join(" | ").toStdString();

    ASSERT_TRUE(testsupport::runTask(c._handleManualConnectToggle(true, *model), 30s));
    ASSERT_TRUE(waitUntil([&] { return c.state() == kConnected && !c.isConnecting(); }, 30s))
        << toaster.texts.join(" | ").toStdString();
    ASSERT_EQ(gsettingsGet(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode")), QStringLiteral("'manual'"));
    ASSERT_TRUE(ModeRecovery::pending().has_value());
}

// The loss is told once, the proxy is off, the record gone.
void CoreDeath::expectOneLoss(int toastsBefore)
{
    ConnectionController &c = *controller;
    ASSERT_TRUE(waitUntil([&] { return c.state() == kDisconnected; }, 15s)) << "the screen still says connected";
    ASSERT_TRUE(waitUntil([&] { return lost->count() >= 1; }, 5s));
    EXPECT_EQ(lost->count(), 1);
    EXPECT_EQ(lost->at(0).at(0).toString(), kCoreStopped);
    EXPECT_EQ(toaster.texts.mid(toastsBefore), QStringList{kCoreStopped});
    EXPECT_FALSE(host->service().isRunning());
    EXPECT_EQ(host->service().lastLoss(), LibcoreDesktopService::Loss::coreStopped);
    EXPECT_EQ(gsettingsGet(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode")), QStringLiteral("'none'"));
    EXPECT_FALSE(ModeRecovery::pending().has_value());
    EXPECT_TRUE(c.isCoolingDown());
}

TEST_F(CoreDeath, AKilledCoreEndsTheConnectionAndTurnsTheSystemProxyOff)
{
    ASSERT_NO_FATAL_FAILURE(connect(250ms));
    const int toastsBefore = int(toaster.texts.size());

    const pid_t core = clientCorePid();
    ASSERT_GT(core, 0) << "the core the library started was not found";
    ASSERT_EQ(::kill(core, SIGKILL), 0);

    ASSERT_NO_FATAL_FAILURE(expectOneLoss(toastsBefore));
    // Nothing more comes of it.
    waitUntil([] { return false; }, 600ms);
    EXPECT_EQ(lost->count(), 1);
    EXPECT_EQ(controller->state(), kDisconnected);
}

TEST_F(CoreDeath, AKilledCoreWhosePortAnotherProgramTakesIsStillALoss)
{
    // Checks far enough apart that the port is taken before the next one.
    ASSERT_NO_FATAL_FAILURE(connect(2s));
    const int toastsBefore = int(toaster.texts.size());
    const quint16 port = quint16(host->service().httpPort());

    const pid_t core = clientCorePid();
    ASSERT_GT(core, 0) << "the core the library started was not found";
    ASSERT_EQ(::kill(core, SIGKILL), 0);
    // The port is free once the killed process is gone.
    QTcpServer squatter;
    ASSERT_TRUE(waitUntil([&] { return squatter.listen(QHostAddress::LocalHost, port); }, 1500ms))
        << squatter.errorString().toStdString();

    ASSERT_NO_FATAL_FAILURE(expectOneLoss(toastsBefore));
}
