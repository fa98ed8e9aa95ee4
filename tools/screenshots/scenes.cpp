// The scenes tovana-screenshots renders, each in light and dark, Vietnamese
// and English: <name>-<light|dark>-<vi|en>.png.
//
// Adding a screen is one entry in the table below:
//
//     {"settings", "the settings screen of a signed-in user",
//      {{Keys::IS_LOGIN_WEB, true}},            // store values before the root loads
//      Step::route("/settings"),                // or Step::direct("SettingExPage")
//      [](Stage &stage) {                       // optional: drive the screen first
//          return stage.click(QStringLiteral("themeRow_dark")) && stage.settle();
//      }},
//
// Steps: Step::start() stays on the start screen, Step::await("Screen") lets
// the start screen move on by itself, Step::direct("Screen") replaces it with a
// screen of qml/screens/, Step::route("/path") pushes a route of the route
// table, Step::qml("qrc:/...") shows any QML file as a screen. An act finds
// items by objectName (stage.find, stage.click), calls a function of the
// screen (stage.call), waits (stage.waitFor, stage.settleMotion, stage.settle) and may
// take several grabs (stage.shot("variant")); without one, the runner takes
// the grab after the act.
#include "scene.h"
#include "stubpanel.h"

#include "../../tests/ui/qml/home_fixture.h"
#include "frame/application.h"
#include "frame/navigator.h"
#include "frame/router.h"
#include "frame/toaster.h"
#include "storage/appconfig.h"
#include "storage/keys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QQuickWindow>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tovana::screenshots {

