// The about screen's texts, the support sheets' channels and hotlines, the
// link launcher's answer and toast, and the web page screen's navigation rules.
#include "frame/application.h"
#include "frame/navigator.h"
#include "frame/platformservices.h"
#include "frame/router.h"
#include "frame/screenpresence.h"
#include "frame/toaster.h"
#include "frame/webviewrequest.h"
#include "storage/appconfig.h"
#include "ui/aboutinfo.h"
#include "ui/linklauncher.h"
#include "ui/supportcontacts.h"
#include "ui/webpagestate.h"

#include <QFile>
#include <QSignalSpy>
#include <QUrl>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>

using namespace tovana;

// Lets GoogleTest print a QString as quoted text when a comparison fails.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Records each toast's text and type in call order. The duration and the optional argument are
// ignored, and dismiss does nothing.
struct RecordingToaster : Toaster {
    QStringList texts;
    QList<ToastType> types;
    void showToast(const QString &text, ToastType type, std::chrono::milliseconds, std::optional<int>) override
    {
        texts << text;
        types << type;
    }
    void dismiss() override {}
};

// Counts navigation calls without moving anything. replace and replaceAll share one counter, so
// cases can only tell replaces apart from pushes and pops.
struct RecordingNavigator : Navigator {
    int pushes = 0;
    int replaces = 0;
    int pops = 0;
    void push(RoutePage) override { ++pushes; }
    void replace(RoutePage) override { ++replaces; }
    void replaceAll(RoutePage) override { ++replaces; }
    void pop() override { ++pops; }
};

// Fills every contact field and three hotlines, so each expected text in the cases below comes
// from here. Each hotline entry holds display text, dialled number and country, in that order.
AppConfig testConfig()
{
    AppConfig config = AppConfig::defaults();
    config.productWebsite = QStringLiteral("https://example.test");
    config.zaloLink = QStringLiteral("https://zalo.me/123");
    config.telegramLink = QStringLiteral("https://t.me/helpdesk");
    config.telegramHandle = QStringLiteral("@helpdesk");
    config.whatsappLink = QStringLiteral("https://chat.whatsapp.com/abc");
    config.hotlines = {
        {QStringLiteral("+7 900 000-00-01"), QStringLiteral("+79000000001"), QStringLiteral("RU")},
        {QStringLiteral("0900 000 002"), QStringLiteral("+84900000002"), QStringLiteral("VN")},
        {QStringLiteral("0900 000 003"), QStringLiteral("+84900000003"), QStringLiteral("VN")},
    };
    // Blocked prefix for the navigation rule cases. Only addresses that start with exactly this
    // string are refused by prefix.
    config.blockedVideoPrefix = QStringLiteral("https://video.example/");
    return config;
}

// ---- Support channels -------------------------------------------------------------

struct ChannelCase {
    const char *key;
    const char *title;
    const char *subtitle;
    // Compared as a QRgb, alpha included.
    QRgb color;
    const char *link;
    bool opensHotlines;
};

TEST(SupportChannels, AreTheFourChannelsInOrderWithTheirTextsColoursAndLinks)
{
    // Expected order: zalo, telegram, whatsapp, hotline. The telegram subtitle embeds the
    // configured handle. The hotline row has no link and is the only row that opens the hotline
    // list.
    const ChannelCase expected[] = {
        {"zalo", "Zalo", "Kênh chính · tiếng Việt", 0xFF0068FF, "https://zalo.me/123", false},
        {"telegram", "Telegram", "@helpdesk · русский / tiếng Việt", 0xFF0088CC, "https://t.me/helpdesk", false},
        {"whatsapp", "WhatsApp", "Nhóm hỗ trợ", 0xFF25D366, "https://chat.whatsapp.com/abc", false},
        {"hotline", "Hotline", "Gọi trực tiếp", 0xFFE50914, "", true},
    };
    const QList<SupportChannel> channels = supportChannels(testConfig());
    ASSERT_EQ(channels.size(), 4);
    for (int i = 0; i < 4; ++i) {
        // Tags any failure in this pass with the channel key.
        SCOPED_TRACE(expected[i].key);
        EXPECT_EQ(channels[i].key, QString::fromUtf8(expected[i].key));
        EXPECT_EQ(channels[i].title, QString::fromUtf8(expected[i].title));
        EXPECT_EQ(channels[i].subtitle, QString::fromUtf8(expected[i].subtitle));
        EXPECT_EQ(channels[i].color.rgba(), expected[i].color);
        EXPECT_EQ(channels[i].link, QString::fromUtf8(expected[i].link));
        EXPECT_EQ(channels[i].opensHotlines, expected[i].opensHotlines);
    }
}

