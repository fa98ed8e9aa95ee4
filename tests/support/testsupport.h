#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace testsupport {

// Runs a coroutine to completion on the test's event loop, failing after a bounded time.
template <typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;
    auto wrapper = [&]() -> QCoro::Task<void> {
        try {
            value = co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    }();
    QDeadlineTimer deadline(timeout);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    if (!done)
        throw std::runtime_error("task did not finish in time");
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}

inline void runTask(QCoro::Task<void> task, std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    auto wrapped = [](QCoro::Task<void> t) -> QCoro::Task<bool> {
        co_await std::move(t);
        co_return true;
    }(std::move(task));
    runTask<bool>(std::move(wrapped), timeout);
}

// The repository's root, for fixtures under tests/data.
inline QString sourceDir()
{
    return qEnvironmentVariable("TOVANA_SOURCE_DIR", QStringLiteral(TOVANA_SOURCE_DIR_DEFAULT));
}

}
