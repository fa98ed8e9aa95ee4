#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <QCoroTask>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

namespace frametest {

// Runs a coroutine to completion on the test's event loop, also when it
// suspends on timers or signals. Its state lives on the heap, not in a
// closure that ends with the statement that started it.
template <typename T>
T await(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    struct State {
        bool done = false;
        std::optional<T> value;
        std::exception_ptr error;
    };
    auto state = std::make_shared<State>();
    auto runner = [](QCoro::Task<T> inner, std::shared_ptr<State> s) -> QCoro::Task<void> {
        try {
            s->value.emplace(co_await std::move(inner));
        } catch (...) {
            s->error = std::current_exception();
        }
        s->done = true;
    };
    auto running = runner(std::move(task), state);
    QDeadlineTimer deadline(timeout);
    while (!state->done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    if (!state->done)
        throw std::runtime_error("task did not finish in time");
    if (state->error)
        std::rethrow_exception(state->error);
    return std::move(*state->value);
}

inline void await(QCoro::Task<void> task, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    auto wrap = [](QCoro::Task<void> inner) -> QCoro::Task<bool> {
        co_await std::move(inner);
        co_return true;
    };
    await<bool>(wrap(std::move(task)), timeout);
}

}