TEST(SupportChannels, IconsAreBundled)
{
    for (const SupportChannel &channel : supportChannels(testConfig())) {
        SCOPED_TRACE(channel.key.toStdString());
        // Each channel's icon name must match an .svg file under :/tovana/icons/ in the built
        // resources.
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/tovana/icons/%1.svg").arg(channel.icon)));
    }
}

TEST(SupportChannels, TintIsTheColourAtFourteenPercent)
{
    // The tint keeps the colour's RGB and changes only its alpha, to about 0.14. The 0.005 margin
    // allows for rounding in QColor's stored alpha.
    const QColor tint = channelTint(QColor::fromRgba(SupportColors::zalo));
    EXPECT_EQ(tint.rgb(), QColor::fromRgba(SupportColors::zalo).rgb());
    EXPECT_NEAR(tint.alphaF(), 0.14, 0.005);
}

TEST(SupportContacts, HotlinesKeepTheirOrderAndDialTheirNumber)
{
    SupportContacts contacts(testConfig(), nullptr);
    const QVariantList hotlines = contacts.hotlines();
    ASSERT_EQ(hotlines.size(), 3);
    // Each row holds display text, dial number, country and link. The link is 'tel:' followed by
    // the dial number, so +84900000002 becomes tel:+84900000002.
    const char *expected[][4] = {
        {"+7 900 000-00-01", "+79000000001", "RU", "tel:+79000000001"},
        {"0900 000 002", "+84900000002", "VN", "tel:+84900000002"},
        {"0900 000 003", "+84900000003", "VN", "tel:+84900000003"},
    };
    for (int i = 0; i < 3; ++i) {
        const QVariantMap row = hotlines[i].toMap();
        EXPECT_EQ(row.value(QStringLiteral("display")).toString(), QString::fromUtf8(expected[i][0]));
        EXPECT_EQ(row.value(QStringLiteral("dial")).toString(), QString::fromUtf8(expected[i][1]));
        EXPECT_EQ(row.value(QStringLiteral("country")).toString(), QString::fromUtf8(expected[i][2]));
        EXPECT_EQ(row.value(QStringLiteral("link")).toString(), QString::fromUtf8(expected[i][3]));
    }
}

TEST(SupportContacts, ChannelRowsCarryWhatTheCardsShow)
{
    SupportContacts contacts(testConfig(), nullptr);
    const QVariantList channels = contacts.channels();
    ASSERT_EQ(channels.size(), 4);
    // Index 1 is telegram, following the order checked above. The row carries color and tint as
    // QColor values.
    const QVariantMap telegram = channels[1].toMap();
    EXPECT_EQ(telegram.value(QStringLiteral("subtitle")).toString(), QStringLiteral("@helpdesk · русский / tiếng Việt"));
    EXPECT_EQ(telegram.value(QStringLiteral("color")).value<QColor>().rgba(), SupportColors::telegram);
    EXPECT_NEAR(telegram.value(QStringLiteral("tint")).value<QColor>().alphaF(), 0.14, 0.005);
    EXPECT_FALSE(telegram.value(QStringLiteral("opensHotlines")).toBool());
    // Index 3 is the hotline channel.
    EXPECT_TRUE(channels[3].toMap().value(QStringLiteral("opensHotlines")).toBool());
}

TEST(SupportContacts, DefaultsHaveOneRussianThenTwoVietnameseHotlines)
{
    // Uses AppConfig::defaults rather than testConfig, so the built-in hotline list itself must
    // keep RU first, then two VN.
    SupportContacts contacts(AppConfig::defaults(), nullptr);
    const QVariantList hotlines = contacts.hotlines();
    ASSERT_EQ(hotlines.size(), 3);
    EXPECT_EQ(hotlines[0].toMap().value(QStringLiteral("country")).toString(), QStringLiteral("RU"));
    EXPECT_EQ(hotlines[1].toMap().value(QStringLiteral("country")).toString(), QStringLiteral("VN"));
    EXPECT_EQ(hotlines[2].toMap().value(QStringLiteral("country")).toString(), QStringLiteral("VN"));
}

