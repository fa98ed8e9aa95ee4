// Importing a 10,000-node payload wrapped in the hidden-text, AES and Base64
// layers, up to and including the stored list (in-memory store). Besides the
// time, each run reports the peak resident memory the import added
// ("extra_peak_MB", from VmHWM after resetting it through /proc/self/clear_refs).
#include "account/encodeutil.h"
#include "account/hiddentext.h"
#include "account/nodelistdecoder.h"
#include "account/serverimport.h"
#include "payloadlayers.h"
#include "storage/appconfig.h"
#include "storage/cacheutil.h"
#include "storage/settings.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int kNodes = 10'000;

const char *const kPlaces[] = {"🇯🇵 Tokyo", "Hanoi VNPT", "Singapore", "Hong Kong", "Seoul", "🇩🇪 Frankfurt",
                               "Taiwan", "HCM Viettel", "🇺🇸 Los Angeles", "Amsterdam"};

std::string nodeList()
{
    std::string text;
    // About 200 bytes per line is reserved up front, 2,000,000 bytes in all, so the appends rarely
    // reallocate.
    text.reserve(kNodes * 200);
    char uuid[37];
    for (int i = 0; i < kNodes; ++i) {
        // The second field is i & 0xffff, which differs for every i below 10,000, so no two nodes
        // share a UUID.
        std::snprintf(uuid, sizeof uuid, "%08x-%04x-4%03x-8%03x-%012x", i * 2654435761u, i & 0xffff, i & 0xfff,
                      (i * 7) & 0xfff, i * 40503u);
        const std::string host = "198.51." + std::to_string((i / 250) % 256) + "." + std::to_string(i % 250 + 1);
        const std::string remark = std::string(kPlaces[i % 10]) + " " + std::to_string(i);
        std::string fragment;
        // Percent-encodes every byte that is not a letter or digit, the UTF-8 bytes of the flags
        // included, so "Hong Kong 3" becomes Hong%20Kong%203.
        for (unsigned char c : remark) {
            if (std::isalnum(c))
                fragment.push_back(char(c));
            else {
                // "%XX" and its terminator fill the four bytes exactly.
                char buf[4];
                std::snprintf(buf, sizeof buf, "%%%02X", c);
                fragment += buf;
            }
        }
        // Cycles VLESS, Trojan and Shadowsocks, so 10,000 nodes give 3,334 VLESS lines and 3,333
        // of each other kind; lines are joined by newlines with none after the last.
        switch (i % 3) {
        case 0:
            text += "vless://" + std::string(uuid) + "@" + host
                + ":443?encryption=none&security=tls&sni=n.example.com&type=ws&path=%2Fws#" + fragment;
            break;
        case 1:
            text += "trojan://pass-" + std::to_string(i) + "@" + host + ":443?security=tls&sni=t.example.com#" + fragment;
            break;
        default:
            text += "ss://YWVzLTI1Ni1nY206cGFzc3dvcmQ=@" + host + ":8388#" + fragment;
            break;
        }
        if (i + 1 < kNodes)
            text += '\n';
    }
    return text;
}

struct Payload {
    std::string plain;
    std::string hidden;
    tovana::NodeListDecoder::Settings settings;
};

const Payload &payload()
{
    // Built once, on the first call, and shared by every benchmark, so generating and wrapping
    // never fall inside a timed loop; the wrap uses the password and hidden table of the default
    // configuration's import settings, the same settings the import decodes with.
    static const Payload p = [] {
        Payload out;
        const tovana::AppConfig config = tovana::AppConfig::defaults();
        out.settings = tovana::importSettingsFrom(config);
        out.plain = nodeList();
        out.hidden = panelsim::PayloadLayers(out.settings.password, out.settings.hiddenTableBase64)
                         .wrap(out.plain, panelsim::NodeFormat::Hidden);
        return out;
    }();
    return p;
}

// Returns a /proc/self/status field in kB by matching "<field>:" at the start of a line: for
// "VmRSS:    204800 kB", std::stol skips the padding and stops at " kB". A missing field gives 0.
long statusKb(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size()));
    }
    return 0;
}

