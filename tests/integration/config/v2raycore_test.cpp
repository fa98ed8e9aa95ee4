// Configurations built from links V2Ray 4.34 understands (VMess, VLESS, Trojan
// and Shadowsocks over TCP and WebSocket) pass `v2ray -test`.
#include "config/xrayconfigbuilder.h"

#include "support/testsupport.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tovana;
using Json = nlohmann::ordered_json;

namespace {

std::vector<std::string> fixtureLinks()
{
    QFile file(testsupport::sourceDir() + QStringLiteral("/tests/data/config/v2ray_links.txt"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing v2ray_links.txt");
    std::vector<std::string> links;
    for (const auto &line : file.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            links.push_back(line.trimmed().toStdString());
    }
    return links;
}

// V2Ray 4.34 predates the "quic" sniffing target, which Xray (the core the
// client ships) knows and which optimised routing asks for. Only that one
// value is taken out before the older core reads the file; every other key,
// the observatory and balancer strategy included, goes through untouched
// (4.34 ignores the keys it does not know).
Json forV2Ray434(Json config)
{
    if (!config.contains("inbounds"))
        return config;
    for (auto &inbound : config["inbounds"]) {
        if (!inbound.contains("sniffing"))
            continue;
        auto &targets = inbound["sniffing"]["destOverride"];
        Json kept = Json::array();
        for (const auto &t : targets) {
            if (t != "quic")
                kept.push_back(t);
        }
        targets = kept;
    }
    return config;
}

struct V2RayRun {
    int exitCode;
    QString output;
};

V2RayRun v2rayTest(const QString &v2ray, const std::string &configJson)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the configuration");
    file.write(QByteArray::fromStdString(configJson));
    file.close();

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(v2ray, {QStringLiteral("-test"), QStringLiteral("-config"), path});
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        return {-1, QStringLiteral("v2ray did not finish")};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

class V2RayCoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        v2ray = QStandardPaths::findExecutable(QStringLiteral("v2ray"));
        if (v2ray.isEmpty())
            GTEST_SKIP() << "v2ray is not installed";
        links = fixtureLinks();
        ASSERT_GE(links.size(), 8u);
    }

    void expectAccepted(const XrayBuiltConfig &built, bool stripQuic)
    {
        auto config = Json::parse(built.configJson);
        const auto text = stripQuic ? forV2Ray434(config).dump(2) : built.configJson;
        const auto run = v2rayTest(v2ray, text);
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString() << "\n" << text;
        EXPECT_TRUE(run.output.contains(QStringLiteral("Configuration OK"))) << run.output.toStdString();
    }

    QString v2ray;
    std::vector<std::string> links;
};

XrayBuiltConfig build(std::vector<std::string> configs, bool balanced, bool optimize,
                      LoadBalancingStrategy strategy = LoadBalancingStrategy::leastPing)
{
    return testsupport::runTask(XrayConfigBuilder::build(std::move(configs), {}, balanced, optimize, strategy));
}

}

TEST_F(V2RayCoreTest, SingleServerConfigurationOfEachLinkIsAccepted)
{
    for (const auto &link : links) {
        SCOPED_TRACE(link);
        // As built: no sniffing, nothing to take out.
        expectAccepted(build({link}, false, false), false);
        expectAccepted(build({link}, false, true), true);
    }
}

TEST_F(V2RayCoreTest, BalancedGroupOfThreeNodesIsAcceptedWithEveryStrategy)
{
    const std::vector<std::string> group{links[0], links[2], links[4]}; // VMess WS, VLESS WS, Trojan TCP
    for (auto strategy : {LoadBalancingStrategy::leastPing, LoadBalancingStrategy::leastLoad,
                          LoadBalancingStrategy::roundRobin}) {
        SCOPED_TRACE(toString(strategy));
        const auto built = build(group, true, false, strategy);
        ASSERT_EQ(Json::parse(built.configJson)["outbounds"].size(), 5u);
        expectAccepted(built, false);
        expectAccepted(build(group, true, true, strategy), true);
    }
}

TEST_F(V2RayCoreTest, BalancedGroupOfAllKindsIsAccepted)
{
    expectAccepted(build(links, true, false), false);
}

TEST_F(V2RayCoreTest, TheOlderCoreRefusesOnlyTheQuicSniffingTarget)
{
    // Keeps the reason for forV2Ray434() honest: should a later v2ray accept
    // "quic", the stripping can go.
    const auto run = v2rayTest(v2ray, build({links[0]}, false, true).configJson);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.output.contains(QStringLiteral("unknown protocol: quic"))) << run.output.toStdString();
}
