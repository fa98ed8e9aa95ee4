// The settings screen's state object over the in-memory store: what its
// controls store, what they show afterwards, the dialogs' outcomes, the
// footer, and answers that arrive after the screen went away.
#include "ui/settingsscreenmodel.h"
#include "ui/traymodel.h"

#include "config/xrayconfigbuilder.h"
#include "engine/connectiontype.h"
#include "engine/linuxtunhelper.h"
#include "engine/macostunhelper.h"
#include "engine/presetsettings.h"
#include "engine/recordingcommandrunner.h"
#include "frame/appmodel.h"
#include "frame/application.h"
#include "frame/platformservices.h"
#include "frame/router.h"
#include "frame/routers.h"
#include "frame/s.h"
#include "frame/screenpresence.h"
#include "frame/sessionend.h"
#include "storage/appconfig.h"
#include "storage/cacheutil.h"
#include "storage/keys.h"
#include "storage/memorypreferencebackend.h"
#include "storage/memorysecurestore.h"
#include "storage/settings.h"
#include "storage/webhelper.h"
#include "support/recordingui.h"
#include "support/testsupport.h"
#include "unit/config/testlinks.h"

#include <QDeadlineTimer>
#include <QUrl>

#include <QCoroTimer>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace tovana;
using Json = nlohmann::ordered_json;

// Gives googletest a way to print QString values, so a failed comparison shows the text in quotes
// as UTF-8 instead of raw bytes.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

using testsupport::waitUntil;
using namespace std::chrono_literals;

// Stands for a popup: open until close() is called.
class FakeDialog : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool opened MEMBER opened)

public:
    // A Q_PROPERTY, so it can be read through the meta-object. Tests set it to false before a call
    // to stand for a popup the user already dismissed, and then expect closes to stay 0.
    bool opened = true;
    // Counts calls to close(), so a test can check that the popup was shut exactly once.
    int closes = 0;
    // Q_INVOKABLE makes close callable by name through the meta-object system, so a plain QObject
    // pointer is enough to shut the popup.
    Q_INVOKABLE void close()
    {
        opened = false;
        ++closes;
    }
};

// The DNS servers of the configuration the builder makes for one server
// with the settings the connection controller passes it.
Json builtDns()
{
    // Builds a full configuration for a single trojan link named "Node", with the two flags off
    // and leastPing. The settings come from Utils::xrayBuildSettings(), so a stored DNS choice
    // shows up in the result. runTask drives the coroutine to completion before returning.
    const XrayBuiltConfig built = testsupport::runTask(XrayConfigBuilder::build(
        {testlinks::trojan("node.example.org")}, {"Node"}, false, false, LoadBalancingStrategy::leastPing,
        Utils::xrayBuildSettings()));
    // at() throws if the configuration has no "dns" section, so a missing section fails the test
    // instead of comparing against null.
    return Json::parse(built.configJson).at("dns");
}

