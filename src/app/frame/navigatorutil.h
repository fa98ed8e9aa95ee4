#pragma once

#include <QString>

#include <QCoroTask>

namespace tovana {

class Navigator;

// One-line navigations to the named routes. `context` is the screen stack the
// calling screen lives in; nothing happens without it or without a router.
struct NavigatorUtil {
    // Replace the screen on top.
    static void goLoginPage(Navigator *context);
    static void goDashboardPage(Navigator *context);
    // Push.
    static void goSettingPage(Navigator *context);
    static void goAboutPage(Navigator *context);
    // The task completes when the pushed page is closed (at once when nothing
    // could be pushed); a caller that does not wait for it may drop it.
    static QCoro::Task<void> goWebView(Navigator *context, const QString &subtitle, const QString &url);
    static void goBack(Navigator *context);

    // "/web-view?titleName=..&subtitleName=..&url=.." for the given texts.
    static QString webViewRouteName(const QString &subtitle, const QString &url);
};

}
