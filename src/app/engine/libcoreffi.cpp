/*
 * Loads the core library with dlopen and binds its C functions with dlsym. Each wrapper passes
 * strings across the boundary as malloc'd copies, which RAII holders free. init() fills one
 * process-wide Bindings record on the UI thread; the synchronous wrappers get their function
 * through slot(), which throws CoreLibraryError until init has bound it. The two delay probes do
 * not use that record. The UI thread captures the library path and the check URL, a worker from a
 * dedicated pool reopens the library and calls the probe, and any failure comes back as text that
 * is rethrown as CoreLibraryError after the await.
 */
#include "engine/libcoreffi.h"

#include "storage/appconfig.h"

#include <QCoreApplication>
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace tovana {

namespace {

using StartCoreFn = char *(*)(char *);
using StopCoreFn = char *(*)();
using GetTrafficFn = char *(*)();
using CoreRunningFn = int (*)();
using MeasureOutboundDelayFn = long long (*)(char *, char *);
using MeasureDelayFn = long long (*)(char *);
using SetMemoryLimitFn = void (*)();
using InitEnvFn = void (*)(char *, char *);
using LibVersionFn = char *(*)();
using CheckConfigFn = char *(*)(char *);

// Filled by init(). A default-constructed record, such as the one resetForTests installs, leaves
// every function slot null, so each wrapper throws until init runs again.
struct Bindings {
    void *lib = nullptr;
    bool initialized = false;
    std::string path;
    StartCoreFn startCore = nullptr;
    StopCoreFn stopCore = nullptr;
    GetTrafficFn getTraffic = nullptr;
    // Found with plain dlsym rather than lookUp, so a library without CoreRunning leaves this null
    // and coreRunning() answers nullopt instead of throwing.
    CoreRunningFn coreRunning = nullptr;  // optional
    SetMemoryLimitFn setMemoryLimit = nullptr;
    InitEnvFn initEnv = nullptr;
    LibVersionFn version = nullptr;
};

// Touched only from the UI thread.
Bindings &bindings()
{
    // A function-local static, built on first use and kept until exit; nothing here closes the
    // handle it holds.
    static Bindings b;
    return b;
}

// Text handed to the library: a malloc'd NUL-terminated copy, freed once when
// this goes out of scope, whether the call returned or threw.
class CString {
public:
    // Copies the bytes and appends the terminator, so the library reads up to the first NUL. A
    // failed malloc throws bad_alloc, so a null buffer never reaches the library.
    explicit CString(const std::string &text)
        : m_ptr(static_cast<char *>(std::malloc(text.size() + 1)))
    {
        if (!m_ptr)
            throw std::bad_alloc();
        std::memcpy(m_ptr, text.data(), text.size());
        m_ptr[text.size()] = '\0';
    }
    // The QString goes through toStdString, so the library receives UTF-8.
    explicit CString(const QString &text) : CString(text.toStdString()) {}
    ~CString() { std::free(m_ptr); }
    CString(const CString &) = delete;
    CString &operator=(const CString &) = delete;
    char *get() const { return m_ptr; }

private:
    char *m_ptr;
};

// Text handed back by the library: owned from here on and freed once.
class ReturnedString {
public:
    // Takes over a pointer the library returned; std::free is only correct because the library
    // allocated it with malloc. A null pointer is allowed, and freeing it does nothing.
    explicit ReturnedString(char *ptr) : m_ptr(ptr) {}
    ~ReturnedString() { std::free(m_ptr); }
    ReturnedString(const ReturnedString &) = delete;
    ReturnedString &operator=(const ReturnedString &) = delete;
    bool isNull() const { return m_ptr == nullptr; }
    // A null result reads as an empty QString, so a caller that must tell null from empty checks
    // isNull() first, as startCore does.
    QString text() const { return m_ptr ? QString::fromUtf8(m_ptr) : QString(); }

private:
    char *m_ptr;
};

// A text marked for translation, in the program's language (UTF-8).
std::string translated(const char *text)
{
    return QCoreApplication::translate("Tovana", text).toStdString();
}

// A null function here means init() has not bound it or resetForTests cleared it. The message
// names the C function, for example StartCore.
template <typename Fn>
Fn slot(Fn fn, const char *name)
{
    if (!fn)
        throw CoreLibraryError(translated(QT_TRANSLATE_NOOP("Tovana", "core library not initialised: ")) + name
                               + translated(QT_TRANSLATE_NOOP("Tovana", " is not bound")));
    return fn;
}

void *openLibrary(const std::string &path)
{
    // The stale error is cleared first so that the dlerror() below describes this dlopen. RTLD_NOW
    // resolves every symbol at once, so a broken library fails here rather than at its first call.
    dlerror();
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *why = dlerror();
        throw CoreLibraryError(translated(QT_TRANSLATE_NOOP("Tovana", "cannot open core library ")) + path + ": "
                               + (why ? std::string(why) : translated(QT_TRANSLATE_NOOP("Tovana", "unknown error"))));
    }
    return handle;
}

void *lookUp(void *handle, const char *name)
{
    // The error state is cleared as in openLibrary. A null address is treated as a missing symbol.
    dlerror();
    void *symbol = dlsym(handle, name);
    if (!symbol)
        throw CoreLibraryError(translated(QT_TRANSLATE_NOOP("Tovana", "core library lacks ")) + name);
    return symbol;
}

// Probes block in the library for as long as a request takes, so they get a
// pool of their own: the global pool is sized for CPU work and would make the
// server list's eight probes wait for each other.
QThreadPool &probePool()
{
    // Created on the first probe and never deleted. Up to 16 probes run at once, and idle threads
    // exit after 2000 ms.
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool();
        p->setMaxThreadCount(16);
        p->setExpiryTimeout(2000);
        return p;
    }();
    return *pool;
}

}

