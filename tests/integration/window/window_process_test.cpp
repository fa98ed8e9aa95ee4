// The program as a user runs it, in its own process: the demo's path from
// sign-in to a connection that carries traffic; every way out of a connected
// run in system-proxy mode leaves the proxy off, the core gone and no crash
// record; a second copy leaves the first one's connection alone.
//
// The program is the tovana-driven build (src/shell/uidriver.h), run under its
// own session bus with an unlocked keyring, with the gsettings keyfile backend
// and every XDG folder in a temporary home.
#include "demopeers.h"

#include "engine/moderecovery.h"
#include "storage/cacheutil.h"
#include "storage/memorysecurestore.h"
#include "storage/qsettingspreferencebackend.h"
#include "support/peerprocess.h"
#include "support/testsupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>

using testsupport::PeerProcess;

namespace {

bool waitUntil(const std::function<bool()> &done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(50);
    }
    return true;
}

class WindowProcess : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        peers = new tovanademo::DemoPeers;
        if (!peers->start())
            startError = peers->error();
    }
    static void TearDownTestSuite()
    {
        delete peers;
        peers = nullptr;
    }

    void SetUp() override
    {
        if (!startError.isEmpty())
            GTEST_SKIP() << "the demo's peers did not start: " << startError.toStdString();
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
            GTEST_SKIP() << "no dbus-run-session or gnome-keyring-daemon";
        ASSERT_TRUE(home.isValid());
        for (const char *dir : {"config", "data", "cache", "run"})
            QDir(home.path()).mkpath(QString::fromLatin1(dir));
        QFile::setPermissions(home.filePath(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void TearDown() override
    {
        // A program still running (a failed test) goes with its session bus.
        if (first && first->state() != QProcess::NotRunning) {
            if (const qint64 pid = send(QStringLiteral("pid")).mid(3).toLongLong(); pid > 0)
                ::kill(pid_t(pid), SIGKILL);
        }
        for (auto *p : {first.get(), second.get()}) {
            if (p && p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = peers->programEnvironment(QProcessEnvironment::systemEnvironment());
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        env.insert(QStringLiteral("TOVANA_CORE_LIBRARY"), testsupport::binaryDir() + QStringLiteral("/lib/libcore.so"));
        env.insert(QStringLiteral("TOVANA_UI_DRIVER"), driverSocket());
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        return env;
    }

    QString driverSocket() const { return home.filePath(QStringLiteral("driver.sock")); }

    // The program under its own session bus with an unlocked keyring.
    // `demo`: through tovana-demo, which starts its own peers (as scripts/run).
    std::unique_ptr<QProcess> launch(bool demo = false)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = environment();
        QStringList program{testsupport::binaryDir() + QStringLiteral("/bin/tovana-driven")};
        if (demo) {
            for (const char *name : {"TOVANA_PANEL_BASE_URL", "TOVANA_PUBLIC_IP_URL", "TOVANA_CONNECTIVITY_CHECK_URL",
                                     "TOVANA_PREFILL_EMAIL", "TOVANA_PREFILL_PASSWORD"})
                env.remove(QString::fromLatin1(name));
            program.prepend(QStringLiteral("--"));
            program.prepend(testsupport::binaryDir() + QStringLiteral("/bin/tovana-demo"));
        }
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->setStandardOutputFile(home.filePath(QStringLiteral("program.log")), QIODevice::Append);
        const QStringList wrapper{QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                                  QStringLiteral("printf tovana | gnome-keyring-daemon --unlock --components=secrets "
                                                 ">/dev/null; exec \"$@\""),
                                  QStringLiteral("sh")};
        process->start(QStringLiteral("dbus-run-session"), wrapper + program);
        return process;
    }

    QString log() const
    {
        QFile file(home.filePath(QStringLiteral("program.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll().right(4000)) : QString();
    }

    // One driver command and its answer ("" when the program does not answer).
    QString send(const QString &line)
    {
        QLocalSocket socket;
        socket.connectToServer(driverSocket());
        if (!socket.waitForConnected(1000))
            return {};
        socket.write(line.toUtf8() + '\n');
        socket.flush();
        QDeadlineTimer deadline(5000);
        while (!socket.canReadLine() && !deadline.hasExpired())
            socket.waitForReadyRead(100);
        return QString::fromUtf8(socket.readLine()).trimmed();
    }

    bool clickWhenShown(const QString &name, int ms = 20000)
    {
        return waitUntil([&] { return send(QStringLiteral("click ") + name) == QLatin1String("ok"); }, ms);
    }

    bool shown(const QString &name) { return send(QStringLiteral("prop %1 objectName").arg(name)).startsWith(QLatin1String("ok")); }

    // Clicks `name` once it can take the click, then waits for `next` to show.
    bool advance(const QString &name, const QString &next, int ms = 30000)
    {
        return clickWhenShown(name, ms) && waitUntil([&] { return shown(next); }, ms);
    }

    QString prop(const QString &name, const QString &property)
    {
        const QString answer = send(QStringLiteral("prop %1 %2").arg(name, property));
        return answer.startsWith(QLatin1String("ok")) ? answer.mid(3) : QString();
    }

    QString gsettings(const QStringList &arguments)
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(QStringLiteral("gsettings"), arguments);
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    int proxyPort(const char *kind)
    {
        return gsettings({QStringLiteral("get"), QStringLiteral("org.gnome.system.proxy.") + QLatin1String(kind),
                          QStringLiteral("port")})
            .toInt();
    }

    // First launch to a connection in system-proxy mode, through the window.
    void signInAndConnect()
    {
        ASSERT_TRUE(advance(QStringLiteral("continueButton"), QStringLiteral("onboardingScreen"))) << log().toStdString();
        ASSERT_TRUE(advance(QStringLiteral("signInButton"), QStringLiteral("signInScreen"))) << log().toStdString();
        // The filled-in demo account.
        ASSERT_TRUE(advance(QStringLiteral("signInButton"), QStringLiteral("connectionToggle"))) << log().toStdString();
        // The switch answers once the node list is in (until then it asks to wait).
        ASSERT_TRUE(waitUntil([&] {
            clickWhenShown(QStringLiteral("connectionToggle"), 5000);
            return waitUntil([&] { return prop(QStringLiteral("statusTitle"), QStringLiteral("text")) != QStringLiteral("Đã Ngắt Kết Nối"); }, 3000);
        }, 45000)) << log().toStdString();
        ASSERT_TRUE(waitUntil([&] { return prop(QStringLiteral("statusTitle"), QStringLiteral("text")) == QStringLiteral("Đã Kết Nối"); }, 60000))
            << prop(QStringLiteral("statusTitle"), QStringLiteral("text")).toStdString() << "\n" << log().toStdString();
        ASSERT_EQ(gsettings({QStringLiteral("get"), QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode")}),
                  QStringLiteral("'manual'"));
        socksPort = proxyPort("socks");
        httpPort = proxyPort("http");
        ASSERT_GT(socksPort, 0);
        ASSERT_GT(httpPort, 0);
    }

    // Traffic through an inbound: the panel's public-IP page.
    bool fetchThrough(const QString &proxyOption, int port)
    {
        int code = -1;
        const QByteArray body = PeerProcess::runToEnd(
            QStringLiteral("curl"),
            {QStringLiteral("-s"), QStringLiteral("--max-time"), QStringLiteral("15"), proxyOption,
             QStringLiteral("127.0.0.1:%1").arg(port), peers->panelUrl() + QStringLiteral("/ip")},
            &code);
        return code == 0 && body.contains("203.0.113.7");
    }

    bool exits(int ms = 30000)
    {
        return first->waitForFinished(ms) && first->exitStatus() == QProcess::NormalExit;
    }

    // What a clean end leaves: the proxy off, the core's inbounds closed, no
    // crash record in the store.
    void expectCleanEnd()
    {
        EXPECT_EQ(gsettings({QStringLiteral("get"), QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode")}),
                  QStringLiteral("'none'"));
        EXPECT_FALSE(PeerProcess::accepts(socksPort));
        EXPECT_FALSE(PeerProcess::accepts(httpPort));
        const QString ini = home.filePath(QStringLiteral("config/Tovana/Tovana.conf"));
        ASSERT_TRUE(QFile::exists(ini)) << ini.toStdString();
        testsupport::runTask(tovana::CacheUtil::initDataBase(std::make_shared<tovana::QSettingsPreferenceBackend>(ini),
                                                             std::make_shared<tovana::MemorySecureStore>()));
        EXPECT_FALSE(tovana::ModeRecovery::pending().has_value()) << log().toStdString();
    }

    static inline tovanademo::DemoPeers *peers = nullptr;
    static inline QString startError;
    QTemporaryDir home;
    std::unique_ptr<QProcess> first;
    std::unique_ptr<QProcess> second;
    int socksPort = 0;
    int httpPort = 0;
};

TEST_F(WindowProcess, TheDemoSignsInConnectsCarriesTrafficAndDisconnects)
{
    // As scripts/run starts it: tovana-demo with its own peers, then the program.
    first = launch(true);
    ASSERT_NO_FATAL_FAILURE(signInAndConnect());
    EXPECT_TRUE(fetchThrough(QStringLiteral("--socks5-hostname"), socksPort));
    EXPECT_TRUE(fetchThrough(QStringLiteral("--proxy"), httpPort));

    ASSERT_TRUE(clickWhenShown(QStringLiteral("connectionToggle")));
    ASSERT_TRUE(waitUntil([&] { return prop(QStringLiteral("statusTitle"), QStringLiteral("text")) == QStringLiteral("Đã Ngắt Kết Nối"); }, 30000));
    EXPECT_EQ(gsettings({QStringLiteral("get"), QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode")}),
              QStringLiteral("'none'"));

    // The program ends with SIGTERM; the demo then stops everything it started.
    const QRegularExpressionMatch ports = QRegularExpression(QStringLiteral("ports: +([0-9 ]+)")).match(log());
    ASSERT_TRUE(ports.hasMatch()) << log().toStdString();
    ::kill(pid_t(send(QStringLiteral("pid")).mid(3).toLongLong()), SIGTERM);
    ASSERT_TRUE(exits()) << log().toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("the demo's servers are stopped")));
    expectCleanEnd();
    for (const QString &port : ports.captured(1).split(u' ', Qt::SkipEmptyParts))
        EXPECT_FALSE(PeerProcess::accepts(port.toInt())) << "still listening: " << port.toStdString();
}

class EveryWayOut : public WindowProcess, public ::testing::WithParamInterface<const char *> {};

TEST_P(EveryWayOut, LeavesTheProxyOffTheCoreGoneAndNoRecord)
{
    first = launch();
    ASSERT_NO_FATAL_FAILURE(signInAndConnect());
    const std::string way = GetParam();
    if (way == "window-close")
        ASSERT_EQ(send(QStringLiteral("close")), QStringLiteral("ok"));
    else if (way == "menu-quit")
        ASSERT_EQ(send(QStringLiteral("trigger menuQuit")), QStringLiteral("ok"));
    else if (way == "tray-quit")
        ASSERT_EQ(send(QStringLiteral("tray quit")), QStringLiteral("ok"));
    else {
        const pid_t pid = pid_t(send(QStringLiteral("pid")).mid(3).toLongLong());
        ASSERT_GT(pid, 0);
        ::kill(pid, way == "sigterm" ? SIGTERM : way == "sigint" ? SIGINT : SIGHUP);
    }
    ASSERT_TRUE(exits()) << log().toStdString();
    EXPECT_EQ(first->exitCode(), 0);
    expectCleanEnd();
}

INSTANTIATE_TEST_SUITE_P(Ways, EveryWayOut,
                         ::testing::Values("window-close", "menu-quit", "tray-quit", "sigterm", "sigint", "sighup"),
                         [](const auto &info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST_F(WindowProcess, ASecondCopyLeavesTheFirstOnesConnectionAlone)
{
    first = launch();
    ASSERT_NO_FATAL_FAILURE(signInAndConnect());

    second = launch();
    ASSERT_TRUE(second->waitForFinished(30000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(log().contains(QStringLiteral("already running")));

    EXPECT_EQ(gsettings({QStringLiteral("get"), QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode")}),
              QStringLiteral("'manual'"));
    EXPECT_TRUE(fetchThrough(QStringLiteral("--socks5-hostname"), socksPort));
    EXPECT_EQ(prop(QStringLiteral("statusTitle"), QStringLiteral("text")), QStringLiteral("Đã Kết Nối"));

    ASSERT_EQ(send(QStringLiteral("tray quit")), QStringLiteral("ok"));
    ASSERT_TRUE(exits());
    expectCleanEnd();
}

}
