#pragma once

#include <QString>

namespace tovana {

// The two states the engine reports.
enum class ConnectionState {
    connected,
    disconnected,
};

// The value's name: "connected" or "disconnected".
inline QString connectionStateName(ConnectionState state)
{
    return state == ConnectionState::connected ? QStringLiteral("connected") : QStringLiteral("disconnected");
}

// "ConnectionState." followed by the name.
inline QString toString(ConnectionState state)
{
    return QStringLiteral("ConnectionState.") + connectionStateName(state);
}

}
