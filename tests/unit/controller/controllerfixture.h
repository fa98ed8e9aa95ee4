/*
 * Gathers test doubles and a gtest fixture that drive a ConnectionController end to end. make()
 * builds a DesktopServiceHost around a FakeCore and a LiteralResolver, then gives the controller a
 * FakePublicIp, the FakeAccount's methods, recording toast and navigation sinks, and lambdas whose
 * outcome the test sets through fixture fields. SetUp has to run before make(): it installs
 * in-memory storage, the config with the test public-IP URL, the proxy connection type, a /login
 * route and the short timings that make() copies. Helpers store servers, an index and a
 * subscription, and press(), connectAndWait() and disconnectAndWait() drive the switch through the
 * event loop. TearDown drops the controller and host, then fails any unanswered public-IP calls
 * and waits until their coroutine frames have ended.
 */
#pragma once

// Fakes and a fixture for the connection controller: a core that answers
// from fields, a resolver for address literals, a public-IP source and an
// account whose answers the test releases, and recording toasts and navigation.
#include "engine/connectioncontroller.h"
#include "engine/connectiontype.h"
#include "engine/corebinding.h"
#include "engine/desktopservicehost.h"
#include "engine/hostresolver.h"
#include "engine/libcoredesktopservice.h"
#include "engine/publicipsource.h"
#include "engine/taskcompletion.h"
#include "frame/appmodel.h"
#include "frame/application.h"
#include "frame/navigator.h"
#include "frame/router.h"
#include "frame/s.h"
#include "frame/toaster.h"
#include "storage/appconfig.h"
#include "storage/cacheutil.h"
#include "storage/keys.h"
#include "storage/settings.h"
#include "storage/webhelper.h"
#include "support/recordingui.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QUrlQuery>

#include <QCoroSignal>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

// Lets gtest print QString values in failure messages as quoted text rather than raw object bytes.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
// Prints a list as one bracketed line, so {"a", "b"} shows as [a | b].
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '[' << list.join(QStringLiteral(" | ")).toStdString() << ']';
}

namespace controllertest {

using namespace std::chrono_literals;
using json = nlohmann::ordered_json;

// Runs the event loop until `done` holds, at most `limit`.
inline bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds limit = 3s)
{
    // WaitForMoreEvents with a 10 ms cap blocks briefly for new events, so the loop does not
    // busy-spin while it waits.
    QDeadlineTimer deadline(limit);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    // Checks once more so that a condition which turns true just as the deadline passes still
    // counts; false means the limit ran out.
    return done();
}

// Runs the event loop for `span`.
inline void spin(std::chrono::milliseconds span)
{
    // Used where a test must let timers and queued coroutines run, for instance to show that
    // nothing further happens within the span.
    QDeadlineTimer deadline(span);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
}

// The HTTP inbound port of a core configuration; 0 when there is none.
inline int httpInboundPort(const QString &configJson)
{
    // Parse errors, a missing "inbounds" key and inbound entries that are not objects all throw
    // and end at return 0. The first http inbound wins: for inbounds [{socks, 1080}, {http, 8118}]
    // the result is 8118.
    try {
        const auto config = json::parse(configJson.toStdString());
        for (const auto &inbound : config.at("inbounds"))
            if (inbound.value("protocol", std::string()) == "http")
                return inbound.value("port", 0);
    } catch (const std::exception &) {
    }
    return 0;
}

// A core that starts when startResult is empty and counts what it was asked.
// With `listens` it listens on its HTTP inbound while running, as a real core
// does, and die() stops that as a killed core would.
class FakeCore : public tovana::CoreBinding {
public:
    // httpInbound exists only while a core started with `listens` is running.
    bool listens = false;
    std::unique_ptr<QTcpServer> httpInbound;
    // Whether the started core runs, as its owner tells.
    bool running = false;
    // Leaves stopCalls as it is, so a test can tell a killed core from one the service stopped.
    void die()
    {
        running = false;
        httpInbound.reset();
    }

    // Non-empty text is returned from startCore as the refusal and leaves the core not running.
    QString startResult;
    // The lifecycle test sets "2048,512" and expects the controller to report 2048 as download and
    // 512 as upload.
    QString traffic = QStringLiteral("0,0");
    // Every configuration passed in, refused ones included, so its size counts start attempts.
    QStringList startedConfigs;
    int stopCalls = 0;

