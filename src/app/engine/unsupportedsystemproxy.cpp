/*
 * A system proxy backend whose apply step always throws a PlatformError with the translated
 * message; clearing reports success because this backend never changes any settings.
 */
#include "engine/unsupportedsystemproxy.h"

#include "engine/platformerror.h"

#include <QCoreApplication>

namespace tovana {

QString UnsupportedSystemProxy::unsupportedMessage()
{
    return QCoreApplication::translate("Tovana", "System proxy mode is not supported on this platform; use proxy mode instead");
}

QCoro::Task<void> UnsupportedSystemProxy::applySettings(Endpoint, Endpoint)
{
    throw PlatformError(unsupportedMessage().toStdString());
    co_return;
}

QCoro::Task<bool> UnsupportedSystemProxy::clearSettings()
{
    // Nothing was ever set here.
    co_return true;
}

}
