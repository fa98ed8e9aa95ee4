// The subscription switch sheet over the settings screen (loading, three
// cards with the one in use, empty), and over the home screen the update
// dialog (as shown, after "Tải APK") and the administrator password dialog
// (empty, after a refused password).
#include "scene.h"
#include "stubpanel.h"

#include "../../tests/ui/qml/home_fixture.h"
#include "account/screenref.h"
#include "account/updatecheck.h"
#include "engine/macostunhelper.h"
#include "engine/recordingcommandrunner.h"
#include "frame/application.h"
#include "frame/navigator.h"
#include "frame/routepage.h"
#include "frame/router.h"
#include "storage/appconfig.h"
#include "storage/keys.h"
#include "ui/qmlpasswordprompt.h"
#include "ui/settingsscreenmodel.h"

#include <QByteArray>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace tovana::screenshots {

namespace {

// A stand-in panel: the subscription list answers `list` (or never, when
// `silent`), every other request {"data":null}.
StubPanel::Responder listPanel(QByteArray list, bool silent)
{
    // A request counts as the list only when its head starts with "GET " and names
    // subscription/fetch, so a POST to the same path gets the null answer. Returning nullopt
    // leaves the list request unanswered, which keeps the sheet loading for as long as the act
    // runs.
    return [list, silent](const QByteArray &head) -> std::optional<StubPanel::Answer> {
        const bool isList = head.startsWith("GET ") && head.contains("subscription/fetch");
        if (isList && silent)
            return std::nullopt;
        return StubPanel::Answer{200, isList ? list : QByteArrayLiteral(R"({"data":null})")};
    };
}

// Three subscriptions: 7 in use (a long name), 8 of the same plan, 9 without end.
const QByteArray kThreePlans = QByteArrayLiteral(
    R"({"data":[)"
    R"({"id":7,"plan_id":3,"plan":{"name":"Gói Premium 12 tháng · Tốc độ cao không giới hạn","device_limit":3},)"
    R"("transfer_enable":107374182400,"device_limit":5,"expired_at":1798675200},)"
    R"({"id":8,"plan_id":3,"plan":{"name":"Gói Premium 12 tháng","device_limit":3},)"
    R"("transfer_enable":1610612736,"expired_at":"1767225600"},)"
    R"({"id":9,"plan_id":5,"plan":{"name":"Gói Bạc"},"transfer_enable":0,"expired_at":null}]})");

// The settings screen of a signed-in user with stand-in machine texts, then
// the switch sheet opened from its row; `shown` tells when to grab.
Act switchSheetScene(QByteArray list, bool silent, std::function<bool(QObject *sheet)> shown)
{
    return [list, silent, shown](Stage &stage) {
        // The panel is a local of the act, so it answers requests only until the act returns.
        StubPanel panel(listPanel(list, silent));
        // Fixed texts replace what would be read from the machine, so the grab does not depend on
        // the host it runs on.
        SettingsScreenModel::setDefaultSources(
            []() -> QCoro::Task<QString> { co_return QStringLiteral("MacBookPro18,3 • macOS 14.5 (2.4.1)"); },
            []() -> QCoro::Task<QString> { co_return QStringLiteral("25.3.6"); });
        // Restore's destructor clears both sources on every return from the act, including each
        // stage.fail path, so later scenes do not inherit these texts.
        struct Restore {
            ~Restore() { SettingsScreenModel::setDefaultSources({}, {}); }
        } restore;

        // A missing route ends the act with a failure instead of pushing nothing.
        std::optional<RoutePage> page = Application::router()->match(QStringLiteral("/settings"));
        if (!page)
            return stage.fail(QStringLiteral("no /settings route"));
        Application::navigator()->push(std::move(*page));
        // The screen name must match first; settle then lets the pushed screen finish before the
        // sheet is looked up inside it.
        if (!stage.waitFor([&] { return stage.screenName() == QLatin1String("SettingExPage"); }) || !stage.settle())
            return stage.fail(QStringLiteral("the settings screen did not open"));
        QObject *sheet = stage.screen()->findChild<QObject *>(QStringLiteral("switchPackageSheet"));
        // The sheet is opened by calling its open method; a missing child and a failed call both
        // fail the act.
        if (!sheet || !QMetaObject::invokeMethod(sheet, "open"))
            return stage.fail(QStringLiteral("the settings screen has no switch sheet"));
        // Both conditions are checked together: the sheet is open and the caller's predicate
        // holds, for example switcherState(sheet, "loading") for the scene whose list is never
        // answered.
        if (!stage.waitFor([&] { return sheet->property("opened").toBool() && shown(sheet); }))
            return stage.fail(QStringLiteral("the switch sheet did not reach its state"));
        // Motion is settled before the last settle and the grab, so the sheet is not caught
        // mid-animation.
        stage.settleMotion();
        return stage.settle() && stage.shot();
    };
}

// True only when the sheet exposes a switcher object and that object's boolean `property` is true;
// a missing switcher reads as false, so waitFor keeps polling.
bool switcherState(QObject *sheet, const char *property)
{
    QObject *switcher = sheet->property("switcher").value<QObject *>();
    return switcher && switcher->property(property).toBool();
}

// The home screen over the QML tests' stand-in controller parts: three
// servers and a running plan; then `drive`.
Act homeScene(std::function<bool(Stage &)> drive)
{
    return [drive](Stage &stage) {
        static HomeFixture fixture;   // its stand-ins outlive the screens
        fixture.install(false);
        // The 64-bit literal keeps the products in qint64: 100 * gib is 107,374,182,400, far past
        // the int range.
        const qint64 gib = 1024LL * 1024 * 1024;
        fixture.storeServers({QStringLiteral("Hà Nội · Viettel 01"), QStringLiteral("Singapore 02"), QStringLiteral("Tokyo 03")},
                             {QStringLiteral("VN"), QStringLiteral("SG"), QStringLiteral("JP")});
        // Index 0 selects the first of the three stored servers.
        fixture.storeIndex(0);
        fixture.storePlan(double(12 * gib), double(100 * gib), 30);
        std::optional<RoutePage> page = Application::router()->match(QStringLiteral("/dashboard"));
        if (!page)
            return stage.fail(QStringLiteral("no /dashboard route"));
        // The home screen replaces the current page instead of being stacked over it.
        Application::navigator()->replace(std::move(*page));
        if (!stage.waitFor([&] { return stage.screenName() == QLatin1String("HomeExPage"); }))
            return stage.fail(QStringLiteral("the home screen did not open"));
        // The controller's isUpdating must turn false before driving, so the dialogs open over a
        // finished start-up; a missing controller fails at once.
        QObject *controller = stage.screen()->property("controller").value<QObject *>();
        if (!controller || !stage.waitFor([&] { return !controller->property("isUpdating").toBool(); }) || !stage.settle())
            return stage.fail(QStringLiteral("the home screen did not finish its start-up"));
        // drive takes the grabs and its result is the act's result.
        return drive(stage);
    };
}

// Waits for the popup `name` below the current screen (or the window) to be open.
bool waitOpened(Stage &stage, QObject *popup, const char *what)
{
    // A null popup fails the same way as one that never opens, with `what` naming it in the
    // message.
    if (!popup || !stage.waitFor([&] { return popup->property("opened").toBool(); }))
        return stage.fail(QStringLiteral("%1 did not open").arg(QLatin1String(what)));
    stage.settleMotion();
    return stage.settle();
}

bool updateDialog(Stage &stage, bool pressDownload)
{
    // Looked up before the check starts, so the same object is the one watched for `opened`.
    QObject *dialog = stage.screen()->findChild<QObject *>(QStringLiteral("updateDialog"));
    // The coroutine is started and its task is not kept; the screen goes in as a QPointer, so a
    // screen destroyed meanwhile reads as null instead of dangling.
    [](QPointer<QQuickItem> screen) -> QCoro::Task<void> {
        co_await UpdateCheck::instance().showUpdateDialog(ScreenRef(screen.data()),
                                                          QStringLiteral("https://tovana.app/download/Tovana-2.5.0.dmg"),
                                                          250, QStringLiteral("2.5.0"));
    }(stage.screen());
    if (!waitOpened(stage, dialog, "the update dialog"))
        return false;
    // With pressDownload the download button is clicked, and the grab waits until updateNote
    // exists.
    if (pressDownload) {
        if (!stage.click(QStringLiteral("updateDownloadButton")))
            return false;
        if (!stage.waitFor([&] { return stage.find(QStringLiteral("updateNote")) != nullptr; }))
            return stage.fail(QStringLiteral("no note after \"Tải APK\""));
        stage.settleMotion();
    }
    // The grab comes before the dismiss click, so the dialog is still on screen.
    if (!stage.settle() || !stage.shot())
        return false;
    // The check waiting on the dialog ends with it.
    return stage.click(QStringLiteral("updateDismissButton"));
}

bool passwordDialog(Stage &stage, bool refused)
{
    // Shared with the helper built below; the only answer it is given is exit status 1 for sudo -k
    // -S -v.
    auto runner = std::make_shared<RecordingCommandRunner>();
    // Every password is refused: nothing is ever run.
    runner->answer(QStringLiteral("/usr/bin/sudo"), {QStringLiteral("-k"), QStringLiteral("-S"), QStringLiteral("-v")}, CommandResult::exited(1));
    MacosTunHelper::Environment environment;
    environment.platform = HostPlatform::MacOS;
    MacosTunHelper::setInstance(std::make_unique<MacosTunHelper>(runner, environment));
    MacosTunHelper::instance().setPasswordPrompt(QmlPasswordPrompt::current());
    // Restore resets the instance and attaches the prompt again on every return, failures
    // included.
    struct Restore {
        ~Restore()
        {
            MacosTunHelper::setInstance(nullptr);
            MacosTunHelper::instance().setPasswordPrompt(QmlPasswordPrompt::current());
        }
    } restore;

    // Held by shared_ptr so the coroutine can still set it if it finishes after this function has
    // returned.
    auto answered = std::make_shared<bool>(false);
    [](std::shared_ptr<bool> done) -> QCoro::Task<void> {
        co_await MacosTunHelper::instance()._requestSudoPassword();
        *done = true;
    }(answered);
    // Looked up under the window, not the screen, unlike the update dialog.
    QObject *dialog = stage.window()->findChild<QObject *>(QStringLiteral("adminPasswordDialog"));
    if (!waitOpened(stage, dialog, "the password dialog"))
        return false;
    if (refused) {
        // Each character of the refused password is sent to the window as its own key click.
        for (const char *c = "matkhau-cu"; *c; ++c)
            QTest::keyClick(stage.window(), *c);
        if (!stage.click(QStringLiteral("adminPasswordAccept")))
            return false;
        if (!stage.waitFor([&] { return stage.find(QStringLiteral("adminPasswordError")) != nullptr; }))
            return stage.fail(QStringLiteral("no error after a refused password"));
        stage.settleMotion();
    }
    if (!stage.settle() || !stage.shot())
        return false;
    // Waiting on `answered` after Cancel makes sure the pending request has returned before
    // Restore replaces the helper.
    if (!stage.click(QStringLiteral("adminPasswordCancel")) || !stage.waitFor([&] { return *answered; }))
        return stage.fail(QStringLiteral("the password dialog did not close"));
    return true;
}

// The signed-in address shared by the three switch sheet scenes.
const char *const kEmail = "nguyen.van.an@tovana.app";

}

