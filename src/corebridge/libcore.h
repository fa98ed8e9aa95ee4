// C interface of the core library: the eight functions the application binds by name.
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

// Starts the core with a complete configuration, inside this process. "" when the
// core runs (every inbound listens); otherwise the core's own reason. A core that
// is already running is stopped first. Every inbound's traffic is counted.
TOVANA_CORE_EXPORT char *StartCore(const char *configJson);

// Stops the running core and closes its listeners. Always answers "".
TOVANA_CORE_EXPORT char *StopCore(void);

// "download,upload": byte totals of the running core's own inbounds since it started.
// "0,0" when no core runs.
TOVANA_CORE_EXPORT char *GetTraffic(void);

// Milliseconds of one GET of probeUrl dialled through a temporary core built from
// configJson (its inbounds left out); 0 or less when the probe failed.
TOVANA_CORE_EXPORT int64_t MeasureOutboundDelay(const char *configJson, const char *probeUrl);

// Milliseconds of one GET of probeUrl dialled through the running core; 0 or less on
// failure or when no core runs.
TOVANA_CORE_EXPORT int64_t MeasureDelay(const char *probeUrl);

// Sets the Go heap's soft memory limit: TOVANA_CORE_MEMORY_LIMIT_MIB from the
// environment (16 to 1048576), 256 MiB otherwise.
TOVANA_CORE_EXPORT void SetMemoryLimit(void);

// Records the application's resources directory as the core's asset location
// (geoip.dat, geosite.dat). The second argument is unused.
TOVANA_CORE_EXPORT void InitEnv(const char *resourcesPath, const char *unused);

// The core's name and version, e.g. "Xray 26.3.27".
TOVANA_CORE_EXPORT char *LibVersion(void);

// Optional, beside the eight above: whether the core accepts the configuration,
// without starting it (loaded, built and created, then dropped). "" or the reason.
TOVANA_CORE_EXPORT char *CheckConfig(const char *configJson);

// Optional: 1 while a core started by StartCore still runs, 0 once it stopped,
// by StopCore or on its own (an instance closed, a process gone). Without it
// the application can only tell from the inbound's port.
TOVANA_CORE_EXPORT int CoreRunning(void);

#ifdef __cplusplus
}
#endif
