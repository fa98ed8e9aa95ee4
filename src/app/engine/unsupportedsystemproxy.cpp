#include "engine/unsupportedsystemproxy.h"

#include "engine/platformerror.h"

namespace tovana {

QString UnsupportedSystemProxy::unsupportedMessage()
{
    return QStringLiteral("System proxy mode is not supported on this platform; use proxy mode instead");
}

QCoro::Task<void> UnsupportedSystemProxy::applySettings(Endpoint, Endpoint)
{
    throw PlatformError(unsupportedMessage().toStdString());
    co_return;
}

QCoro::Task<void> UnsupportedSystemProxy::clearSettings()
{
    co_return;
}

}
