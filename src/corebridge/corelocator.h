#pragma once

#include "coreexecutable.h"

#include <optional>
#include <string>

namespace tovana {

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
