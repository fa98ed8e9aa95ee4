/*
 * Finds the core executable by checking candidates in a fixed order and stopping at the first
 * regular file with execute permission. An explicitly configured path must be absolute and
 * executable; if it is not, that is an error with no fallback. Otherwise the bundled file is
 * tried, then the PATH, and the kind comes from the file name.
 */
#include "corelocator.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace tovana {

namespace {

bool isExecutableFile(const std::string &path)
{
    // stat follows symlinks, so a link to an executable regular file counts. An empty path is
    // rejected before any system call.
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)
           && ::access(path.c_str(), X_OK) == 0;
}

std::string findOnPath(const std::string &name)
{
    const char *env = std::getenv("PATH");
    // Without PATH, a fixed list of system directories is searched.
    const std::string path = env ? env : "/usr/local/bin:/usr/bin:/bin";
    size_t begin = 0;
    // The <= also visits the empty last entry after a trailing colon: "/bin:" gives "/bin" and "",
    // and the empty one is skipped below.
    while (begin <= path.size()) {
        size_t end = path.find(':', begin);
        if (end == std::string::npos)
            end = path.size();
        const std::string dir = path.substr(begin, end - begin);
        // Only absolute entries: a relative one would depend on the current directory.
        if (!dir.empty() && dir[0] == '/') {
            const std::string candidate = dir + "/" + name;
            if (isExecutableFile(candidate))
                return candidate;
        }
        begin = end + 1;
    }
    return {};
}

}

CoreKind CoreLocator::kindOf(const std::string &path)
{
    // If there is no slash, npos + 1 wraps to 0 and the whole path is used. Only the last
    // component counts: "/opt/xray/v2ray" is V2Ray, "/opt/XRAY" is Xray.
    std::string name = path.substr(path.find_last_of('/') + 1);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name.find("xray") != std::string::npos ? CoreKind::Xray : CoreKind::V2Ray;
}

std::optional<CoreExecutable> CoreLocator::locate(const std::string &resourcesDir, std::string &error)
{
    // A variable that is set but empty counts as unset.
    if (const char *configured = std::getenv(environmentVariable); configured && configured[0]) {
        const std::string path = configured;
        if (path[0] != '/' || !isExecutableFile(path)) {
            error = std::string(environmentVariable) + " does not name an executable file by absolute path: " + path;
            return std::nullopt;
        }
        return CoreExecutable {path, kindOf(path)};
    }
    if (!resourcesDir.empty() && resourcesDir[0] == '/') {
        const std::string bundled = resourcesDir + "/xray";
        if (isExecutableFile(bundled))
            return CoreExecutable {bundled, CoreKind::Xray};
    }
    if (std::string xray = findOnPath("xray"); !xray.empty())
        return CoreExecutable {xray, CoreKind::Xray};
    if (std::string v2ray = findOnPath("v2ray"); !v2ray.empty())
        return CoreExecutable {v2ray, CoreKind::V2Ray};
    error = "no core executable found: neither xray nor v2ray is on the PATH";
    return std::nullopt;
}

}