// ---- About screen texts -------------------------------------------------------------

TEST(AboutInfo, VersionLine)
{
    // An empty or all-space version falls back to the waiting line, which ends in '...'. Any other
    // version is placed after the fixed prefix.
    EXPECT_EQ(AboutInfo::versionLineFor(QStringLiteral("1.4.2")), QStringLiteral("Phiên bản 1.4.2"));
    EXPECT_EQ(AboutInfo::versionLineFor(QString()), QStringLiteral("Phiên bản..."));
    EXPECT_EQ(AboutInfo::versionLineFor(QStringLiteral("  ")), QStringLiteral("Phiên bản..."));
}

TEST(AboutInfo, ReadsThePackageVersionWhenLoaded)
{
    // The version '1.4.2' registered here is the one load() is expected to show.
    PlatformServices::registerPackageInfo(PackageInfo{QStringLiteral("Tovana"), QStringLiteral("tovana.app"),
                                                      QStringLiteral("1.4.2"), QStringLiteral("7")});
    AboutInfo info;
    // Before load() only the waiting line shows. load() must emit versionLineChanged exactly once
    // when the line changes.
    EXPECT_EQ(info.versionLine(), QStringLiteral("Phiên bản..."));
    QSignalSpy changed(&info, &AboutInfo::versionLineChanged);
    info.load();
    EXPECT_EQ(info.versionLine(), QStringLiteral("Phiên bản 1.4.2"));
    EXPECT_EQ(changed.count(), 1);
    // Reset at the end of the case itself, since no fixture does it, so the registered package
    // info does not leak into later cases.
    PlatformServices::reset();
}

TEST(AboutInfo, AnUnreadableVersionKeepsTheWaitingLine)
{
    // With nothing registered, load() leaves the waiting line in place.
    PlatformServices::reset();
    AboutInfo info;
    info.load();
    EXPECT_EQ(info.versionLine(), QStringLiteral("Phiên bản..."));
}

TEST(AboutInfo, FooterNamesTheYearAndTheProduct)
{
    // The year is passed in, so the expected text does not depend on the current date.
    EXPECT_EQ(AboutInfo::footerLineFor(2026), QStringLiteral("© 2026 Tovana"));
}

// ---- Link launcher ------------------------------------------------------------------

class LinkLauncherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The platform launcher records every address it gets and returns the fixture's answer;
        // cases set answer to false to make the launch fail.
        PlatformServices::registerUrlLauncher([this](const QUrl &url) {
            launched << url.toString();
            return answer;
        });
        // Parented to screen, which deletes it when the fixture is destroyed. screen is also the
        // object that ScreenPresence marks as gone.
        launcher = new LinkLauncher(&screen);
        launcher->setToaster(&toaster);
    }
    void TearDown() override { PlatformServices::reset(); }

    QObject screen;
    LinkLauncher *launcher = nullptr;
    RecordingToaster toaster;
    QStringList launched;
    bool answer = true;
};

TEST_F(LinkLauncherTest, AnOpenedLinkShowsNothing)
{
    EXPECT_TRUE(launcher->open(QStringLiteral("https://zalo.me/123")));
    EXPECT_EQ(launched, QStringList{QStringLiteral("https://zalo.me/123")});
    EXPECT_TRUE(toaster.texts.isEmpty());
}

TEST_F(LinkLauncherTest, AFailureOnAShownScreenNamesTheAddress)
{
    answer = false;
    QSignalSpy failed(launcher, &LinkLauncher::failed);
    // The platform answered false, so open returns false, shows one toast naming the address and
    // emits failed once.
    EXPECT_FALSE(launcher->open(QStringLiteral("tel:+84900000002")));
    EXPECT_EQ(launched, QStringList{QStringLiteral("tel:+84900000002")});
    EXPECT_EQ(toaster.texts, QStringList{QStringLiteral("Không thể mở liên kết: tel:+84900000002")});
    EXPECT_EQ(failed.count(), 1);
}

