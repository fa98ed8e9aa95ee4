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
// screen (stage.call), waits (stage.waitFor, stage.pause, stage.settle) and may
// take several grabs (stage.shot("variant")); without one, the runner takes
// the grab after the act.
#include "scene.h"

#include "frame/application.h"
#include "frame/toaster.h"
#include "storage/keys.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <chrono>

namespace tovana::screenshots {

namespace {

const QString kLongVietnamese = QStringLiteral(
    "Không thể kết nối tới máy chủ. Vui lòng kiểm tra kết nối mạng và thử lại sau ít phút nữa.");

// A toast with a long text that wraps, shown for long enough to be grabbed.
Act showToast(ToastType type)
{
    return [type](Stage &stage) {
        Toaster *toaster = Application::toaster();
        QObject *toast = stage.window()->findChild<QObject *>(QStringLiteral("toast"));
        if (!toaster || !toast)
            return stage.fail(QStringLiteral("the root has no toast"));
        toaster->showToast(kLongVietnamese, type, std::chrono::minutes(1));
        if (!stage.waitFor([&] { return toast->property("opacity").toDouble() == 1.0; }))
            return stage.fail(QStringLiteral("the toast did not fade in"));
        return true;
    };
}

// The first page of the screen, then one grab per page further down
// (<name>-2, <name>-3...), while the screen's atEnd is false.
bool grabPageByPage(Stage &stage)
{
    if (!stage.shot())
        return false;
    for (int page = 2; !stage.screen()->property("atEnd").toBool(); ++page) {
        if (page > 20)
            return stage.fail(QStringLiteral("the screen never reached its end"));
        if (!stage.call("pageDown") || !stage.settle() || !stage.shot(QString::number(page)))
            return false;
    }
    return true;
}

}

const std::vector<Scene> &allScenes()
{
    static const std::vector<Scene> scenes{
        {"start", "the start screen, held before it moves on",
         {}, Step::start(), {}},

        {"language", "first launch: the language screen",
         {}, Step::await("LanguageSelectPage"), {}},

        {"language-english", "the language screen after a click on English",
         {}, Step::await("LanguageSelectPage"),
         [](Stage &stage) {
             if (!stage.click(QStringLiteral("languageOption_en")))
                 return false;
             QQuickItem *option = stage.find(QStringLiteral("languageOption_en"));
             if (!stage.waitFor([&] { return option && option->property("selected").toBool(); }))
                 return stage.fail(QStringLiteral("English was not selected by the click"));
             stage.pause(400);   // the selection's colour change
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

        {"components", "every component of qml/components, page by page, then the bottom sheet",
         {}, Step::qml("qrc:/tovana-screenshots/ComponentGallery.qml"),
         [](Stage &stage) {
             if (!grabPageByPage(stage) || !stage.call("openSheet"))
                 return false;
             if (!stage.waitFor([&] { return stage.screen()->property("sheetShown").toBool(); }))
                 return stage.fail(QStringLiteral("the bottom sheet did not open"));
             return stage.settle() && stage.shot(QStringLiteral("sheet"));
         }},
    };
    return scenes;
}

}
