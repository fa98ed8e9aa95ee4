#include "frame/sessionend.h"

#include "frame/navigatorutil.h"

namespace tovana::SessionEnd {

namespace {

ConnectionCloser &closerSlot()
{
    static ConnectionCloser closer;
    return closer;
}

}

Notifier &Notifier::instance()
{
    // Lives as long as the process: listeners come and go with their engines.
    static Notifier *notifier = new Notifier;
    return *notifier;
}

void notifyEnded()
{
    emit Notifier::instance().ended();
}

void setConnectionCloser(ConnectionCloser closer)
{
    closerSlot() = std::move(closer);
}

QCoro::Task<void> closeConnection()
{
    // A copy: the slot may be replaced while the connection closes.
    const ConnectionCloser closer = closerSlot();
    if (closer)
        co_await closer();
}

QCoro::Task<void> closeThenSignIn(std::function<Navigator *()> navigator)
{
    // Own copy, taken before the first suspension.
    const std::function<Navigator *()> find = std::move(navigator);
    co_await closeConnection();
    if (Navigator *shown = find ? find() : nullptr)
        NavigatorUtil::goLoginPage(shown);
}

}
