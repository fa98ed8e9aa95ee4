/*
 * Maps the core kind to its command line and gRPC naming: Xray takes subcommands ("run -c",
 * "version") and an xray-prefixed service name, V2Ray the single-dash flags and the v2ray.core
 * prefix.
 */
#include "coreexecutable.h"

namespace tovana {

std::vector<std::string> CoreExecutable::runArguments(const std::string &configPath) const
{
    if (kind == CoreKind::Xray)
        return {"run", "-c", configPath};
    return {"-config", configPath};
}

std::vector<std::string> CoreExecutable::versionArguments() const
{
    if (kind == CoreKind::Xray)
        return {"version"};
    return {"-version"};
}

std::string CoreExecutable::statsServiceName() const
{
    if (kind == CoreKind::Xray)
        return "xray.app.stats.command.StatsService";
    return "v2ray.core.app.stats.command.StatsService";
}

}