std::vector<Scene> accountScenes()
{
    // subscription_id 7 matches the first entry of kThreePlans, which is the card shown as in use.
    const QString inUse = QStringLiteral(R"({"subscription_id":7,"plan_id":3,"plan":{"name":"Gói Premium 12 tháng"},)"
                                         R"("expired_at":1798675200,"u":5153960755,"d":19971597926,"transfer_enable":107374182400})");
    // Each scene gives a name, a description, the stored keys it starts from, its first step and
    // its act; the empty scene stores no SUBSCRIBE_INFO.
    return {
        {"switch-package-loading", "the subscription switch sheet while the list loads",
         {{Keys::IS_LOGIN_WEB, true}, {Keys::EMAIL, QString::fromLatin1(kEmail)}, {Keys::SUBSCRIBE_INFO, inUse}},
         Step::start(),
         switchSheetScene(kThreePlans, true, [](QObject *sheet) { return switcherState(sheet, "loading"); })},
        {"switch-package", "the subscription switch sheet: three subscriptions, the first in use",
         {{Keys::IS_LOGIN_WEB, true}, {Keys::EMAIL, QString::fromLatin1(kEmail)}, {Keys::SUBSCRIBE_INFO, inUse}},
         Step::start(),
         switchSheetScene(kThreePlans, false, [](QObject *sheet) {
             // Unlike switcherState, this waits for loading to turn false, that is, for the
             // answered list to arrive.
             QObject *switcher = sheet->property("switcher").value<QObject *>();
             return switcher && !switcher->property("loading").toBool();
         })},
        {"switch-package-empty", "the subscription switch sheet of an account without subscriptions",
         {{Keys::IS_LOGIN_WEB, true}, {Keys::EMAIL, QString::fromLatin1(kEmail)}},
         Step::start(),
         switchSheetScene(QByteArrayLiteral(R"({"data":[]})"), false,
                          [](QObject *sheet) { return switcherState(sheet, "empty"); })},
        {"update-dialog", "the update dialog over the home screen, as it opens",
         {}, Step::start(), homeScene([](Stage &stage) { return updateDialog(stage, false); })},
        {"update-dialog-apk", "the update dialog after \"Tải APK\": the Android-only note and \"Thử lại\"",
         {}, Step::start(), homeScene([](Stage &stage) { return updateDialog(stage, true); })},
        {"admin-password", "the administrator password dialog of TUN mode, empty",
         {}, Step::start(), homeScene([](Stage &stage) { return passwordDialog(stage, false); })},
        {"admin-password-error", "the administrator password dialog after a refused password",
         {}, Step::start(), homeScene([](Stage &stage) { return passwordDialog(stage, true); })},
    };
}

}