TEST_F(LinkLauncherTest, AFailureAfterTheScreenWentIsSilent)
{
    answer = false;
    // Once the screen is marked gone, a failed open shows no toast.
    ScreenPresence::markGone(&screen);
    EXPECT_FALSE(launcher->open(QStringLiteral("https://t.me/helpdesk")));
    EXPECT_TRUE(toaster.texts.isEmpty());
}

TEST_F(LinkLauncherTest, AnAddressWithoutSchemeNeverReachesThePlatform)
{
    // Empty, blank, scheme-less and unparseable addresses each fail before the platform is called,
    // but each still shows one toast.
    for (const char *address : {"", "   ", "zalo.me/123", "http://[broken"}) {
        SCOPED_TRACE(address);
        toaster.texts.clear();
        EXPECT_FALSE(launcher->open(QString::fromUtf8(address)));
        EXPECT_EQ(toaster.texts.size(), 1);
    }
    EXPECT_TRUE(launched.isEmpty());
}

TEST(LinkLauncher, WithoutAPlatformLauncherNothingOpens)
{
    // With no URL launcher registered, open fails and shows the same toast as a refused launch.
    PlatformServices::reset();
    QObject screen;
    RecordingToaster toaster;
    // Owned by screen and freed when screen goes out of scope.
    auto *launcher = new LinkLauncher(&screen);
    launcher->setToaster(&toaster);
    EXPECT_FALSE(launcher->open(QStringLiteral("https://example.test")));
    EXPECT_EQ(toaster.texts, QStringList{QStringLiteral("Không thể mở liên kết: https://example.test")});
}

// ---- Web page screen ------------------------------------------------------------------

class WebPageStateTest : public ::testing::Test {
protected:
    // Each case gets the test config, the recording navigator, an empty router and a web view
    // marked available. TearDown clears every one of them, so none outlives the case.
    void SetUp() override
    {
        AppConfig::setInstanceForTests(testConfig());
        Application::setNavigator(&navigator);
        Application::setRouter(&router);
        PlatformServices::registerWebView(true);
    }
    void TearDown() override
    {
        Application::setNavigator(nullptr);
        Application::setRouter(nullptr);
        AppConfig::resetInstanceForTests();
        PlatformServices::reset();
    }

    // A request whose exit addresses begin with "https://done.example".
    WebViewRequest *request(const QString &url = QStringLiteral("https://page.example/"), bool clear = false)
    {
        return new WebViewRequest(
            QStringLiteral("Tovana"), QStringLiteral("Điều khoản & dịch vụ?"), url, clear,
            [this](const QString &address) {
                checked << address;
                return address.startsWith(QStringLiteral("https://done.example"));
            },
            [this] { ++exits; }, &screen);
    }

    QObject screen;
    RecordingNavigator navigator;
    Router router;
    QStringList checked;
    int exits = 0;
};

TEST_F(WebPageStateTest, ShowsTheRequestsTexts)
{
    WebPageState state(&screen);
    state.setRequest(request());
    EXPECT_EQ(state.title(), QStringLiteral("Tovana"));
    EXPECT_EQ(state.subtitle(), QStringLiteral("Điều khoản & dịch vụ?"));
    EXPECT_EQ(state.pageUrl(), QStringLiteral("https://page.example/"));
    EXPECT_FALSE(state.clearFirst());
    // An https address with a web view available gives Page content and no message.
    EXPECT_EQ(state.content(), WebPageState::Page);
    EXPECT_TRUE(state.message().isEmpty());
}

TEST_F(WebPageStateTest, NavigationRules)
{
    // Each address is checked as a main-frame navigation. A refused one must emit
    // navigationRefused exactly once; an allowed one must not emit it at all.
    struct Case {
        const char *url;
        bool allowed;
    } cases[] = {
        {"https://page.example/next", true},
        {"https://done.example/ok?x=1", false},           // the request's exit
        {"https://video.example/watch?v=1", false},       // the blocked prefix
        {"https://video.example.org/", true},             // only the prefix itself
        {"http://video.example/", true},
        {"about:blank", true},
        // Nothing but the web in the main frame; never another program.
        {"file:///etc/passwd", false},
        {"mailto:support@tovana.example", false},
        {"tg://resolve?domain=tovana", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<b>x</b>", false},
        {"HTTPS://page.example/upper", true},
    };
    WebPageState state(&screen);
    state.setRequest(request());
    QSignalSpy refused(&state, &WebPageState::navigationRefused);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        const int before = refused.count();
        EXPECT_EQ(state.allowNavigation(QString::fromUtf8(c.url)), c.allowed);
        EXPECT_EQ(refused.count() - before, c.allowed ? 0 : 1);
    }
    // Refusing a navigation neither leaves the screen nor runs the exit action.
    EXPECT_EQ(navigator.pops, 0);
    EXPECT_EQ(exits, 0);
    // A frame inside the page may hold data: or about:srcdoc content.
    EXPECT_TRUE(state.allowNavigation(QStringLiteral("data:text/html,<b>x</b>"), false));
    EXPECT_TRUE(state.allowNavigation(QStringLiteral("about:srcdoc"), false));
}