QString LibcoreFfi::defaultLibraryPath(const QString &executableDirectory)
{
#if defined(Q_OS_MACOS)
    return executableDirectory + QStringLiteral("/../Frameworks/libcore.dylib");
#else
    return executableDirectory + QStringLiteral("/../lib/libcore.so");
#endif
}

QString LibcoreFfi::libraryPath()
{
    // The environment variable wins over the configured path, which wins over the default; an
    // empty value counts as unset.
    const QString fromEnv = qEnvironmentVariable("TOVANA_CORE_LIBRARY");
    if (!fromEnv.isEmpty())
        return fromEnv;
    const QString configured = AppConfig::instance().coreLibraryPath;
    if (!configured.isEmpty())
        return configured;
    return defaultLibraryPath(QCoreApplication::applicationDirPath());
}

void LibcoreFfi::init()
{
    Bindings &b = bindings();
    // initialized is set only at the very end, so an init that threw on a missing symbol is
    // retried in full by the next call.
    if (b.initialized)
        return;
    const std::string path = libraryPath().toStdString();
    b.lib = openLibrary(path);
    b.path = path;
    // Looked up in this order; the two probes are only checked here and bound
    // again on their workers.
    auto startCore = reinterpret_cast<StartCoreFn>(lookUp(b.lib, "StartCore"));
    auto stopCore = reinterpret_cast<StopCoreFn>(lookUp(b.lib, "StopCore"));
    auto getTraffic = reinterpret_cast<GetTrafficFn>(lookUp(b.lib, "GetTraffic"));
    lookUp(b.lib, "MeasureOutboundDelay");
    lookUp(b.lib, "MeasureDelay");
    auto setMemoryLimit = reinterpret_cast<SetMemoryLimitFn>(lookUp(b.lib, "SetMemoryLimit"));
    auto initEnv = reinterpret_cast<InitEnvFn>(lookUp(b.lib, "InitEnv"));
    auto version = reinterpret_cast<LibVersionFn>(lookUp(b.lib, "LibVersion"));
    b.startCore = startCore;
    b.stopCore = stopCore;
    b.getTraffic = getTraffic;
    // Cleared so that a failed optional lookup leaves no error text behind; a null CoreRunning is
    // accepted here.
    dlerror();
    b.coreRunning = reinterpret_cast<CoreRunningFn>(dlsym(b.lib, "CoreRunning"));
    b.setMemoryLimit = setMemoryLimit;
    b.initEnv = initEnv;
    b.version = version;
    b.initialized = true;
}

bool LibcoreFfi::isInitialized()
{
    return bindings().initialized;
}

void LibcoreFfi::resetForTests()
{
    // The library stays loaded: a core may hold threads in it.
    bindings() = Bindings{};
}

void LibcoreFfi::setMemoryLimit()
{
    slot(bindings().setMemoryLimit, "SetMemoryLimit")();
}

void LibcoreFfi::initEnv(const QString &resourcesPath)
{
    auto fn = slot(bindings().initEnv, "InitEnv");
    CString path(resourcesPath);
    // The second InitEnv argument is always an empty string.
    CString second(std::string{});
    fn(path.get(), second.get());
}

