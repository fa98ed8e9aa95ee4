// C interface of the core bridge: the eight functions the application binds by name.
//
// Strings are NUL-terminated UTF-8. Every returned string is allocated with malloc
// and belongs to the caller, who releases it with free. Arguments stay owned by the
// caller; a null argument is read as the empty string.
#pragma once

#include <stdint.h>

#if defined(__GNUC__)
#define TOVANA_CORE_EXPORT __attribute__((visibility("default")))
#else
#define TOVANA_CORE_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Starts the core with a complete configuration. "" when every inbound listens,
// otherwise the reason (the core's own output when it refused to start).
// A core that is already running is stopped first.
TOVANA_CORE_EXPORT char *StartCore(const char *configJson);

// Stops the running core (terminate, then kill after a grace period) and reaps it.
// Always answers "".
TOVANA_CORE_EXPORT char *StopCore(void);

// "download,upload": byte totals of the running core's own inbounds since it started.
// "0,0" when no core runs.
TOVANA_CORE_EXPORT char *GetTraffic(void);

// Milliseconds of one GET of probeUrl through a temporary core built from configJson
// (its inbounds replaced by one SOCKS inbound); 0 or less when the probe failed.
TOVANA_CORE_EXPORT int64_t MeasureOutboundDelay(const char *configJson, const char *probeUrl);

// Milliseconds of one GET of probeUrl through the running core; 0 or less on failure.
TOVANA_CORE_EXPORT int64_t MeasureDelay(const char *probeUrl);

// The core runs as its own process with Go's default memory management; nothing to apply.
TOVANA_CORE_EXPORT void SetMemoryLimit(void);

// Records the application's resources directory: a core executable "xray" found there
// is preferred, and geoip.dat/geosite.dat found there are handed to the core.
// The second argument is unused.
TOVANA_CORE_EXPORT void InitEnv(const char *resourcesPath, const char *unused);

// First line of the core's version output.
TOVANA_CORE_EXPORT char *LibVersion(void);

#ifdef __cplusplus
}
#endif
