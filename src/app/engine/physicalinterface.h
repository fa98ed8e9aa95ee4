#pragma once

#include "engine/commandrunner.h"

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace tovana {

// The interface of the default route (`/sbin/route -n get default`), for the
// freedom outbounds of optimized routing in TUN mode.
class PhysicalInterface {
public:
    // Nothing when the command fails or names no interface.
    static QCoro::Task<std::optional<QString>> find(CommandRunner &runner);
    // The first "interface: NAME" of the command's output.
    static std::optional<QString> parse(const QByteArray &routeOutput);
};

}
