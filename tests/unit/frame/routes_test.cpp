/*
 * Tests the route table and the NavigatorUtil helpers. The fixture fills a Router with the
 * configured routes and installs it through Application::setRouter, and the router is cleared
 * again after each test. Navigations are captured by RecordingNavigator. Web-view route names
 * carry their parameters in an encoded query string, while extra arguments travel beside the name
 * as an ArgumentMap.
 */
#include "frame/application.h"
#include "frame/navigatorutil.h"
#include "frame/routecodec.h"
#include "frame/router.h"
#include "frame/routers.h"
#include "frame/statemodel.h"
#include "frame/webviewrequest.h"

#include "recordingnavigator.h"

#include <gtest/gtest.h>

#include <functional>

using frametest::RecordingNavigator;
using tovana::Application;
using tovana::NavigatorUtil;
using tovana::RouteCodec;
using tovana::Router;
using tovana::Routers;
using tovana::WebViewRequest;
using Kind = RecordingNavigator::Kind;

namespace {

class RoutesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Routers::configureRoutes(router);
        Application::setRouter(&router);
    }
    // The router is a fixture member destroyed with the fixture, so the global pointer to it must
    // be cleared before later tests run.
    void TearDown() override { Application::setRouter(nullptr); }

    Router router;
    RecordingNavigator navigator;
};

// paths() must list the routes in the order they were added.
TEST_F(RoutesTest, TableHoldsTheNamedRoutesInOrder)
{
    EXPECT_EQ(router.paths(),
              (QStringList{"/", "/dashboard", "/settings", "/about", "/login", "/web-view"}));
}

// A query string is ignored for matching and cut from page->path, so "/?from=menu" gives path "/".
// A trailing slash, different case, missing leading slash or empty name all fail to match.
TEST_F(RoutesTest, EachRouteBuildsItsScreen)
{
    const std::pair<const char *, const char *> cases[] = {
        {"/", "DefaultAuthPage"},          {"/dashboard", "HomeExPage"},
        {"/settings", "SettingExPage"},    {"/about", "AboutPage"},
        {"/login", "AuthLoginExactV2Page"}, {"/web-view", "WebViewWidgetCustom"},
        {"/?from=menu", "DefaultAuthPage"},
    };
    for (const auto &[name, screen] : cases) {
        const auto page = router.match(QString::fromLatin1(name));
        ASSERT_TRUE(page) << name;
        EXPECT_EQ(page->screen, QString::fromLatin1(screen)) << name;
        EXPECT_EQ(page->path, QString::fromLatin1(name).section('?', 0, 0));
    }
    for (const char *unknown : {"/dashboard/", "/Dashboard", "dashboard", "/nope", ""})
        EXPECT_FALSE(router.match(QString::fromLatin1(unknown))) << unknown;
}

TEST_F(RoutesTest, SignInAndHomeReplaceOthersPush)
{
    struct Case {
        const char *label;
        std::function<void(tovana::Navigator *)> go;
        Kind kind;
        const char *path;
    };
    // Login clears the whole stack, the dashboard replaces the top page, settings, about and web
    // view push, and back pops. goWebView needs extra texts, so it is wrapped in a lambda to fit
    // the one-argument signature.
    const Case cases[] = {
        {"login", &NavigatorUtil::goLoginPage, Kind::ReplaceAll, "/login"},
        {"dashboard", &NavigatorUtil::goDashboardPage, Kind::Replace, "/dashboard"},
        {"settings", &NavigatorUtil::goSettingPage, Kind::Push, "/settings"},
        {"about", &NavigatorUtil::goAboutPage, Kind::Push, "/about"},
        {"webView", [](tovana::Navigator *n) { NavigatorUtil::goWebView(n, "Help", "https://example.com"); },
         Kind::Push, "/web-view"},
        {"back", &NavigatorUtil::goBack, Kind::Pop, ""},
    };
    // Each helper runs on a fresh recorder, so exactly one entry is expected per case.
    for (const Case &c : cases) {
        RecordingNavigator recorder;
        c.go(&recorder);
        ASSERT_EQ(recorder.entries.size(), 1u) << c.label;
        EXPECT_EQ(recorder.entries[0].kind, c.kind) << c.label;
        EXPECT_EQ(recorder.entries[0].path, QString::fromLatin1(c.path)) << c.label;
    }
}