// Each test gets in-memory storage, a configured router, a fresh command recorder behind the TUN
// helper singleton, and a fresh AppModel. TearDown undoes every global that SetUp or a test
// installs.
class SettingsScreenModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs before anything reads settings. FreshStoreDefaults expects untouched defaults, so
        // it relies on this step.
        CacheUtil::useInMemoryForTests();
        Routers::configureRoutes(router);
        // Navigation goes through this global pointer. TearDown clears it because the router is a
        // fixture member that dies with the fixture.
        Application::setRouter(&router);
        // The runner records commands instead of executing them. Several tests assert it stays
        // empty, proving the model ran nothing.
        runner = std::make_shared<RecordingCommandRunner>();
        MacosTunHelper::setInstance(std::make_unique<MacosTunHelper>(runner));
        // Built with no parent and a callback that always returns false. The theme tests read
        // themeMode() from this object.
        appModel = std::make_unique<AppModel>(nullptr, [] { return false; });
        page = std::make_unique<QObject>();
    }

    void TearDown() override
    {
        // The page goes first. Models are its children and point at appModel, toaster and
        // navigator, so they must be destroyed before those.
        page.reset();
        appModel.reset();
        // These resets undo process-wide state that tests install: the TUN helper, the static
        // footer sources, registered package info and URL launchers, and the router pointer.
        // Without them, one test's setup would leak into the next.
        MacosTunHelper::setInstance(nullptr);
        SettingsScreenModel::setDefaultSources({}, {});
        PlatformServices::reset();
        Application::setRouter(nullptr);
    }

    // Parents the model to page, so tests never delete it and TearDown frees it. It also wires in
    // the recording toaster and navigator that tests inspect afterwards.
    SettingsScreenModel *make()
    {
        auto *model = new SettingsScreenModel(page.get());
        model->setAppModel(appModel.get());
        model->setToaster(&toaster);
        model->setNavigator(&navigator);
        return model;
    }

    // These static_casts are valid only because SetUp called useInMemoryForTests, which put the
    // memory backends behind CacheUtil.
    static MemorySecureStore *secure() { return static_cast<MemorySecureStore *>(CacheUtil::secure()); }
    static MemoryPreferenceBackend *prefs() { return static_cast<MemoryPreferenceBackend *>(CacheUtil::prefs()); }

    Router router;
    std::shared_ptr<RecordingCommandRunner> runner;
    testsupport::RecordingToaster toaster;
    testsupport::RecordingNavigator navigator;
    std::unique_ptr<AppModel> appModel;
    // Stands for the screen: the state object is its child.
    std::unique_ptr<QObject> page;
};

}

// Values written to the store before construction show up in the getters with no refresh.
// connectionIndex 1 corresponds to vpn, and with the default helper that mode shows the sudo row.
// The footer texts stay at "loading..." because loadFooter was never called.
TEST_F(SettingsScreenModelTest, OpensWithTheStoredSettings)
{
    testsupport::runTask(Utils::setIsAutoConnect(true));
    testsupport::runTask(Utils::setIsAutoUpdateServer(false));
    testsupport::runTask(Utils::setTimeUpdateServerInt(45));
    testsupport::runTask(setConnectionType(ConnectionType::vpn));
    testsupport::runTask(Utils::setSelectedDnsCustom(3));
    testsupport::runTask(WebHelper::setEmail(QStringLiteral("tran.minh@example.com")));
    // The fields are name, id, version and build. The version row and the footer both use the
    // version string.
    PlatformServices::registerPackageInfo({QStringLiteral("Tovana"), QStringLiteral("app.tovana"),
                                           QStringLiteral("2.4.1"), QStringLiteral("241")});

    SettingsScreenModel *model = make();
    EXPECT_TRUE(model->autoConnect());
    EXPECT_FALSE(model->autoUpdate());
    EXPECT_EQ(model->period(), 45);
    EXPECT_EQ(model->periodText(), QStringLiteral("45"));
    EXPECT_EQ(model->connectionIndex(), 1);
    EXPECT_TRUE(model->sudoRowShown());
    EXPECT_EQ(model->sudoSubtitle(), QStringLiteral("Chưa nhập mật khẩu"));
    EXPECT_EQ(model->dnsIndex(), 3);
    EXPECT_EQ(model->dnsSubtitle(), QStringLiteral("Quad9 DNS · Chặn tên miền độc hại và lừa đảo"));
    EXPECT_EQ(model->initials(), QStringLiteral("TM"));
    EXPECT_EQ(model->emailText(), QStringLiteral("tran.minh@example.com"));
    EXPECT_EQ(model->versionRowText(), QStringLiteral("v2.4.1  "));
    EXPECT_EQ(model->footerVersionText(), QStringLiteral("Tovana v2.4.1"));
    EXPECT_EQ(model->deviceText(), QStringLiteral("loading..."));
    EXPECT_EQ(model->coreVersionText(), QStringLiteral("loading..."));
}

