/*
 * Table-driven checks of three static helpers of LibcoreDesktopService. The first decides whether
 * a config's routing rules send traffic to the "direct" outbound. The second decides whether rules
 * send certain fixed addresses through the tunnel. The third splits a "download,upload" traffic
 * text into two counters. Each test walks a local array of cases and streams the input into the
 * failure message, so a failing row can be identified.
 */
#include "engine/libcoredesktopservice.h"

#include <gtest/gtest.h>

using namespace tovana;

namespace {

// Splices the JSON fragment unescaped into routing.rules through %1, so each case only has to
// supply the rules array, and that fragment must be valid JSON on its own.
QString withRules(const char *rules)
{
    return QStringLiteral(R"({"routing": {"rules": %1}})").arg(QString::fromLatin1(rules));
}

TEST(RoutingChecks, UsesDirectRouting)
{
    struct Case {
        QString config;
        bool expected;
    };
    // Only a rule object whose outboundTag is exactly "direct" counts. A bare "direct" string in
    // the array does not, "Direct" does not since the match is case-sensitive, a config without
    // rules does not, and text that is not JSON gives false.
    const Case cases[] = {
        {withRules(R"([{"type": "field", "domain": ["domain:ru"], "outboundTag": "direct"}])"), true},
        {withRules(R"([{"outboundTag": "proxy"}, "direct"])"), false},
        {withRules(R"([{"outboundTag": "Direct"}])"), false},
        {QStringLiteral(R"({"routing": {"domainStrategy": "UseIp"}})"), false},
        {QStringLiteral("not json"), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LibcoreDesktopService::_usesDirectRouting(c.config), c.expected) << c.config.toStdString();
}

TEST(RoutingChecks, RoutesDnsThroughTunnel)
{
    struct Case {
        const char *rules;
        bool expected;
    };
    const Case cases[] = {
        {R"([{"ip": ["1.1.1.1"], "outboundTag": "proxy"}])", true},
        {R"([{"ip": ["10.0.0.0/8", "8.8.8.8"], "balancerTag": "tovana-load-balanced"}])", true},
        {R"([{"ip": ["8.8.8.8"], "balancerTag": "b", "outboundTag": "direct"}])", true},
        {R"([{"ip": ["1.1.1.1"], "outboundTag": "direct"}])", false},
        {R"([{"ip": ["1.1.1.1"]}])", false},
        {R"([{"ip": ["1.1.1.1"], "balancerTag": null, "outboundTag": "proxy"}])", true},
        {R"([{"ip": ["1.1.1.1"], "outboundTag": null}])", false},
        {R"([{"ip": ["9.9.9.9"], "outboundTag": "proxy"}])", false},
        {R"([{"ip": "1.1.1.1", "outboundTag": "proxy"}])", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LibcoreDesktopService::_routesDnsThroughTunnel(withRules(c.rules)), c.expected) << c.rules;
}

TEST(TrafficText, DownloadThenUploadZeroForWhatIsNotANumber)
{
    struct Case {
        const char *text;
        qint64 download;
        qint64 upload;
    };
    // Per these cases the text is split at the comma and each side is trimmed. A side that is not
    // a number, or is missing, becomes 0. Values beyond 32 bits, such as 5000000000, survive
    // intact because the counters are qint64.
    const Case cases[] = {
        {"1024,512", 1024, 512},
        {"1024", 1024, 0},
        {"abc,def", 0, 0},
        {"", 0, 0},
        {" 7 , 8 ", 7, 8},
        {"9,x", 9, 0},
        {"5000000000,6000000000", 5'000'000'000LL, 6'000'000'000LL},
    };
    for (const Case &c : cases) {
        // _parseTraffic returns download first, then upload.
        const auto [down, up] = LibcoreDesktopService::_parseTraffic(QString::fromLatin1(c.text));
        EXPECT_EQ(down, c.download) << c.text;
        EXPECT_EQ(up, c.upload) << c.text;
    }
}

}
