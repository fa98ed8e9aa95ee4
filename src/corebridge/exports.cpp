// The exported C functions: argument decoding, result allocation, and a wall that
// keeps every C++ exception on this side of the boundary.
#include "libcore.h"

#include "corebridge.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace tovana {
namespace {

// A null argument becomes an empty string, so the bridge never receives a null pointer.
std::string text(const char *s)
{
    return s ? std::string(s) : std::string();
}

// A copy the caller owns and releases with free.
char *owned(const std::string &s)
{
    // A failed malloc gives the caller nullptr instead of throwing. The terminating NUL is copied
    // along with the text.
    char *copy = static_cast<char *>(std::malloc(s.size() + 1));
    if (copy)
        std::memcpy(copy, s.c_str(), s.size() + 1);
    return copy;
}

}
}

using tovana::owned;
using tovana::text;

extern "C" {

char *StartCore(const char *configJson)
{
    try {
        // Exceptions become a text starting with "core start failed", returned the same way as the
        // bridge's own answer.
        return owned(tovana::CoreBridge::instance().startCore(text(configJson)));
    } catch (const std::exception &e) {
        return owned(std::string("core start failed: ") + e.what());
    } catch (...) {
        return owned("core start failed");
    }
}

char *StopCore(void)
{
    try {
        tovana::CoreBridge::instance().stopCore();
    } catch (...) {
    }
    // Always an empty owned string, even when stopping threw, so the caller frees it like any
    // other result.
    return owned("");
}

char *GetTraffic(void)
{
    try {
        return owned(tovana::CoreBridge::instance().traffic());
    } catch (...) {
        // On failure both traffic counters read as zero.
        return owned("0,0");
    }
}

int64_t MeasureOutboundDelay(const char *configJson, const char *probeUrl)
{
    try {
        // Any exception is reported as -1.
        return tovana::CoreBridge::instance().measureOutboundDelay(text(configJson), text(probeUrl));
    } catch (...) {
        return -1;
    }
}

int64_t MeasureDelay(const char *probeUrl)
{
    try {
        return tovana::CoreBridge::instance().measureDelay(text(probeUrl));
    } catch (...) {
        return -1;
    }
}

void SetMemoryLimit(void)
{
}

void InitEnv(const char *resourcesPath, const char *)
{
    try {
        // Errors are swallowed, since this function has no way to report them.
        tovana::CoreBridge::instance().setResourcesDir(text(resourcesPath));
    } catch (...) {
    }
}

char *LibVersion(void)
{
    try {
        return owned(tovana::CoreBridge::instance().version());
    } catch (...) {
        // A fixed text replaces the version when the bridge throws, so the caller still gets a
        // string to free.
        return owned("unavailable");
    }
}

}