// A null navigator, or no router at all, turns every helper into a no-op, including goBack, which
// needs no route table.
TEST_F(RoutesTest, NothingHappensWithoutRouterOrNavigator)
{
    NavigatorUtil::goSettingPage(nullptr);
    Application::setRouter(nullptr);
    NavigatorUtil::goLoginPage(&navigator);
    NavigatorUtil::goBack(&navigator);
    NavigatorUtil::goWebView(&navigator, "x", "https://example.com");
    EXPECT_TRUE(navigator.entries.empty());
}

// The value goWebView returns becomes ready only once the pushed page's model is destroyed.
// Clearing entries drops the recorder's shared_ptr to that model.
TEST_F(RoutesTest, AWebPageVisitEndsWhenThePageCloses)
{
    auto visit = NavigatorUtil::goWebView(&navigator, "Help", "https://example.com");
    ASSERT_EQ(navigator.entries.size(), 1u);
    EXPECT_FALSE(visit.isReady());
    navigator.entries.clear();  // the page goes away with its state
    EXPECT_TRUE(visit.isReady());

    // Nothing shown: nothing to wait for.
    EXPECT_TRUE(NavigatorUtil::goWebView(nullptr, "Help", "https://example.com").isReady());
    // With no router nothing is pushed, so the visit is ready at once.
    Application::setRouter(nullptr);
    EXPECT_TRUE(NavigatorUtil::goWebView(&navigator, "Help", "https://example.com").isReady());
}

// Two dashboard visits must get two distinct StateModel objects. A server change recorded on the
// first must leave the second at 0.
TEST_F(RoutesTest, EveryHomeVisitGetsItsOwnState)
{
    NavigatorUtil::goDashboardPage(&navigator);
    NavigatorUtil::goDashboardPage(&navigator);
    ASSERT_EQ(navigator.entries.size(), 2u);
    auto *first = qobject_cast<tovana::StateModel *>(navigator.entries[0].model.get());
    auto *second = qobject_cast<tovana::StateModel *>(navigator.entries[1].model.get());
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    first->doTimeServerChange();
    EXPECT_EQ(second->serverChangedAt(), 0);
}

struct WebCase {
    const char *label;
    const char *subtitle;
    const char *url;
};

class WebViewRouteTest : public RoutesTest, public ::testing::WithParamInterface<WebCase> {};

// The name must contain one '?' and three '&'-separated parameters even when the texts contain
// '?', '&' or '=', which shows they are encoded. The pushed request must then give back the texts
// unchanged, a fixed title, and no exit check or cache flag.
TEST_P(WebViewRouteTest, ParametersArriveUnchanged)
{
    const WebCase &c = GetParam();
    const QString subtitle = QString::fromUtf8(c.subtitle);
    const QString url = QString::fromUtf8(c.url);

    // The query has exactly its three parameters whatever the texts hold.
    const QString name = NavigatorUtil::webViewRouteName(subtitle, url);
    EXPECT_EQ(name.count('?'), 1);
    EXPECT_EQ(name.section('?', 1).split('&').size(), 3);

    NavigatorUtil::goWebView(&navigator, subtitle, url);
    ASSERT_EQ(navigator.entries.size(), 1u);
    EXPECT_EQ(navigator.entries[0].kind, Kind::Push);
    auto *request = qobject_cast<WebViewRequest *>(navigator.entries[0].model.get());
    ASSERT_TRUE(request);
    EXPECT_EQ(request->titleName(), QStringLiteral("Tovana"));
    EXPECT_EQ(request->subtitleName(), subtitle);
    EXPECT_EQ(request->url(), url);
    EXPECT_FALSE(request->clearCacheAndStorage());
    EXPECT_FALSE(request->hasExitCheck());
    EXPECT_FALSE(request->isExitUrl(url));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WebViewRouteTest,
    ::testing::Values(
        WebCase{"plain", "Privacy policy", "https://example.com/privacy"},
        WebCase{"ampersandAndQuestion", "Terms & conditions? Read & agree", "https://example.com/p?a=1&b=2#top"},
        WebCase{"equalsHashPercent", "a=b #1 100% +plus", "https://example.com/?q=a%20b&x=%26"},
        WebCase{"quotesAndBackslash", "say \"hi\" \\ 'there'", "https://example.com/\"x\""},
        WebCase{"vietnamese", "Chính sách quyền riêng tư", "https://ví-dụ.vn/đường-dẫn"},
        WebCase{"empty", "", ""}),
    [](const auto &info) { return std::string(info.param.label); });

