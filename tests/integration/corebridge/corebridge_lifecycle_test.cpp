// The bridge driving a real v2ray: start, serve, count, stop, refuse.
#include "bridgetestenv.h"
#include "httptestserver.h"

#include "libcore.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace tovana {
namespace {

// With TOVANA_SOURCE_DIR unset the result starts with "/tests/data/corebridge/", a path from the
// filesystem root.
std::string fixturePath(const std::string &name)
{
    const char *source = std::getenv("TOVANA_SOURCE_DIR");
    return std::string(source ? source : "") + "/tests/data/corebridge/" + name;
}

// Each test gets two fresh ports; TearDown stops the core and checks that no v2ray child remains,
// whichever way the test ended.
class CoreBridgeLifecycle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::unsetenv("TOVANA_CORE_EXECUTABLE"); // Debian's v2ray from the PATH
        socksPort = BridgeTestEnv::freePort();
        // Redraws the HTTP port until it differs from the SOCKS port, so the two inbounds never
        // ask for the same port.
        do
            httpPort = BridgeTestEnv::freePort();
        while (httpPort == socksPort);
    }

    void TearDown() override
    {
        // StopCore answers an empty string on success, also when nothing was running.
        EXPECT_EQ(BridgeTestEnv::take(StopCore()), "");
        EXPECT_TRUE(BridgeTestEnv::children("v2ray").empty());
    }

    // Reads the current ports on each call, so a test that calls SetUp again gets a configuration
    // with the new ports.
    std::string config() const
    {
        return BridgeTestEnv::fixture("proxy_config.json",
                                      {{"SOCKS_PORT", std::to_string(socksPort)}, {"HTTP_PORT", std::to_string(httpPort)}});
    }

    // socks5h makes the proxy, not the client, resolve host names.
    std::string socksProxy() const { return "socks5h://127.0.0.1:" + std::to_string(socksPort); }
    std::string httpProxy() const { return "http://127.0.0.1:" + std::to_string(httpPort); }

    int socksPort = 0;
    int httpPort = 0;
};

TEST(CoreBridgeSymbols, TheLibraryExportsTheEightFunctions)
{
    const char *binary = std::getenv("TOVANA_BINARY_DIR");
    // TOVANA_BINARY_DIR picks the library in a build tree; otherwise the path compiled in as
    // CORE_LIBRARY_FILE is used.
    const std::string file = binary ? std::string(binary) + "/lib/libcore.so" : std::string(CORE_LIBRARY_FILE);
    // RTLD_NOW resolves every symbol at load time, so a library with unresolved dependencies fails
    // here and not at a later call.
    void *lib = ::dlopen(file.c_str(), RTLD_NOW);
    ASSERT_NE(lib, nullptr) << ::dlerror();
    for (const char *name : {"StartCore", "StopCore", "GetTraffic", "MeasureOutboundDelay", "MeasureDelay",
                             "SetMemoryLimit", "InitEnv", "LibVersion"})
        EXPECT_NE(::dlsym(lib, name), nullptr) << name;
    // Nothing of the implementation leaks out as a C++ symbol.
    EXPECT_EQ(::dlsym(lib, "_ZN6tovana10CoreBridge8instanceEv"), nullptr);
}

// With no core running, these calls return at once: traffic reads "0,0", a delay is not positive
// and stopping answers empty.
TEST(CoreBridgeSymbols, VersionAndHarmlessCalls)
{
    SetMemoryLimit();
    InitEnv("/nonexistent/Resources", "");
    InitEnv(nullptr, nullptr);
    // rfind with position 0 only matches at the start, so this is a prefix test for "V2Ray 4.".
    EXPECT_EQ(BridgeTestEnv::take(LibVersion()).rfind("V2Ray 4.", 0), 0u);
    EXPECT_EQ(BridgeTestEnv::take(GetTraffic()), "0,0");
    EXPECT_LE(MeasureDelay("http://127.0.0.1:9/generate_204"), 0);
    EXPECT_EQ(BridgeTestEnv::take(StopCore()), "");
}

