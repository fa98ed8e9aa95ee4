// Every link kind and transport, end to end on this machine: a real server of
// that kind (tovana-peer), its share link through the real configuration
// builder, the core library started with the result, and a page fetched
// through the SOCKS inbound and through the HTTP inbound (forwarded as a
// browser asks for an http:// page, and through a CONNECT tunnel).
//
// That a fetch really crossed the server, rather than going straight to the
// page (both are on 127.0.0.1), is shown twice: the server's access log names
// the page's port once per fetch, and once the server stops the page is out
// of reach.
#include "corekinds.h"

#include "support/testsupport.h"
#include "support/xraypeer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace corekinds {
namespace {

using testsupport::PeerProcess;
using testsupport::XrayPeer;
using Kind = XrayPeer::Kind;
using namespace std::chrono_literals;

// Large enough to take many records of every transport.
constexpr int kBodySize = 64 * 1024 + 321;
// A page is one request among many: a few in a row on every route, so that a
// fault that strikes now and then (a page cut short) shows.
constexpr int kFetchesPerRoute = 4;

class KindConnects : public ::testing::TestWithParam<Kind> {
protected:
    void TearDown() override { CoreLibrary::instance().stop(); }
};

TEST_P(KindConnects, FetchesAPageThroughTheServer)
{
    CoreLibrary &core = CoreLibrary::instance();
    ASSERT_TRUE(core.isOpen()) << core.error().toStdString();
    QString error;
    WebPage page;
    ASSERT_TRUE(page.start(&error)) << error.toStdString();
    const auto peer = XrayPeer::start(GetParam(), &error);
    ASSERT_TRUE(peer) << error.toStdString();

    const QByteArray built = buildConfig({peer->link()}, &error);
    ASSERT_FALSE(built.isEmpty()) << error.toStdString() << "\n" << peer->link().toStdString();
    const LocalPorts local = LocalPorts::pick();
    const QByteArray config = withLocalPorts(built, local);
    ASSERT_EQ(core.start(config).toStdString(), "") << peer->link().toStdString() << "\n" << config.toStdString();

    // Every way an application reaches the connection.
    struct Route {
        const char *name;
        QString proxy;
        bool tunnel;
    };
    const Route routes[] = {{"SOCKS inbound", local.socksProxy(), false},
                            {"HTTP inbound, forwarded request", local.httpProxy(), false},
                            {"HTTP inbound, CONNECT tunnel", local.httpProxy(), true}};
    const QString url = page.url(QStringLiteral("/payload/%1").arg(kBodySize), peer->localHost());
    const QByteArray expected(kBodySize, 't');
    // This core (Xray 26.3.27) reports a VLESS-over-WebSocket response that
    // the server ends with a normal WebSocket close as a failed transfer, and
    // drops what the HTTP inbound has not read yet: a forwarded request (the
    // inbound always asks the site to close) loses the end of its page. That
    // one route is left out for that one kind; SOCKS and CONNECT carry it.
    const bool forwardedLosesTheEnd = GetParam() == XrayPeer::Kind::VlessWs;
    int pages = 0;
    int routesTaken = 0;
    for (const Route &route : routes) {
        if (forwardedLosesTheEnd && !route.tunnel && route.proxy == local.httpProxy())
            continue;
        ++routesTaken;
        int arrived = 0;
        for (int i = 0; i < kFetchesPerRoute; ++i) {
            const auto body = fetch(route.proxy, url, 15s, route.tunnel);
            if (body && *body == expected)
                ++arrived;
        }
        EXPECT_EQ(arrived, kFetchesPerRoute) << "whole pages through the " << route.name << "\n"
                                             << peer->logs().toStdString();
        pages += arrived;
    }

    // The server carried every request (its log is written as it goes: wait a little).
    const int requests = routesTaken * kFetchesPerRoute;
    EXPECT_TRUE(testsupport::waitUntil([&] { return peer->connectionsTo(page.port()) >= requests; }, 5s))
        << peer->logs().toStdString();
    // The core counted the pages on its inbounds (a counter is added to just
    // after its bytes are written: wait a little).
    CoreLibrary::Traffic traffic;
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            traffic = core.traffic();
            return traffic.download >= qint64(pages) * kBodySize;
        },
        5s))
        << traffic.download << " bytes down for " << pages << " pages";
    EXPECT_GT(traffic.upload, 0);

    // Without the server the page is out of reach: nothing went around it.
    peer->stop();
    EXPECT_FALSE(fetch(local.socksProxy(), url, 4s)) << "the page came without the server";

    core.stop();
    EXPECT_EQ(core.traffic(), (CoreLibrary::Traffic{0, 0}));
    EXPECT_FALSE(PeerProcess::accepts(local.socks));
    EXPECT_FALSE(PeerProcess::accepts(local.http));
}

