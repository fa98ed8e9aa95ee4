#pragma once

#include "engine/v2rayrawstatus.h"

#include <QString>
#include <QtGlobal>

namespace tovana {

// The display record the home screen shows: connection time "HH:MM:SS", the
// byte totals and the state in upper case. Immutable; a new one replaces the old.
struct V2RayStatus {
    QString duration = QStringLiteral("00:00:00");
    qint64 upload = 0;
    qint64 download = 0;
    QString state = QStringLiteral("DISCONNECTED");

    bool operator==(const V2RayStatus &) const = default;

    static V2RayStatus parseFromDesktop(const V2rayStatus &raw);
};

}
