// libFuzzer host for the core library (libcore.so, Go, loaded with dlopen): each
// input is a configuration handed to StartCore, then StopCore. Every answer must
// be a NUL-terminated UTF-8 string from malloc, which this host frees (under
// AddressSanitizer, reading past the block or freeing it wrongly is a report).
// A core that started must count its traffic as "download,upload" and count
// "0,0" again once stopped.
//
// The library: $TOVANA_FUZZ_LIBCORE, otherwise the build's lib/libcore.so.
// Built with TOVANA_FUZZ_CORE_LINKED (core_cov_fuzzer), the host has the core
// linked in instead, as an archive of the same sources with its Go code
// instrumented for libFuzzer.
//
// Inputs run a real core, so before StartCore sees one it is confined:
//   - every inbound listens on 127.0.0.1 (never on every address, never on a
//     Unix socket, whose lock file the core would create next to the path);
//   - an inbound port stays when it names one to eight ports from 1024 up;
//     any other port list (privileged ports, long ranges that would bind
//     thousands of listeners) becomes the number 0, with which the inbound
//     listens nowhere;
//   - TUN inbounds are left out (they create a network interface);
//   - the API and metrics listeners move to 127.0.0.1:0, the observatories
//     probe 127.0.0.1.
// Object keys are matched the way the core's JSON decoder matches them, without
// regard to case. The confined configuration is written out again as plain
// JSON. An input this host cannot read as JSON (the core's reader also takes
// # comments, for one) goes to CheckConfig, which never listens, and to
// StartCore only once CheckConfig has refused it. scripts/fuzz-core also runs
// the fuzzer in a network namespace of its own, for whatever the rules above
// do not reach (an outbound that dials out when it starts, for one).
//
// In core_fuzzer the core's Go code has no libFuzzer instrumentation: the
// coverage that guides mutation is this host's (its JSON reading and the rules
// above), so the corpus and the dictionary carry the core's vocabulary.
// core_cov_fuzzer adds the core's own coverage.
#include "libcore.h"

#include <nlohmann/json.hpp>

#include <dlfcn.h>
#include <signal.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#ifndef TOVANA_FUZZ_LIBCORE_DEFAULT
#define TOVANA_FUZZ_LIBCORE_DEFAULT "lib/libcore.so"
#endif

namespace {

using Json = nlohmann::ordered_json;

struct Core
{
    decltype(&::StartCore) startCore = nullptr;
    decltype(&::StopCore) stopCore = nullptr;
    decltype(&::GetTraffic) getTraffic = nullptr;
    char *(*checkConfig)(const char *) = nullptr; // optional
};

Core core;

// TOVANA_FUZZ_VERBOSE=1: each StartCore answer on standard error (for reading
// what the corpus does; off during fuzzing).
bool verbose = false;

// A known fault of the core, kept out of the way of the rest: with an "api"
// section, the core starts its gRPC server on a goroutine of its own, and a
// stop that comes before that goroutine has run leaves it a null server; the
// goroutine's panic ends the process (about one start/stop in ten, whatever
// the host). A core that started with an API section therefore runs this many
// milliseconds before StopCore; TOVANA_FUZZ_API_GRACE_MS=0 shows the fault.
int apiGraceMs = 50;

[[noreturn]] void fail(const char *what, const char *detail)
{
    std::fprintf(stderr, "startcore fuzzer: %s%s%s\n", what, detail ? ": " : "", detail ? detail : "");
    std::abort();
}

bool validUtf8(const unsigned char *s, size_t n)
{
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        size_t extra = 0;
        uint32_t min = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, min = 0x80, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, min = 0x800, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, min = 0x10000, cp = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= n)
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// Takes an answer of the library: checks it and frees it; answers its text.
std::string take(char *answer, const char *function)
{
    if (!answer)
        fail(function, "answered a null pointer");
    // strlen reads up to the NUL: past the end of the block is an ASan report.
    const size_t n = std::strlen(answer);
    std::string text(answer, n);
    if (!validUtf8(reinterpret_cast<const unsigned char *>(answer), n))
        fail(function, "answered text that is not UTF-8");
    std::free(answer);
    return text;
}

bool isTraffic(const std::string &text)
{
    const size_t comma = text.find(',');
    auto digits = [](std::string_view s) {
        return !s.empty() && s.size() <= 19 && s.find_first_not_of("0123456789") == std::string_view::npos;
    };
    return comma != std::string::npos && digits(std::string_view(text).substr(0, comma))
           && digits(std::string_view(text).substr(comma + 1));
}

// ------------------------------------------------------------ confinement

// A key as Go's encoding/json compares it with a field name: ASCII letters in
// upper case, and the four characters outside ASCII that fold onto one
// (ſ onto S, the Kelvin sign onto K, ı and İ onto I). Other bytes stay.
std::string folded(const std::string &key)
{
    std::string out;
    for (size_t i = 0; i < key.size();) {
        const unsigned char c = static_cast<unsigned char>(key[i]);
        auto at = [&](std::string_view seq) { return key.compare(i, seq.size(), seq) == 0; };
        if (c < 0x80) {
            out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
            ++i;
        } else if (at("\xC5\xBF")) { // U+017F
            out += 'S', i += 2;
        } else if (at("\xE2\x84\xAA")) { // U+212A
            out += 'K', i += 3;
        } else if (at("\xC4\xB1") || at("\xC4\xB0")) { // U+0131, U+0130
            out += 'I', i += 2;
        } else {
            out += static_cast<char>(c);
            ++i;
        }
    }
    return out;
}

// Calls f(value) for every member of the object whose key folds to name.
template<typename F>
void eachMember(Json &object, const char *name, F f)
{
    if (!object.is_object())
        return;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (folded(it.key()) == name)
            f(it.value());
    }
}