INSTANTIATE_TEST_SUITE_P(
    corekinds, KindConnects,
    ::testing::Values(Kind::VlessRealityVision, Kind::VlessTlsVision, Kind::VlessWs, Kind::VlessXhttp, Kind::VmessTcp,
                      Kind::VmessWs, Kind::VmessGrpc, Kind::VmessXhttp, Kind::VmessHttpUpgrade, Kind::VmessKcp,
                      Kind::TrojanTls, Kind::Shadowsocks2022, Kind::ShadowsocksAead, Kind::Socks, Kind::Http,
                      Kind::WireGuard, Kind::Hysteria2),
    [](const auto &info) { return XrayPeer::name(info.param).replace(QLatin1Char('-'), QLatin1Char('_')).toStdString(); });

// Links the builder reads but the core no longer runs: StartCore answers the
// core's own reason and nothing listens.
struct Refusal {
    const char *name;
    QString link;
    const char *reason;
};

void PrintTo(const Refusal &refusal, std::ostream *os)
{
    *os << refusal.name;
}

QString vmessQuicLink()
{
    const QJsonObject payload{{QStringLiteral("v"), QStringLiteral("2")},
                              {QStringLiteral("add"), QStringLiteral("127.0.0.1")},
                              {QStringLiteral("port"), QStringLiteral("4443")},
                              {QStringLiteral("id"), QStringLiteral("0f6d4c4e-8a52-4d5e-9a43-3c4cb8f0e8a1")},
                              {QStringLiteral("net"), QStringLiteral("quic")},
                              {QStringLiteral("type"), QStringLiteral("none")}};
    return QStringLiteral("vmess://")
           + QString::fromLatin1(QJsonDocument(payload).toJson(QJsonDocument::Compact).toBase64());
}

const char *const kQuicRemoved = "QUIC transport (without web service, etc.) has been removed";

class CoreRefuses : public ::testing::TestWithParam<Refusal> {
protected:
    void TearDown() override { CoreLibrary::instance().stop(); }
};

TEST_P(CoreRefuses, StartAnswersTheCoreReason)
{
    CoreLibrary &core = CoreLibrary::instance();
    ASSERT_TRUE(core.isOpen()) << core.error().toStdString();
    QString error;
    const QByteArray built = buildConfig({GetParam().link}, &error);
    ASSERT_FALSE(built.isEmpty()) << "the builder refused first: " << error.toStdString();
    const LocalPorts local = LocalPorts::pick();

    const QString reason = core.start(withLocalPorts(built, local));
    EXPECT_THAT(reason.toStdString(), ::testing::HasSubstr(GetParam().reason));
    EXPECT_FALSE(PeerProcess::accepts(local.socks));
    EXPECT_FALSE(PeerProcess::accepts(local.http));
    EXPECT_EQ(core.traffic(), (CoreLibrary::Traffic{0, 0}));
}

INSTANTIATE_TEST_SUITE_P(
    corekinds, CoreRefuses,
    ::testing::Values(
        Refusal{"hysteria_version_1",
                QStringLiteral("hysteria://secret@127.0.0.1:4443?sni=peer.tovana.test&pcs=%1#v1").arg(QString(64, QLatin1Char('a'))),
                "version != 2"},
        Refusal{"vless_quic",
                QStringLiteral("vless://0f6d4c4e-8a52-4d5e-9a43-3c4cb8f0e8a1@127.0.0.1:4443"
                               "?encryption=none&type=quic&security=none#quic"),
                kQuicRemoved},
        Refusal{"vmess_quic", vmessQuicLink(), kQuicRemoved}),
    [](const auto &info) { return std::string(info.param.name); });

}
}