// A privileged environment whose TUN device path does not exist. The note quotes that path, and
// running as root hides the password row.
TEST_F(SettingsScreenModelTest, OnLinuxTheConnectionRowSaysWhatTunModeLacksAndRootNeedsNoPassword)
{
    testsupport::runTask(setConnectionType(ConnectionType::vpn));
    LinuxTunHelper::LinuxEnvironment environment;
    environment.tunDevice = QStringLiteral("/nonexistent/net/tun");
    environment.privileged = true;
    MacosTunHelper::setInstance(std::make_unique<LinuxTunHelper>(runner, environment));
    SettingsScreenModel *model = make();
    EXPECT_EQ(model->connectionNote(),
              QStringLiteral("Máy này không có /nonexistent/net/tun nên chế độ XrayTun không dùng được."));
    EXPECT_FALSE(model->sudoRowShown());

    // Proxy mode: nothing to say.
    testsupport::runTask(model->setConnectionIndexTask(0));
    EXPECT_TRUE(model->connectionNote().isEmpty());
}

// With an empty store, the period is 660, theme index 2, language index 0 and the email a dash.
// Initials are empty. With no plan, the bar is indeterminate, the version row shows dots, and the
// footer is the app name with a trailing space where the version would go.
TEST_F(SettingsScreenModelTest, FreshStoreDefaults)
{
    SettingsScreenModel *model = make();
    EXPECT_FALSE(model->autoConnect());
    EXPECT_TRUE(model->autoUpdate());
    EXPECT_EQ(model->period(), 660);
    EXPECT_EQ(model->periodText(), QStringLiteral("660"));
    EXPECT_EQ(model->connectionIndex(), 0);
    EXPECT_FALSE(model->sudoRowShown());
    EXPECT_EQ(model->themeIndex(), 2);
    EXPECT_EQ(model->languageIndex(), 0);
    EXPECT_EQ(model->emailText(), QStringLiteral("—"));
    EXPECT_EQ(model->initials(), QString());
    EXPECT_FALSE(model->hasPlan());
    EXPECT_EQ(model->planText(), QStringLiteral("Gia hạn tự động"));
    EXPECT_TRUE(model->barIndeterminate());
    EXPECT_EQ(model->versionRowText(), QStringLiteral("...  "));
    EXPECT_EQ(model->footerVersionText(), QStringLiteral("Tovana "));
}

TEST_F(SettingsScreenModelTest, PlanNameAndStripFromTheStoredSubscription)
{
    // The clock returns milliseconds. expired_at minus now is 1711800000 − 1710504000 = 1296000
    // seconds, which is exactly 15 days. u + d = 1610612736 bytes = 1.5 × 1024³, shown as "1.50
    // GB". A transfer_enable of 0 is shown as an unlimited capacity.
    const qint64 now = 1710504000LL * 1000;
    testsupport::runTask(Utils::setSubscribeInfo(QStringLiteral(
        R"({"plan": {"name": "Gói Vàng"}, "expired_at": 1711800000, "u": 1073741824, "d": 536870912, "transfer_enable": 0})")));
    SettingsScreenModel *model = make();
    // The clock is injected after construction, yet the day texts use it. They are therefore not
    // fixed by the real time at construction.
    model->setClock([now] { return now; });
    EXPECT_TRUE(model->hasPlan());
    EXPECT_EQ(model->planText(), QStringLiteral("Gói Vàng"));
    EXPECT_EQ(model->barLeftText(), QStringLiteral("Còn lại 15 ngày"));
    EXPECT_DOUBLE_EQ(model->barValue(), 0.5);
    EXPECT_EQ(model->capacityText(), QStringLiteral("∞"));
    EXPECT_EQ(model->usedText(), QStringLiteral("1.50 GB"));
    EXPECT_EQ(model->daysText(), QStringLiteral("15"));

    // Redrawn after the subscription changed (a switch of subscription).
    testsupport::runTask(Utils::setSubscribeInfo(QStringLiteral("{not json")));
    model->refresh();
    EXPECT_FALSE(model->hasPlan());
    EXPECT_EQ(model->daysText(), QStringLiteral("—"));
}