    QString startCore(const QString &configJson) override
    {
        startedConfigs.append(configJson);
        running = startResult.isEmpty();
        if (startResult.isEmpty() && listens) {
            httpInbound = std::make_unique<QTcpServer>();
            // With no http inbound the port is 0 and QTcpServer picks any free port; the listen
            // result is not checked.
            httpInbound->listen(QHostAddress::LocalHost, static_cast<quint16>(httpInboundPort(configJson)));
        }
        return startResult;
    }
    void stopCore() override
    {
        ++stopCalls;
        running = false;
        httpInbound.reset();
    }
    // Always answers with a value, never an empty optional.
    std::optional<bool> isRunning() override { return running; }
    QString getTraffic() override { return traffic; }
    // Both delay measurements answer a fixed 100 without waiting.
    QCoro::Task<qint64> measureOutboundDelay(QString) override { co_return 100; }
    QCoro::Task<qint64> measureDelay() override { co_return 100; }
};

// IPv4 literals resolve to themselves; names do not resolve. While `held`,
// lookups wait until release().
class LiteralResolver : public tovana::HostResolver {
public:
    // `gate` is never replaced, so release() is one-shot: once it has fired, later lookups pass
    // straight through even while `held`.
    bool held = false;
    std::unique_ptr<tovana::TaskCompletion> gate = std::make_unique<tovana::TaskCompletion>();

    void release() { gate->markFinished(); }

    QCoro::Task<QStringList> lookupIpv4(QString host) override
    {
        if (held && !gate->isFinished())
            co_await qCoro(gate.get(), &tovana::TaskCompletion::finished);
        if (QHostAddress(host).protocol() == QAbstractSocket::IPv4Protocol)
            co_return QStringList{host};
        co_return QStringList{};
    }
};

// Public-IP lookups the test answers one by one, in any order.
class FakePublicIp : public tovana::PublicIpSource {
public:
    // One record per request, shared between `calls` and the waiting coroutine frame; answer() or
    // fail() fills it and wakes that frame.
    struct Call {
        QUrl url;
        std::optional<int> socksPort;
        std::optional<tovana::PublicIpResponse> response;
        std::optional<std::string> error;
        tovana::TaskCompletion completion;

        void answer(int status, const QString &body)
        {
            response = tovana::PublicIpResponse{status, body};
            completion.markFinished();
        }
        void fail(const std::string &why)
        {
            error = why;
            completion.markFinished();
        }
    };

    // Kept in request order; last() is the newest entry.
    std::vector<std::shared_ptr<Call>> calls;
    // Requests whose frame has not ended yet.
    std::shared_ptr<int> inFlight = std::make_shared<int>(0);

    // The call is registered before any wait, so a test sees it in `calls` as soon as the
    // controller has asked.
    QCoro::Task<tovana::PublicIpResponse> request(QUrl url, std::optional<int> socksPort) override
    {
        auto call = std::make_shared<Call>();
        call->url = url;
        call->socksPort = socksPort;
        calls.push_back(call);
        // Counts the frame from entry until its locals are destroyed, whether the frame finishes
        // or is destroyed while suspended. Holding its own shared_ptr keeps the counter alive even
        // if the fake goes first.
        struct Count {
            std::shared_ptr<int> n;
            explicit Count(std::shared_ptr<int> counter) : n(std::move(counter)) { ++*n; }
            ~Count() { --*n; }
        } count(inFlight);
        // A call answered before the request reached this point does not wait.
        if (!call->completion.isFinished())
            co_await qCoro(&call->completion, &tovana::TaskCompletion::finished);
        // An error takes precedence over a response and surfaces as the runtime_error the awaiting
        // controller sees.
        if (call->error)
            throw std::runtime_error(*call->error);
        co_return *call->response;
    }

    // Fails every call still unanswered, so that no request waits forever.
    void failPending()
    {
        // The failed calls resume on the event loop, so their frames end only once events run,
        // which is why TearDown waits afterwards.
        for (const auto &call : calls)
            if (!call->completion.isFinished())
                call->fail("the test is over");
    }

    // Null when no request has been made yet.
    std::shared_ptr<Call> last() const { return calls.empty() ? nullptr : calls.back(); }
};

// The account side of a refresh: getSubscribe, the server-list update and the
// update check, each counted; getSubscribe can be held until released.
struct FakeAccount {
    int subscribeCalls = 0;
    int updateServerCalls = 0;
    int updateAppCalls = 0;
    // While `hold` is set, getSubscribe waits on `gate`, which like the resolver's opens once and
    // stays open.
    bool hold = false;
    bool answer403 = false;
    bool subscribeThrows = false;
    bool updateServerThrows = false;
    std::unique_ptr<tovana::TaskCompletion> gate = std::make_unique<tovana::TaskCompletion>();

    void release() { gate->markFinished(); }

