#pragma once

#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>

namespace tovana {

// IPv4 name resolution for the service. The product asks the system's
// resolver; tests answer from a table.
class HostResolver {
public:
    virtual ~HostResolver() = default;

    // The host's IPv4 addresses in the resolver's order; empty when the
    // lookup failed or found none. Never throws.
    virtual QCoro::Task<QStringList> lookupIpv4(QString host) = 0;

    // The system resolver.
    static std::shared_ptr<HostResolver> system();
};

}
