#pragma once

#include "engine/hostresolver.h"
#include "engine/platformerror.h"
#include "engine/systemproxy.h"
#include "engine/taskcompletion.h"
#include "engine/v2rayrawstatus.h"
#include "storage/appconfig.h"
#include "storage/cacheutil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QStringList>

#include <QCoroSignal>
#include <QCoroTimer>

#include <chrono>
#include <functional>
#include <vector>

#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '[' << list.join(QStringLiteral(" | ")).toStdString() << ']';
}

namespace enginetest {

// Answers lookups from a table (keys compared as given); unknown hosts fail.
// While `hold` is set, lookups wait until release().
class TableResolver : public tovana::HostResolver {
public:
    QHash<QString, QStringList> table;
    QStringList asked;
    bool hold = false;
    std::shared_ptr<tovana::TaskCompletion> gate = std::make_shared<tovana::TaskCompletion>();

    void release() { gate->markFinished(); }

    QCoro::Task<QStringList> lookupIpv4(QString host) override
    {
        asked.append(host);
        const auto wait = gate;
        if (hold && !wait->isFinished())
            co_await qCoro(wait.get(), &tovana::TaskCompletion::finished);
        co_return table.value(host);
    }
};

// A system proxy that changes nothing and remembers what it was told.
class RecordingSystemProxy : public tovana::SystemProxy {
public:
    explicit RecordingSystemProxy(std::shared_ptr<tovana::CommandRunner> runner) : SystemProxy(std::move(runner)) {}

    QStringList calls;
    bool applyThrows = false;
    // The backend cannot turn the proxy off (gsettings without a session bus).
    bool clearFails = false;
    std::chrono::milliseconds applyTakes{0};
    std::chrono::milliseconds clearTakes{0};
    // Whether the settings point at the core now.
    bool applied = false;

    QString backendName() const override { return QStringLiteral("recording"); }

protected:
    QCoro::Task<void> applySettings(Endpoint http, Endpoint socks) override
    {
        calls.append(QStringLiteral("apply %1:%2 %3:%4").arg(http.host).arg(http.port).arg(socks.host).arg(socks.port));
        if (applyThrows)
            throw tovana::PlatformError("proxy settings cannot be changed here");
        if (applyTakes.count() > 0)
            co_await QCoro::sleepFor(applyTakes);
        applied = true;
    }
    QCoro::Task<bool> clearSettings() override
    {
        if (clearTakes.count() > 0)
            co_await QCoro::sleepFor(clearTakes);
        calls.append(QStringLiteral("clear"));
        if (clearFails)
            co_return false;
        applied = false;
        co_return true;
    }
};

// Collects what a service reports.
struct Reports {
    QStringList logs;
    std::vector<tovana::V2rayStatus> statuses;

    std::function<void(const QString &)> logger()
    {
        return [this](const QString &line) { logs.append(line); };
    }
    std::function<void(const tovana::V2rayStatus &)> statusSink()
    {
        return [this](const tovana::V2rayStatus &s) { statuses.push_back(s); };
    }
    std::vector<tovana::ConnectionState> states() const
    {
        std::vector<tovana::ConnectionState> out;
        for (const auto &s : statuses)
            out.push_back(s.state);
        return out;
    }
};

// Runs the event loop until `done` holds or the time is up; answers `done`.
inline bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    QDeadlineTimer deadline(limit);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// A configuration with one VLESS node, node.example:443, and the SOCKS inbound.
inline QString oneNodeConfig()
{
    return QStringLiteral(R"({
  "inbounds": [{"tag": "in_proxy", "port": 10809, "listen": "127.0.0.1", "protocol": "socks", "settings": {"auth": "noauth"}}],
  "outbounds": [{"tag": "proxy", "protocol": "vless", "settings": {"vnext": [{"address": "node.example", "port": 443}]}}]
})");
}

// A fresh in-memory store and the compiled-in settings.
inline void freshSettings()
{
    tovana::CacheUtil::useInMemoryForTests();
    tovana::AppConfig::setInstanceForTests(tovana::AppConfig::defaults());
}

}
