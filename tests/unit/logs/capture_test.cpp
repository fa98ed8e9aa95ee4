// A whole run with every diagnostic category on: sign-in, refresh and import
// against the panel simulator, then connect and disconnect through the VPN
// service on a stand-in core (the recording command runner, no real core,
// no sudo). Every line goes through the process's message handler; neither
// what it writes nor what the log screen keeps holds any of the run's
// secrets.
#include "account/apihelper.h"
#include "account/iddevice.h"
#include "account/serverlistupdated.h"
#include "account/signinform.h"
#include "config/xrayconfigbuilder.h"
#include "engine/enginelog.h"
#include "engine/libcoredesktopservice.h"
#include "engine/macostunhelper.h"
#include "engine/platformtimings.h"
#include "engine/recordingcommandrunner.h"
#include "frame/logring.h"
#include "frame/s.h"
#include "integration/accountapi/apisim.h"
#include "storage/settings.h"

#include <QCoroSignal>

#include "unit/engine/enginetestsupport.h"
#include "unit/engine/fakecorebinding.h"

#include <QLoggingCategory>
#include <QMutex>

using namespace tovana;
using namespace accountapitest;
using namespace std::chrono_literals;

namespace {

// secrets() looks for each of these values in the output; every value is distinct, so a match
// shows exactly which one leaked.
const QString kEmail = QStringLiteral("lan@example.vn");
const QString kPassword = QStringLiteral("Mk-Secret-Pass-42");
const QString kToken = QStringLiteral("TOKEN-q7Zr-secret-value");
const QString kSubPath = QStringLiteral("SUBPATH-w9Kx-secret");
const QString kSudo = QStringLiteral("Sudo-Pass-9917");
const QString kPlatformUuid = QStringLiteral("A1B2C3D4-E5F6-4711-8899-AABBCCDDEEFF");
const QString kVlessUuid = QStringLiteral("6f1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
const QString kTrojanPassword = QStringLiteral("trojan-pw-Xy81");
const QString kSsPassword = QStringLiteral("ss-pw-Hq55");

// Gives fixed answers, so the device id computed in SetUp from the same class matches the one the
// client derives.
class KnownDevice : public DeviceInfoService {
public:
    QCoro::Task<QString> computerName() override { co_return QStringLiteral("Test Mac"); }
    QCoro::Task<QString> platformUuid() override { co_return kPlatformUuid; }
    QCoro::Task<QString> modelIdentifier() override { co_return QStringLiteral("Mac14,2"); }
    QString systemName() override { return QStringLiteral("macOS"); }
    QCoro::Task<QString> osRelease() override { co_return QStringLiteral("14.4"); }
    QString appVersion() override { return QStringLiteral("1.0.0"); }
};

// Guards both lists, which the message handlers fill and the test reads at the end.
QMutex g_mutex;
QStringList g_raw;     // what the program wrote
QStringList g_written; // what reached the output after the handler
// The handler that was current before rawRecorder was installed, that is, the chain LogRing set
// up; rawRecorder forwards every message to it.
QtMessageHandler g_ringHandler = nullptr;

// Bottom of the handler chain: records only what is left after the filtering handlers above it.
void writtenRecorder(QtMsgType, const QMessageLogContext &, const QString &text)
{
    QMutexLocker lock(&g_mutex);
    g_written << text;
}

// Top of the chain: records the unfiltered text, then forwards it. The lock is released before
// forwarding because the chain ends in writtenRecorder, which takes the same non-recursive mutex.
void rawRecorder(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    {
        QMutexLocker lock(&g_mutex);
        g_raw << text;
    }
    g_ringHandler(type, context, text);
}

QString shadowsocksLink()
{
    // The method and password are Base64-encoded, URL-safe and unpadded, so the ss password never
    // appears in plain text in the link itself.
    const QByteArray user = QByteArray("aes-256-gcm:").append(kSsPassword.toUtf8()).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return QStringLiteral("ss://%1@203.0.113.40:8388#Tokyo%2003").arg(QString::fromLatin1(user));
}

class CaptureRun : public ApiSimTest {
protected:
    static void SetUpTestSuite() { ApiSimTest::SetUpTestSuite(); }

    void SetUp() override
    {
        setUpClient(std::make_shared<KnownDevice>());
        // If client setup failed fatally, the rest of SetUp would use a client that was never set
        // up.
        if (HasFatalFailure())
            return;
        router.define(QStringLiteral("/login"), [](const RouteMatch &) { return RoutePage::direct(QStringLiteral("/login")); });
        router.define(QStringLiteral("/dashboard"), [](const RouteMatch &) { return RoutePage::direct(QStringLiteral("/dashboard")); });
        Application::setRouter(&router);
        Application::setNavigator(&navigator);
        Application::setToaster(&toaster);

        json config = panelConfig();
        config["accounts"][0]["password"] = kPassword.toStdString();
        config["accounts"][0]["token"] = kToken.toStdString();
        config["subscriptions"][0]["token"] = kSubPath.toStdString();
        // Three valid nodes, one per protocol, each with its secret in the user info.
        links = {
            QStringLiteral("vless://%1@203.0.113.21:443?security=tls&sni=vn.example.org&type=ws&path=%2Fws#Hanoi%2001").arg(kVlessUuid).toStdString(),
            QStringLiteral("trojan://%1@203.0.113.22:443?security=tls#Singapore%2002").arg(kTrojanPassword).toStdString(),
            shadowsocksLink().toStdString(),
        };
        json list = json::array();
        for (const auto &link : links)
            list.push_back(link);
        // An invalid link (a space in the host) makes the import log a parse error.
        list.push_back(QStringLiteral("vless://%1@bad host:x#broken").arg(kVlessUuid).toStdString());
        config["nodeLists"]["main"] = list;
        sim->setConfig(config);

        // The hardware id is an MD5 of the device data, so it is listed among the secrets.
        hwid = testsupport::runTask(Utils::getDeviceID(std::make_shared<KnownDevice>())).getMD5ID();

        g_raw.clear();
        g_written.clear();
        // The install order builds the chain: writtenRecorder at the bottom, LogRing's masking
        // handler above it, and rawRecorder on top. A message therefore travels raw → mask →
        // written.
        m_original = qInstallMessageHandler(writtenRecorder);
        LogRing::installMessageHandler();
        g_ringHandler = qInstallMessageHandler(rawRecorder);
        // Empties the ring, so the kept lines checked later come only from this run.
        LogRing::instance().clear();
        // Enables every tovana category, debug included, so that every diagnostic line is
        // produced.
        QLoggingCategory::setFilterRules(QStringLiteral("tovana.*=true"));
    }

    void TearDown() override
    {
        // Clears the filter rules, then removes rawRecorder from the chain by putting back the
        // masking handler it wrapped.
        QLoggingCategory::setFilterRules(QString());
        // Back to the masking handler, whose next handler is the recorder.
        qInstallMessageHandler(g_ringHandler);
        Application::setRouter(nullptr);
        Application::setNavigator(nullptr);
        Application::setToaster(nullptr);
        tearDownClient();
    }

    // The platform UUID is also listed in lower case, the form in which it may be printed.
    QStringList secrets() const
    {
        return {kPassword, kToken, kSubPath, kSudo, hwid, kPlatformUuid, kPlatformUuid.toLower(),
                kVlessUuid, kTrojanPassword, kSsPassword};
    }

    // Checks every secret against every line, ignoring case, and reports each hit together with
    // the line it was found in.
    static QStringList leaks(const QStringList &lines, const QStringList &secrets)
    {
        QStringList found;
        for (const QString &secret : secrets)
            for (const QString &line : lines)
                if (line.contains(secret, Qt::CaseInsensitive))
                    found << secret + QStringLiteral(" in: ") + line;
        return found;
    }

    void connectAndDisconnect()
    {
        // Builds a three-node configuration; the ASSERT proves the configuration itself holds a
        // secret, so the core's echo of it below carries secrets that must be masked.
        const XrayBuiltConfig built = testsupport::runTask(
            XrayConfigBuilder::build(links, {"Hanoi 01", "Singapore 02", "Tokyo 03"}, true, false,
                                     LoadBalancingStrategy::leastPing));
        const QString config = QString::fromStdString(built.configJson);
        ASSERT_TRUE(config.contains(kVlessUuid));

        // Immediate timings remove waits; the defaults are restored at the end so that later tests
        // are not affected.
        PlatformTimings::set(PlatformTimings::immediate());
        auto runner = std::make_shared<RecordingCommandRunner>();
        // A Linux environment lets the tunnel helper run without macOS; its commands go only to
        // the recording runner.
        MacosTunHelper::Environment linux;
        linux.platform = HostPlatform::Linux;
        MacosTunHelper tun(runner, linux);
        auto core = std::make_shared<enginetest::FakeCoreBinding>();
        auto resolver = std::make_shared<enginetest::TableResolver>();
        // Each server IP resolves to itself, so the bypass list can be built without DNS.
        for (const char *ip : {"203.0.113.21", "203.0.113.22", "203.0.113.40"})
            resolver->table.insert(QString::fromLatin1(ip), {QString::fromLatin1(ip)});
        LibcoreDesktopService::Dependencies deps;
        deps.core = core;
        deps.systemProxy = std::make_shared<enginetest::RecordingSystemProxy>(runner);
        deps.tunHelper = &tun;
        deps.runner = runner;
        deps.resolver = resolver;
        // The controller's log handler: each service line as "Log Desktop: ".
        LibcoreDesktopService service(
            [](const QString &line) { qCDebug(lcEngine).noquote() << QStringLiteral("Log Desktop: ") + line; },
            [](const V2rayStatus &) {}, deps);
        QStringList hosts;
        for (const auto &a : built.serverAddresses)
            hosts << QString::fromStdString(a);

        // A core that repeats its configuration in its error.
        core->startResult = QStringLiteral("infra/conf: failed to build outbound config: ") + config;
        // The first start fails with an error that repeats the whole configuration, producing a
        // StartCore failed line; after clearing the error, the second start succeeds and the stop
        // logs VPN stopped.
        testsupport::runTask(service.startVPN(config, ConnectionType::systemProxy, std::nullopt, hosts), 10s);
        core->startResult.clear();
        testsupport::runTask(service.startVPN(config, ConnectionType::systemProxy, std::nullopt, hosts), 10s);
        EXPECT_TRUE(service.isRunning());
        testsupport::runTask(service.stopVPN(), 10s);
        PlatformTimings::set(PlatformTimings{});
    }

    QtMessageHandler m_original = nullptr;
    std::vector<std::string> links;
    QString hwid;
    // The object that ScreenRef points at during the refresh and import calls.
    QObject screen;
};

TEST_F(CaptureRun, NoSecretOfTheRunReachesTheLog)
{
    // Sign-in: the panel's token, the account's subscription, the node list.
    {
        // Signs in against the simulator; the stored token proves the token actually passed
        // through the client.
        SignInForm form;
        form.setEmail(kEmail);
        form.setPassword(kPassword);
        testsupport::runTask(form.submitTask(), 15s);
        ASSERT_EQ(stored(Keys::AUTH_DATA), kToken);
    }
    // The administrator password, as held after it was checked.
    store(Keys::MAC_SUDO_PWD, kSudo);

    // Refresh, once with an answer carrying more than the client reads.
    testsupport::runTask(ApiHelper::getSubscribe(web(), ScreenRef(&screen), S::of()), 15s);
    // Builds an answer with the stored subscription plus credential-named fields, so that the Data
    // getSubs line carries the token, the email, the UUID and the password.
    json data = storedSubscription();
    data.erase("time");
    data["token"] = kToken.toStdString();
    data["auth_data"] = kToken.toStdString();
    data["email"] = kEmail.toStdString();
    data["notes"] = kVlessUuid.toStdString();
    data["plan"]["secret"] = kPassword.toStdString();
    // The simulator serves this body exactly once, so only the second getSubscribe sees it.
    fault("api/v3/user/getSubscribe", "body",
          {{"contentType", "application/json"}, {"body", json{{"data", data}}.dump()}, {"times", 1}});
    testsupport::runTask(ApiHelper::getSubscribe(web(), ScreenRef(&screen), S::of()), 15s);

    // Import again, then a node list that fails.
    testsupport::runTask(tryUpdateServer(ScreenRef(&screen), S::of()), 15s);
    // One failing answer turns the second import into a logged GetURL Error.
    fault("api/v1/client/subscribe", "500", {{"times", 1}});
    testsupport::runTask(tryUpdateServer(ScreenRef(&screen), S::of()), 15s);

    connectAndDisconnect();
    // Something that writes a secret by mistake.
    qCDebug(lcEngine).noquote() << "sudo -S with " + kSudo + " for " + kToken;

    // Lets queued work run before the recorded lists are copied under the lock.
    QCoreApplication::processEvents();
    QStringList raw, written;
    {
        QMutexLocker lock(&g_mutex);
        raw = g_raw;
        written = g_written;
    }
    QStringList kept;
    // Takes everything the log screen keeps, up to the ring's capacity.
    for (const LogLine &line : LogRing::instance().lastLines(LogRing::kCapacity))
        kept << line.text;

    // The run was logged, with its fixed prefixes.
    ASSERT_GT(written.size(), 10);
    const QString all = written.join(u'\n');
    // Each prefix must survive masking: the masking replaces values, not the context around them.
    for (const char *prefix : {"Data getSubs: ", "Log Desktop: Bypass IPs: ", "Log Desktop: StartCore failed: ",
                               "Log Desktop: VPN stopped", "GetURL Error: ", "Error Parse CFG: "})
        EXPECT_TRUE(all.contains(QLatin1String(prefix))) << prefix;
    // Masking may rewrite a line but never drops or adds one, so both recorders see the same
    // count.
    EXPECT_EQ(written.size(), raw.size());
    // Setting TOVANA_SHOW_CAPTURE prints the masked output for inspection.
    if (qEnvironmentVariableIsSet("TOVANA_SHOW_CAPTURE"))
        for (const QString &line : written)
            std::fprintf(stderr, "| %s\n", qPrintable(line));

    EXPECT_EQ(leaks(written, secrets()), QStringList());
    EXPECT_EQ(leaks(kept, secrets()), QStringList());

    // Before the last filter, only the deliberate line above and the core's
    // echo of its configuration hold a secret: the program's own lines are
    // clean by themselves.
    QStringList ownLines;
    // Leaves out the deliberate line and the lines that echo the core's configuration or error;
    // everything else must hold no secret even before masking.
    for (const QString &line : raw)
        if (!line.startsWith(QLatin1String("sudo -S with ")) && !line.startsWith(QLatin1String("Log Desktop: StartCore failed: "))
            && !line.startsWith(QLatin1String("Log Desktop: startVPN error: ")))
            ownLines << line;
    EXPECT_EQ(leaks(ownLines, secrets()), QStringList());
}

}