TEST_F(WebPageStateTest, OnlyHttpsOrThisMachinesHttpLoadsTheRestGoesToTheBrowser)
{
    // content is what setRequest decides for the page address, and browser is whether
    // canOpenInBrowser offers it. Loopback http (127.x, localhost, [::1]) loads. Other http is
    // Unavailable but can still go to the browser. Non-web schemes and an https address with no
    // host are neither loaded nor offered.
    struct Case {
        const char *url;
        WebPageState::Content content;
        bool browser;  // offered to the browser
    } cases[] = {
        {"https://page.example/", WebPageState::Page, true},
        {"HTTPS://page.example/upper", WebPageState::Page, true},
        {"http://127.0.0.1:8080/guide", WebPageState::Page, true},
        {"http://127.3.4.5/", WebPageState::Page, true},
        {"http://localhost:9000/", WebPageState::Page, true},
        {"http://[::1]:9000/", WebPageState::Page, true},
        // Plain http on the network: anyone on the way could read or change it.
        {"http://page.example/", WebPageState::Unavailable, true},
        {"http://127.0.0.1.page.example/", WebPageState::Unavailable, true},
        {"http://10.0.0.1/", WebPageState::Unavailable, true},
        // Never loaded, never handed on.
        {"file:///etc/passwd", WebPageState::Unavailable, false},
        {"javascript:alert(1)", WebPageState::Unavailable, false},
        {"data:text/html,<b>x</b>", WebPageState::Unavailable, false},
        {"tg://resolve?domain=tovana", WebPageState::Unavailable, false},
        {"https://", WebPageState::Unavailable, false},
    };
    // A fresh state for each address, each with its own request.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        WebPageState state(&screen);
        state.setRequest(request(QString::fromUtf8(c.url)));
        EXPECT_EQ(state.content(), c.content);
        // Any content other than Page carries unavailableMessage(); Page carries an empty message.
        EXPECT_EQ(state.message(), c.content == WebPageState::Page ? QString() : WebPageState::unavailableMessage());
        EXPECT_EQ(state.canOpenInBrowser(), c.browser);
    }
}

TEST_F(WebPageStateTest, TheEngineRunsAsRootOnlyWhenATestAsksForIt)
{
    // When the first argument is false, every value passes. When it is true, only the exact value
    // '1' passes; an empty value or 'yes' fails.
    EXPECT_TRUE(WebPageState::engineAllowed(false, QByteArray()));
    EXPECT_TRUE(WebPageState::engineAllowed(false, "1"));
    EXPECT_FALSE(WebPageState::engineAllowed(true, QByteArray()));
    EXPECT_FALSE(WebPageState::engineAllowed(true, "yes"));
    EXPECT_TRUE(WebPageState::engineAllowed(true, "1"));
}

TEST_F(WebPageStateTest, AnEmptyBlockedPrefixRefusesNothingByPrefix)
{
    WebPageState state(&screen);
    state.setRequest(request());
    // An empty prefix turns the prefix rule off instead of matching every address, so the
    // otherwise blocked address passes.
    state.setBlockedPrefix(QString());
    EXPECT_TRUE(state.allowNavigation(QStringLiteral("https://video.example/watch")));
}