// Extra arguments arrive as an ArgumentMap beside the route name: an exit predicate, an exit
// callback, and the cache flag given as the text "true". exited() must run the callback exactly
// once.
TEST_F(RoutesTest, WebViewTakesExitCheckAndCacheFlagFromArgumentMap)
{
    int exits = 0;
    tovana::ArgumentMap arguments{
        {"onExitedUrl", tovana::ExitUrlPredicate([](const QString &u) { return u.startsWith("https://done"); })},
        {"callbackExitUrl", tovana::ExitCallback([&exits] { ++exits; })},
        {"requiredClearCacheAndStorage", QStringLiteral("true")},
    };
    auto page = router.match(NavigatorUtil::webViewRouteName("s", "https://a"), arguments);
    ASSERT_TRUE(page);
    auto *request = qobject_cast<WebViewRequest *>(page->model.get());
    ASSERT_TRUE(request);
    EXPECT_TRUE(request->clearCacheAndStorage());
    EXPECT_TRUE(request->hasExitCheck());
    EXPECT_TRUE(request->isExitUrl("https://done/ok"));
    EXPECT_FALSE(request->isExitUrl("https://a"));
    request->exited();
    EXPECT_EQ(exits, 1);
}

// Arguments of any other shape (empty, a bare string, a number) leave the defaults in place, and
// exited() then has no callback to run.
TEST_F(RoutesTest, WebViewIgnoresArgumentsThatAreNotAMap)
{
    for (const tovana::RouteArguments &arguments :
         {tovana::RouteArguments(), tovana::RouteArguments(QStringLiteral("true")), tovana::RouteArguments(42)}) {
        auto page = router.match(NavigatorUtil::webViewRouteName("s", "https://a"), arguments);
        ASSERT_TRUE(page);
        auto *request = qobject_cast<WebViewRequest *>(page->model.get());
        EXPECT_FALSE(request->clearCacheAndStorage());
        EXPECT_FALSE(request->hasExitCheck());
        request->exited();   // no action: nothing happens
    }
}

// subtitleName is JSON-decoded. Invalid or unterminated JSON gives an empty subtitle, the first of
// two duplicate parameters wins, and the JSON number 42 becomes the text "42".
TEST_F(RoutesTest, WebViewToleratesMissingOrMalformedParameters)
{
    const std::pair<const char *, const char *> cases[] = {
        {"/web-view", ""},
        {"/web-view?subtitleName=not-json", ""},
        {"/web-view?subtitleName=%22first%22&subtitleName=%22second%22", "first"},
        {"/web-view?subtitleName=%22unterminated", ""},
        {"/web-view?subtitleName=42", "42"},
    };
    for (const auto &[name, expected] : cases) {
        auto page = router.match(QString::fromLatin1(name));
        ASSERT_TRUE(page) << name;
        auto *request = qobject_cast<WebViewRequest *>(page->model.get());
        EXPECT_EQ(request->subtitleName(), QString::fromLatin1(expected)) << name;
    }
}

// encodeComponent leaves only letters, digits and -_.!~*'() as they are and percent-encodes the
// UTF-8 bytes of everything else, e.g. Đ becomes %C4%90. encodeParameter JSON-encodes first, which
// is why the text arrives wrapped in %22 quotes. jsonDecode of "{" gives an empty optional.
TEST(RouteCodecTest, EncodesAsAUriComponent)
{
    EXPECT_EQ(RouteCodec::encodeComponent("a b&c?d=e#f/g"), QStringLiteral("a%20b%26c%3Fd%3De%23f%2Fg"));
    EXPECT_EQ(RouteCodec::encodeComponent("AZaz09-_.!~*'()"), QStringLiteral("AZaz09-_.!~*'()"));
    EXPECT_EQ(RouteCodec::encodeComponent("Đ"), QStringLiteral("%C4%90"));
    EXPECT_EQ(RouteCodec::encodeParameter("Tovana"), QStringLiteral("%22Tovana%22"));
    EXPECT_EQ(RouteCodec::encodeComponent(RouteCodec::jsonEncode(false)), QStringLiteral("false"));
    EXPECT_EQ(RouteCodec::jsonDecode(RouteCodec::jsonEncode(QStringLiteral("a\"b\\c\n"))),
              QStringLiteral("a\"b\\c\n"));
    EXPECT_FALSE(RouteCodec::jsonDecode(QStringLiteral("{")));
}

}
