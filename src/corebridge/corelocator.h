#pragma once

#include <optional>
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

// Finds the core to drive, in this order: the file named by TOVANA_CORE_EXECUTABLE;
// "xray" in the application's resources directory; "xray" on the PATH; "v2ray" on
// the PATH. A file whose name contains "xray" is driven as Xray, anything else as
// V2Ray 4.
class CoreLocator
{
public:
    static constexpr const char *environmentVariable = "TOVANA_CORE_EXECUTABLE";

    // Answers the executable, or nothing with the reason in error.
    static std::optional<CoreExecutable> locate(const std::string &resourcesDir, std::string &error);

    static CoreKind kindOf(const std::string &path);
};

}
