#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace testsupport {

// Handles events until `done` answers true or `limit` has passed; its last answer.
inline bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    QDeadlineTimer deadline(limit);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

// Runs a coroutine to completion on the test's event loop, failing after a
// bounded time. Everything the driving coroutine touches lives in its own
// frame or in shared state, so a task that suspends (a keychain job, a timer)
// and even one that outlives the timeout never reaches a dead stack frame.
template <typename T>
struct TaskOutcome {
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;
};

template <typename T>
QCoro::Task<void> driveTask(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<T>> outcome)
{
    try {
        outcome->value = co_await std::move(task);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

inline QCoro::Task<bool> asBool(QCoro::Task<void> task)
{
    co_await std::move(task);
    co_return true;
}

template <typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    auto outcome = std::make_shared<TaskOutcome<T>>();
    driveTask<T>(std::move(task), outcome);
    QDeadlineTimer deadline(timeout);
    while (!outcome->done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    if (!outcome->done)
        throw std::runtime_error("task did not finish in time");
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return std::move(*outcome->value);
}

inline void runTask(QCoro::Task<void> task, std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    runTask<bool>(asBool(std::move(task)), timeout);
}


// The repository's root, for fixtures under tests/data (set by the shared test main).
inline QString sourceDir()
{
    return qEnvironmentVariable("TOVANA_SOURCE_DIR");
}

// The build tree, for the programs and libraries under bin/ and lib/.
inline QString binaryDir()
{
    return qEnvironmentVariable("TOVANA_BINARY_DIR");
}

// The program that runs an Xray server configuration on loopback: `tovana-peer CONFIG`.
inline QString peerProgram()
{
    return binaryDir() + QStringLiteral("/bin/tovana-peer");
}

}
