#pragma once

#include <QString>

#include <QCoroTask>

namespace tovana {

// The connection mode the user chose. The order matters: the service treats
// every value after systemProxy as TUN mode.
enum class ConnectionType {
    proxy,        // the core alone, listening on its local ports
    systemProxy,  // plus the system's web, secure-web and SOCKS proxy settings
    vpn,          // plus the TUN helper and the routing table
};

// The value's name as stored under CONNECTION_TYPE: "proxy", "systemProxy", "vpn".
QString connectionTypeName(ConnectionType type);
// "ConnectionType." followed by the name.
QString toString(ConnectionType type);

// The value whose name equals `name` exactly; systemProxy for anything else.
ConnectionType getConnectionByStr(const QString &name);
// The stored mode (an absent key counts as "").
ConnectionType getConnectionType();
// Stores the mode's name; completes with the store's success flag.
QCoro::Task<bool> setConnectionType(ConnectionType type);

}