// How many ports a port list names ("1080", "1080-1090", "1080,2000-2002",
// ASCII blanks around each part), and the lowest; false for anything else.
bool portList(const std::string &text, long &count, long &lowest)
{
    count = 0;
    lowest = 65536;
    size_t begin = 0;
    while (begin <= text.size() && count <= 65536) {
        size_t end = text.find(',', begin);
        if (end == std::string::npos)
            end = text.size();
        std::string part = text.substr(begin, end - begin);
        part.erase(0, part.find_first_not_of(" \t\r\n\v\f"));
        part.erase(part.find_last_not_of(" \t\r\n\v\f") + 1);
        begin = end + 1;
        if (part.empty())
            continue;
        auto number = [](const std::string &s, long &v) {
            if (s.empty() || s.size() > 5 || s.find_first_not_of("0123456789") != std::string::npos)
                return false;
            v = std::strtol(s.c_str(), nullptr, 10);
            return true;
        };
        const size_t dash = part.find('-');
        long from = 0;
        long to = 0;
        if (dash == std::string::npos) {
            if (!number(part, from))
                return false;
            to = from;
        } else if (!number(part.substr(0, dash), from) || !number(part.substr(dash + 1), to)) {
            return false;
        }
        if (to >= from)
            count += to - from + 1;
        lowest = std::min(lowest, std::min(from, to));
    }
    return true;
}

void confinePort(Json &port)
{
    long count = 0;
    long lowest = 0;
    if (port.is_number_integer() || port.is_number_unsigned()) {
        const auto n = port.get<int64_t>();
        if (n <= 0 || n > 65535)
            return; // 0 listens nowhere; the rest is refused
        count = 1;
        lowest = static_cast<long>(n);
    } else if (!port.is_string()) {
        return; // refused
    } else if (!portList(port.get<std::string>(), count, lowest)) {
        // What the core might still read as ports (other blanks, "env:NAME"
        // naming a variable of this process) is not left to chance.
        port = 0;
        return;
    }
    const bool single0 = count == 1 && lowest == 0;
    if (!single0 && (lowest < 1024 || count > 8))
        port = 0;
}

void confineInbound(Json &inbound)
{
    bool listens = false;
    eachMember(inbound, "LISTEN", [&](Json &v) {
        v = "127.0.0.1";
        listens = true;
    });
    if (!listens)
        inbound["listen"] = "127.0.0.1";
    eachMember(inbound, "PORT", confinePort);
}

bool isTun(const Json &inbound)
{
    bool tun = false;
    for (auto it = inbound.begin(); it != inbound.end(); ++it) {
        if (folded(it.key()) == "PROTOCOL" && it.value().is_string() && folded(it.value().get<std::string>()) == "TUN")
            tun = true;
    }
    return tun;
}

void confine(Json &config)
{
    eachMember(config, "INBOUNDS", [](Json &inbounds) {
        if (!inbounds.is_array())
            return;
        Json kept = Json::array();
        for (Json &inbound : inbounds) {
            if (inbound.is_object()) {
                if (isTun(inbound))
                    continue;
                confineInbound(inbound);
            }
            kept.push_back(std::move(inbound));
        }
        inbounds = std::move(kept);
    });
    for (const char *section : {"API", "METRICS"}) {
        eachMember(config, section, [](Json &s) { eachMember(s, "LISTEN", [](Json &v) { v = "127.0.0.1:0"; }); });
    }
    eachMember(config, "OBSERVATORY",
               [](Json &s) { eachMember(s, "PROBEURL", [](Json &v) { v = "http://127.0.0.1:9/"; }); });
    eachMember(config, "BURSTOBSERVATORY", [](Json &s) {
        eachMember(s, "PINGCONFIG", [](Json &ping) {
            eachMember(ping, "DESTINATION", [](Json &v) { v = "http://127.0.0.1:9/"; });
            eachMember(ping, "CONNECTIVITY", [](Json &v) { v = "http://127.0.0.1:9/"; });
        });
    });
}

// The input's first JSON value as this host reads it (comments allowed, what
// follows the value ignored, as the core's decoder does); false when unreadable.
bool readJson(const uint8_t *data, size_t size, Json &out)
{
    nlohmann::detail::json_sax_dom_parser<Json> sax(out, false);
    return Json::sax_parse(data, data + size, &sax, nlohmann::detail::input_format_t::json,
                           /*strict=*/false, /*ignore_comments=*/true)
           && !out.is_discarded();
}

