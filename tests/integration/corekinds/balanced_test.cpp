// A balanced group of three loopback servers (leastPing, with the observatory
// the builder adds): when the server in use stops, traffic moves to a live one.
//
// How long that takes is set by the observatory: it probes every node, then
// sleeps for "probeInterval" before the next round. Until a round marks the
// stopped node dead, leastPing keeps choosing it (its last measured delay is
// still the best) and fetches fail; once the node's probe has failed (the
// core retries a refused dial for about two seconds first), they succeed
// through a live node. So the time is up to one probe interval, plus that
// failing probe, plus the last failing fetch.
#include "corekinds.h"

#include "support/testsupport.h"
#include "support/xraypeer.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <nlohmann/json.hpp>

#include <iostream>
#include <memory>
#include <vector>

namespace corekinds {
namespace {

using testsupport::XrayPeer;
using namespace std::chrono_literals;

// "30s", "500ms", "2m" as the core reads a duration; 0 when unreadable.
std::chrono::milliseconds duration(const std::string &text)
{
    std::size_t end = 0;
    double value = 0;
    try {
        value = std::stod(text, &end);
    } catch (const std::exception &) {
        return 0ms;
    }
    const std::string unit = text.substr(end);
    const double ms = unit == "ms" ? value : unit == "s" ? value * 1000 : unit == "m" ? value * 60000 : 0;
    return std::chrono::milliseconds(static_cast<long long>(ms));
}

// The kind of the group's three servers.
class BalancedGroup : public ::testing::TestWithParam<XrayPeer::Kind> {
protected:
    void TearDown() override { CoreLibrary::instance().stop(); }
};

TEST_P(BalancedGroup, TrafficMovesToALiveServerWhenTheOneInUseStops)
{
    CoreLibrary &core = CoreLibrary::instance();
    ASSERT_TRUE(core.isOpen()) << core.error().toStdString();
    QString error;
    // The page fetched, and the observatory's probe target on a port of its
    // own, so that a server's access log tells a fetch from a probe.
    WebPage page;
    WebPage probe;
    ASSERT_TRUE(page.start(&error)) << error.toStdString();
    ASSERT_TRUE(probe.start(&error)) << error.toStdString();
    std::vector<std::unique_ptr<XrayPeer>> peers;
    QStringList links;
    for (int i = 0; i < 3; ++i) {
        peers.push_back(XrayPeer::start(GetParam(), &error));
        ASSERT_TRUE(peers.back()) << error.toStdString();
        links << peers.back()->link();
    }

    const QByteArray built = buildConfig(links, &error, true, probe.url(QStringLiteral("/generate_204")));
    ASSERT_FALSE(built.isEmpty()) << error.toStdString();
    const auto config = nlohmann::ordered_json::parse(built.toStdString());
    ASSERT_TRUE(config.contains("observatory")) << built.toStdString();
    const std::string interval = config["observatory"].value("probeInterval", std::string());
    const std::chrono::milliseconds probeInterval = duration(interval);
    ASSERT_GT(probeInterval.count(), 0) << "probeInterval " << interval;
    ASSERT_EQ(config["routing"]["balancers"][0]["strategy"]["type"], "leastPing");

    const LocalPorts local = LocalPorts::pick();
    ASSERT_EQ(core.start(withLocalPorts(built, local)).toStdString(), "");

    // The first round of probes has reached every node.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            for (const auto &peer : peers) {
                if (peer->connectionsTo(probe.port()) < 1)
                    return false;
            }
            return true;
        },
        20s))
        << "the observatory did not probe every node";

    const QString url = page.url(QStringLiteral("/payload/4096"));
    ASSERT_TRUE(fetch(local.socksProxy(), url));
    int inUse = -1;
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            for (int i = 0; i < 3; ++i) {
                if (peers[i]->connectionsTo(page.port()) > 0)
                    inUse = i;
            }
            return inUse >= 0;
        },
        5s));

    peers[inUse]->stop();
    QElapsedTimer clock;
    clock.start();
    // Generous: two probe intervals and the time of the probes themselves.
    const auto limit = 2 * probeInterval + 30s;
    bool moved = false;
    while (!moved && clock.elapsed() < limit.count()) {
        moved = fetch(local.socksProxy(), url, 3s).has_value();
        if (!moved)
            QThread::msleep(200);
    }
    const qint64 failoverMs = clock.elapsed();
    ASSERT_TRUE(moved) << "no fetch succeeded within " << limit.count() << " ms of stopping the server in use";

    int carriedBy = -1;
    for (int i = 0; i < 3; ++i) {
        if (i != inUse && peers[i]->connectionsTo(page.port()) > 0)
            carriedBy = i;
    }
    EXPECT_GE(carriedBy, 0) << "the fetch after the stop was not carried by a live server";

    RecordProperty("failover_ms", static_cast<int>(failoverMs));
    RecordProperty("probe_interval", interval);
    std::cout << "[ balanced ] server " << inUse << " stopped; traffic moved to server " << carriedBy << " after "
              << failoverMs << " ms (observatory probeInterval " << interval << ")" << std::endl;
}

INSTANTIATE_TEST_SUITE_P(corekinds, BalancedGroup, ::testing::Values(XrayPeer::Kind::VmessTcp),
                         [](const auto &info) { return XrayPeer::name(info.param).replace(QLatin1Char('-'), QLatin1Char('_')).toStdString(); });

}
}
