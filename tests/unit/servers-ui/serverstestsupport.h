#pragma once

// Helpers of the server list tests: stored servers, a bounded wait, and a
// probe whose answers the test releases while it counts how many run at once.
#include "storage/cacheutil.h"
#include "storage/memorysecurestore.h"
#include "storage/preferencebackend.h"
#include "storage/server.h"
#include "storage/settings.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QtConcurrent>

#include <QCoroFuture>
#include <QCoroTask>

#include <gtest/gtest.h>

#include <chrono>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace serverstest {

using namespace std::chrono_literals;

// Runs the event loop until `done` holds, at most `limit`.
inline bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds limit = 3s)
{
    QDeadlineTimer deadline(limit);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

// Runs the event loop for `duration`.
inline void spin(std::chrono::milliseconds duration)
{
    QDeadlineTimer deadline(duration);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

inline tovana::Server server(const char *name, const char *data, const char *flag = "SG")
{
    tovana::Server s;
    if (name)
        s.name = name;
    if (data)
        s.data = data;
    if (flag)
        s.flag = flag;
    return s;
}

// `count` servers "Server 0", "Server 1"... with VLESS links.
inline std::vector<tovana::Server> numberedServers(int count)
{
    std::vector<tovana::Server> list;
    for (int i = 0; i < count; ++i) {
        const std::string name = "Server " + std::to_string(i);
        list.push_back(server(name.c_str(), ("vless://id@10.0.0." + std::to_string(i % 250) + ":443#" + name).c_str()));
    }
    return list;
}

inline void storeServers(const std::vector<tovana::Server> &list)
{
    ASSERT_TRUE(testsupport::runTask(tovana::Utils::setListData(list)));
}

// An in-memory preference store whose writes can be held: a held write
// changes memory at once (as every backend does) and completes when the
// test lets it go.
class HeldPreferenceBackend : public tovana::PreferenceBackend {
public:
    QVariant value(const QString &key) const override { return m_memory.value(key); }
    bool contains(const QString &key) const override { return m_memory.contains(key); }
    QStringList keys() const override { return m_memory.keys(); }
    void reload() override {}

    QCoro::Task<bool> setValue(QString key, QVariant value) override
    {
        m_memory.insert(key, value);
        if (m_gate) {
            QFuture<void> gate = m_gate->future();
            co_await gate;
        }
        co_return true;
    }

    QCoro::Task<bool> remove(QString key) override
    {
        m_memory.remove(key);
        co_return true;
    }

    void hold()
    {
        m_gate = std::make_shared<QPromise<void>>();
        m_gate->start();
    }
    void letGo()
    {
        if (m_gate)
            m_gate->finish();
        m_gate.reset();
    }

private:
    QHash<QString, QVariant> m_memory;
    std::shared_ptr<QPromise<void>> m_gate;
};

// A probe that runs on worker threads, like the core's, and blocks there on
// a gate until the test lets it through. It counts how many probes run at
// once; the answer comes from `answer` (42 by default).
class LatchedProbe {
public:
    LatchedProbe() { pool.setMaxThreadCount(32); }
    ~LatchedProbe()
    {
        gate.release(1000);
        pool.waitForDone(5000);
    }

    std::function<QCoro::Task<int>(QString)> function()
    {
        return [this](QString data) -> QCoro::Task<int> {
            QFuture<int> future = QtConcurrent::run(&pool, [this, data] {
                {
                    QMutexLocker lock(&mutex);
                    startedData << data;
                }
                const int now = ++running;
                int seen = peak.load();
                while (now > seen && !peak.compare_exchange_weak(seen, now)) {
                }
                gate.acquire();
                --running;
                ++finished;
                return answer(data);
            });
            co_return co_await future;
        };
    }

    // Lets `n` blocked probes finish.
    void release(int n) { gate.release(n); }

    QStringList started()
    {
        QMutexLocker lock(&mutex);
        return startedData;
    }

    std::function<int(const QString &)> answer = [](const QString &) { return 42; };
    std::atomic<int> running{0};
    std::atomic<int> peak{0};
    std::atomic<int> finished{0};

private:
    QThreadPool pool;
    QSemaphore gate;
    QMutex mutex;
    QStringList startedData;
};

}
