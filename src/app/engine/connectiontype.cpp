/*
 * Converts ConnectionType to and from the names stored under CONNECTION_TYPE, and reads or writes
 * the stored mode through CacheUtil. getConnectionType parses the stored string with
 * getConnectionByStr, so a missing or unknown value reads as systemProxy. setConnectionType writes
 * connectionTypeName, so the two directions always agree.
 */
#include "engine/connectiontype.h"

#include "storage/cacheutil.h"
#include "storage/keys.h"

#include <array>

namespace tovana {

namespace {
// The values getConnectionByStr tries, in this order. A new enumerator must be added here too, or
// its stored name never parses back.
constexpr std::array kAllTypes{ConnectionType::proxy, ConnectionType::systemProxy, ConnectionType::vpn};
}

QString connectionTypeName(ConnectionType type)
{
    switch (type) {
    case ConnectionType::proxy:
        return QStringLiteral("proxy");
    case ConnectionType::systemProxy:
        return QStringLiteral("systemProxy");
    case ConnectionType::vpn:
        return QStringLiteral("vpn");
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer.
    return QStringLiteral("systemProxy");
}

QString toString(ConnectionType type)
{
    return QStringLiteral("ConnectionType.") + connectionTypeName(type);
}

ConnectionType getConnectionByStr(const QString &name)
{
    for (ConnectionType type : kAllTypes) {
        if (connectionTypeName(type) == name)
            return type;
    }
    return ConnectionType::systemProxy;
}

ConnectionType getConnectionType()
{
    return getConnectionByStr(CacheUtil::getString(QString::fromLatin1(Keys::CONNECTION_TYPE)).value_or(QString()));
}

QCoro::Task<bool> setConnectionType(ConnectionType type)
{
    co_return co_await CacheUtil::setString(QString::fromLatin1(Keys::CONNECTION_TYPE), connectionTypeName(type));
}

}
