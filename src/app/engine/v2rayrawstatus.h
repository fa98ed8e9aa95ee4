#pragma once

#include "engine/connectionstate.h"

#include <QString>
#include <QtGlobal>

#include <chrono>

namespace tovana {

// The raw status record the desktop VPN service emits. Records that are not
// traffic samples have zero duration and zero counters.
struct V2rayStatus {
    std::chrono::microseconds duration{0};  // since the current start began
    ConnectionState state = ConnectionState::disconnected;
    qint64 download = 0;       // speed slot, unused
    qint64 upload = 0;         // speed slot, unused
    qint64 totalDownload = 0;  // bytes downloaded through the core since it started
    qint64 totalUpload = 0;    // bytes uploaded

    // A record that only carries a state.
    static V2rayStatus ofState(ConnectionState state);

    bool operator==(const V2rayStatus &) const = default;

    // "V2rayStatus(duration: 0:00:01.000000, state: ConnectionState.connected, ...)", for logs.
    QString toString() const;
};

// A duration as hours without padding, then two-digit minutes and seconds and
// six-digit microseconds: "0:01:02.000300".
QString durationText(std::chrono::microseconds duration);

}
