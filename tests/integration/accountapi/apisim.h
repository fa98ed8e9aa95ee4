/*
 * Shared support for the account API suites: a fixed device identity, a wait that pumps the Qt
 * event loop, and ApiSimTest. ApiSimTest starts one panel simulator per suite and, for each test,
 * installs a router with /login and /dashboard and a recording navigator and toaster into
 * Application. Its helpers read and write the cache store, list the requests the simulator logged,
 * and add faults by path and mode. TearDown clears the Application pointers before the client is
 * torn down, so nothing is left pointing at fixture members that are destroyed after it.
 */
#pragma once

#include "account/deviceinfoservice.h"
#include "account/httputils.h"
#include "account/webmodel.h"
#include "frame/application.h"
#include "frame/navigator.h"
#include "frame/router.h"
#include "frame/toaster.h"
#include "storage/cacheutil.h"
#include "storage/keys.h"
#include "support/panelsimfixture.h"
#include "support/recordingui.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace accountapitest {

using json = nlohmann::ordered_json;

// Plain ASCII values, so the device header built from them is predictable, unlike the non-ASCII
// FakeDevice in the account suite.
class FixedDevice : public tovana::DeviceInfoService {
public:
    QCoro::Task<QString> computerName() override { co_return QStringLiteral("Test Mac"); }
    QCoro::Task<QString> platformUuid() override { co_return QStringLiteral("11111111-2222-3333-4444-555555555555"); }
    QCoro::Task<QString> modelIdentifier() override { co_return QStringLiteral("Mac14,2"); }
    QString systemName() override { return QStringLiteral("macOS"); }
    QCoro::Task<QString> osRelease() override { co_return QStringLiteral("14.4"); }
    QString appVersion() override { return QStringLiteral("1.0.0"); }
};

using testsupport::RecordingNavigator;
using testsupport::RecordingToaster;
using testsupport::ToastRecord;

inline json panelConfig()
{
    // The same data file SetUpTestSuite starts the simulator with.
    return testsupport::panelSimConfig(QStringLiteral("tests/data/accountapi/panel.json"));
}

// Runs the event loop until `done` holds, at most `timeout`.
inline bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    QDeadlineTimer deadline(timeout);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    // Checked once more so a condition that became true during the last pass still counts.
    return done();
}

// One simulator for the suite, reset before every test; a fresh store,
// configuration, HTTP client, toast, screen stack and route table per test.
class ApiSimTest : public testsupport::PanelSimFixture {
protected:
    static void SetUpTestSuite() { startSim(QStringLiteral("tests/data/accountapi/panel.json")); }

    static void TearDownTestSuite() { stopSim(); }

    void SetUp() override
    {
        setUpClient(std::make_shared<FixedDevice>());
        if (HasFatalFailure())
            return;
        // Each route yields a direct page named by its path, so the navigator's records show the
        // path that was opened.
        router.define(QStringLiteral("/login"), [](const tovana::RouteMatch &) { return tovana::RoutePage::direct(QStringLiteral("/login")); });
        router.define(QStringLiteral("/dashboard"), [](const tovana::RouteMatch &) { return tovana::RoutePage::direct(QStringLiteral("/dashboard")); });
        tovana::Application::setRouter(&router);
        tovana::Application::setNavigator(&navigator);
        tovana::Application::setToaster(&toaster);
    }

    void TearDown() override
    {
        // Cleared first: router, navigator and toaster are fixture members, so Application must
        // not point at them once the test object goes away.
        tovana::Application::setRouter(nullptr);
        tovana::Application::setNavigator(nullptr);
        tovana::Application::setToaster(nullptr);
        tearDownClient();
    }

    // A new WebModel on each call, aimed at the simulator's base URL.
    static tovana::WebModel web() { return tovana::WebModel(sim->baseUrl()); }

    static void store(const char *key, const QString &value)
    {
        testsupport::runTask(tovana::CacheUtil::setString(QString::fromLatin1(key), value));
    }
    static std::optional<QString> stored(const char *key) { return tovana::CacheUtil::getString(QString::fromLatin1(key)); }
    static void signIn(const char *token) { store(tovana::Keys::AUTH_DATA, QString::fromLatin1(token)); }

    // The stored subscription as JSON (null when absent or unreadable).
    static json storedSubscription()
    {
        const auto text = stored(tovana::Keys::SUBSCRIBE_INFO);
        // No stored value gives a null json; parsing is called with exceptions off, so bad text
        // does not throw.
        return text ? json::parse(text->toStdString(), nullptr, false) : json();
    }

    // Paths of the requests the simulator received, oldest first.
    static std::vector<std::string> requestedPaths()
    {
        std::vector<std::string> paths;
        for (const auto &r : sim->requests())
            paths.push_back(r["path"].get<std::string>());
        return paths;
    }
    // Matches the logged path exactly, which is written without a leading slash.
    static std::vector<json> requestsTo(const std::string &path)
    {
        std::vector<json> out;
        for (const auto &r : sim->requests())
            if (r["path"] == path)
                out.push_back(r);
        return out;
    }

    static void fault(const std::string &path, const std::string &mode, json extra = json::object())
    {
        // Path and mode overwrite any same-named fields in extra; other fields such as status or
        // body pass through to the simulator.
        extra["path"] = path;
        extra["mode"] = mode;
        sim->addFault(extra);
    }

    tovana::Router router;
    RecordingNavigator navigator;
    RecordingToaster toaster;
};

}
