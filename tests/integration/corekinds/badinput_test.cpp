// Bad input to the core library: StartCore answers the core's reason, no
// inbound (neither of the refused configuration nor of the connection that
// ran before) keeps listening, and the next good start works.
#include "corekinds.h"

#include "support/xraypeer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>

#include <nlohmann/json.hpp>

namespace corekinds {
namespace {

using testsupport::PeerProcess;
using testsupport::XrayPeer;

// What a case starts from: a good configuration (the builder's, of a live
// server) with its inbounds on `ports`, and a port another program listens on.
struct Context {
    QByteArray good;
    LocalPorts ports;
    int takenPort = 0;
};

struct BadInput {
    const char *name;
    QByteArray (*make)(const Context &);
    const char *reason;
};

void PrintTo(const BadInput &input, std::ostream *os)
{
    *os << input.name;
}

QByteArray edited(const QByteArray &json, void (*edit)(nlohmann::ordered_json &))
{
    auto config = nlohmann::ordered_json::parse(json.toStdString());
    edit(config);
    return QByteArray::fromStdString(config.dump(2));
}

QByteArray cutShort(const Context &c)
{
    return c.good.left(c.good.size() / 2);
}

QByteArray unknownProtocol(const Context &c)
{
    return edited(c.good, [](nlohmann::ordered_json &config) { config["outbounds"][0]["protocol"] = "tovana-nonesuch"; });
}

QByteArray takenInboundPort(const Context &c)
{
    return withLocalPorts(c.good, LocalPorts{c.ports.socks, c.takenPort});
}

// A REALITY link whose public key is no key, through the builder (which does
// not judge keys: the core does).
QByteArray malformedRealityKey(const Context &c)
{
    QString error;
    const QByteArray built = buildConfig(
        {QStringLiteral("vless://0f6d4c4e-8a52-4d5e-9a43-3c4cb8f0e8a1@127.0.0.1:4443?encryption=none&type=tcp"
                        "&security=reality&sni=peer.tovana.test&fp=chrome&pbk=not*a*key&sid=0123abcd#bad")},
        &error);
    return built.isEmpty() ? QByteArray() : withLocalPorts(built, c.ports);
}

class CoreRefusesBadInput : public ::testing::TestWithParam<BadInput> {
protected:
    void TearDown() override { CoreLibrary::instance().stop(); }
};

TEST_P(CoreRefusesBadInput, AnswersTheReasonLeavesNothingListeningAndStaysUsable)
{
    CoreLibrary &core = CoreLibrary::instance();
    ASSERT_TRUE(core.isOpen()) << core.error().toStdString();
    QString error;
    WebPage page;
    ASSERT_TRUE(page.start(&error)) << error.toStdString();
    const auto peer = XrayPeer::start(XrayPeer::Kind::VlessWs, &error);
    ASSERT_TRUE(peer) << error.toStdString();
    const QByteArray built = buildConfig({peer->link()}, &error);
    ASSERT_FALSE(built.isEmpty()) << error.toStdString();
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost));

    // A connection runs: the refused start replaces it.
    const LocalPorts before = LocalPorts::pick();
    ASSERT_EQ(core.start(withLocalPorts(built, before)).toStdString(), "");

    Context context;
    context.ports = LocalPorts::pick();
    context.good = withLocalPorts(built, context.ports);
    context.takenPort = other.serverPort();
    const QByteArray bad = GetParam().make(context);
    ASSERT_FALSE(bad.isEmpty());

    const QString reason = core.start(bad);
    EXPECT_THAT(reason.toStdString(), ::testing::HasSubstr(GetParam().reason));
    for (const int port : {before.socks, before.http, context.ports.socks, context.ports.http})
        EXPECT_FALSE(PeerProcess::accepts(port)) << "port " << port << " still listens";
    EXPECT_EQ(core.traffic(), (CoreLibrary::Traffic{0, 0})) << "a core still runs";

    const LocalPorts after = LocalPorts::pick();
    ASSERT_EQ(core.start(withLocalPorts(built, after)).toStdString(), "");
    const auto body = fetch(after.socksProxy(), page.url(QStringLiteral("/payload/1000")));
    ASSERT_TRUE(body) << peer->logs().toStdString();
    EXPECT_EQ(*body, QByteArray(1000, 't'));
    core.stop();
}

INSTANTIATE_TEST_SUITE_P(
    corekinds, CoreRefusesBadInput,
    ::testing::Values(BadInput{"bad_json", cutShort, "failed to read config file"},
                      BadInput{"unknown_protocol", unknownProtocol, "unknown config id: tovana-nonesuch"},
                      BadInput{"inbound_port_taken", takenInboundPort, "address already in use"},
                      BadInput{"malformed_reality_key", malformedRealityKey, "invalid \"password\": not*a*key"}),
    [](const auto &info) { return std::string(info.param.name); });

}
}
