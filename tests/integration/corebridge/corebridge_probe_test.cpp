// Latency probes through temporary cores and through the running core.
#include "bridgetestenv.h"
#include "httptestserver.h"
#include "testchild.h"

#include "libcore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

namespace tovana {
namespace {

// Each test gets a microsocks process on a free port as the upstream SOCKS server, and waits for
// it to accept, plus a local web server as the target.
class CoreBridgeProbe : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::unsetenv("TOVANA_CORE_EXECUTABLE");
        socksServerPort = BridgeTestEnv::freePort();
        socksServer = std::make_unique<TestChild>(
            std::vector<std::string> {"microsocks", "-i", "127.0.0.1", "-p", std::to_string(socksServerPort)});
        ASSERT_TRUE(socksServer->waitForPort(socksServerPort, 5000));
    }

    void TearDown() override
    {
        // Unlike the lifecycle tests, the answer of this stop is not checked.
        BridgeTestEnv::take(StopCore());
        EXPECT_TRUE(BridgeTestEnv::children("v2ray").empty());
    }

    // A server configuration whose proxy outbound is a SOCKS server on the given port.
    static std::string serverConfig(int port)
    {
        // Fills SERVER_PORT in socks_server_config.json.
        return BridgeTestEnv::fixture("socks_server_config.json", {{"SERVER_PORT", std::to_string(port)}});
    }

    HttpTestServer web;
    int socksServerPort = 0;
    std::unique_ptr<TestChild> socksServer;
};

struct ProbeCase
{
    const char *name;
    bool liveServer;
    std::string path;
    bool expectSuccess;
};

TEST_F(CoreBridgeProbe, OutboundDelayThroughLiveAndDeadServers)
{
    const int deadPort = BridgeTestEnv::freePort();
    // A 404 counts as a failed probe, while a 200 with a body counts as success; deadPort has
    // nothing listening, so the outbound cannot connect.
    const std::vector<ProbeCase> cases = {
        {"live server, 204", true, "/generate_204", true},
        {"live server, 200 with a body", true, "/bytes/100", true},
        {"live server, 404", true, "/missing", false},
        {"dead server", false, "/generate_204", false},
    };
    // Every probe must end within 20 s and leave no temporary core behind.
    for (const ProbeCase &c : cases) {
        const std::string config = serverConfig(c.liveServer ? socksServerPort : deadPort);
        const auto started = std::chrono::steady_clock::now();
        const int64_t delay = MeasureOutboundDelay(config.c_str(), web.url(c.path).c_str());
        const auto took = std::chrono::steady_clock::now() - started;
        if (c.expectSuccess)
            EXPECT_GT(delay, 0) << c.name;
        else
            EXPECT_LE(delay, 0) << c.name;
        EXPECT_LT(took, std::chrono::seconds(20)) << c.name; // bounded
        EXPECT_TRUE(BridgeTestEnv::children("v2ray").empty()) << c.name;
    }
}

TEST_F(CoreBridgeProbe, UnusableInputFailsWithoutStartingAnything)
{
    const std::string config = serverConfig(socksServerPort);
    const struct
    {
        const char *name;
        std::string config;
        std::string url;
    } cases[] = {
        {"empty configuration", "", web.url("/generate_204")},
        {"configuration not JSON", "{", web.url("/generate_204")},
        {"empty URL", config, ""},
        {"file URL", config, "file:///etc/hostname"},
        {"core rejects the configuration",
         R"({"outbounds":[{"protocol":"teleport"}]})", web.url("/generate_204")},
    };
    for (const auto &c : cases) {
        EXPECT_LE(MeasureOutboundDelay(c.config.c_str(), c.url.c_str()), 0) << c.name;
        EXPECT_TRUE(BridgeTestEnv::children("v2ray").empty()) << c.name;
    }
    // Null configuration and URL pointers also give a non-positive result.
    EXPECT_LE(MeasureOutboundDelay(nullptr, nullptr), 0);
}

TEST_F(CoreBridgeProbe, EightConcurrentProbesCompleteBesideARunningCore)
{
    const int socksPort = BridgeTestEnv::freePort();
    const int httpPort = BridgeTestEnv::freePort();
    const std::string running = BridgeTestEnv::fixture(
        "proxy_config.json", {{"SOCKS_PORT", std::to_string(socksPort)}, {"HTTP_PORT", std::to_string(httpPort)}});
    ASSERT_EQ(BridgeTestEnv::take(StartCore(running.c_str())), "");

    const std::string config = serverConfig(socksServerPort);
    const std::string url = web.url("/generate_204");
    std::vector<std::future<int64_t>> probes;
    for (int i = 0; i < 8; ++i)
        probes.push_back(std::async(std::launch::async, [&] { return MeasureOutboundDelay(config.c_str(), url.c_str()); }));
    // A ninth probe goes through the running core, which is why the server expects nine requests.
    probes.push_back(std::async(std::launch::async, [&] { return MeasureDelay(url.c_str()); }));

    // The main thread keeps sampling the traffic meanwhile.
    int samples = 0;
    // Samples until both the first and the last probe are ready, capped at 4000 rounds of at least
    // 5 ms.
    while (probes.back().wait_for(std::chrono::milliseconds(0)) != std::future_status::ready
           || probes.front().wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        EXPECT_NE(BridgeTestEnv::take(GetTraffic()).find(','), std::string::npos);
        ++samples;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (samples > 4000)
            break;
    }
    for (size_t i = 0; i < probes.size(); ++i) {
        // Each probe then gets up to 30 s more and must report a positive delay.
        ASSERT_EQ(probes[i].wait_for(std::chrono::seconds(30)), std::future_status::ready) << i;
        EXPECT_GT(probes[i].get(), 0) << "probe " << i;
    }
    EXPECT_EQ(web.requests(), 9);

    // Only the running core is left, and it still serves.
    EXPECT_EQ(BridgeTestEnv::children("v2ray").size(), 1u);
    EXPECT_EQ(BridgeTestEnv::get(url, "socks5h://127.0.0.1:" + std::to_string(socksPort)).status, 204);
}

}
}
