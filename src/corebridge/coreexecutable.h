#pragma once

#include <string>
#include <vector>

namespace tovana {

enum class CoreKind { Xray, V2Ray };

// The core executable and how to talk to it.
struct CoreExecutable
{
    std::string path;
    CoreKind kind = CoreKind::V2Ray;

    // Command line (without the program) that runs the core on a configuration file.
    std::vector<std::string> runArguments(const std::string &configPath) const;
    // Command line that prints the version.
    std::vector<std::string> versionArguments() const;
    // Full name of the gRPC statistics service of this core.
    std::string statsServiceName() const;
};

}