QString LibcoreFfi::startCore(const QString &configJson)
{
    auto fn = slot(bindings().startCore, "StartCore");
    CString config(configJson);
    // The library's buffer is freed when result leaves scope, after text() has copied it into the
    // returned QString.
    ReturnedString result(fn(config.get()));
    // An empty text is success; no text at all is not a promise that the core runs.
    if (result.isNull())
        return QCoreApplication::translate("Tovana", "StartCore gave no result");
    return result.text();
}

void LibcoreFfi::stopCore()
{
    auto fn = slot(bindings().stopCore, "StopCore");
    // Held only so the returned buffer gets freed; its text is never read.
    ReturnedString ignored(fn());
}

QString LibcoreFfi::getTraffic()
{
    auto fn = slot(bindings().getTraffic, "GetTraffic");
    ReturnedString result(fn());
    return result.text();
}

std::optional<bool> LibcoreFfi::coreRunning()
{
    const Bindings &b = bindings();
    if (!b.initialized || !b.coreRunning)
        return std::nullopt;
    // Any nonzero return from the library counts as running.
    return b.coreRunning() != 0;
}

QString LibcoreFfi::version()
{
    auto fn = slot(bindings().version, "LibVersion");
    ReturnedString result(fn());
    return result.text();
}

QString LibcoreFfi::checkConfig(const QString &configJson)
{
    const Bindings &b = bindings();
    // Before init, every call opens the library again by path and keeps no handle; a failed open
    // or a missing CheckConfig throws.
    void *lib = b.initialized ? b.lib : openLibrary(libraryPath().toStdString());
    auto fn = reinterpret_cast<CheckConfigFn>(lookUp(lib, "CheckConfig"));
    CString config(configJson);
    ReturnedString result(fn(config.get()));
    if (result.isNull())
        return QStringLiteral("CheckConfig gave no result");
    return result.text();
}

LibcoreFfi::ProbeOutcome LibcoreFfi::_pingOnWorker(std::string configJson, std::string url, bool connected,
                                                   std::string libraryPath)
{
    ProbeOutcome outcome;
    // Everything that can throw stays inside the try block. An exception must not escape the
    // worker thread, so it travels back as text in the outcome.
    try {
        // The process has the library loaded already; this yields the same
        // module. It is never closed, like the UI thread's handle.
        void *lib = openLibrary(libraryPath);
        if (connected) {
            auto fn = reinterpret_cast<MeasureDelayFn>(lookUp(lib, "MeasureDelay"));
            CString u(url);
            outcome.value = fn(u.get());
        } else {
            auto fn = reinterpret_cast<MeasureOutboundDelayFn>(lookUp(lib, "MeasureOutboundDelay"));
            CString c(configJson);
            CString u(url);
            outcome.value = fn(c.get(), u.get());
        }
    } catch (const std::exception &e) {
        outcome.error = e.what();
        // An exception with an empty what() must still count as a failure, because _runProbe
        // treats an empty error as success.
        if (outcome.error.empty())
            outcome.error = "probe failed";
    }
    return outcome;
}

QCoro::Task<qint64> LibcoreFfi::_runProbe(std::string configJson, bool connected)
{
    const Bindings &b = bindings();
    // bindings() is read here on the UI thread, and the worker gets plain string copies; before
    // init, the path comes from libraryPath().
    std::string path = b.initialized ? b.path : libraryPath().toStdString();
    std::string url = AppConfig::instance().connectivityCheckUrl.toStdString();
    QFuture<ProbeOutcome> future = QtConcurrent::run(&probePool(), &LibcoreFfi::_pingOnWorker,
                                                     std::move(configJson), std::move(url), connected,
                                                     std::move(path));
    // Only an error text becomes an exception. A probe that ran but could not reach the URL
    // returns its value, which is <= 0.
    const ProbeOutcome outcome = co_await future;
    if (!outcome.error.empty())
        throw CoreLibraryError(outcome.error);
    co_return outcome.value;
}

QCoro::Task<qint64> LibcoreFfi::measureOutboundDelayAsync(QString configJson)
{
    // Converted to a UTF-8 std::string before it is handed to the worker thread.
    co_return co_await _runProbe(configJson.toStdString(), false);
}

QCoro::Task<qint64> LibcoreFfi::measureDelayAsync()
{
    co_return co_await _runProbe(std::string{}, true);
}

}
