// The settings screen: with a plan (top and bottom), without one, in TUN
// mode with the administrator-password row, after a change of language
// from its segment, and its two dialogs.
#include "scene.h"

#include "engine/macostunhelper.h"
#include "engine/recordingcommandrunner.h"
#include "frame/application.h"
#include "frame/navigator.h"
#include "frame/platformservices.h"
#include "frame/routepage.h"
#include "frame/router.h"
#include "storage/cacheutil.h"
#include "storage/keys.h"
#include "ui/settingsscreenmodel.h"

#include <QDateTime>
#include <QQuickItem>
#include <QQuickWindow>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace tovana::screenshots {

namespace {

// A plan "Gói Premium 12 tháng" with `days` days left, 23.4 GB of 100 GB used.
QString planInfo(int days)
{
    // One hour short of `days` full days from now: for 18 days, 18 × 86,400 − 3,600 = 1,551,600
    // seconds ahead.
    const qint64 end = QDateTime::currentSecsSinceEpoch() + qint64(days) * 86400 - 3600;
    // Used is u + d = 25,125,558,681 bytes, about 23.4 × 2^30, and transfer_enable 107,374,182,400
    // is exactly 100 × 2^30.
    return QStringLiteral(R"({"plan": {"id": 7, "name": "Gói Premium 12 tháng"}, "expired_at": %1,)"
                          R"( "u": 5153960755, "d": 19971597926, "transfer_enable": 107374182400})")
        .arg(end);
}

// Stand-ins for what the screen reads from the machine: the application
// version, the device description, the core version, and a TUN helper
// whose `sudo` only gets recorded. Undone when the act ends.
struct Machine {
    Machine()
    {
        PlatformServices::registerPackageInfo(
            {QStringLiteral("Tovana"), QStringLiteral("app.tovana"), QStringLiteral("2.4.1"), QStringLiteral("241")});
        // The second source answers 25.3.6, the text settingsScene waits for in the footer.
        SettingsScreenModel::setDefaultSources(
            []() -> QCoro::Task<QString> { co_return QStringLiteral("MacBookPro18,3 • macOS 14.5 (2.4.1)"); },
            []() -> QCoro::Task<QString> { co_return QStringLiteral("25.3.6"); });
        runner = std::make_shared<RecordingCommandRunner>();
        MacosTunHelper::Environment environment;
        environment.platform = HostPlatform::MacOS;
        MacosTunHelper::setInstance(std::make_unique<MacosTunHelper>(runner, environment));
    }
    ~Machine()
    {
        SettingsScreenModel::setDefaultSources({}, {});
        MacosTunHelper::setInstance(nullptr);
        PlatformServices::reset();
    }