namespace {

const QString kLongVietnamese = QStringLiteral(
    "Không thể kết nối tới máy chủ. Vui lòng kiểm tra kết nối mạng và thử lại sau ít phút nữa.");

// A toast with a long text that wraps, shown for long enough to be grabbed.
Act showToast(ToastType type)
{
    // The act captures only the toast type, and looks up the toaster and the root's "toast" object
    // each time it runs, so every stage uses its own fresh engine.
    return [type](Stage &stage) {
        Toaster *toaster = Application::toaster();
        // findChild searches all of the window's descendants by objectName, so the toast only has
        // to exist somewhere in the root.
        QObject *toast = stage.window()->findChild<QObject *>(QStringLiteral("toast"));
        if (!toaster || !toast)
            return stage.fail(QStringLiteral("the root has no toast"));
        // One minute keeps the toast up well past the fade-in wait and the grab that follows the
        // act.
        toaster->showToast(kLongVietnamese, type, std::chrono::minutes(1));
        // The exact comparison with 1.0 ends the wait only once the fade-in has reached its end
        // value, not partway through. A toast that never fades in fails after waitFor's default
        // 5000 ms.
        if (!stage.waitFor([&] { return toast->property("opacity").toDouble() == 1.0; }))
            return stage.fail(QStringLiteral("the toast did not fade in"));
        return true;
    };
}

// The first page of the screen, then one grab per page further down
// (<name>-2, <name>-3...), while the screen's atEnd is false.
bool grabPageByPage(Stage &stage)
{
    // The first page is saved under the plain name and later pages under their number. For
    // example, components-light-vi.png is followed by components-2-light-vi.png and so on.
    if (!stage.shot())
        return false;
    // atEnd is read from the current screen before each further page. A screen that fits on one
    // page therefore gives a single grab.
    for (int page = 2; !stage.screen()->property("atEnd").toBool(); ++page) {
        // Pages 2 to 20 may be grabbed, so the limit is 20 grabs with the first one. If atEnd is
        // still false when page reaches 21, the act fails instead of looping forever.
        if (page > 20)
            return stage.fail(QStringLiteral("the screen never reached its end"));
        // pageDown is a function of the screen. settle lets the scrolled content draw before the
        // grab, and the chain stops at the first step that fails.
        if (!stage.call("pageDown") || !stage.settle() || !stage.shot(QString::number(page)))
            return false;
    }
    return true;
}

// The stored server list of the server list scenes (DATA_LIST: an array of
// the servers' JSON texts): names with diacritics, a long one, one without a
// name and one whose data is a JSON configuration.
QString serverListScenes()
{
    // Entry 6 is null, which gives the server without a name. Entry 1 is the long name.
    const char *const names[] = {"Hà Nội VNPT 01", "Singapore Premium 02 · Tốc độ cao cho game và streaming",
                                 "Tokyo 03", "Hồ Chí Minh Viettel 04", "Seoul 05", "Frankfurt 06", nullptr,
                                 "Los Angeles 08", "Amsterdam 09", "London 10"};
    // The flags line up with the names by index, so the nameless server has no flag either.
    const char *const flags[] = {"VN", "SG", "JP", "VN", "KR", "DE", nullptr, "US", "NL", "GB"};
    // Links without an address: their probes fail at once, before any core.
    const char *const links[] = {"vless://scene-1", "vmess://", "trojan://scene-3", "hy2://scene-4", "ss://",
                                 "wg://scene-6", "{\"outbounds\": [", "tuic://scene-8", "socks5://scene-9",
                                 "http://"};
    // Each server is turned into compact JSON text and added as a string, and then the array
    // itself is serialized. DATA_LIST therefore holds an array of strings, not of objects.
    QJsonArray list;
    // The bound 10 is the length of each of the three tables. Adding a server means growing all
    // three tables and this bound.
    for (int i = 0; i < 10; ++i) {
        // QJsonValue() is JSON null, so info and ping are always null, and name and flag are null
        // where the table holds nullptr.
        QJsonObject server{{"name", names[i] ? QJsonValue(QString::fromUtf8(names[i])) : QJsonValue()},
                           {"info", QJsonValue()},
                           {"data", QString::fromUtf8(links[i])},
                           {"flag", flags[i] ? QJsonValue(QString::fromLatin1(flags[i])) : QJsonValue()},
                           {"ping", QJsonValue()}};
        list.append(QString::fromUtf8(QJsonDocument(server).toJson(QJsonDocument::Compact)));
    }
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

// The server list's state object (ServerListState), shown after its probes
// started; `values` as ServerListState::showLatencies takes them.
bool showLatencies(Stage &stage, const QVariantList &values)
{
    // The state object is looked up by objectName among all of the current screen's descendants.
    QObject *state = stage.screen()->findChild<QObject *>(QStringLiteral("serverListState"));
    if (!state)
        return stage.fail(QStringLiteral("the server list has no state object"));
    // The call goes by name, so showLatencies must be a slot or an invokable taking a
    // QVariantList. If no method matches, invokeMethod returns false.
    if (!QMetaObject::invokeMethod(state, "showLatencies", Q_ARG(QVariantList, values)))
        return stage.fail(QStringLiteral("showLatencies failed"));
    // settle lets the list redraw with the new values before the runner's grab.
    return stage.settle();
}

// Clicks the input `input` ("signInEmailInput"...) and types `text` (ASCII) into it.
bool typeInto(Stage &stage, const char *input, const char *text)
{
    // The click gives the input focus, and the key clicks that follow go to the focused item.
    if (!stage.click(QString::fromLatin1(input)))
        return false;
    // Each byte is sent as one key click to the window. A multi-byte character would therefore not
    // arrive as one character, which is why the text must be ASCII.
    for (const char *c = text; *c; ++c)
        QTest::keyClick(stage.window(), *c);
    return true;
}

// Opens the registration ("registerLink") or reset ("forgotPasswordLink")
// form and waits until it has faded in with its first field focused.
bool openAuthForm(Stage &stage, const char *link, const char *firstInput)
{
    if (!stage.click(QString::fromLatin1(link)))
        return false;
    // find returns only visible items. The condition holds once the first field is both shown and
    // holding the active focus.
    if (!stage.waitFor([&] {
            QQuickItem *input = stage.find(QString::fromLatin1(firstInput));
            return input && input->hasActiveFocus();
        }))
        return stage.fail(QStringLiteral("the form behind %1 did not open").arg(QLatin1String(link)));
    // Focus can arrive before the fade-in ends, so the motion is let run out before any grab.
    stage.settleMotion();
    return true;
}

// The text of the visible item `name`'s "text" property, empty when missing.
QString textOf(Stage &stage, const char *name)
{
    // Because find skips hidden items, a hidden error label reads as empty, just like a label
    // without text.
    QQuickItem *item = stage.find(QString::fromLatin1(name));
    return item ? item->property("text").toString() : QString();
}


// The home screen over the test fixture's stand-in controller parts: three
// servers, a running plan; `prepare` changes the fixture, `drive` the screen.
Act homeScene(std::function<void(HomeFixture &)> prepare,
              std::function<bool(Stage &, HomeFixture &, QObject *)> drive = {})
{
    // prepare and drive are copied into the act, because the act runs again for each theme and
    // language.
    return [prepare, drive](Stage &stage) {
        // Only one fixture exists for the whole process. It is built by the first home scene and
        // reused, and install attaches it again for each stage.
        static HomeFixture fixture;                 // its stand-ins outlive the screens
        fixture.install(false);                     // keep the stage's store
        // The plan is 12 GiB used of 100 GiB. The third argument is the days left, as the
        // plan-exhausted (3) and plan-expired (-1) scenes below use it.
        const qint64 gib = 1024LL * 1024 * 1024;
        fixture.storeServers({QStringLiteral("Hà Nội · Viettel 01"), QStringLiteral("Singapore 02"), QStringLiteral("Tokyo 03")},
                             {QStringLiteral("VN"), QStringLiteral("SG"), QStringLiteral("JP")});
        fixture.storeIndex(0);
        fixture.storePlan(double(12 * gib), double(100 * gib), 30);
        // prepare runs after the defaults so it can override them, as the plan scenes do by
        // calling storePlan again.
        if (prepare)
            prepare(fixture);
        // match returns no page when the route table lacks the path. replace puts the home screen
        // in place of the start screen rather than on top of it.
        std::optional<RoutePage> page = Application::router()->match(QStringLiteral("/dashboard"));
        if (!page)
            return stage.fail(QStringLiteral("no /dashboard route"));
        Application::navigator()->replace(std::move(*page));
        if (!stage.waitFor([&] { return stage.screenName() == QLatin1String("HomeExPage"); }))
            return stage.fail(QStringLiteral("the home screen did not open"));
        // viewModel and controller are read as QObject properties of the screen. Either one is
        // null when the screen lacks it.
        QObject *vm = stage.screen()->property("viewModel").value<QObject *>();
        QObject *controller = stage.screen()->property("controller").value<QObject *>();
        // The screen counts as started once all three hold: the IP line no longer contains that
        // Vietnamese phrase, the hash is known, and the controller is not updating. A grab taken
        // earlier would catch a passing state.
        if (!vm || !controller || !stage.waitFor([&] {
                return !vm->property("ipLine").toString().contains(QStringLiteral("đang kiểm tra"))
                    && vm->property("hashKnown").toBool() && !controller->property("isUpdating").toBool();
            }))
            return stage.fail(QStringLiteral("the home screen did not finish its start-up"));
        // drive is optional. The drivers below record their reason through stage.fail before
        // returning false.
        if (drive && !drive(stage, fixture, vm))
            return false;
        return stage.settle();
    };
}

// reached is the state the scene waits for after the switch, and what is the failure message used
// when it does not come within waitFor's default 5000 ms.
bool pressSwitch(Stage &stage, const std::function<bool()> &reached, const char *what)
{
    // The switch's own action: the controller's toggle.
    QObject *controller = stage.screen()->property("controller").value<QObject *>();
    // toggleConnection is called with true by name. The act fails when the screen has no
    // controller or the controller has no such invokable method.
    if (!controller || !QMetaObject::invokeMethod(controller, "toggleConnection", Q_ARG(bool, true)))
        return stage.fail(QStringLiteral("the home screen has no controller to switch on"));
    if (!stage.waitFor(reached))
        return stage.fail(QString::fromLatin1(what));
    // The wait ends as soon as the state is reached, so settleMotion lets the switch's animation
    // run out (or stop at its 2000 ms bound).
    stage.settleMotion();
    return true;
}

}

const std::vector<Scene> &allScenes()
{
    // The lambda runs once, on the first call, and later calls return the same vector. C++ makes
    // this static's initialization happen only once even across threads.
    static const std::vector<Scene> scenes = [] {
    std::vector<Scene> list{
        {"start", "the start screen, held before it moves on",
         {}, Step::start(), {}},

        {"language", "first launch: the language screen",
         {}, Step::await("LanguageSelectPage"), {}},

        {"language-english", "the language screen after a click on English",
         {}, Step::await("LanguageSelectPage"),
         [](Stage &stage) {
             if (!stage.click(QStringLiteral("languageOption_en")))
                 return false;
             // The option is looked up again after the click. If it is not visible, find returns
             // null and the wait stays false until it times out.
             QQuickItem *option = stage.find(QStringLiteral("languageOption_en"));
             if (!stage.waitFor([&] { return option && option->property("selected").toBool(); }))
                 return stage.fail(QStringLiteral("English was not selected by the click"));
             stage.settleMotion();
             return true;
         }},

        {"onboarding", "the welcome screen after the language choice",
         {}, Step::direct("WelcomeOnboardPage"), {}},

        {"toast-err", "an error toast with a long text over the language screen",
         {}, Step::await("LanguageSelectPage"), showToast(ToastType::err)},
        {"toast-info", "an information toast with a long text",
         {}, Step::await("LanguageSelectPage"), showToast(ToastType::info)},
        {"toast-success", "a success toast with a long text",
         {}, Step::await("LanguageSelectPage"), showToast(ToastType::success)},

        {"servers", "the server list: probes running, good (42, 299), slow (300, 1234), failed; the second server chosen",
         {{Keys::DATA_LIST, serverListScenes()}}, Step::direct("ServerListPage"),
         [](Stage &stage) {
             // As the home screen opens it: the second server chosen.
             stage.screen()->setProperty("currentIndex", 1);
             // The selection highlight settles first, then the probe results are shown over it.
             stage.settleMotion();
             // There is one value per server, in the order of serverListScenes: "loading" for the
             // first and sixth servers, -1 for a failed probe, and an empty QVariant for the
             // seventh. The scene's note puts 299 among the good values and 300 among the slow
             // ones, so both sides of that border appear.
             return showLatencies(stage, {QStringLiteral("loading"), 42, 299, 300, -1, QStringLiteral("loading"),
                                          QVariant(), 1234, 87, -1});
         }},
        {"servers-balancing", "the server list in balancing mode: the three profiles, the second one stored",
         {{Keys::DATA_LIST, serverListScenes()}, {Keys::LOAD_BALANCING_PROFILE_INDEX, 1}},
         Step::direct("ServerListPage"),
         [](Stage &stage) {
             // The stored LOAD_BALANCING_PROFILE_INDEX of 1 selects the second profile once
             // balancing mode is switched on.
             stage.screen()->setProperty("isLoadBalancing", true);
             stage.settleMotion();
             return stage.settle();
         }},
        {"servers-no-match", "the server list with a search that matches nothing",
         {{Keys::DATA_LIST, serverListScenes()}}, Step::direct("ServerListPage"),
         [](Stage &stage) {
             QQuickItem *field = stage.find(QStringLiteral("searchField"));
             if (!field)
                 return stage.fail(QStringLiteral("no search field"));
             // The text is set directly rather than typed, since "zzz" only has to match none of
             // the ten names.
             field->setProperty("text", QStringLiteral("zzz"));
             return stage.settle();
         }},


        {"sign-in", "the sign-in screen, nothing stored",
         {}, Step::direct("AuthLoginExactV2Page"), {}},

        {"sign-in-errors", "sign-in pressed with an empty e-mail (-email), then with a 7-character password",
         {}, Step::direct("AuthLoginExactV2Page"),
         [](Stage &stage) {
             // The button is pressed with both fields empty, and the scene expects the e-mail
             // error first.
             if (!stage.click(QStringLiteral("signInButton")))
                 return false;
             if (!stage.waitFor([&] { return !textOf(stage, "signInEmailError").isEmpty(); }))
                 return stage.fail(QStringLiteral("no e-mail error"));
             // This grab becomes sign-in-errors-email-<theme>-<language>.png.
             if (!stage.settle() || !stage.shot(QStringLiteral("email")))
                 return false;
             // A valid e-mail with a 7-character password is then sent. The scene expects this to
             // produce the password error.
             if (!typeInto(stage, "signInEmailInput", "lan@example.vn")
                 || !typeInto(stage, "signInPasswordInput", "1234567") || !stage.click(QStringLiteral("signInButton")))
                 return false;
             if (!stage.waitFor([&] { return !textOf(stage, "signInPasswordError").isEmpty(); }))
                 return stage.fail(QStringLiteral("no password error"));
             // The act takes the plain grab itself, since it already took the variant grab.
             return stage.settle() && stage.shot();
         }},

        {"sign-in-failed", "a refused sign-in: the red result line with the panel's message, cut after two lines",
         {{Keys::EMAIL, QStringLiteral("lan@example.vn")}, {Keys::PASSWORD, QStringLiteral("matkhau123")}},
         Step::direct("AuthLoginExactV2Page"),
         [](Stage &stage) {
             // The panel object lives only in this act's body. It is built before the click and
             // destroyed when the act returns, once the result line shows.
             StubPanel panel(400, QStringLiteral(
                 R"({"message":"Tài khoản của bạn tạm thời bị khoá vì đăng nhập sai quá nhiều lần. Vui lòng thử lại sau 30 phút."})")
                 .toUtf8());
             if (!stage.click(QStringLiteral("signInButton")))
                 return false;
             if (!stage.waitFor([&] { return !textOf(stage, "signInResult").isEmpty(); }))
                 return stage.fail(QStringLiteral("no result line"));
             // No grab is taken here, so the runner takes it after the act returns.
             return true;
         }},

        {"register", "the registration form over the sign-in screen (-errors: pressed with a 3-character password)",
         {}, Step::direct("AuthLoginExactV2Page"),
         [](Stage &stage) {
             // The plain grab is the freshly opened form, and the -errors variant is grabbed after
             // the bad submit.
             if (!openAuthForm(stage, "registerLink", "registerEmailInput") || !stage.shot())
                 return false;
             // The e-mail is left empty and a 3-character password is typed. The terms box is
             // checked so that only the field errors remain.
             if (!typeInto(stage, "registerPasswordInput", "abc") || !stage.click(QStringLiteral("termsCheck"))
                 || !stage.click(QStringLiteral("registerButton")))
                 return false;
             if (!stage.waitFor([&] { return !textOf(stage, "registerEmailError").isEmpty(); }))
                 return stage.fail(QStringLiteral("no field errors"));
             stage.settleMotion();
             return stage.settle() && stage.shot(QStringLiteral("errors"));
         }},

        {"reset-cooldown", "the reset form after a code was sent: the send button counts down",
         {}, Step::direct("AuthLoginExactV2Page"),
         [](Stage &stage) {
             // The panel answers 200 with data set to true for the send-code request.
             StubPanel panel(200, QByteArrayLiteral(R"({"data":true})"));
             if (!openAuthForm(stage, "forgotPasswordLink", "resetEmailInput")
                 || !typeInto(stage, "resetEmailInput", "lan@example.vn") || !stage.click(QStringLiteral("sendCodeButton")))
                 return false;
             // The wait ends when the button's text shows 60, the countdown's value in this scene.
             if (!stage.waitFor([&] { return textOf(stage, "sendCodeButton").contains(QStringLiteral("60")); }))
                 return stage.fail(QStringLiteral("the cooldown did not start"));
             // The code is typed after the countdown starts, and the runner takes the grab.
             return typeInto(stage, "resetCodeInput", "135790");
         }},

        {"home", "home: disconnected, three servers, a running plan", {}, Step::start(), homeScene({})},
        {"home-connecting", "home: the switch pressed, the connect still running", {}, Step::start(),
         homeScene([](HomeFixture &f) { f.holdConnect(); },
                   [](Stage &s, HomeFixture &, QObject *vm) {
                       // holdConnect keeps the connect pending, so busy turns true and stays true
                       // for the grab.
                       return pressSwitch(s, [vm] { return vm->property("busy").toBool(); }, "the connect did not start");
                   })},
        {"home-connected", "home: connected, with traffic and the tunnel's address", {}, Step::start(),
         homeScene([](HomeFixture &f) { f.setTraffic(734003200, 52428800); },
                   [](Stage &s, HomeFixture &, QObject *vm) {
                       // The wait needs connected to be true and the IP line to contain " · 198",
                       // so the grab shows the address as well as the state.
                       if (!pressSwitch(s, [vm] {
                               return vm->property("connected").toBool()
                                   && vm->property("ipLine").toString().contains(QStringLiteral(" · 198"));
                           }, "the connection did not come up"))
                           return false;
                       s.settleMotion();
                       return true;
                   })},
        {"home-no-traffic", "home: connected, but the server carries no traffic; the switch to another offered",
         {}, Step::start(),
         homeScene([](HomeFixture &f) { f.setConnectedDelay(-1); },
                   [](Stage &s, HomeFixture &f, QObject *vm) {
                       if (!pressSwitch(s, [vm] { return vm->property("connected").toBool(); }, "the connection did not come up"))
                           return false;
                       // There are at most three health checks, and only while the fixture has a
                       // host. setConnectedDelay(-1) in prepare is what this scene relies on to
                       // reach failoverOffered.
                       for (int i = 0; i < 3 && f.lastHost; ++i)
                           f.lastHost->health().checkNow(QStringLiteral("screenshot"));
                       if (!s.waitFor([vm] { return vm->property("failoverOffered").toBool(); }))
                           return s.fail(QStringLiteral("no traffic was not shown"));
                       s.settleMotion();
                       return true;
                   })},
        {"home-plan-exhausted", "home: the plan's traffic used up, 3 days left", {}, Step::start(),
         homeScene([](HomeFixture &f) { f.storePlan(100.0 * 1073741824, 100.0 * 1073741824, 3); })},
        {"home-plan-expired", "home: the plan expired yesterday with 85 % used (warning bar)", {}, Step::start(),
         homeScene([](HomeFixture &f) { f.storePlan(85.0 * 1073741824, 100.0 * 1073741824, -1); })},
        {"home-balancing", "home: load balancing on, profile \"Ổn định\"", {}, Step::start(),
         homeScene([](HomeFixture &f) { f.setLoadBalanced(true); f.storeProfileIndex(1); })},

        {"components", "every component of qml/components, page by page, then the bottom sheet",
         {}, Step::qml("qrc:/tovana-screenshots/ComponentGallery.qml"),
         [](Stage &stage) {
             // The gallery's pages are grabbed first, and then the sheet is opened on the last
             // page.
             if (!grabPageByPage(stage) || !stage.call("openSheet"))
                 return false;
             if (!stage.waitFor([&] { return stage.screen()->property("sheetShown").toBool(); }))
                 return stage.fail(QStringLiteral("the bottom sheet did not open"));
             return stage.settle() && stage.shot(QStringLiteral("sheet"));
         }},
    };
    // The other files' scenes follow the table in this order. Each of those functions is called
    // only once, when the static is built.
    for (const auto &more : {settingsScenes(), accountScenes(), aboutScenes(), serversScenes(), logsScenes()})
        list.insert(list.end(), more.begin(), more.end());
    return list;
    }();
    return scenes;
}

}