    // The count rises on entry, before any hold, so a held call is already counted. After the
    // wait, `subscribeThrows` is checked before `answer403`; the 403 path calls on403 when it is
    // set and returns an empty result, and otherwise the answer is true.
    QCoro::Task<std::optional<bool>> getSubscribe(std::function<void()> on403)
    {
        ++subscribeCalls;
        if (hold && !gate->isFinished())
            co_await qCoro(gate.get(), &tovana::TaskCompletion::finished);
        if (subscribeThrows)
            throw std::runtime_error("subscription refresh broke");
        if (answer403) {
            if (on403)
                on403();
            co_return std::nullopt;
        }
        co_return true;
    }

    // Unless told to throw, it returns a fixed payload with the text "ok".
    QCoro::Task<tovana::ServerDownload> tryUpdateServer()
    {
        ++updateServerCalls;
        if (updateServerThrows)
            throw std::runtime_error("node list unreadable");
        co_return tovana::ServerDownload{std::string("payload"), QStringLiteral("ok")};
    }
};

using testsupport::RecordingNavigator;
using testsupport::RecordingToaster;
using testsupport::ToastRecord;

// Share links of three servers on documentation addresses.
inline const std::vector<std::string> &sampleLinks()
{
    // The order matters: index 0, 1 and 2 map to .11, .12 and .13, which the tests check through
    // startedAddress().
    static const std::vector<std::string> links = {
        "trojan://pw-one@203.0.113.11:443?security=tls&sni=one.example.org#Hanoi%2001",
        "trojan://pw-two@203.0.113.12:443?security=tls&sni=two.example.org#Singapore%2002",
        "trojan://pw-three@203.0.113.13:443?security=tls&sni=three.example.org#Tokyo%2003",
    };
    return links;
}

// Only the name, the link as data and a fixed "VN" flag are set.
inline tovana::Server serverOf(const std::string &link, const std::string &name)
{
    tovana::Server server;
    server.name = name;
    server.data = link;
    server.flag = "VN";
    return server;
}

inline std::vector<tovana::Server> sampleServers()
{
    return {serverOf(sampleLinks()[0], "Hanoi 01"), serverOf(sampleLinks()[1], "Singapore 02"),
            serverOf(sampleLinks()[2], "Tokyo 03")};
}

// The server address a started configuration names.
inline QString startedAddress(const QString &config)
{
    // Tests the addresses in list order by substring and returns the first found, or an empty
    // string when none is present.
    for (const char *ip : {"203.0.113.11", "203.0.113.12", "203.0.113.13"})
        if (config.contains(QString::fromLatin1(ip)))
            return QString::fromLatin1(ip);
    return {};
}

class ControllerTest : public ::testing::Test {
protected:
    static constexpr char kPublicIpUrl[] = "https://ip.example.test/json";

    void SetUp() override
    {
        // Storage switches to memory before anything reads it, and the list cache is cleared so a
        // server list from an earlier test is not reused.
        tovana::CacheUtil::useInMemoryForTests();
        tovana::Utils::clearListDataCache();
        tovana::AppConfig config = tovana::AppConfig::defaults();
        config.publicIpUrl = QString::fromLatin1(kPublicIpUrl);
        tovana::AppConfig::setInstanceForTests(config);
        testsupport::runTask(tovana::setConnectionType(tovana::ConnectionType::proxy));

        // The only route defined resolves /login directly.
        router.define(QStringLiteral("/login"),
                      [](const tovana::RouteMatch &) { return tovana::RoutePage::direct(QStringLiteral("/login")); });
        tovana::Application::setRouter(&router);

        // Short timings keep every guard, delay and interval well inside the 3 s default of
        // waitUntil; the 300 ms cooldown, for instance, has ended long before a wait gives up.
        timings.clockInterval = 20ms;
        timings.cooldown = 300ms;
        timings.publicIpDelay = 40ms;
        timings.refreshInterval = 150ms;
        timings.probeDelay = 30ms;
    }

    void TearDown() override
    {
        // The controller goes before the host so it never outlives the service it watches.
        controller.reset();
        host.reset();
        // Lookups nobody answered end here, frames and all.
        publicIp->failPending();
        // The EXPECT below reports any request frame still alive after two seconds.
        waitUntil([&] { return *publicIp->inFlight == 0; }, 2s);
        EXPECT_EQ(*publicIp->inFlight, 0);
        tovana::Application::setRouter(nullptr);
        tovana::AppConfig::resetInstanceForTests();
    }

    // A fresh application model (reads the stored flags).
    tovana::AppModel &model()
    {
        // Built once per fixture, so every controller made in a test shares the same model.
        if (!appModel)
            appModel = std::make_unique<tovana::AppModel>(nullptr, [] { return false; });
        return *appModel;
    }

