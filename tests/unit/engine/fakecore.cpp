// A stand-in for the core library: the eight functions with scripted answers,
// plus FakeCore_* controls the tests reach through dlsym. Built twice: once
// whole, once without MeasureDelay.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

// Marks each export with C linkage and default visibility, so dlsym finds it under its plain name
// even when the library hides its other symbols.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Guards the strings, g_delay and the two probe counts; the atomics below are read and changed
// without it, which is why StopCore, CoreRunning and FakeCore_Die take no lock.
std::mutex g_mutex;
// Empty means StartCore succeeds; any other text is handed back as the error and leaves g_running
// false.
std::string g_startResult;
std::string g_traffic = "0,0";
std::string g_lastConfig;
std::string g_lastUrl;
std::string g_lastResources;
long long g_delay = 42;
std::atomic<bool> g_running{false};
std::atomic<int> g_startCalls{0};
std::atomic<int> g_stopCalls{0};
std::atomic<int> g_memoryLimitCalls{0};

// Probes that wait until `g_barrier` of them run at the same time.
std::condition_variable g_probeCv;
// Both counts change only under g_mutex; a g_barrier of zero or less turns the rendezvous off.
int g_probesInFlight = 0;
int g_barrier = 0;

// Returns a malloc'd, NUL-terminated copy that the caller owns and must free; every char* export
// answers through it, so the caller releases every answer the same way.
char *copy(const std::string &text)
{
    char *buffer = static_cast<char *>(std::malloc(text.size() + 1));
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer;
}

// With a barrier of 8 the first seven probes count themselves and wait; the eighth raises the
// count to 8 and its notify wakes them all, and each answers g_delay. Since the count is not
// lowered after a round, later probes pass at once until FakeCore_SetDelay or FakeCore_Reset
// zeroes it.
long long probe()
{
    std::unique_lock lock(g_mutex);
    if (g_barrier <= 0)
        return g_delay;
    ++g_probesInFlight;
    g_probeCv.notify_all();
    // The predicate is checked before waiting, so the probe that completes the count returns
    // without sleeping; if the count is still short after 10 s the probe answers -1.
    const bool together = g_probeCv.wait_for(lock, std::chrono::seconds(10),
                                             [] { return g_probesInFlight >= g_barrier; });
    return together ? g_delay : -1;
}

}

FAKE_EXPORT char *StartCore(char *config)
{
    ++g_startCalls;
    std::lock_guard lock(g_mutex);
    g_lastConfig = config;
    // A start counts as running only when no error text was scripted.
    g_running = g_startResult.empty();
    return copy(g_startResult);
}

FAKE_EXPORT char *StopCore()
{
    ++g_stopCalls;
    g_running = false;
    // Even an empty answer is a fresh buffer, so the caller frees it like the others.
    return copy("");
}

FAKE_EXPORT int CoreRunning()
{
    return g_running ? 1 : 0;
}

FAKE_EXPORT char *GetTraffic()
{
    std::lock_guard lock(g_mutex);
    return copy(g_traffic);
}

FAKE_EXPORT long long MeasureOutboundDelay(char *config, char *url)
{
    {
        std::lock_guard lock(g_mutex);
        g_lastConfig = config;
        g_lastUrl = url;
    }
    return probe();
}

#ifndef FAKECORE_WITHOUT_MEASURE_DELAY
// Left out when FAKECORE_WITHOUT_MEASURE_DELAY is defined, so that build has no MeasureDelay
// symbol at all.
FAKE_EXPORT long long MeasureDelay(char *url)
{
    {
        std::lock_guard lock(g_mutex);
        g_lastUrl = url;
    }
    return probe();
}
#endif

FAKE_EXPORT void SetMemoryLimit()
{
    ++g_memoryLimitCalls;
}

FAKE_EXPORT void InitEnv(char *resources, char *second)
{
    std::lock_guard lock(g_mutex);
    // Both arguments go into one string split by "|": "/r" and "" become "/r|".
    g_lastResources = std::string(resources) + "|" + second;
}

FAKE_EXPORT char *LibVersion()
{
    return copy("fake-core 1.0");
}

// Controls.
FAKE_EXPORT void FakeCore_Reset()
{
    std::lock_guard lock(g_mutex);
    g_startResult.clear();
    g_traffic = "0,0";
    g_lastConfig.clear();
    g_lastUrl.clear();
    g_lastResources.clear();
    g_delay = 42;
    g_running = false;
    g_startCalls = 0;
    g_stopCalls = 0;
    g_memoryLimitCalls = 0;
    // Zeroing the barrier round keeps a count left by an earlier test from letting probes through
    // early.
    g_probesInFlight = 0;
    g_barrier = 0;
}

FAKE_EXPORT void FakeCore_SetStartResult(const char *text)
{
    std::lock_guard lock(g_mutex);
    g_startResult = text;
}

// The core stops by itself.
FAKE_EXPORT void FakeCore_Die()
{
    // Only the flag changes and StopCore's count is untouched, so a test can tell a core that
    // ended from one that was stopped.
    g_running = false;
}

FAKE_EXPORT void FakeCore_SetTraffic(const char *text)
{
    std::lock_guard lock(g_mutex);
    g_traffic = text;
}

FAKE_EXPORT void FakeCore_SetDelay(long long delay, int barrier)
{
    std::lock_guard lock(g_mutex);
    g_delay = delay;
    g_barrier = barrier;
    // Each call starts a new barrier round.
    g_probesInFlight = 0;
}

FAKE_EXPORT int FakeCore_Calls(const char *name)
{
    const std::string n = name;
    if (n == "StartCore")
        return g_startCalls;
    if (n == "StopCore")
        return g_stopCalls;
    if (n == "SetMemoryLimit")
        return g_memoryLimitCalls;
    // Only three counters are kept; any other name answers -1.
    return -1;
}

// Copies the named last argument into `out` (at most `size` bytes, NUL-terminated).
FAKE_EXPORT void FakeCore_Last(const char *name, char *out, int size)
{
    std::lock_guard lock(g_mutex);
    const std::string n = name;
    // Any name other than "config" or "url" selects the resources string.
    const std::string &value = n == "config" ? g_lastConfig : n == "url" ? g_lastUrl : g_lastResources;
    // Copies at most size - 1 bytes and the next line terminates, so size must be at least 1; with
    // size 1 only the terminator is written.
    std::strncpy(out, value.c_str(), static_cast<std::size_t>(size) - 1);
    out[size - 1] = '\0';
}
