#pragma once

#include <QString>
#include <QtGlobal>

#include <QCoroTask>

#include <optional>
#include <stdexcept>
#include <string>

namespace tovana {

// The core library could not be opened, lacks a function, or an operation ran
// before init() bound it.
class CoreLibraryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The only place that knows the core library (libcore.dylib on macOS,
// libcore.so elsewhere). It opens the library once per process, binds its C
// functions, converts strings both ways and owns every buffer that crosses the
// boundary: text handed in is copied into a malloc'd buffer and freed right
// after the call; text handed back was malloc'd by the library and is freed
// here, exactly once.
//
// Everything but the two probes runs on the caller's (UI) thread. The probes
// run on short-lived worker threads and are awaited as tasks.
class LibcoreFfi {
public:
    LibcoreFfi() = delete;

    // Opens the library and binds its functions; a second call does nothing.
    // Throws CoreLibraryError when the file cannot be opened or a function is missing.
    static void init();
    static bool isInitialized();

    static void setMemoryLimit();
    static void initEnv(const QString &resourcesPath);
    // Empty: the core runs. Otherwise the reason it did not start.
    static QString startCore(const QString &configJson);
    static void stopCore();
    // "download,upload" byte totals of the running core.
    static QString getTraffic();
    // Whether the core still runs, as the library tells (CoreRunning); none
    // when the library does not say.
    static std::optional<bool> coreRunning();
    static QString version();

    // Whether the core accepts the configuration without starting it: empty,
    // or the core's reason. Opens the library if needed. This is an optional
    // function of the library: throws CoreLibraryError when the library lacks
    // it (the eight bound by init() are all the application needs).
    static QString checkConfig(const QString &configJson);

    // One probe of the connectivity-check URL through a temporary core built
    // from `configJson`: milliseconds, or a value <= 0 when the probe failed.
    // Throws CoreLibraryError when the library or the function is not there.
    static QCoro::Task<qint64> measureOutboundDelayAsync(QString configJson);
    // The same through the running core.
    static QCoro::Task<qint64> measureDelayAsync();

    // Where the library is looked for: TOVANA_CORE_LIBRARY, else the
    // configured coreLibraryPath, else beside the executable
    // ("/../Frameworks/libcore.dylib" on macOS, "/../lib/libcore.so" elsewhere).
    static QString libraryPath();
    // The default location rule alone, for the executable directory given.
    static QString defaultLibraryPath(const QString &executableDirectory);

    // Drops the bindings so that the next init() binds again (the library
    // itself stays loaded, as it always does). Tests only.
    static void resetForTests();

private:
    struct ProbeOutcome {
        qint64 value = 0;
        std::string error;  // empty on success
    };
    // Runs on the worker: opens the library by path and calls one probe.
    static ProbeOutcome _pingOnWorker(std::string configJson, std::string url, bool connected,
                                      std::string libraryPath);
    static QCoro::Task<qint64> _runProbe(std::string configJson, bool connected);
};

}