// ------------------------------------------------------------ one run

void run(const std::string &config, bool hasApi)
{
    const std::string started = take(core.startCore(config.c_str()), "StartCore");
    if (verbose)
        std::fprintf(stderr, "StartCore: %s\n", started.empty() ? "started" : started.c_str());
    if (started.empty()) {
        const std::string traffic = take(core.getTraffic(), "GetTraffic");
        if (!isTraffic(traffic))
            fail("GetTraffic answered other than download,upload while the core runs", traffic.c_str());
        if (hasApi && apiGraceMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(apiGraceMs));
    }
    const std::string stopped = take(core.stopCore(), "StopCore");
    if (!stopped.empty())
        fail("StopCore answered other than \"\"", stopped.c_str());
    const std::string after = take(core.getTraffic(), "GetTraffic");
    if (after != "0,0")
        fail("GetTraffic answered other than 0,0 once stopped", after.c_str());
}

// The Go runtime's threads take the signal mask of the thread that starts the
// runtime. The asynchronous signals libFuzzer handles (its -timeout alarm,
// interrupt, termination, its own SIGUSR1/2) are blocked while it starts, so
// they never land on a Go thread: libFuzzer's handlers run without an
// alternate stack, and on a goroutine's small stack they would overflow it
// into the stack next to it.
sigset_t asyncSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGALRM, SIGINT, SIGTERM, SIGUSR1, SIGUSR2, SIGXFSZ})
        sigaddset(&set, sig);
    return set;
}

#ifdef TOVANA_FUZZ_CORE_LINKED
// core_cov_fuzzer: the library is an archive linked into this program (its Go
// code instrumented for libFuzzer), and its runtime starts from a constructor
// of its own, before main. Ours runs first and blocks the signals until
// LLVMFuzzerInitialize.
extern "C" char *CheckConfig(const char *configJson);

sigset_t maskBeforeGo;

__attribute__((constructor(101))) void blockAsyncSignalsBeforeGo()
{
    const sigset_t blocked = asyncSignals();
    pthread_sigmask(SIG_BLOCK, &blocked, &maskBeforeGo);
}
#endif

}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const char *loud = std::getenv("TOVANA_FUZZ_VERBOSE");
    verbose = loud && loud[0] == '1';
    if (const char *grace = std::getenv("TOVANA_FUZZ_API_GRACE_MS"); grace && grace[0])
        apiGraceMs = std::atoi(grace);

#ifdef TOVANA_FUZZ_CORE_LINKED
    core.startCore = &::StartCore;
    core.stopCore = &::StopCore;
    core.getTraffic = &::GetTraffic;
    core.checkConfig = &::CheckConfig;
    // An exported call waits until the Go runtime has started.
    std::free(core.getTraffic());
    pthread_sigmask(SIG_SETMASK, &maskBeforeGo, nullptr);
#else
    const char *fromEnv = std::getenv("TOVANA_FUZZ_LIBCORE");
    const char *path = fromEnv && fromEnv[0] ? fromEnv : TOVANA_FUZZ_LIBCORE_DEFAULT;
    const sigset_t blocked = asyncSignals();
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    void *library = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library) {
        // Loading starts the runtime on a thread of its own; an exported call
        // waits until it has started.
        if (auto getTraffic = reinterpret_cast<decltype(core.getTraffic)>(::dlsym(library, "GetTraffic")))
            std::free(getTraffic());
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (!library) {
        const char *error = ::dlerror();
        std::fprintf(stderr, "startcore fuzzer: cannot load %s (set TOVANA_FUZZ_LIBCORE): %s\n", path,
                     error ? error : "unknown error");
        std::exit(1);
    }
    core.startCore = reinterpret_cast<decltype(core.startCore)>(::dlsym(library, "StartCore"));
    core.stopCore = reinterpret_cast<decltype(core.stopCore)>(::dlsym(library, "StopCore"));
    core.getTraffic = reinterpret_cast<decltype(core.getTraffic)>(::dlsym(library, "GetTraffic"));
    core.checkConfig = reinterpret_cast<decltype(core.checkConfig)>(::dlsym(library, "CheckConfig"));
    if (!core.startCore || !core.stopCore || !core.getTraffic) {
        std::fprintf(stderr, "startcore fuzzer: %s lacks StartCore, StopCore or GetTraffic\n", path);
        std::exit(1);
    }
#endif
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Json config;
    if (readJson(data, size, config)) {
        confine(config);
        bool hasApi = false;
        eachMember(config, "API", [&](Json &section) { hasApi = hasApi || !section.is_null(); });
        run(config.dump(), hasApi);
        return 0;
    }
    // Not JSON to this host. The text as a C caller passes it: up to the first NUL.
    const std::string text(reinterpret_cast<const char *>(data), size);
    if (!core.checkConfig)
        return 0;
    const std::string refusal = take(core.checkConfig(text.c_str()), "CheckConfig");
    if (verbose)
        std::fprintf(stderr, "CheckConfig: %s\n", refusal.empty() ? "accepted" : refusal.c_str());
    if (!refusal.empty())
        run(text, false);
    return 0;
}