    // Kept here so a drive, which receives the Machine, can reach the same runner the helper uses.
    std::shared_ptr<RecordingCommandRunner> runner;
};

// Opens the settings screen over the start screen with the stand-ins in
// place, waits for its footer, then lets `drive` work and take the grabs.
Act settingsScene(std::function<bool(Stage &, Machine &)> drive)
{
    return [drive](Stage &stage) {
        Machine machine;
        std::optional<RoutePage> page = Application::router()->match(QStringLiteral("/settings"));
        if (!page)
            return stage.fail(QStringLiteral("no /settings route"));
        Application::navigator()->push(std::move(*page));
        if (!stage.waitFor([&] { return stage.screenName() == QLatin1String("SettingExPage"); }))
            return stage.fail(QStringLiteral("the settings screen did not open"));
        if (!stage.waitFor([&] {
                QQuickItem *core = stage.find(QStringLiteral("footerCore"));
                return core && core->property("text").toString() == QLatin1String("Xray: 25.3.6");
            }))
            return stage.fail(QStringLiteral("the footer did not load"));
        if (!stage.settle())
            return false;
        return drive(stage, machine);
    };
}

// Centres the item `name` in the screen's view.
bool reveal(Stage &stage, const char *name)
{
    // Looks the item up by name; a missing item fails with its name in the message.
    QQuickItem *target = stage.find(QString::fromLatin1(name));
    if (!target)
        return stage.fail(QStringLiteral("no item %1").arg(QLatin1String(name)));
    // The screen's own reveal method does the scrolling and takes the item wrapped in a QVariant.
    if (!QMetaObject::invokeMethod(stage.screen(), "reveal", Q_ARG(QVariant, QVariant::fromValue(target))))
        return stage.fail(QStringLiteral("reveal failed"));
    return stage.settle();
}

// Clicks `row` and waits until the dialog `dialog` (a property of the screen) is open.
bool openDialog(Stage &stage, const char *row, const char *dialog)
{
    // The row is revealed first so the click lands on a visible item.
    if (!reveal(stage, row) || !stage.click(QString::fromLatin1(row)))
        return false;
    // The dialog is read as a property of the screen, not found by object name.
    QObject *popup = stage.screen()->property(dialog).value<QObject *>();
    if (!popup || !stage.waitFor([&] { return popup->property("opened").toBool(); }))
        return stage.fail(QStringLiteral("%1 did not open").arg(QLatin1String(dialog)));
    stage.settleMotion();
    return stage.settle();
}

// The signed-in address in every scene except settings-noplan.
const char *const kEmail = "nguyen.van.an@tovana.app";

}