TEST_F(CoreBridgeLifecycle, ServesBothInboundsCountsTrafficAndStopsCleanly)
{
    HttpTestServer server;
    ASSERT_EQ(BridgeTestEnv::take(StartCore(config().c_str())), "");
    EXPECT_TRUE(BridgeTestEnv::accepts(socksPort));
    EXPECT_TRUE(BridgeTestEnv::accepts(httpPort));
    // Exactly one v2ray process is expected as a child of this test.
    ASSERT_EQ(BridgeTestEnv::children("v2ray").size(), 1u);

    const auto before = BridgeTestEnv::totals(BridgeTestEnv::take(GetTraffic()));
    EXPECT_EQ(before, std::make_pair(0LL, 0LL));

    // Two requests of 200000 bytes each, so at least 400000 bytes must be counted downstream.
    constexpr size_t body = 200000;
    for (const std::string &proxy : {socksProxy(), httpProxy()}) {
        const auto reply = BridgeTestEnv::get(server.url("/bytes/" + std::to_string(body)), proxy);
        EXPECT_EQ(reply.status, 200) << proxy;
        EXPECT_EQ(reply.bytes, body) << proxy;
    }
    EXPECT_EQ(server.requests(), 2);

    // The counters are updated when a connection closes; give the core a moment.
    std::pair<long long, long long> after;
    // Up to 50 rounds of 20 ms, about 1 s, until the first total reaches 400000.
    for (int i = 0; i < 50; ++i) {
        after = BridgeTestEnv::totals(BridgeTestEnv::take(GetTraffic()));
        if (after.first >= static_cast<long long>(2 * body))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GE(after.first, static_cast<long long>(2 * body));
    // The second total counts the upload, which here is just the two requests.
    EXPECT_GT(after.second, 0);
    EXPECT_LT(after.second, 10000); // two requests up, not the statistics calls themselves

    // Totals, not increments: asking again gives at least the same.
    const auto again = BridgeTestEnv::totals(BridgeTestEnv::take(GetTraffic()));
    EXPECT_GE(again.first, after.first);

    // Goes through the running core to the local 204 endpoint; a positive value means success.
    const int64_t delay = MeasureDelay(server.url("/generate_204").c_str());
    EXPECT_GT(delay, 0);

    // After the stop both ports are free, no core is left, traffic reads "0,0" again and a delay
    // through the stopped core fails.
    EXPECT_EQ(BridgeTestEnv::take(StopCore()), "");
    EXPECT_TRUE(BridgeTestEnv::canBind(socksPort));
    EXPECT_TRUE(BridgeTestEnv::canBind(httpPort));
    EXPECT_TRUE(BridgeTestEnv::children("v2ray").empty());
    EXPECT_EQ(BridgeTestEnv::take(GetTraffic()), "0,0");
    EXPECT_LE(MeasureDelay(server.url("/generate_204").c_str()), 0);
    // A second stop is harmless.
    EXPECT_EQ(BridgeTestEnv::take(StopCore()), "");
}

TEST_F(CoreBridgeLifecycle, SecondStartReplacesTheRunningCore)
{
    ASSERT_EQ(BridgeTestEnv::take(StartCore(config().c_str())), "");
    const int firstSocks = socksPort;
    const int firstHttp = httpPort;
    // Draws new ports mid-test; config() then uses them, so free first ports show that the first
    // core was stopped, not kept running beside the second.
    SetUp(); // new free ports
    ASSERT_EQ(BridgeTestEnv::take(StartCore(config().c_str())), "");
    EXPECT_TRUE(BridgeTestEnv::canBind(firstSocks));
    EXPECT_TRUE(BridgeTestEnv::canBind(firstHttp));
    EXPECT_TRUE(BridgeTestEnv::accepts(socksPort));
    EXPECT_EQ(BridgeTestEnv::children("v2ray").size(), 1u);
}

TEST_F(CoreBridgeLifecycle, ACoreStartedFromAShortLivedThreadOutlivesIt)
{
    std::string answer = "not called";
    // answer is captured by reference and only read after join, so the thread's write is complete.
    std::thread starter([&] { answer = BridgeTestEnv::take(StartCore(config().c_str())); });
    starter.join();
    ASSERT_EQ(answer, "");
    // The core dies with the application, not with the thread that happened to start it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(BridgeTestEnv::accepts(socksPort));
    EXPECT_EQ(BridgeTestEnv::children("v2ray").size(), 1u);
}

TEST_F(CoreBridgeLifecycle, AConfigurationWithoutStatisticsKeepsItsOwnRulesAndIsCounted)
{
    // No stats, no policy, an untagged inbound, a routing rule of its own.
    const std::string minimal = R"({"inbounds":[{"listen":"127.0.0.1","port":)" + std::to_string(socksPort)
                                + R"(,"protocol":"socks","settings":{"auth":"noauth"}}],
        "outbounds":[{"protocol":"freedom"},{"tag":"block","protocol":"blackhole"}],
        "routing":{"rules":[{"type":"field","port":"9","outboundTag":"block"}]}})";
    HttpTestServer server;
    ASSERT_EQ(BridgeTestEnv::take(StartCore(minimal.c_str())), "");
    EXPECT_EQ(BridgeTestEnv::get(server.url("/bytes/5000"), socksProxy()).status, 200);
    std::pair<long long, long long> totals;
    // totals starts at 0,0 because std::pair value-initializes; the loop runs up to 50 rounds of
    // 20 ms, until 5000 bytes are counted.
    for (int i = 0; i < 50 && totals.first < 5000; ++i) {
        totals = BridgeTestEnv::totals(BridgeTestEnv::take(GetTraffic()));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GE(totals.first, 5000);
    // Its own rule still applies: port 9 goes to the blackhole.
    EXPECT_EQ(BridgeTestEnv::get("http://127.0.0.1:9/", socksProxy()).status, 0);
}