    // Each call builds a new host and controller, replacing the previous ones; tests that loop
    // reset `controller` between rounds.
    tovana::ConnectionController &make()
    {
        tovana::LibcoreDesktopService::Dependencies service;
        service.core = core;
        service.resolver = resolver;
        service.trafficInterval = 30ms;
        service.watchCore = watchCore;
        host = std::make_shared<tovana::DesktopServiceHost>(service);

        tovana::ConnectionController::Dependencies deps;
        deps.toaster = &toaster;
        deps.navigator = &navigator;
        deps.timings = timings;
        deps.serviceHost = host;
        // Lambdas capturing `this` read coreInitFails, pingThrows and pingAnswer when they are
        // called, so a test can change them after make(). The timings, however, are copied here.
        deps.initializeCore = [this] {
            if (coreInitFails)
                throw std::runtime_error("no core library");
        };
        deps.publicIp = publicIp;
        deps.pingCustom = [this](QString data, bool connected) -> QCoro::Task<int> {
            pings.push_back({data, connected});
            if (pingThrows)
                throw std::runtime_error("probe failed");
            co_return pingAnswer;
        };
        // The lambdas hold a plain pointer; the account is a fixture member and outlives the
        // controller.
        FakeAccount *a = &account;
        deps.getSubscribe = [a](tovana::ScreenRef, tovana::S, std::function<void()> on403) {
            return a->getSubscribe(std::move(on403));
        };
        deps.tryUpdateServer = [a](tovana::ScreenRef, tovana::S) { return a->tryUpdateServer(); };
        deps.tryUpdateApp = [a](tovana::ScreenRef) -> QCoro::Task<void> {
            ++a->updateAppCalls;
            co_return;
        };
        // Records each bound asked for and hands out queued answers in order, returning 0 once the
        // queue is empty.
        deps.randomIndex = [this](int n) {
            randomBounds.push_back(n);
            if (randomAnswers.empty())
                return 0;
            const int i = randomAnswers.front();
            randomAnswers.pop_front();
            return i;
        };
        controller = std::make_unique<tovana::ConnectionController>(&model(), deps);
        return *controller;
    }

    // Storage helpers.
    static void storeServers(std::vector<tovana::Server> list)
    {
        // Each store helper runs its storage task to completion before returning.
        testsupport::runTask(tovana::Utils::setListData(std::move(list)));
    }
    static void storeIndex(qint64 index) { testsupport::runTask(tovana::Utils::setIndex(index)); }
    static void storeSubscription(const json &info)
    {
        testsupport::runTask(tovana::Utils::setSubscribeInfo(QString::fromStdString(info.dump())));
    }
    static json validSubscription()
    {
        return json{{"plan", {{"name", "Gói Vàng"}}}, {"expired_at", 4102444800LL}, {"u", 0}, {"d", 0},
                    {"transfer_enable", 0}};
    }
    // Servers, an index and a valid subscription, ready to connect.
    static void storeReady(qint64 index = 0)
    {
        storeServers(sampleServers());
        storeIndex(index);
        storeSubscription(validSubscription());
    }

    // Drives the switch and waits for the outcome.
    bool press(bool on)
    {
        // Returns the controller's own answer, true when a connect or disconnect was handed on,
        // within a 10 s limit.
        return testsupport::runTask(controller->_handleManualConnectToggle(on, model()), 10s);
    }
    bool connectAndWait()
    {
        // The wait's result is not returned; callers that need the state check it themselves.
        const bool handed = press(true);
        waitUntil([&] { return controller->state() == QStringLiteral("CONNECTED") && !controller->isConnecting(); });
        return handed;
    }
    bool disconnectAndWait()
    {
        const bool done = press(false);
        waitUntil([&] { return controller->state() == QStringLiteral("DISCONNECTED"); });
        return done;
    }

    RecordingToaster toaster;
    RecordingNavigator navigator;
    tovana::Router router;
    tovana::ControllerTimings timings;
    // Shared, because make() hands the same objects to the service host and the controller while
    // the tests keep reading their fields.
    std::shared_ptr<FakeCore> core = std::make_shared<FakeCore>();
    std::shared_ptr<LiteralResolver> resolver = std::make_shared<LiteralResolver>();
    std::shared_ptr<FakePublicIp> publicIp = std::make_shared<FakePublicIp>();
    FakeAccount account;
    bool coreInitFails = false;
    // The service watches the fake core's HTTP inbound (set `core->listens` too).
    bool watchCore = false;
    bool pingThrows = false;
    int pingAnswer = 20;
    // Each probe's server data and whether it was made as connected, in call order.
    std::vector<std::pair<QString, bool>> pings;
    std::deque<int> randomAnswers;
    std::vector<int> randomBounds;
    // Declared after the fakes, so members are destroyed in reverse order: the controller first,
    // then the host and the model, before any fake they use.
    std::unique_ptr<tovana::AppModel> appModel;
    std::shared_ptr<tovana::DesktopServiceHost> host;
    std::unique_ptr<tovana::ConnectionController> controller;
};

}