TEST_F(WebPageStateTest, WithoutAnExitCheckOnlyThePrefixIsRefused)
{
    WebPageState state(&screen);
    // Empty callbacks ({}) are given for both the exit check and the exit action.
    state.setRequest(new WebViewRequest(QStringLiteral("Tovana"), QString(), QStringLiteral("https://a.example"),
                                        false, {}, {}, &screen));
    // With no exit check, the done address passes and reaching it pops nothing; the prefix rule
    // still applies.
    EXPECT_TRUE(state.allowNavigation(QStringLiteral("https://done.example/")));
    EXPECT_FALSE(state.allowNavigation(QStringLiteral("https://video.example/x")));
    state.addressChanged(QStringLiteral("https://done.example/"));
    EXPECT_EQ(navigator.pops, 0);
}

TEST_F(WebPageStateTest, AnExitAddressPopsOnceAndRunsTheActionPerChange)
{
    WebPageState state(&screen);
    state.setRequest(request());
    // An ordinary address neither pops nor runs the action.
    state.addressChanged(QStringLiteral("https://page.example/step"));
    EXPECT_EQ(navigator.pops, 0);
    EXPECT_EQ(exits, 0);

    state.addressChanged(QStringLiteral("https://done.example/ok"));
    EXPECT_EQ(navigator.pops, 1);
    EXPECT_EQ(exits, 1);

    // The view reports another exit address while the screen goes away.
    state.addressChanged(QStringLiteral("https://done.example/again"));
    // The pop happens once per screen, but the action runs on every exit address reported: two
    // reports give pops 1 and exits 2.
    EXPECT_EQ(navigator.pops, 1);
    EXPECT_EQ(exits, 2);
}

TEST_F(WebPageStateTest, AScreenAlreadyGoneIsNotPoppedAgain)
{
    WebPageState state(&screen);
    state.setRequest(request());
    // After markGone the exit action still runs, but no pop is made.
    ScreenPresence::markGone(&screen);
    state.addressChanged(QStringLiteral("https://done.example/ok"));
    EXPECT_EQ(navigator.pops, 0);
    EXPECT_EQ(exits, 1);
}

TEST_F(WebPageStateTest, AnAddressChangeWithoutAddressIsCheckedAsNull)
{
    WebPageState state(&screen);
    state.setRequest(request());
    // An empty address reaches the exit check as the text 'null'.
    state.addressChanged(QString());
    EXPECT_EQ(checked, QStringList{QStringLiteral("null")});
    EXPECT_EQ(navigator.pops, 0);
}

TEST_F(WebPageStateTest, ContentAndMessage)
{
    WebPageState state(&screen);
    // Before any request the content is NoAddress, and an all-space address counts as no address
    // too.
    EXPECT_EQ(state.content(), WebPageState::NoAddress);

    state.setRequest(request(QStringLiteral("   ")));
    EXPECT_EQ(state.content(), WebPageState::NoAddress);
    EXPECT_EQ(state.message(), QStringLiteral("Không có địa chỉ trang web để mở."));

    WebPageState page(&screen);
    page.setRequest(request(QStringLiteral("https://page.example/"), true));
    EXPECT_TRUE(page.clearFirst());
    EXPECT_EQ(page.content(), WebPageState::Page);
    QSignalSpy changed(&page, &WebPageState::contentChanged);
    // engineFailed switches Page to Unavailable, sets the unavailable message and emits
    // contentChanged once.
    page.engineFailed();
    EXPECT_EQ(page.content(), WebPageState::Unavailable);
    EXPECT_EQ(page.message(), WebPageState::unavailableMessage());
    EXPECT_EQ(changed.count(), 1);

    // With the web view marked unavailable, even a valid https request gives Unavailable, and
    // prepareEngine returns false. TearDown's reset clears this registration.
    PlatformServices::registerWebView(false);
    WebPageState without(&screen);
    without.setRequest(request());
    EXPECT_EQ(without.content(), WebPageState::Unavailable);
    EXPECT_FALSE(without.prepareEngine());
}

TEST_F(WebPageStateTest, StyleScriptHidesTheHeaderAndItsSpace)
{
    // Only the script's text is checked here: it must create a style element holding the two rules
    // that the web page cases check through computed style.
    const QString script = WebPageState::styleScript();
    EXPECT_TRUE(script.contains(QStringLiteral("#page-header { display: none; }")));
    EXPECT_TRUE(script.contains(QStringLiteral("#main-container { padding-top: 0 !important; }")));
    EXPECT_TRUE(script.contains(QStringLiteral("createElement('style')")));
    EXPECT_TRUE(script.contains(QStringLiteral("appendChild")));
}

}