// One refused configuration; expectedText is matched as a substring of the answer, and name labels
// the failure messages.
struct Refusal
{
    const char *name;
    std::string config;
    const char *expectedText; // a part of the answer
};

TEST_F(CoreBridgeLifecycle, RefusedConfigurationsAnswerWhy)
{
    // Its port becomes the SOCKS port of the fourth case, so the core cannot bind it.
    HttpTestServer busy; // something else already listening
    const std::vector<Refusal> cases = {
        {"core rejects an unknown protocol",
         BridgeTestEnv::fixture("unknown_protocol_config.json", {{"SOCKS_PORT", std::to_string(socksPort)}}),
         "unknown config id: teleport"},
        {"not JSON", "{\"inbounds\": [", "not valid JSON"},
        {"not an object", "[1, 2]", "not a JSON object"},
        {"port held by another program",
         BridgeTestEnv::fixture("proxy_config.json",
                                {{"SOCKS_PORT", std::to_string(busy.port())}, {"HTTP_PORT", std::to_string(httpPort)}}),
         "address already in use"},
    };
    // A refused start must leave no core behind and the traffic counters at "0,0".
    for (const Refusal &c : cases) {
        const std::string answer = BridgeTestEnv::take(StartCore(c.config.c_str()));
        EXPECT_NE(answer.find(c.expectedText), std::string::npos) << c.name << ": " << answer;
        EXPECT_TRUE(BridgeTestEnv::children("v2ray").empty()) << c.name;
        EXPECT_EQ(BridgeTestEnv::take(GetTraffic()), "0,0") << c.name;
    }
}

TEST_F(CoreBridgeLifecycle, AMissingConfiguredCoreIsReported)
{
    ::setenv("TOVANA_CORE_EXECUTABLE", "/nonexistent/xray", 1);
    // The variable is unset right after the call, so TearDown and later tests use the default
    // core.
    const std::string answer = BridgeTestEnv::take(StartCore(config().c_str()));
    ::unsetenv("TOVANA_CORE_EXECUTABLE");
    EXPECT_NE(answer.find("TOVANA_CORE_EXECUTABLE"), std::string::npos) << answer;
    // A free SOCKS port shows that nothing was started.
    EXPECT_TRUE(BridgeTestEnv::canBind(socksPort));
}

TEST_F(CoreBridgeLifecycle, TheConfigurationFileIsPrivateAndGoneAfterTheStart)
{
    char tmpl[] = "/tmp/corebridge-test-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string tmp = tmpl;
    const char *oldTmp = std::getenv("TMPDIR");
    const std::string savedTmp = oldTmp ? oldTmp : "";
    ::setenv("TMPDIR", tmp.c_str(), 1);
    ::setenv("TOVANA_CORE_EXECUTABLE", fixturePath("report_config_core.sh").c_str(), 1);

    // TMPDIR points at a fresh directory so the bridge's temporary configuration file lands where
    // the test can check it; report_config_core.sh answers with the modes and owner it sees.
    const std::string answer = BridgeTestEnv::take(StartCore(config().c_str()));

    ::unsetenv("TOVANA_CORE_EXECUTABLE");
    // TMPDIR and the core variable are restored before any check.
    if (oldTmp)
        ::setenv("TMPDIR", savedTmp.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_EQ(answer, "file=600 dir=700 owner=" + std::to_string(::getuid()));
    // Nothing is left in the temporary directory.
    EXPECT_EQ(::rmdir(tmp.c_str()), 0) << "leftovers in " << tmp;
}

TEST_F(CoreBridgeLifecycle, ACoreThatNeverListensIsStoppedAtTheDeadline)
{
    ::setenv("TOVANA_CORE_EXECUTABLE", fixturePath("silent_core.sh").c_str(), 1);
    const auto started = std::chrono::steady_clock::now();
    // silent_core.sh never opens the SOCKS port, so the start must end at the bridge's deadline
    // with an answer naming the address.
    const std::string answer = BridgeTestEnv::take(StartCore(config().c_str()));
    const auto waited = std::chrono::steady_clock::now() - started;
    ::unsetenv("TOVANA_CORE_EXECUTABLE");
    EXPECT_NE(answer.find("did not start listening on 127.0.0.1:" + std::to_string(socksPort)), std::string::npos)
        << answer;
    EXPECT_LT(waited, std::chrono::seconds(15)); // bounded, not a speed goal
    // No "sleep" and no script process may remain, so the whole started process tree was ended.
    EXPECT_TRUE(BridgeTestEnv::children("sleep").empty());
    EXPECT_TRUE(BridgeTestEnv::children("silent_core.sh").empty());
}

}
}

