/*
 * Implements CoreBinding by forwarding each call straight to LibcoreFfi, with no state of its own.
 * The two measurements are coroutines that await the FFI's asynchronous calls. shared() hands out
 * one instance for the whole process, created on first use.
 */
#include "engine/libcorebinding.h"

#include "engine/libcoreffi.h"

namespace tovana {

QString LibcoreBinding::startCore(const QString &configJson)
{
    return LibcoreFfi::startCore(configJson);
}

void LibcoreBinding::stopCore()
{
    LibcoreFfi::stopCore();
}

QString LibcoreBinding::getTraffic()
{
    return LibcoreFfi::getTraffic();
}

std::optional<bool> LibcoreBinding::isRunning()
{
    return LibcoreFfi::coreRunning();
}

QCoro::Task<qint64> LibcoreBinding::measureOutboundDelay(QString configJson)
{
    co_return co_await LibcoreFfi::measureOutboundDelayAsync(std::move(configJson));
}

QCoro::Task<qint64> LibcoreBinding::measureDelay()
{
    co_return co_await LibcoreFfi::measureDelayAsync();
}

std::shared_ptr<CoreBinding> LibcoreBinding::shared()
{
    // A function-local static: initialised once, thread-safely, and returned to every caller.
    static std::shared_ptr<CoreBinding> binding = std::make_shared<LibcoreBinding>();
    return binding;
}

}