TEST_F(SettingsScreenModelTest, PeriodInputStoresTheLimitedPeriod)
{
    SettingsScreenModel *model = make();
    // Each row gives what is typed, what the input then shows, and what is stored. Only digits
    // survive ("7 phút" becomes "7"). The stored value is clamped to 1..99999 ("0" is stored as 1,
    // "123456" as 99999), and input with no digits stores 660.
    const struct {
        const char *typed;
        const char *shown;
        qint64 stored;
    } cases[] = {
        {"12a", "12", 12}, {"abc", "", 660}, {"123456", "123456", 99999}, {"0", "0", 1}, {"", "", 660},
        {"7 phút", "7", 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(model->editPeriod(QString::fromUtf8(c.typed)), QString::fromUtf8(c.shown));
        EXPECT_EQ(model->periodText(), QString::fromUtf8(c.shown));
        EXPECT_EQ(model->period(), c.stored);
        // The store write completes asynchronously, so this waits for it. ASSERT stops the loop at
        // the first case that never lands.
        ASSERT_TRUE(waitUntil([&] { return Utils::getTimeUpdateServerInt() == c.stored; }));
    }
}

TEST_F(SettingsScreenModelTest, AutoUpdateOnWithAnEmptyPeriodPuts660)
{
    testsupport::runTask(Utils::setIsAutoUpdateServer(false));
    testsupport::runTask(Utils::setTimeUpdateServerInt(30));
    SettingsScreenModel *model = make();
    model->editPeriod(QString());
    // Rewriting 30 here shows that turning auto update on looks at the empty input, not at the
    // stored period, when it decides to put 660.
    testsupport::runTask(Utils::setTimeUpdateServerInt(30));   // something else changed it meanwhile

    model->setAutoUpdate(true);
    EXPECT_TRUE(model->autoUpdate());
    EXPECT_EQ(model->periodText(), QStringLiteral("660"));
    EXPECT_TRUE(waitUntil([] { return Utils::getIsAutoUpdateServer() && Utils::getTimeUpdateServerInt() == 660; }));

    // With a period in the input it stays.
    model->editPeriod(QStringLiteral("25"));
    model->setAutoUpdate(false);
    model->setAutoUpdate(true);
    EXPECT_EQ(model->periodText(), QStringLiteral("25"));
    EXPECT_TRUE(waitUntil([] { return Utils::getTimeUpdateServerInt() == 25; }));
}

// Index 1 stores "vpn" and index 0 stores "systemProxy". The sudo row follows the mode. The helper
// runs no commands just because the mode changed.
TEST_F(SettingsScreenModelTest, ConnectionSegmentStoresTheModeAndShowsTheSudoRow)
{
    SettingsScreenModel *model = make();
    testsupport::runTask(model->setConnectionIndexTask(1));
    EXPECT_EQ(CacheUtil::getString(QString::fromLatin1(Keys::CONNECTION_TYPE)), QStringLiteral("vpn"));
    EXPECT_TRUE(model->sudoRowShown());
    EXPECT_EQ(model->connectionIndex(), 1);
    testsupport::runTask(model->setConnectionIndexTask(0));
    EXPECT_EQ(CacheUtil::getString(QString::fromLatin1(Keys::CONNECTION_TYPE)), QStringLiteral("systemProxy"));
    EXPECT_FALSE(model->sudoRowShown());
    EXPECT_TRUE(runner->commands().empty());
}

TEST_F(SettingsScreenModelTest, ForgettingTheSudoPasswordAsksAgainNextTime)
{
    testsupport::runTask(CacheUtil::setString(QString::fromLatin1(Keys::MAC_SUDO_PWD), QStringLiteral("hunter2")));
    MacosTunHelper &helper = MacosTunHelper::instance();
    // With a stored password, the helper verifies it and becomes verified. This gives the forget
    // step something to clear.
    ASSERT_TRUE(testsupport::runTask(helper._requestSudoPassword()));
    ASSERT_TRUE(helper.sudoVerified());
    testsupport::runTask(setConnectionType(ConnectionType::vpn));

    SettingsScreenModel *model = make();
    EXPECT_EQ(model->sudoSubtitle(), QStringLiteral("Đã lưu tạm mật khẩu"));
    // Forgetting clears the helper's verified flag and password, and removes the key from both the
    // preference view and the secure store. It also resets the subtitle and shows a single
    // four-second toast.
    testsupport::runTask(model->forgetSudoPasswordTask());

    EXPECT_FALSE(helper.sudoVerified());
    EXPECT_FALSE(helper.hasPassword());
    EXPECT_FALSE(CacheUtil::getString(QString::fromLatin1(Keys::MAC_SUDO_PWD)).has_value());
    EXPECT_FALSE(secure()->items().contains(QString::fromLatin1(Keys::MAC_SUDO_PWD)));
    EXPECT_EQ(model->sudoSubtitle(), QStringLiteral("Chưa nhập mật khẩu"));
    ASSERT_EQ(toaster.toasts.size(), 1u);
    EXPECT_EQ(toaster.toasts[0].text, QStringLiteral("Sẽ hỏi lại mật khẩu lần kết nối tiếp"));
    EXPECT_EQ(toaster.toasts[0].duration, std::chrono::seconds(4));

    // The next TUN connect finds no password and has nobody to ask.
    runner->clear();
    // Nothing is stored and no UI is connected to prompt for a password, so the request fails
    // without running any command.
    EXPECT_FALSE(testsupport::runTask(helper._requestSudoPassword()));
    EXPECT_TRUE(runner->commands().empty());
}

TEST_F(SettingsScreenModelTest, DnsChoiceChangesTheSubtitleAndTheNextConfiguration)
{
    // Before any choice, the built configuration uses the Google pair. This matches the default
    // subtitle checked next.
    EXPECT_EQ(builtDns(), Json({{"servers", {"8.8.8.8", "8.8.4.4"}}}));
    SettingsScreenModel *model = make();
    EXPECT_EQ(model->dnsSubtitle(), QStringLiteral("Google DNS · Mặc định · Nhanh, ổn định và tương thích rộng"));

    FakeDialog dialog;
    // Choosing index 2 stores it, updates the index and subtitle, closes the open popup once, and
    // shows a toast. The next build picks up the AdGuard servers, because the choice is read when
    // the configuration is built.
    testsupport::runTask(model->chooseDnsTask(2, &dialog));
    EXPECT_EQ(Utils::selectedDnsCustom(), 2);
    EXPECT_EQ(model->dnsIndex(), 2);
    EXPECT_EQ(model->dnsSubtitle(), QStringLiteral("AdGuard DNS · Chặn quảng cáo và trình theo dõi"));
    EXPECT_EQ(dialog.closes, 1);
    EXPECT_EQ(toaster.texts(), QStringList{QStringLiteral("Đã chọn: AdGuard DNS")});
    EXPECT_EQ(builtDns(), Json({{"servers", {"94.140.14.14", "94.140.15.15"}}}));
}

TEST_F(SettingsScreenModelTest, DnsChoiceAfterTheDialogClosedOnlyStores)
{
    SettingsScreenModel *model = make();
    FakeDialog dialog;
    // The popup is already dismissed, so the choice is still stored, but the popup is neither
    // closed again nor followed by a toast.
    dialog.opened = false;
    testsupport::runTask(model->chooseDnsTask(1, &dialog));
    EXPECT_EQ(Utils::selectedDnsCustom(), 1);
    EXPECT_EQ(model->dnsIndex(), 1);
    EXPECT_EQ(dialog.closes, 0);
    EXPECT_TRUE(toaster.toasts.empty());
}

TEST_F(SettingsScreenModelTest, SignOutStoresTheStateAndOpensTheSignInScreen)
{
    testsupport::runTask(WebHelper::setLogin(true));
    testsupport::runTask(WebHelper::setEmail(QStringLiteral("an@example.com")));
    SettingsScreenModel *model = make();
    FakeDialog dialog;
    // Signing out clears only the login flag (the email stays), closes the popup, shows a success
    // toast, and replaces the whole navigation stack with "/login" without pushing anything.
    testsupport::runTask(model->signOutTask(&dialog));

    EXPECT_FALSE(WebHelper::getLogin());
    EXPECT_EQ(WebHelper::getEmail(), QStringLiteral("an@example.com"));   // nothing else is cleared
    EXPECT_EQ(dialog.closes, 1);
    ASSERT_EQ(toaster.toasts.size(), 1u);
    EXPECT_EQ(toaster.toasts[0].text, S::of().logoutSuccess());
    EXPECT_EQ(toaster.toasts[0].type, ToastType::success);
    EXPECT_EQ(navigator.replacedAll, QStringList{QStringLiteral("/login")});
    EXPECT_TRUE(navigator.pushed.isEmpty());
}

TEST_F(SettingsScreenModelTest, SignOutTakesTheConnectionDownBeforeAnythingElse)
{
    testsupport::runTask(WebHelper::setLogin(true));
    // What was true when the connection was being closed.
    std::optional<bool> signedInWhileClosing;
    // A value of 99 stays only if the closer never ran. If it ran, the value records how many
    // stack replacements had happened by then.
    std::size_t screensWhileClosing = 99;
    // The injected closer records the state it sees and sleeps 20 ms. It still sees the user
    // signed in and no navigation, which shows the sign-out awaits the closer before changing
    // anything else.
    SessionEnd::setConnectionCloser([&]() -> QCoro::Task<void> {
        signedInWhileClosing = WebHelper::getLogin();
        screensWhileClosing = navigator.replacedAll.size();
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    });
    SettingsScreenModel *model = make();
    FakeDialog dialog;
    testsupport::runTask(model->signOutTask(&dialog));
    // An empty closer is restored so later tests do not call into this test's captured locals.
    SessionEnd::setConnectionCloser({});

    EXPECT_EQ(signedInWhileClosing, std::optional<bool>(true));
    EXPECT_EQ(screensWhileClosing, 0u);
    EXPECT_FALSE(WebHelper::getLogin());
    EXPECT_EQ(navigator.replacedAll, QStringList{QStringLiteral("/login")});
}

TEST_F(SettingsScreenModelTest, SignOutOfAScreenAlreadyGoneOnlyStores)
{
    testsupport::runTask(WebHelper::setLogin(true));
    SettingsScreenModel *model = make();
    FakeDialog dialog;
    dialog.opened = false;
    // Once the page is marked gone, signing out still stores the signed-out state, but shows no
    // toast and does no navigation.
    ScreenPresence::markGone(page.get());
    testsupport::runTask(model->signOutTask(&dialog));
    EXPECT_FALSE(WebHelper::getLogin());
    EXPECT_TRUE(toaster.toasts.empty());
    EXPECT_TRUE(navigator.replaced.isEmpty());
}

TEST_F(SettingsScreenModelTest, FooterTextsArriveEachOnItsOwn)
{
    // Shared so that both the test and the device-name coroutine can see the flag flip.
    auto gate = std::make_shared<bool>(false);
    SettingsScreenModel *model = make();
    // This source polls every 5 ms, up to 1000 times (about 5 s), until the gate opens. Meanwhile
    // the core version must arrive on its own, which shows the two footer texts are loaded
    // independently.
    model->setDeviceNameSource([gate]() -> QCoro::Task<QString> {
        for (int i = 0; i < 1000 && !*gate; ++i)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        co_return QStringLiteral("Macmini9,1 • macOS 14.4 (2.4.1)");
    });
    model->setCoreVersionSource([]() -> QCoro::Task<QString> { co_return QStringLiteral("Xray 25.3.6"); });
    model->loadFooter();
    EXPECT_TRUE(waitUntil([&] { return model->coreVersionText() == QStringLiteral("Xray 25.3.6"); }));
    EXPECT_EQ(model->deviceText(), QStringLiteral("loading..."));
    EXPECT_EQ(model->deviceLine(), QStringLiteral("X-Device: loading..."));
    *gate = true;
    EXPECT_TRUE(waitUntil([&] { return model->deviceText() != QStringLiteral("loading..."); }));
    EXPECT_EQ(model->deviceLine(), QStringLiteral("X-Device: Macmini9,1 • macOS 14.4 (2.4.1)"));
    EXPECT_EQ(model->coreLine(), QStringLiteral("Xray: Xray 25.3.6"));
}

TEST_F(SettingsScreenModelTest, FooterSaysUnknownWhenASourceFails)
{
    SettingsScreenModel *model = make();
    // The throw makes the task fail. The unreachable co_return is there only to make the lambda a
    // coroutine, so the error surfaces through the task rather than at the call.
    model->setDeviceNameSource([]() -> QCoro::Task<QString> {
        throw std::runtime_error("no model identifier");
        co_return QString();
    });
    model->setCoreVersionSource([]() -> QCoro::Task<QString> {
        throw std::runtime_error("core library not initialised");
        co_return QString();
    });
    // Each load catches its source's failure and shows "unknown" instead of propagating the error.
    testsupport::runTask(model->loadDeviceText());
    testsupport::runTask(model->loadCoreVersionText());
    EXPECT_EQ(model->deviceText(), QStringLiteral("unknown"));
    EXPECT_EQ(model->coreVersionText(), QStringLiteral("unknown"));
}

TEST_F(SettingsScreenModelTest, FooterTextsOfAScreenAlreadyGoneAreDropped)
{
    // Static default sources are used by a model that has no per-instance source. TearDown clears
    // them.
    SettingsScreenModel::setDefaultSources([]() -> QCoro::Task<QString> { co_return QStringLiteral("device"); },
                                           []() -> QCoro::Task<QString> { co_return QStringLiteral("core"); });
    SettingsScreenModel *model = make();
    // With the page gone, results that come in are dropped, so both texts keep their "loading..."
    // placeholders.
    ScreenPresence::markGone(page.get());
    testsupport::runTask(model->loadDeviceText());
    testsupport::runTask(model->loadCoreVersionText());
    EXPECT_EQ(model->deviceText(), QStringLiteral("loading..."));
    EXPECT_EQ(model->coreVersionText(), QStringLiteral("loading..."));
}

TEST_F(SettingsScreenModelTest, SwitchesAndSegmentsWriteThrough)
{
    SettingsScreenModel *model = make();
    // Getters change at once. The store writes happen asynchronously, so these switches are
    // checked with waitUntil.
    model->setAutoConnect(true);
    EXPECT_TRUE(model->autoConnect());
    EXPECT_TRUE(waitUntil([] { return Utils::getIsAutoConnect(); }));

    model->setOptimizeRouting(true);
    model->setLoadBalanced(true);
    EXPECT_TRUE(model->optimizeRouting());
    EXPECT_TRUE(model->loadBalanced());
    EXPECT_TRUE(waitUntil([] { return Utils::getIsOptimizeRouting() && Utils::getIsLoadBalanced(); }));

    // Theme index 1 maps to Dark and 0 to Light on the AppModel. Language index 1 writes "en" and
    // 0 writes "vi". The locale is checked without waiting, so that write is visible immediately.
    model->setThemeIndex(1);
    EXPECT_EQ(appModel->themeMode(), AppModel::ThemeMode::Dark);
    EXPECT_EQ(model->themeIndex(), 1);
    model->setThemeIndex(0);
    EXPECT_EQ(appModel->themeMode(), AppModel::ThemeMode::Light);
    model->setLanguageIndex(1);
    EXPECT_EQ(model->languageIndex(), 1);
    EXPECT_EQ(CacheUtil::getString(QString::fromLatin1(Keys::KEY_LOCALE)), QStringLiteral("en"));
    model->setLanguageIndex(0);
    EXPECT_EQ(model->languageIndex(), 0);
    EXPECT_EQ(CacheUtil::getString(QString::fromLatin1(Keys::KEY_LOCALE)), QStringLiteral("vi"));
}

TEST_F(SettingsScreenModelTest, KeepInTrayIsOfferedOnlyWithATrayAndStored)
{
    SettingsScreenModel *model = make();
    EXPECT_FALSE(model->trayAvailable());
    EXPECT_FALSE(model->keepInTray());

    TrayModel tray;
    // trayAvailable follows the current TrayModel. The tray is unset again before the local goes
    // out of scope, so no dangling pointer is left behind.
    TrayModel::setCurrent(&tray);
    EXPECT_TRUE(model->trayAvailable());
    model->setKeepInTray(true);
    EXPECT_TRUE(model->keepInTray());
    EXPECT_TRUE(waitUntil([] { return Utils::getKeepInTray(); }));
    TrayModel::setCurrent(nullptr);
}

TEST_F(SettingsScreenModelTest, RefusedFlagWriteReturnsTheSwitch)
{
    SettingsScreenModel *model = make();
    const bool optimize = model->optimizeRouting();
    const bool balanced = model->loadBalanced();
    // The preference backend now refuses writes. Each switch flips at once and then returns to its
    // old value when the write fails, emitting appStateChanged at least twice per switch.
    prefs()->setRefuseWrites(true);
    int changes = 0;
    QObject::connect(model, &SettingsScreenModel::appStateChanged, [&] { ++changes; });
    model->setOptimizeRouting(!optimize);
    model->setLoadBalanced(!balanced);
    EXPECT_TRUE(waitUntil([&] { return model->optimizeRouting() == optimize && model->loadBalanced() == balanced; }));
    // Each switch moved, then returned.
    EXPECT_GE(changes, 4);
}

TEST_F(SettingsScreenModelTest, PrivacyPageOpensOrSaysWhyNot)
{
    QList<QUrl> opened;
    bool works = true;
    // The launcher records every URL and reports the result of `works`. Success shows nothing,
    // while failure shows an error toast that includes the URL.
    PlatformServices::registerUrlLauncher([&](const QUrl &url) {
        opened << url;
        return works;
    });
    SettingsScreenModel *model = make();
    model->openPrivacyPolicy();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl(AppConfig::instance().privacyPolicyUrl));
    EXPECT_TRUE(toaster.toasts.empty());

    works = false;
    model->openPrivacyPolicy();
    ASSERT_EQ(toaster.toasts.size(), 1u);
    EXPECT_EQ(toaster.toasts[0].text, QStringLiteral("Không thể mở liên kết: ") + AppConfig::instance().privacyPolicyUrl);
    EXPECT_EQ(toaster.toasts[0].type, ToastType::err);
}

TEST_F(SettingsScreenModelTest, FactoryResetOnlySaysSo)
{
    testsupport::runTask(Utils::setIsAutoConnect(true));
    testsupport::runTask(Utils::setSelectedDnsCustom(2));
    // Every key and value is captured before the reset so they can be compared afterwards.
    const QStringList before = prefs()->keys();
    QHash<QString, QVariant> values;
    for (const QString &key : before)
        values.insert(key, prefs()->value(key));

    SettingsScreenModel *model = make();
    model->factoryReset();
    EXPECT_EQ(toaster.texts(), QStringList{QStringLiteral("Đã khôi phục (UI)")});
    // Events are processed first, so any write the reset had queued would have landed before the
    // keys and values are compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(prefs()->keys().size(), before.size());
    for (const QString &key : before)
        EXPECT_EQ(prefs()->value(key), values.value(key)) << key.toStdString();
}

#include "settingsscreenmodel_test.moc"