namespace tovana {
namespace {

// Which executable is driven, and how: the configured one, a bundled xray, xray on
// the PATH, then v2ray.
class CoreBridgeLocator : public ::testing::Test
{
protected:
    // Builds a private tree in which bin, res and custom each hold a link to fake_core.sh, named
    // xray or core-v2; PATH is saved, with "/usr/bin:/bin" when it is unset.
    void SetUp() override
    {
        char tmpl[] = "/tmp/corebridge-locator-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        root = tmpl;
        for (const char *dir : {"/bin", "/res", "/custom"})
            ASSERT_EQ(::mkdir((root + dir).c_str(), 0700), 0);
        const std::string fake = fixturePath("fake_core.sh");
        for (const char *link : {"/bin/xray", "/res/xray", "/custom/core-v2"})
            ASSERT_EQ(::symlink(fake.c_str(), (root + link).c_str()), 0);
        const char *path = std::getenv("PATH");
        originalPath = path ? path : "/usr/bin:/bin";
    }

    // InitEnv("", "") forgets the resources directory so later tests see no bundled xray; links go
    // first, then the directories, with the root last as "".
    void TearDown() override
    {
        ::setenv("PATH", originalPath.c_str(), 1);
        ::unsetenv("TOVANA_CORE_EXECUTABLE");
        InitEnv("", "");
        for (const char *link : {"/bin/xray", "/res/xray", "/custom/core-v2"})
            ::unlink((root + link).c_str());
        for (const char *dir : {"/bin", "/res", "/custom", ""})
            ::rmdir((root + dir).c_str());
    }

    std::string root;
    std::string originalPath;
};

TEST_F(CoreBridgeLocator, PicksTheCoreInOrderAndSpeaksItsCommandLine)
{
    struct Case
    {
        const char *name;
        bool xrayOnPath;
        bool resources;
        bool configured;
        std::string expectedVersion;
    };
    // Each case adds one more source; the expected prefix shows which one won, with "(version)"
    // for the xray form and "(-version)" for the V2Ray form.
    const std::vector<Case> cases = {
        {"v2ray when nothing else", false, false, false, "V2Ray 4."},
        {"xray on the PATH", true, false, false, root + "/bin/xray fake 1.0 (version)"},
        {"bundled xray before the PATH", true, true, false, root + "/res/xray fake 1.0 (version)"},
        {"configured executable first, driven as V2Ray", true, true, true,
         root + "/custom/core-v2 fake 1.0 (-version)"},
    };
    for (const Case &c : cases) {
        ::setenv("PATH", ((c.xrayOnPath ? root + "/bin:" : std::string()) + originalPath).c_str(), 1);
        InitEnv(c.resources ? (root + "/res").c_str() : "", "");
        if (c.configured)
            ::setenv("TOVANA_CORE_EXECUTABLE", (root + "/custom/core-v2").c_str(), 1);
        else
            ::unsetenv("TOVANA_CORE_EXECUTABLE");
        EXPECT_EQ(BridgeTestEnv::take(LibVersion()).rfind(c.expectedVersion, 0), 0u) << c.name;
    }

    // Xray is run as "xray run -c FILE"; the fake shows its command line and exits.
    ::unsetenv("TOVANA_CORE_EXECUTABLE");
    InitEnv("", "");
    ::setenv("PATH", (root + "/bin:" + originalPath).c_str(), 1);
    const std::string config = R"({"inbounds":[],"outbounds":[{"protocol":"freedom"}]})";
    const std::string answer = BridgeTestEnv::take(StartCore(config.c_str()));
    // The answer starts with the command line that the script echoes: "run", "-c" and an absolute
    // path that ends in config.json.
    EXPECT_EQ(answer.rfind(root + "/bin/xray called with: run -c /", 0), 0u) << answer;
    EXPECT_NE(answer.find("/config.json"), std::string::npos) << answer;
}

}
}