std::vector<Scene> settingsScenes()
{
    return {
        {"settings-plan", "the settings screen of a user with a plan: top, then the bottom",
         {{Keys::IS_LOGIN_WEB, true}, {Keys::EMAIL, QString::fromLatin1(kEmail)}, {Keys::SUBSCRIBE_INFO, planInfo(18)}},
         Step::start(),
         settingsScene([](Stage &stage, Machine &) {
             // The top is grabbed first; the screen is then scrolled to its end for a second grab
             // named bottom.
             if (!stage.shot())
                 return false;
             if (!stage.call("scrollToEnd") || !stage.settle())
                 return false;
             return stage.shot(QStringLiteral("bottom"));
         })},
        {"settings-noplan", "the settings screen without a plan",
         {{Keys::IS_LOGIN_WEB, true}, {Keys::EMAIL, QStringLiteral("minh@tovana.app")}},
         Step::start(),
         settingsScene([](Stage &stage, Machine &) { return stage.shot(); })},
        {"settings-tun", "TUN mode: the administrator-password row, password kept",
         {{Keys::IS_LOGIN_WEB, true}, {Keys::EMAIL, QString::fromLatin1(kEmail)}, {Keys::SUBSCRIBE_INFO, planInfo(3)},
          {Keys::CONNECTION_TYPE, QStringLiteral("vpn")}, {Keys::DNS_CUSTOM, 1}},
         Step::start(),
         settingsScene([](Stage &stage, Machine &) {
             // The password is stored under MAC_SUDO_PWD before the request, since this scene
             // shows the row with a password kept.
             CacheUtil::setString(QString::fromLatin1(Keys::MAC_SUDO_PWD), QStringLiteral("scene-password"));
             auto verified = std::make_shared<bool>(false);
             // The coroutine writes the helper's answer into `verified`; the shared_ptr keeps the
             // flag alive if the request outlives the lambda.
             [](std::shared_ptr<bool> done) -> QCoro::Task<void> {
                 *done = co_await MacosTunHelper::instance()._requestSudoPassword();
             }(verified);
             if (!stage.waitFor([&] { return *verified; }))
                 return stage.fail(QStringLiteral("the stand-in password was not accepted"));
             return reveal(stage, "sudoRow") && stage.shot();
         })},
        {"settings-narrow", "the settings screen in the narrowest window (360 wide)",
         {{Keys::IS_LOGIN_WEB, true}, {Keys::EMAIL, QString::fromLatin1(kEmail)}, {Keys::SUBSCRIBE_INFO, planInfo(18)},
          {Keys::CONNECTION_TYPE, QStringLiteral("vpn")}},
         Step::start(),
         settingsScene([](Stage &stage, Machine &) {
             // The live window is resized to 360 × 600; the first grab shows the theme row, the
             // second, named rows, the connection row.
             stage.window()->resize(360, 600);
             if (!stage.settle() || !reveal(stage, "themeRow") || !stage.shot())
                 return false;
             return reveal(stage, "connectionRow") && stage.shot(QStringLiteral("rows"));
         })},
        {"settings-dns", "the DNS chooser",
         {{Keys::IS_LOGIN_WEB, true}, {Keys::EMAIL, QString::fromLatin1(kEmail)}, {Keys::SUBSCRIBE_INFO, planInfo(18)},
          {Keys::DNS_CUSTOM, 2}},
         Step::start(),
         settingsScene([](Stage &stage, Machine &) {
             return openDialog(stage, "dnsRow", "dnsDialog") && stage.shot();
         })},
        {"settings-switched", "the settings screen after its segment changed the language away and back",
         {{Keys::IS_LOGIN_WEB, true}, {Keys::EMAIL, QString::fromLatin1(kEmail)}, {Keys::SUBSCRIBE_INFO, planInfo(18)}},
         Step::start(),
         settingsScene([](Stage &stage, Machine &) {
             // The segment's cells in order: VI, EN, 中文.
             const QStringList languages{QStringLiteral("vi"), QStringLiteral("en"), QStringLiteral("zh")};
             // For "en", own = 1 and other = (1 + 1) % 3 = 2, the 中文 cell; for "zh", other wraps
             // round to 0.
             const int own = int(languages.indexOf(stage.language()));
             const int other = (own + 1) % int(languages.size());
             auto rowTitle = [&stage] {
                 QQuickItem *row = stage.find(QStringLiteral("languageRow"));
                 return row ? row->property("title").toString() : QString();
             };
             // The row's title shows which language is in use: it must change after the first
             // click and come back after the second.
             const QString ownTitle = rowTitle();
             if (!reveal(stage, "languageSegment")
                 || !stage.click(QStringLiteral("languageSegment_%1").arg(other))
                 || !stage.waitFor([&] { return !rowTitle().isEmpty() && rowTitle() != ownTitle; }))
                 return stage.fail(QStringLiteral("the segment did not change the language away"));
             if (!stage.settle() || !stage.click(QStringLiteral("languageSegment_%1").arg(own))
                 || !stage.waitFor([&] { return rowTitle() == ownTitle; }))
                 return stage.fail(QStringLiteral("the segment did not change the language back"));
             // The highlight slides to the chosen cell before the grab.
             QQuickItem *segment = stage.find(QStringLiteral("languageSegment"));
             QQuickItem *highlight = segment ? segment->findChild<QQuickItem *>(QStringLiteral("segmentHighlight")) : nullptr;
             if (!highlight
                 || !stage.waitFor([&] {
                        // The resting x of cell `own` is the inset plus `own` cell widths; with
                        // inset 4 and cellWidth 80, own = 1 rests at 84, accepted within half a
                        // pixel.
                        const qreal rest = segment->property("inset").toReal() + own * segment->property("cellWidth").toReal();
                        return qAbs(highlight->x() - rest) < 0.5;
                    }))
                 return stage.fail(QStringLiteral("the segment's highlight did not come to rest"));
             // The grab is taken only once the highlight has come to rest.
             return stage.settle() && stage.shot();
         })},
        {"settings-signout", "the sign-out confirmation",
         {{Keys::IS_LOGIN_WEB, true}, {Keys::EMAIL, QString::fromLatin1(kEmail)}, {Keys::SUBSCRIBE_INFO, planInfo(18)}},
         Step::start(),
         settingsScene([](Stage &stage, Machine &) {
             return openDialog(stage, "signOutButton", "signOutDialog") && stage.shot();
         })},
    };
}

}