// Resets VmHWM to the current resident size; false when the kernel refuses.
bool resetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return bool(clear.flush());
}

// Drives a coroutine to completion from synchronous code: a wrapper coroutine stores the task's
// result, and the Qt event loop is pumped, waiting at most 10 ms a round, until the result is
// there. The wrapper takes the task and the shared result by value, so its coroutine frame holds
// its own copies.
bool run(QCoro::Task<bool> task)
{
    auto result = std::make_shared<std::optional<bool>>();
    [](QCoro::Task<bool> t, std::shared_ptr<std::optional<bool>> r) -> QCoro::Task<void> {
        *r = co_await std::move(t);
    }(std::move(task), result);
    while (!result->has_value())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return **result;
}

void BM_ImportHidden10k(benchmark::State &state)
{
    // Fetched before the loop, so building the payload is never timed.
    const Payload &p = payload();
    tovana::CacheUtil::useInMemoryForTests();
    double worstExtraMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tovana::CacheUtil::useInMemoryForTests();
        // tryAddServer consumes its text, so each iteration moves in a fresh copy made outside the
        // timed part.
        std::string text = p.hidden;
        const bool peakReset = resetPeak();
        // Resident size just before the import; the peak afterwards minus this is what the import
        // added.
        const long before = statusKb("VmRSS");
        state.ResumeTiming();

        const bool stored = run(tovana::tryAddServer(std::nullopt, std::move(text), p.settings));

        state.PauseTiming();
        // Only when the reset worked, since VmHWM would otherwise still hold an earlier peak. Both
        // figures are in kB: a peak of 260,000 over 200,000 before gives 58.6 MB, and the largest
        // over the runs is kept.
        if (peakReset)
            worstExtraMb = std::max(worstExtraMb, (statusKb("VmHWM") - before) / 1024.0);
        // A failed import, or any stored count other than 10,000, marks the run as an error.
        if (!stored || tovana::Utils::getListData().size() != std::size_t(kNodes))
            state.SkipWithError("the import did not store every node");
        state.ResumeTiming();
    }
    state.counters["extra_peak_MB"] = worstExtraMb;
    state.counters["payload_MB"] = double(p.hidden.size()) / (1024 * 1024);
}
// Five iterations, each importing all 10,000 nodes.
BENCHMARK(BM_ImportHidden10k)->Unit(benchmark::kMillisecond)->Iterations(5);

// The stages on their own, to show where the time goes.
void BM_UnwrapLayers10k(benchmark::State &state)
{
    const Payload &p = payload();
    // Constructed outside the loop, so only the unwrapping is timed.
    const tovana::NodeListDecoder decoder(p.settings);
    for (auto _ : state)
        benchmark::DoNotOptimize(decoder.unwrap(p.hidden));
}
BENCHMARK(BM_UnwrapLayers10k)->Unit(benchmark::kMillisecond);

void BM_ServersFromLines10k(benchmark::State &state)
{
    const Payload &p = payload();
    for (auto _ : state)
        benchmark::DoNotOptimize(tovana::NodeListDecoder::serversFromText(p.plain));
}
BENCHMARK(BM_ServersFromLines10k)->Unit(benchmark::kMillisecond);

void BM_StoreList10k(benchmark::State &state)
{
    // Parsed once; each iteration stores a copy.
    const auto servers = tovana::NodeListDecoder::serversFromText(payload().plain);
    for (auto _ : state) {
        state.PauseTiming();
        tovana::CacheUtil::useInMemoryForTests();
        // setListData takes the list by move, so a copy is made untimed each round.
        auto copy = servers;
        state.ResumeTiming();
        run(tovana::Utils::setListData(std::move(copy)));
    }
}
BENCHMARK(BM_StoreList10k)->Unit(benchmark::kMillisecond);

}

int main(int argc, char **argv)
{
    // Must exist for the whole run: run() pumps its event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
