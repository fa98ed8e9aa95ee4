// Configurations from the builder are accepted by the core the client ships:
// one server of every kind of link in tests/data/config/core_links.txt (VMess,
// VLESS with TLS and REALITY, Trojan, Shadowsocks and Shadowsocks 2022, SOCKS,
// HTTP, WireGuard, Hysteria 2; over TCP, WebSocket, gRPC, XHTTP, HTTPUpgrade),
// and balanced groups with every strategy the builder offers and the
// observatory it adds for it.
// The core checks each one in this process (CheckConfig of lib/libcore.so):
// read, built and created as for a start, then dropped.
#include "config/xrayconfigbuilder.h"
#include "engine/libcoreffi.h"

#include "support/testsupport.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace tovana;
using Json = nlohmann::ordered_json;

namespace {

std::vector<std::string> fixtureLinks()
{
    QFile file(testsupport::sourceDir() + QStringLiteral("/tests/data/config/core_links.txt"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing core_links.txt");
    std::vector<std::string> links;
    for (const auto &line : file.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            links.push_back(line.trimmed().toStdString());
    }
    return links;
}

XrayBuiltConfig build(std::vector<std::string> configs, bool balanced, bool optimize,
                      LoadBalancingStrategy strategy = LoadBalancingStrategy::leastPing)
{
    return testsupport::runTask(XrayConfigBuilder::build(std::move(configs), {}, balanced, optimize, strategy));
}

class CoreCheckTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The library this build made, whatever the machine's settings name.
        qputenv("TOVANA_CORE_LIBRARY", (testsupport::binaryDir() + QStringLiteral("/lib/libcore.so")).toUtf8());
    }

    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo::exists(qEnvironmentVariable("TOVANA_CORE_LIBRARY")))
            << "the core library lib/libcore.so is not built";
        links = fixtureLinks();
        ASSERT_GE(links.size(), 5u);
    }

    static void expectAccepted(const XrayBuiltConfig &built)
    {
        const QString reason = LibcoreFfi::checkConfig(QString::fromStdString(built.configJson));
        EXPECT_TRUE(reason.isEmpty()) << reason.toStdString() << "\n" << built.configJson;
    }

    std::vector<std::string> links;
};

}

TEST_F(CoreCheckTest, SingleServerConfigurationOfEachLinkIsAccepted)
{
    for (const auto &link : links) {
        SCOPED_TRACE(link);
        for (bool optimize : {false, true}) {
            SCOPED_TRACE(optimize ? "optimised routing" : "plain routing");
            expectAccepted(build({link}, false, optimize));
        }
    }
}

TEST_F(CoreCheckTest, BalancedGroupsAreAcceptedWithEveryStrategy)
{
    const struct {
        const char *name;
        std::vector<std::string> nodes;
    } groups[] = {
        {"VMess WS, VLESS WS, Trojan TCP", {links[0], links[2], links[4]}},
        {"every kind", links},
    };
    // The observatory each strategy's balancer reads its measurements from.
    const struct {
        LoadBalancingStrategy strategy;
        const char *observatory;
        const char *absent;
    } strategies[] = {
        {LoadBalancingStrategy::leastPing, "observatory", "burstObservatory"},
        {LoadBalancingStrategy::roundRobin, "observatory", "burstObservatory"},
        {LoadBalancingStrategy::leastLoad, "burstObservatory", "observatory"},
    };
    for (const auto &group : groups) {
        SCOPED_TRACE(group.name);
        for (const auto &s : strategies) {
            SCOPED_TRACE(std::string(toString(s.strategy)));
            for (bool optimize : {false, true}) {
                SCOPED_TRACE(optimize ? "optimised routing" : "plain routing");
                const auto built = build(group.nodes, true, optimize, s.strategy);
                const auto config = Json::parse(built.configJson);
                // Every node made it into the group, beside direct and blackhole.
                ASSERT_EQ(built.skippedCount, 0) << testing::PrintToString(built.warnings);
                ASSERT_EQ(config["outbounds"].size(), group.nodes.size() + 2);
                ASSERT_EQ(config["routing"]["balancers"][0]["strategy"]["type"], std::string(toString(s.strategy)));
                ASSERT_TRUE(config.contains(s.observatory));
                ASSERT_FALSE(config.contains(s.absent));
                expectAccepted(built);
            }
        }
    }
}
