#pragma once

#include "engine/hostresolver.h"

namespace tovana {

// IPv4 lookups through QHostInfo, answered on the event loop. An IPv4
// literal answers itself without a lookup.
class SystemHostResolver : public HostResolver {
public:
    QCoro::Task<QStringList> lookupIpv4(QString host) override;
};

}
